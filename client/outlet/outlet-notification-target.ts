import type { OutletPlace } from './outlet-places';

/** The members of a notification that say what it is about. */
export interface NotificationReference {
  type?: string | null;
  referenceType?: string | null;
}

const BY_TYPE: Readonly<Record<string, OutletPlace>> = {
  order: { tab: 'orders' },
  deal: { tab: 'deals' },
  redemption: { tab: 'redeem' },
  points: { tab: 'redeem' },
  wallet: { tab: 'wallet' },
  support: { sub: 'support' },
};

/** Where a tapped notification leads in the outlet console; anything else leads nowhere. */
export function outletPlaceFor(notification: NotificationReference): OutletPlace | null {
  if (notification.referenceType === 'deal_order') return { tab: 'orders' };
  const type = notification.type;
  return type && Object.hasOwn(BY_TYPE, type) ? BY_TYPE[type] : null;
}
