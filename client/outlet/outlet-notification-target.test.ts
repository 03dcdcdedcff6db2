import { describe, expect, it } from 'vitest';
import { outletPlaceFor, type NotificationReference } from './outlet-notification-target';

describe('where a notification leads in the outlet console', () => {
  it.each<[NotificationReference, ReturnType<typeof outletPlaceFor>]>([
    [{ referenceType: 'deal_order', type: 'system' }, { tab: 'orders' }],
    [{ type: 'order' }, { tab: 'orders' }],
    [{ type: 'deal' }, { tab: 'deals' }],
    [{ type: 'redemption' }, { tab: 'redeem' }],
    [{ type: 'points' }, { tab: 'redeem' }],
    [{ type: 'wallet' }, { tab: 'wallet' }],
    [{ type: 'support' }, { sub: 'support' }],
    [{ type: 'system' }, null],
    // Inherited object members are no targets.
    [{ type: 'toString' }, null],
    [{}, null],
  ])('%o → %o', (notification, place) => {
    expect(outletPlaceFor(notification)).toEqual(place);
  });
});
