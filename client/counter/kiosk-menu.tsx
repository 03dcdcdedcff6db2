import { countedName } from '../core/widgets/count-badge';
import { useState } from 'react';
import { RoleSwitcherSheet } from '../core/session/role-switcher';
import { Button } from '../core/widgets/button';
import { CountBadge } from '../core/widgets/count-badge';
import { Icon } from '../core/widgets/icon';
import { Sheet } from '../core/widgets/sheet';
import { useCounterMode } from './counter-mode';
import { useKioskNavigation } from './kiosk-navigation';
import { MENU_GROUPS, SUB_VIEW_ICONS, SUB_VIEW_TITLES, type KioskSubView } from './kiosk-places';
import './kiosk-frame.css';

export interface KioskMenuProps {
  onClose: () => void;
  /** Counts shown beside entries (unread customer chats, say). */
  badges?: Partial<Record<KioskSubView, number>>;
}

/** Every view of the counter app, the counter layout switch, and switching account. */
export function KioskMenu({ onClose, badges = {} }: KioskMenuProps) {
  const { openSub } = useKioskNavigation();
  const { offered, counter, setCounter } = useCounterMode();
  const [switching, setSwitching] = useState(false);

  if (switching) return <RoleSwitcherSheet onClose={onClose} />;

  return (
    <Sheet title="Menu" onClose={onClose} className="kiosk-menu">
      {MENU_GROUPS.map((group) => (
        <nav key={group.label} className="kiosk-menu-group" aria-label={group.label}>
          <h3>{group.label}</h3>
          {group.entries.map((sub) => (
            <button
              key={sub}
              type="button"
              className="kiosk-menu-entry"
              aria-label={countedName(SUB_VIEW_TITLES[sub], badges[sub])}
              onClick={() => {
                onClose();
                openSub(sub);
              }}
            >
              <Icon name={SUB_VIEW_ICONS[sub]} decorative />
              <span className="kiosk-menu-label">{SUB_VIEW_TITLES[sub]}</span>
              <CountBadge count={badges[sub]} />
            </button>
          ))}
        </nav>
      ))}
      <div className="kiosk-menu-actions">
        {offered ? (
          <Button
            variant="ghost"
            icon={counter ? 'mobile' : 'receipt'}
            onClick={() => {
              onClose();
              setCounter(!counter);
            }}
          >
            {counter ? 'Leave the counter' : 'Open the counter'}
          </Button>
        ) : null}
        <Button icon="users" onClick={() => setSwitching(true)}>
          Switch account
        </Button>
      </div>
    </Sheet>
  );
}
