import { describe, expect, it } from 'vitest';
import { kioskPlaceFor } from './kiosk-notification-target';

describe('where a tapped notification leads in the counter app', () => {
  it.each([
    ['service_booking', 'system', { sub: 'services' }],
    ['outlet_services', 'system', { sub: 'services' }],
    ['retailer_agreement', 'kiosk', { sub: 'agreement' }],
    ['shop_chat', 'system', { sub: 'shopchats' }],
    ['kiosk_wallet_approval', 'wallet', { sub: 'walletapprovals' }],
    ['campaign_visit', 'campaign', { sub: 'campaignvisits' }],
    ['campaign', 'kiosk', { sub: 'campaigns' }],
    ['hq_order', 'order', { tab: 'buy' }],
    ['consumer_order', 'system', { sub: 'orders' }],
    ['point_redemption', 'points', { sub: 'redeem' }],
  ])('reference %s (type %s) opens %j', (referenceType, type, place) => {
    expect(kioskPlaceFor({ referenceType, type })).toEqual(place);
  });

  it.each([
    ['order', { sub: 'orders' }],
    // A parcel is a tab: it closes whatever view is open.
    ['parcel', { tab: 'parcels' }],
    ['wallet', { sub: 'profile' }],
    ['redemption', { sub: 'redeem' }],
    ['points', { sub: 'redeem' }],
    ['campaign', { sub: 'campaigns' }],
    ['support', { sub: 'support' }],
  ])('type %s without a known reference opens %j', (type, place) => {
    expect(kioskPlaceFor({ type, referenceType: null })).toEqual(place);
    expect(kioskPlaceFor({ type, referenceType: 'something_else' })).toEqual(place);
  });

  it.each([
    [{ type: 'system' }],
    [{ type: 'deal', referenceType: 'deal' }],
    [{ type: null, referenceType: null }],
    // Names inherited from every object are not places.
    [{ type: 'constructor', referenceType: 'toString' }],
  ])('%j leads nowhere', (notification) => {
    expect(kioskPlaceFor(notification)).toBeNull();
  });
});
