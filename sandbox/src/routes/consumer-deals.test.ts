import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { organisations, personas } from '../seed/personas';
import { dealsShop } from '../seed/scenarios/consumer-deals';
import { saritOutlet } from '../seed/scenarios/outlet-console';
import { startHarness, type Harness } from '../test/harness';

let h: Harness;
let cynthia: string;
let amina: string;

beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h.close());

beforeEach(async () => {
  await h.call('POST', '/_sandbox/reset');
  cynthia = (await h.login(personas.consumer)).tokens.accessToken;
  amina = (await h.login(personas.kioskOwner)).tokens.accessToken;
});

const tillContext = async () =>
  (
    await h.call(
      'GET',
      `/kiosk/pos/checkout-context?consumerPhone=${encodeURIComponent(personas.consumer.phone)}`,
      { token: amina },
    )
  ).body.data;

describe('deals', () => {
  it('lists deals with how each is taken and finds one by id', async () => {
    const list = await h.call('GET', '/deals?search=iced', { token: cynthia });
    expect(list.body.data).toHaveLength(1);
    expect(list.body.data[0]).toMatchObject({
      id: dealsShop.icedTeaDeal,
      fulfilment: 'both',
      dealPrice: 520,
      originalPrice: 650,
      outlets: [
        { outlet: { id: organisations.saritOutlet.id, neighborhood: { name: 'Westlands' } } },
      ],
    });
    const sugar = await h.call('GET', `/deals/${dealsShop.sugarDeal}`, { token: cynthia });
    expect(sugar.body.data).toMatchObject({
      fulfilment: 'outlet',
      rewardRules: [{ pointsAwarded: 20 }],
    });
    expect((await h.call('GET', '/deals/nothing-here', { token: cynthia })).status).toBe(404);
  });

  it('puts a claimed deal on the retailer’s till for that customer, once', async () => {
    const before = (await tillContext()).claimedDeals.length;
    const claim = () =>
      h.call('POST', `/deals/${dealsShop.sugarDeal}/claim`, {
        token: cynthia,
        body: { kioskId: organisations.aminasDuka.id },
      });
    const first = await claim();
    expect(first.status).toBe(201);
    expect(first.body.data.kiosk).toMatchObject({ code: 'KSK-1001' });
    expect((await claim()).status).toBe(200);
    const after = await tillContext();
    expect(after.claimedDeals).toHaveLength(before + 1);
    expect(after.claimedDeals).toContainEqual(
      expect.objectContaining({ title: 'Sugar 2kg — KES 40 off', discount: 40 }),
    );
  });

  it.each([
    // a delivery-only deal cannot be claimed
    [dealsShop.breakfastDeal, organisations.aminasDuka.id, 422],
    // a retailer without the deal's product cannot take it
    [dealsShop.sugarDeal, organisations.hassansShop.id, 422],
    [dealsShop.sugarDeal, 'org-nowhere', 422],
    ['no-such-deal', organisations.aminasDuka.id, 404],
  ])('refuses claiming %s at %s', async (deal, kioskId, status) => {
    const answer = await h.call('POST', `/deals/${deal}/claim`, {
      token: cynthia,
      body: { kioskId },
    });
    expect(answer.status).toBe(status);
  });
});

