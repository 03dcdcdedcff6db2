import { useState } from 'react';
import { NotificationBell } from '../core/notifications/notification-bell';
import { NotificationsScreen } from '../core/notifications/notifications-screen';
import { SupportScreen } from '../core/notifications/support-screen';
import { Screen } from '../core/widgets/screen';

type CornerView = 'notifications' | 'support';

const OVER_THE_TILL = {
  position: 'fixed',
  inset: 0,
  zIndex: 20,
  overflowY: 'auto',
  background: 'var(--bg)',
} as const;

/**
 * The bell and support for the counter until its frame carries them: the bell opens the
 * notifications over the till, and "Support" the support screen.
 */
export function KioskNotificationsCorner() {
  const [view, setView] = useState<CornerView | null>(null);
  return (
    <>
      <span style={{ display: 'inline-flex', alignItems: 'center', gap: '0.5rem' }}>
        <button type="button" className="tw-link" onClick={() => setView('support')}>
          Support
        </button>
        <NotificationBell onOpen={() => setView('notifications')} />
      </span>
      {view ? (
        <div style={OVER_THE_TILL}>
          <Screen
            title={view === 'notifications' ? 'Notifications' : 'Support'}
            onBack={() => setView(null)}
          >
            {view === 'notifications' ? (
              <NotificationsScreen
                resolveTarget={(notification) =>
                  notification.type === 'support' ? () => setView('support') : null
                }
              />
            ) : (
              <SupportScreen />
            )}
          </Screen>
        </div>
      ) : null}
    </>
  );
}
