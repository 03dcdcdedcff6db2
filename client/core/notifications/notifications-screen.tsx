import { useEffect, useState } from 'react';
import { errorMessage } from '../api/api-error';
import { Button } from '../widgets/button';
import { Card } from '../widgets/card';
import { EmptyText } from '../widgets/empty-text';
import { Icon } from '../widgets/icon';
import { Spinner } from '../widgets/spinner';
import {
  clearCardText,
  offersClear,
  olderCount,
  shownNotifications,
  typeMark,
  withSeen,
  type SeenNotifications,
} from './notification-list-rules';
import {
  NOTIFICATIONS_PAGE,
  unreadCountOf,
  useNotificationChanges,
  useNotificationList,
  type AppNotification,
  type NotificationMode,
} from './notifications-api';
import './notifications.css';

/** What opening a notification does in a role view; none when the view has no place for it. */
export type NotificationTarget = () => void;
export type ResolveTarget = (
  notification: AppNotification,
) => NotificationTarget | null | undefined;

export interface NotificationsScreenProps {
  resolveTarget?: ResolveTarget;
}

function createdText(value: string): string {
  const date = new Date(value);
  if (Number.isNaN(date.getTime())) return '';
  return date.toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' });
}

/**
 * The platform's notifications for the signed-in user. Opens on the unread ones; an item read
 * during the visit stays where it was until the screen is left.
 */
export function NotificationsScreen({ resolveTarget }: NotificationsScreenProps) {
  const [mode, setMode] = useState<NotificationMode>('unread');
  const [limit, setLimit] = useState(NOTIFICATIONS_PAGE);
  const [seen, setSeen] = useState<SeenNotifications>(() => new Map());
  const [dismissed, setDismissed] = useState<ReadonlySet<string>>(() => new Set());
  const [confirmingClear, setConfirmingClear] = useState(false);
  const [clearError, setClearError] = useState<string | null>(null);

  const list = useNotificationList(mode, limit);
  const changes = useNotificationChanges();
  const answer = list.page?.data;

  useEffect(() => {
    if (answer) setSeen((previous) => withSeen(previous, answer));
  }, [answer]);

  const shown = shownNotifications(mode, answer ?? [], seen, dismissed);
  const unread = unreadCountOf(list.page);
  const older = mode === 'all' ? olderCount(list.page?.meta?.pagination?.total, shown.length) : 0;

  // The screen keeps its own copy of what was read here: the next unread answer no longer holds
  // those items, and they must stay where they were.
  const open = async (item: AppNotification, target: NotificationTarget | null) => {
    if (!item.readAt) {
      const readAt = new Date().toISOString();
      setSeen((previous) => withSeen(previous, [{ ...item, readAt }]));
      // The bell and every list count it read, and the request is on its way, before the
      // target takes the person elsewhere.
      await changes.markRead(item, readAt);
    }
    target?.();
  };

  const markAllRead = () => {
    const readAt = new Date().toISOString();
    setSeen((previous) =>
      withSeen(
        previous,
        [...previous.values()].map((item) => (item.readAt ? item : { ...item, readAt })),
      ),
    );
    void changes.markAllRead(readAt);
  };

  const dismiss = (item: AppNotification) => {
    setSeen((previous) => {
      const next = new Map(previous);
      next.delete(item.id);
      return next;
    });
    setDismissed((previous) => new Set(previous).add(item.id));
    void changes.dismiss(item);
  };

  const clear = async () => {
    setClearError(null);
    try {
      await changes.clearRead();
      // Read notices leave the list only once the platform has removed them.
      setSeen(new Map());
      setConfirmingClear(false);
    } catch (error) {
      setClearError(errorMessage(error));
    }
  };

  const wording = clearCardText(unread);

  return (
    <div className="tw-notifications">
      <div className="tw-notifications-actions">
        {unread > 0 ? (
          <button type="button" className="tw-link" onClick={markAllRead}>
            Mark all read ({unread})
          </button>
        ) : null}
        {offersClear(mode, shown) ? (
          <button
            type="button"
            className="tw-link"
            onClick={() => {
              setClearError(null);
              setConfirmingClear(true);
            }}
          >
            Clear
          </button>
        ) : null}
      </div>

      {confirmingClear ? (
        <Card className="tw-clear-card" role="group" aria-labelledby="tw-clear-title">
          <h2 id="tw-clear-title">Clear notifications?</h2>
          <p>{wording.message}</p>
          {clearError ? (
            <p className="tw-error" role="alert">
              {clearError}
            </p>
          ) : null}
          <div className="tw-clear-buttons">
            <Button variant="ghost" onClick={() => setConfirmingClear(false)}>
              Cancel
            </Button>
            <Button
              variant="danger"
              busy={changes.clearing}
              busyText="Clearing…"
              onClick={() => void clear()}
            >
              {wording.confirm}
            </Button>
          </div>
        </Card>
      ) : null}

      {shown.length === 0 && list.isPending ? (
        <Spinner />
      ) : shown.length === 0 && list.isError ? (
        <div className="tw-notifications-failed">
          <p className="tw-error" role="alert">
            {errorMessage(list.error)}
          </p>
          <Button variant="ghost" onClick={() => void list.refetch()}>
            Retry
          </Button>
        </div>
      ) : shown.length === 0 ? (
        <EmptyText>{mode === 'all' ? 'No notifications yet.' : 'Nothing unread. 🎉'}</EmptyText>
      ) : (
        <ul className="tw-notification-list">
          {shown.map((item) => (
            <NotificationCard
              key={item.id}
              item={item}
              target={resolveTarget?.(item) ?? null}
              onOpen={open}
              onDismiss={dismiss}
            />
          ))}
        </ul>
      )}

      {mode === 'unread' ? (
        <Button
          variant="ghost"
          onClick={() => {
            setMode('all');
            setLimit(NOTIFICATIONS_PAGE);
          }}
        >
          Show earlier notifications
        </Button>
      ) : older > 0 ? (
        <Button
          variant="ghost"
          busy={list.isPlaceholderData}
          busyText="Loading…"
          onClick={() => setLimit((current) => current + NOTIFICATIONS_PAGE)}
        >
          Load more ({older} older)
        </Button>
      ) : null}
    </div>
  );
}

