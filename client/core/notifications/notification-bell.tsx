import { CountBadge } from '../widgets/count-badge';
import { Icon } from '../widgets/icon';
import { useUnreadNotifications } from './notifications-api';
import './notifications.css';

/** The bell in every role view's header; the role view decides what a press opens. */
export function NotificationBell({ onOpen }: { onOpen: () => void }) {
  const unread = useUnreadNotifications();
  return (
    <button
      type="button"
      className="tw-bell"
      aria-label={unread > 0 ? `Notifications, ${unread} unread` : 'Notifications'}
      onClick={onOpen}
    >
      <Icon name="bell" decorative />
      <CountBadge count={unread} />
    </button>
  );
}
