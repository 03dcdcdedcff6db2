import type { AppNotification, NotificationMode } from './notifications-api';

/** Items seen during this visit, by id; later answers replace the copies they hold. */
export type SeenNotifications = ReadonlyMap<string, AppNotification>;

export function withSeen(
  seen: SeenNotifications,
  items: readonly AppNotification[],
): Map<string, AppNotification> {
  const next = new Map(seen);
  for (const item of items) next.set(item.id, item);
  return next;
}

function newestFirst(a: AppNotification, b: AppNotification): number {
  return Date.parse(b.createdAt) - Date.parse(a.createdAt);
}

/**
 * What the screen lists. Outside the all-notifications mode it is everything seen during the
 * visit, so an item read a moment ago (and gone from the unread answer) stays in place.
 */
export function shownNotifications(
  mode: NotificationMode,
  answer: readonly AppNotification[],
  seen: SeenNotifications,
  dismissed: ReadonlySet<string>,
): AppNotification[] {
  const items = mode === 'all' ? [...answer] : [...withSeen(seen, answer).values()];
  return items.filter((item) => !dismissed.has(item.id)).sort(newestFirst);
}

/** "Clear" is offered in the all-notifications mode or once a listed item has been read. */
export function offersClear(mode: NotificationMode, shown: readonly AppNotification[]): boolean {
  return mode === 'all' || shown.some((item) => Boolean(item.readAt));
}

export function clearCardText(unread: number): { message: string; confirm: string } {
  return unread > 0
    ? { message: `Read notices go; the ${unread} you have not read stay.`, confirm: 'Clear read' }
    : { message: 'Every notice on this list is removed.', confirm: 'Clear all' };
}

/** How many older notices "Load more" would still bring; 0 hides the button. */
export function olderCount(total: number | undefined, shown: number): number {
  return typeof total === 'number' && total > shown ? total - shown : 0;
}

const TYPE_MARKS: Record<string, string> = {
  system: '🔔',
  points: '⭐',
  redemption: '🎟️',
  parcel: '📦',
  order: '🛒',
  payout: '💵',
  deal: '🏷️',
  kiosk: '🏪',
  campaign: '📣',
  token_batch: '🎫',
  wallet: '💰',
  onboarding: '🚀',
  booking: '📅',
  cause: '💚',
  support: '🛟',
};

/** The emoji before a notification's title; null means the "bell" icon. */
export function typeMark(type: string | null | undefined): string | null {
  return type && Object.hasOwn(TYPE_MARKS, type) ? TYPE_MARKS[type] : null;
}
