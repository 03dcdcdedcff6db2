import { afterEach, describe, expect, it } from 'vitest';
import type { TwinPlan } from './twin-api';
import {
  THREAD_KEY,
  basketTitle,
  budgetLine,
  cartLineOf,
  deliveryLabel,
  deliveryValue,
  firstMessage,
  firstTurnReady,
  launcherLine,
  nameReady,
  readThread,
  suggestionPlace,
  variantReply,
} from './twin-rules';

afterEach(() => localStorage.clear());

function plan(cart: Partial<TwinPlan['cart']>, extra: Partial<TwinPlan> = {}): TwinPlan {
  return {
    message: '',
    state: 's',
    cart: { items: [], total: 0, deliveryFee: null, ...cart },
    ...extra,
  };
}

const sugar = {
  id: 'ci-sugar',
  source: 'local' as const,
  name: 'Sugar 1kg',
  price: '160',
  qty: 2,
  imageUrl: null,
  kioskId: 'org-amina',
  kioskName: "Amina's Duka",
  outletCategory: 'duka',
};

describe('the first turn', () => {
  it.each([
    ['', 'milk', true],
    ['2500', 'milk', true],
    // A budget of 0 (or below, or not a number) keeps the button disabled.
    ['0', 'milk', false],
    ['-5', 'milk', false],
    ['abc', 'milk', false],
    ['', ' m ', false],
    ['0.5', 'mi', true],
  ])('budget %j, request %j → %s', (budget, request, ready) => {
    expect(firstTurnReady(budget, request)).toBe(ready);
  });

  it('says the budget only when one was given', () => {
    expect(firstMessage(null, ' sugar and milk ')).toBe('sugar and milk');
    expect(firstMessage(2500, 'sugar')).toBe('Budget KES 2,500 — sugar');
  });

  it.each([
    ['Z', false],
    [' Zo ', true],
    ['Zawadi wa Nairobi 20', true],
    ['Zawadi wa Nairobi 201', false],
  ])('name %j → %s', (name, ready) => {
    expect(nameReady(name)).toBe(ready);
  });
});

describe('the plan', () => {
  it.each([
    [-300, 'KES 300 over'],
    [120, 'KES 120 left'],
    [0, 'KES 0 left'],
    [null, null],
  ])('remaining %j reads %j', (remaining, text) => {
    expect(budgetLine(remaining)).toBe(text);
  });

  it('prices delivery once the location is known', () => {
    expect([deliveryLabel(null), deliveryValue(null)]).toEqual([
      'Delivery',
      'set location to price',
    ]);
    expect([deliveryLabel(0), deliveryValue(180)]).toEqual(['Delivery (est.)', 'KES 180']);
  });

  it('shows the basket on the launcher and names where it comes from', () => {
    expect(launcherLine(null)).toBe('Shop on a budget');
    expect(launcherLine(plan({ items: [sugar], total: 320, grandTotal: 400 }))).toBe(
      '1 item · KES 400',
    );
    expect(launcherLine(plan({ items: [sugar, sugar], total: 320 }))).toBe('2 items · KES 320');
    expect(basketTitle('Zawadi', plan({}, { shopLabel: "Amina's Duka" }))).toBe(
      "Zawadi's basket · from Amina's Duka",
    );
    expect(basketTitle('Twin', plan({}, { areaLabel: 'Kilimani' }))).toBe(
      "Twin's basket · near Kilimani",
    );
  });

  it('turns items into cart lines with outlet fields only for an outlet item', () => {
    expect(cartLineOf(sugar)).toEqual({
      id: 'ci-sugar',
      source: 'local',
      name: 'Sugar 1kg',
      price: 160,
      imageUrl: null,
      kioskId: 'org-amina',
      kioskName: "Amina's Duka",
      outletCategory: 'duka',
    });
    expect(cartLineOf({ ...sugar, source: 'hq', kioskId: null })).not.toHaveProperty('kioskId');
  });

  it.each([
    ['stay', 'stays'],
    ['event', 'events'],
    ['deal', 'products'],
    ['course', 'products'],
  ])('a %s suggestion opens the Deals tab on %s', (kind, filter) => {
    expect(suggestionPlace({ kind, refId: 'x', title: 'Safari walk' })).toEqual({
      deals: filter,
      search: 'Safari walk',
    });
  });

  it('asks for a variant by its own term', () => {
    expect(variantReply('fresh milk 500ml', 'milk')).toBe('fresh milk 500ml instead of milk');
  });
});

describe('the stored thread', () => {
  it.each([
    ['not json', { msgs: [], plan: null }],
    [JSON.stringify({ plan: null }), { msgs: [], plan: null }],
    [
      JSON.stringify({
        msgs: [
          { role: 'user', text: 'hi' },
          { role: 'x', text: 1 },
        ],
        plan: {},
      }),
      { msgs: [{ role: 'user', text: 'hi' }], plan: null },
    ],
  ])('%s reads as %j', (stored, thread) => {
    localStorage.setItem(THREAD_KEY, stored);
    expect(readThread()).toEqual(thread);
  });
});
