import { describe, expect, it } from 'vitest';
import {
  deliveredNote,
  extrasOutcome,
  pointsPricing,
  splitExtras,
  toBookingAddOn,
  venueAddOnsBody,
} from './booking-extras';

const offer = (id: string, name: string, price: number, fulfilment: string, moq?: number) =>
  toBookingAddOn({ id, itemId: `item-${id}`, name, price, moq, fulfilment });

const lunch = offer('a', 'Packed lunch', 650, 'collect_at_venue', 2);
const binoculars = offer('b', 'Binoculars', 300, 'collect_at_venue');
const socks = offer('c', 'Sports socks', 150, 'delivered', 3);
const cap = offer('d', 'Cap', 500, 'delivered');

describe('booking extras', () => {
  it('charges venue extras at their minimum with the booking and leaves delivered ones to the cart', () => {
    const { venue, delivered, venueTotal } = splitExtras([lunch, socks, binoculars]);
    expect(venueTotal).toBe(650 * 2 + 300);
    expect(venueAddOnsBody(venue)).toEqual([
      { addOnId: 'a', qty: 2 },
      { addOnId: 'b', qty: 1 },
    ]);
    expect(delivered).toEqual([socks]);
    // An offer without a known fulfilment is collected, never silently delivered.
    expect(toBookingAddOn({ id: 'x', name: 'X', price: 1 }).fulfilment).toBe('collect_at_venue');
  });

  it.each([
    [
      [socks],
      'Sports socks is delivered — added to your cart when you book, and paid for at checkout.',
    ],
    [
      [socks, cap],
      'Sports socks and Cap are delivered — added to your cart when you book, and paid for at checkout.',
    ],
    [[], null],
  ])('says what is delivered (%#)', (delivered, text) => {
    expect(deliveredNote(delivered)).toBe(text);
  });

  it('tells where each extra is found once booked', () => {
    expect(extrasOutcome([lunch, binoculars], [socks, cap], 'venue')).toEqual({
      collect: 'Collect Packed lunch and Binoculars at the venue — it is on your ticket.',
      waiting: 'Sports socks and Cap are waiting in your cart.',
    });
    expect(extrasOutcome([lunch], [], 'check-in')).toEqual({
      collect: 'Collect Packed lunch when you check in — it is on your booking.',
      waiting: null,
    });
  });

  it.each([
    [
      'every line priced in points',
      [
        { points: 100, qty: 2 },
        { points: 50, qty: 1 },
      ],
      0,
      250,
      false,
    ],
    ['a venue extra on the booking', [{ points: 100, qty: 2 }], 650, null, true],
    [
      'one line without an offer',
      [
        { points: 100, qty: 1 },
        { points: null, qty: 1 },
      ],
      0,
      null,
      true,
    ],
    ['no offers at all', [{ qty: 1 }], 0, null, false],
  ])('prices in points: %s', (_, lines, venue, price, blocked) => {
    const result = pointsPricing(lines, venue, 'blocked');
    expect(result.pointsPrice).toBe(price);
    expect(result.blockedText).toBe(blocked ? 'blocked' : null);
  });
});
