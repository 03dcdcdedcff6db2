import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { personas } from '../seed/personas';
import { startHarness, type Harness } from '../test/harness';
import { applyReply, decodeState, encodeState, parseReply, termsOf } from './consumer-twin';

describe('reading the customer', () => {
  it('keeps the words that name things, with a quantity typed before them', () => {
    expect(termsOf('Some sugar, 2 milk and a phone charger for the week!')).toEqual([
      { term: 'sugar', qty: 1 },
      { term: 'milk', qty: 2 },
      { term: 'phone', qty: 1 },
      { term: 'charger', qty: 1 },
    ]);
  });

  it.each([
    ['budget 1600', { kind: 'budget', budget: 1600 }],
    ['Make it budget 2,500', { kind: 'budget', budget: 2500 }],
    ['fresh milk 500ml instead of milk', { kind: 'swap', to: 'fresh milk 500ml', from: 'milk' }],
    ['without sugar', { kind: 'remove', term: 'sugar' }],
    ['add 3 avocados', { kind: 'add', terms: [{ term: 'avocados', qty: 3 }] }],
  ])('%j', (text, reply) => {
    expect(parseReply(text)).toEqual(reply);
  });

  it('swaps a term in place and refuses a state it did not make', () => {
    const state = { terms: [{ term: 'milk', qty: 2 }], budget: 500 };
    expect(applyReply(state, parseReply('fresh milk 500ml instead of milk'))).toEqual({
      terms: [{ term: 'fresh milk 500ml', qty: 2 }],
      budget: 500,
    });
    expect(decodeState(encodeState(state))).toEqual(state);
    expect(decodeState('not-a-state')).toBeNull();
    expect(
      decodeState(Buffer.from(JSON.stringify({ terms: [], budget: -5 })).toString('base64url')),
    ).toBeNull();
  });
});

describe('the helper', () => {
  let h: Harness;
  let token: string;
  beforeEach(async () => {
    h = await startHarness();
    token = (await h.login(personas.consumer)).tokens.accessToken;
  });
  afterEach(() => h.close());

  it('is an unnamed Twin until the customer names it', async () => {
    expect((await h.call('GET', '/consumer/twin/helper', { token })).body.data).toEqual({
      name: 'Twin',
      named: false,
    });
    const short = await h.call('PUT', '/consumer/twin/helper', { token, body: { name: ' Z ' } });
    expect(short.status).toBe(422);
    await h.call('PUT', '/consumer/twin/helper', { token, body: { name: ' Zawadi ' } });
    expect((await h.call('GET', '/consumer/twin/helper', { token })).body.data).toEqual({
      name: 'Zawadi',
      named: true,
    });
  });

  it('fills a basket within the budget and says what it needs for the rest', async () => {
    const first = await h.call('POST', '/consumer/twin/plan', {
      token,
      body: { goals: 'sugar, milk and a phone charger', budget: 1500 },
    });
    const plan = first.body.data;
    expect(plan.cart.items.map((i: { name: string }) => i.name)).toEqual([
      'Sugar 1kg',
      'Fresh Milk 500ml',
    ]);
    expect(plan.cart.grandTotal).toBeLessThanOrEqual(1500);
    expect(plan.cart.remaining).toBe(1500 - plan.cart.grandTotal);
    expect(plan.shopLabel).toBe("Amina's Duka");
    expect(plan.minimumBudget).toBeGreaterThan(1500);

    const raised = await h.call('POST', '/consumer/twin/plan', {
      token,
      body: { reply: `budget ${plan.minimumBudget}`, state: plan.state },
    });
    expect(raised.body.data.cart.items).toHaveLength(3);
    expect(raised.body.data.minimumBudget).toBeNull();
  });

  it('offers the variants of a broad word and takes the chosen one', async () => {
    const first = await h.call('POST', '/consumer/twin/plan', {
      token,
      body: { goals: 'groceries' },
    });
    const [variant] = first.body.data.variants;
    expect(variant.term).toBe('groceries');
    const oil = variant.options.find((o: { label: string }) => o.label.includes('Cooking Oil'));
    expect(oil).toMatchObject({ count: 1 });
    const chosen = await h.call('POST', '/consumer/twin/plan', {
      token,
      body: { reply: `${oil.term} instead of groceries`, state: first.body.data.state },
    });
    expect(chosen.body.data.cart.items.map((i: { name: string }) => i.name)).toEqual([
      'Dhahabu Cooking Oil 1L',
    ]);
  });

  it('refuses a turn without a request or with a state it did not make', async () => {
    const none = await h.call('POST', '/consumer/twin/plan', {
      token,
      body: { goals: ' ', budget: 0 },
    });
    expect(none.body.errors).toEqual([
      'Tell me what you are looking for.',
      'The budget is a whole number of shillings above 0.',
    ]);
    const forged = await h.call('POST', '/consumer/twin/plan', {
      token,
      body: { reply: 'more', state: 'xyz' },
    });
    expect(forged.status).toBe(422);
  });
});
