import type { KioskPlace } from './kiosk-places';

/** The members of a notification (or push message) that say what it is about. */
export interface NotificationReference {
  type?: string | null;
  referenceType?: string | null;
}

const BY_REFERENCE: Readonly<Record<string, KioskPlace>> = {
  service_booking: { sub: 'services' },
  outlet_services: { sub: 'services' },
  retailer_agreement: { sub: 'agreement' },
  shop_chat: { sub: 'shopchats' },
  kiosk_wallet_approval: { sub: 'walletapprovals' },
  campaign_visit: { sub: 'campaignvisits' },
  campaign: { sub: 'campaigns' },
  hq_order: { tab: 'buy' },
  consumer_order: { sub: 'orders' },
  point_redemption: { sub: 'redeem' },
};

const BY_TYPE: Readonly<Record<string, KioskPlace>> = {
  order: { sub: 'orders' },
  parcel: { tab: 'parcels' },
  wallet: { sub: 'profile' },
  redemption: { sub: 'redeem' },
  points: { sub: 'redeem' },
  campaign: { sub: 'campaigns' },
  support: { sub: 'support' },
};

/**
 * Where a tapped notification leads in the counter app: what it refers to decides first, then
 * its type; anything else leads nowhere.
 */
export function kioskPlaceFor(notification: NotificationReference): KioskPlace | null {
  const reference = notification.referenceType;
  if (reference && Object.hasOwn(BY_REFERENCE, reference)) return BY_REFERENCE[reference];
  const type = notification.type;
  if (type && Object.hasOwn(BY_TYPE, type)) return BY_TYPE[type];
  return null;
}
