import type { ConsumerPlace, TargetKind } from './consumer-places';

/** The members of a notification that say what it is about. */
export interface NotificationReference {
  type?: string | null;
  referenceType?: string | null;
  referenceId?: string | null;
}

const BY_REFERENCE: Readonly<Record<string, ConsumerPlace>> = {
  intl_invoice: { sub: 'invoices' },
  installment_plan: { sub: 'installments' },
  intl_request: { tab: 'send' },
  chat_conversation: { sub: 'chats' },
  team_chat: { sub: 'chats' },
  chat_group: { sub: 'chats' },
  chat_drive_share: { sub: 'chats' },
  event_booking: { deals: 'events' },
  hotel_booking: { deals: 'stays' },
  service_booking: { sub: 'bookings' },
  deal_order: { sub: 'orders' },
  hq_order: { sub: 'orders' },
  consumer_order: { sub: 'orders' },
};

const INVITE_TARGETS: Readonly<Record<string, TargetKind>> = {
  deal_invite: 'deal',
  event_invite: 'event',
  hotel_invite: 'stay',
  product_invite: 'product',
  outlet_invite: 'outlet',
  cause_invite: 'cause',
};

const BY_TYPE: Readonly<Record<string, ConsumerPlace>> = {
  order: { sub: 'orders' },
  deal: { tab: 'deals' },
  parcel: { tab: 'send' },
  points: { sub: 'rewards' },
  redemption: { sub: 'rewards' },
  wallet: { sub: 'wallet' },
  booking: { deals: 'events' },
  cause: { sub: 'causes' },
  support: { sub: 'support' },
};

/**
 * Where a tapped notification leads in the consumer app: what it refers to decides first, then
 * its type; anything else leads nowhere.
 */
export function consumerPlaceFor(notification: NotificationReference): ConsumerPlace | null {
  const reference = notification.referenceType;
  if (reference) {
    const kind = Object.hasOwn(INVITE_TARGETS, reference) ? INVITE_TARGETS[reference] : null;
    if (kind && notification.referenceId) return { target: { kind, id: notification.referenceId } };
    if (Object.hasOwn(BY_REFERENCE, reference)) return BY_REFERENCE[reference];
    // Invites to anything else arrive as chat messages.
    if (reference.endsWith('_invite')) return { sub: 'chats' };
  }
  const type = notification.type;
  if (type && Object.hasOwn(BY_TYPE, type)) return BY_TYPE[type];
  return null;
}