interface NotificationCardProps {
  item: AppNotification;
  target: NotificationTarget | null;
  onOpen: (item: AppNotification, target: NotificationTarget | null) => Promise<void>;
  onDismiss: (item: AppNotification) => void;
}

function NotificationCard({ item, target, onOpen, onDismiss }: NotificationCardProps) {
  const unread = !item.readAt;
  const mark = typeMark(item.type);
  const content = (
    <>
      <span className="tw-note-head">
        <span className="tw-note-mark" aria-hidden={mark ? 'true' : undefined}>
          {mark ?? <Icon name="bell" decorative />}
        </span>
        <span className="tw-note-title">{item.title}</span>
        {unread ? <span className="tw-note-dot" role="img" aria-label="Unread" /> : null}
      </span>
      <span className="tw-note-body">{item.body}</span>
      <span className="tw-note-foot">
        <time dateTime={item.createdAt}>{createdText(item.createdAt)}</time>
        {target ? (
          <span className="tw-note-view">
            View <Icon name="arrow-right" decorative />
          </span>
        ) : null}
      </span>
    </>
  );
  // Only an unread item or one with somewhere to go reacts to a click.
  const openable = unread || target !== null;
  return (
    <li className={unread ? 'tw-note tw-note-unread' : 'tw-note'}>
      {openable ? (
        <button type="button" className="tw-note-open" onClick={() => void onOpen(item, target)}>
          {content}
        </button>
      ) : (
        <div className="tw-note-open">{content}</div>
      )}
      <button
        type="button"
        className="tw-note-dismiss"
        aria-label="Dismiss"
        onClick={() => onDismiss(item)}
      >
        ×
      </button>
    </li>
  );
}