describe('deal delivery orders', () => {
  const order = (body: Record<string, unknown>, key: string = crypto.randomUUID()) =>
    h.call('POST', `/deals/${dealsShop.breakfastDeal}/order`, {
      token: cynthia,
      headers: { 'Idempotency-Key': key },
      body: { outletId: saritOutlet.orgId, destNeighborhoodId: 'nb-kilimani', ...body },
    });

  it('quotes, waits for the payment and reaches the branch only once paid', async () => {
    const quote = await h.call('POST', `/deals/${dealsShop.breakfastDeal}/order/quote`, {
      token: cynthia,
      body: { outletId: saritOutlet.orgId, destNeighborhoodId: 'nb-kilimani' },
    });
    expect(quote.body.data.dealPrice).toBe(1_600);
    expect(quote.body.data.total).toBe(1_600 + quote.body.data.deliveryFee);

    const placed = await order({ deliveryAddress: 'Argwings Kodhek Rd' }, 'same-key');
    expect(placed.status).toBe(201);
    expect(placed.body.data).toMatchObject({
      status: 'pending_payment',
      total: quote.body.data.total,
      payment: { mode: 'stk', phone: personas.consumer.phone },
    });
    const again = await order({ deliveryAddress: 'Argwings Kodhek Rd' }, 'same-key');
    expect(again.body.data.id).toBe(placed.body.data.id);

    const id = placed.body.data.id;
    const read = () => h.call('GET', `/consumer/deal-orders/${id}`, { token: cynthia });
    expect((await read()).body.data.status).toBe('pending_payment');
    await h.call('POST', `/_sandbox/deal-orders/${id}/settle`, { body: { outcome: 'paid' } });
    expect((await read()).body.data.status).toBe('paid');
    const list = await h.call('GET', '/consumer/deal-orders', { token: cynthia });
    expect(list.body.data.map((o: { id: string }) => o.id)).toContain(id);
  });

  it('keeps a declined payment from the branch and gives split points back', async () => {
    const points = async () =>
      (await h.call('GET', '/consumer/points', { token: cynthia })).body.data.balance;
    const before = await points();
    const placed = await order({ payWith: 'split', pointsUsed: 100 });
    expect(placed.status).toBe(201);
    expect(await points()).toBe(before - 100);
    const id = placed.body.data.id;
    await h.call('POST', `/_sandbox/deal-orders/${id}/settle`, { body: { outcome: 'declined' } });
    const read = await h.call('GET', `/consumer/deal-orders/${id}`, { token: cynthia });
    expect(read.body.data.status).toBe('declined');
    expect(await points()).toBe(before);
    const list = await h.call('GET', '/consumer/deal-orders', { token: cynthia });
    expect(list.body.data.map((o: { id: string }) => o.id)).not.toContain(id);
  });

  it.each([
    [{ outletId: organisations.aminasDuka.id }],
    [{ destNeighborhoodId: 'nb-nowhere' }],
    [{ payWith: 'cheque' }],
  ])('refuses %j', async (body) => {
    expect((await order(body)).status).toBe(422);
  });
});

describe('products, outlets and favourites', () => {
  it('shows headquarters products with variants and checks them out at the minimum', async () => {
    const list = await h.call('GET', '/hq/inventory?search=sneakers', { token: cynthia });
    const sneakers = list.body.data.find((p: { id: string }) => p.id === dealsShop.sneakers);
    expect(sneakers.images).toHaveLength(2);
    expect(sneakers.variants[3]).toMatchObject({
      inStock: false,
      options: [
        { type: 'Colour', value: 'Blue' },
        { type: 'Size', value: '42' },
      ],
    });
    const addOns = await h.call('GET', `/add-ons/hq_product/${dealsShop.sneakers}`, {
      token: cynthia,
    });
    expect(addOns.body.data[0]).toMatchObject({
      itemId: dealsShop.cleaningKit,
      price: 250,
      saving: 50,
    });

    const quote = (qty: number) =>
      h.call('POST', '/consumer/hq-orders/quote', {
        token: cynthia,
        body: {
          items: [{ inventoryId: dealsShop.cookingOil, qty }],
          destNeighborhoodId: 'nb-kilimani',
        },
      });
    expect((await quote(6)).status).toBe(200);
    expect((await quote(2)).status).toBe(422);
  });

  it('opens an outlet with its shelf and lets a shopper rate it once they bought there', async () => {
    const page = await h.call('GET', `/kiosks/${organisations.aminasDuka.id}/inventory`, {
      token: cynthia,
    });
    expect(page.body.data.kiosk).toMatchObject({ name: "Amina's Duka", code: 'KSK-1001' });
    expect(page.body.data.kiosk.hours.days).toHaveLength(7);
    expect(page.body.data.localProducts.length).toBeGreaterThan(5);
    const rating = await h.call('GET', `/kiosks/${organisations.aminasDuka.id}/rating`, {
      token: cynthia,
    });
    expect(rating.body.data).toMatchObject({ average: 4.5, count: 2, myRating: null });
    const rate = await h.call('PUT', `/kiosks/org-kinyozi-fresh/rating`, {
      token: cynthia,
      body: { stars: 5 },
    });
    expect(rate.status).toBe(403);
  });

  it('lists favourites with what each is now', async () => {
    const answer = await h.call('GET', '/consumer/favorites', { token: cynthia });
    const byId = new Map(answer.body.data.items.map((i: { id: string }) => [i.id, i]));
    expect(byId.get(dealsShop.sneakers)).toMatchObject({
      kind: 'product',
      available: true,
      priceFrom: true,
    });
    expect(byId.get(organisations.aminasDuka.id)).toMatchObject({
      kind: 'outlet',
      available: true,
    });
    expect(byId.get('prod-unga-2kg')).toMatchObject({ available: false });
  });
});
