import type { QueryClient } from '@tanstack/react-query';
import type { AppNotification, NotificationPage } from './notifications-api';
import { notificationKeys } from './notifications-api';

// Notification changes show at once in every cached answer (the bell's and each list's) and are
// never rolled back: the next fetch corrects whatever the platform did not accept.

function isPage(value: unknown): value is NotificationPage {
  return (
    typeof value === 'object' && value !== null && Array.isArray((value as NotificationPage).data)
  );
}

function lowered(count: number | undefined): number {
  return Math.max(0, (typeof count === 'number' ? count : 0) - 1);
}

function withTotal(page: NotificationPage, total: number | undefined): NotificationPage {
  const pagination = page.meta?.pagination;
  if (!pagination || typeof total !== 'number') return page;
  return { ...page, meta: { ...page.meta, pagination: { ...pagination, total } } };
}

/**
 * `item` as the screen knew it: an answer that does not hold the item still counts it as unread
 * when the screen's copy was unread.
 */
export function pageWithRead(
  page: NotificationPage,
  item: AppNotification,
  now: string,
): NotificationPage {
  const held = page.data.find((n) => n.id === item.id);
  const wasUnread = held ? !held.readAt : !item.readAt;
  if (!wasUnread) return page;
  return {
    ...page,
    data: page.data.map((n) => (n.id === item.id ? { ...n, readAt: now } : n)),
    unreadCount: lowered(page.unreadCount),
  };
}

export function pageWithout(page: NotificationPage, item: AppNotification): NotificationPage {
  const held = page.data.find((n) => n.id === item.id);
  const wasUnread = held ? !held.readAt : !item.readAt;
  const next: NotificationPage = {
    ...page,
    data: held ? page.data.filter((n) => n.id !== item.id) : page.data,
    unreadCount: wasUnread ? lowered(page.unreadCount) : page.unreadCount,
  };
  // The total only covers this answer's own list; keep "Load more" counting the same rows.
  return held ? withTotal(next, lowered(page.meta?.pagination?.total)) : next;
}

export function pageAllRead(page: NotificationPage, now: string): NotificationPage {
  return {
    ...page,
    data: page.data.map((n) => (n.readAt ? n : { ...n, readAt: now })),
    unreadCount: 0,
  };
}

/** After "clear read": only unread notices remain anywhere. */
export function pageWithoutRead(page: NotificationPage): NotificationPage {
  const kept = page.data.filter((n) => !n.readAt);
  const removed = page.data.length - kept.length;
  if (removed === 0) return page;
  const total = page.meta?.pagination?.total;
  return withTotal(
    { ...page, data: kept },
    typeof total === 'number' ? Math.max(0, total - removed) : undefined,
  );
}

/** Applies `change` to every cached notifications answer. */
export function updateEveryAnswer(
  queryClient: QueryClient,
  change: (page: NotificationPage) => NotificationPage,
): void {
  queryClient.setQueriesData<unknown>({ queryKey: notificationKeys.all }, (old: unknown) =>
    isPage(old) ? change(old) : old,
  );
}
