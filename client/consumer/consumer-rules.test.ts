import { describe, expect, it } from 'vitest';
import type { FeedReel } from '../core/status/status-types';
import { hotDealBadgeTone, hotDealPlace, stripReels } from './consumer-home-rules';
import { consumerPlaceFor } from './consumer-notification-target';
import { feedZone, locationPatch, zoneKey } from './location-rules';
import { durationLabel, suggestionTarget } from './search-rules';

describe('where a notification leads', () => {
  it.each([
    [{ referenceType: 'intl_invoice' }, { sub: 'invoices' }],
    [{ referenceType: 'installment_plan' }, { sub: 'installments' }],
    [{ referenceType: 'intl_request' }, { tab: 'send' }],
    [{ referenceType: 'chat_group', type: 'order' }, { sub: 'chats' }],
    [{ referenceType: 'hotel_invite', referenceId: 'h1' }, { target: { kind: 'stay', id: 'h1' } }],
    [{ referenceType: 'cause_invite', referenceId: 'c1' }, { target: { kind: 'cause', id: 'c1' } }],
    // An invite without an id, or to anything else, arrives as a chat.
    [{ referenceType: 'deal_invite' }, { sub: 'chats' }],
    [{ referenceType: 'party_invite', referenceId: 'p1' }, { sub: 'chats' }],
    [{ referenceType: 'event_booking' }, { deals: 'events' }],
    [{ referenceType: 'hotel_booking' }, { deals: 'stays' }],
    [{ referenceType: 'service_booking' }, { sub: 'bookings' }],
    [{ referenceType: 'hq_order' }, { sub: 'orders' }],
    // An unknown reference falls back to the type.
    [{ referenceType: 'mystery', type: 'parcel' }, { tab: 'send' }],
    [{ type: 'deal' }, { tab: 'deals' }],
    [{ type: 'redemption' }, { sub: 'rewards' }],
    [{ type: 'booking' }, { deals: 'events' }],
    [{ type: 'support' }, { sub: 'support' }],
    [{ type: 'system' }, null],
    // Names inherited from Object are not places.
    [{ referenceType: 'toString', type: 'constructor' }, null],
  ])('%j leads to %j', (notification, place) => {
    expect(consumerPlaceFor(notification)).toEqual(place);
  });
});

describe('durations in search results', () => {
  it.each([
    [45, '45 min'],
    [60, '1 hr'],
    [120, '2 hrs'],
    [90, '1 hr 30 min'],
    [150, '2 hr 30 min'],
  ])('%i minutes read "%s"', (minutes, text) => {
    expect(durationLabel(minutes)).toBe(text);
  });
});

describe('the status feed’s zone', () => {
  it.each([
    [{ id: 'p', neighborhood: { id: 'nb-1' }, lat: 1, lng: 2 }, 'nb-1'],
    [{ id: 'p', lat: '-1.29', lng: '36.8' }, '-1.29,36.8'],
    // A coordinate that is not a finite number counts as absent.
    [{ id: 'p', lat: 'NaN', lng: 36.8 }, 'anywhere'],
    [{ id: 'p', lat: -1.29, lng: null }, 'anywhere'],
    [undefined, 'anywhere'],
  ])('%j is keyed "%s"', (profile, key) => {
    expect(zoneKey(feedZone(profile))).toBe(key);
  });
});

describe('copying a pending location into the profile', () => {
  const pin = { neighborhoodId: null, name: null, label: null, lat: -1.3, lng: 36.8 };
  it.each([
    [
      'an area beats a pin',
      { id: 'p' },
      { ...pin, neighborhoodId: 'nb-1' },
      { neighborhoodId: 'nb-1' },
    ],
    ['a pin alone', { id: 'p' }, pin, { lat: -1.3, lng: 36.8 }],
    ['nothing to give', { id: 'p' }, { ...pin, lat: undefined }, null],
    ['a profile with an area keeps it', { id: 'p', neighborhood: { id: 'nb-2' } }, pin, null],
    ['a profile with a pin label keeps it', { id: 'p', locationLabel: 'Home' }, pin, null],
  ])('%s', (_, profile, pending, patch) => {
    expect(locationPatch(profile, pending)).toEqual(patch);
  });
});

describe('Home', () => {
  const reel = (key: string, band: string) => ({ key, band }) as FeedReel;

  it('shows the local reels on the strip, or every reel when none is local, at most 15', () => {
    const mixed = [reel('a', 'platform'), reel('b', 'local'), reel('c', 'local')];
    expect(stripReels(mixed).map((r) => r.key)).toEqual(['b', 'c']);
    const platform = Array.from({ length: 20 }, (_, i) => reel(`p${i}`, 'platform'));
    expect(stripReels(platform)).toHaveLength(15);
  });

  it.each([
    [
      { kind: 'event', title: 'Jazz', kioskId: null },
      { deals: 'events', search: 'Jazz' },
    ],
    [
      { kind: 'stay', title: 'Loft', kioskId: null },
      { deals: 'stays', search: 'Loft' },
    ],
    [
      { kind: 'shop_item', title: 'Charger', kioskId: 'k1' },
      { shop: 'k1', search: 'Charger' },
    ],
    [
      { kind: 'shop_item', title: 'Charger', kioskId: null },
      { deals: 'products', search: 'Charger' },
    ],
    [
      { kind: 'product', title: 'Flour', kioskId: null },
      { deals: 'products', search: 'Flour' },
    ],
  ])('a hot deal %j opens %j', (deal, place) => {
    expect(hotDealPlace(deal)).toEqual(place);
  });

  it.each([
    [{ badge: '-13%', points: 50 }, 'discount'],
    [{ badge: '+50 pts', points: 50 }, 'points'],
    [{ badge: 'New', points: null }, 'plain'],
  ])('badge %j is a %s badge', (deal, tone) => {
    expect(hotDealBadgeTone(deal)).toBe(tone);
  });

  it.each([
    [{ id: 's1', kind: 'service', label: 'Haircut', kioskId: 'k' }, { service: 's1' }],
    [
      { id: 'i', kind: 'shop_item', label: 'Pilau', kioskId: 'k' },
      { shop: 'k', search: 'Pilau' },
    ],
    [
      { id: 'i', kind: 'event', label: 'Walk', kioskId: null },
      { deals: 'events', search: 'Walk' },
    ],
    [
      { id: 'i', kind: 'hotel', label: 'Loft', kioskId: null },
      { deals: 'stays', search: 'Loft' },
    ],
    [
      { id: 'i', kind: 'deal', label: 'Sugar', kioskId: 'k' },
      { deals: 'products', search: 'Sugar' },
    ],
  ])('a suggestion %j opens %j', (suggestion, target) => {
    expect(suggestionTarget(suggestion)).toEqual(target);
  });
});
