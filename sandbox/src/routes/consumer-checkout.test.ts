import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { personas } from '../seed/personas';
import { checkoutSeeds } from '../seed/scenarios/consumer-checkout';
import { intlProducts } from '../seed/scenarios/intl-products';
import { startHarness, type Harness } from '../test/harness';
import { CANCEL_WINDOW_MS } from './consumer-checkout';

let h: Harness;
let token: string;
beforeEach(async () => {
  h = await startHarness({ controls: true });
  token = (await h.login(personas.consumer)).tokens.accessToken;
});
afterEach(() => h.close());

const PILAU = { kioskId: 'org-mama-oliech', id: 'ci-pilau-plate' };
const stock = (id: string) =>
  (
    h.sandbox.services.db.prepare('SELECT stock FROM catalogue_items WHERE id = ?').get(id) as {
      stock: number;
    }
  ).stock;
const order = (body: Record<string, unknown>, key?: string) =>
  h.call('POST', '/orders', {
    token,
    body: {
      kioskId: PILAU.kioskId,
      items: [{ localProductId: PILAU.id, qty: 2, price: 1 }],
      deliveryMethod: 'delivery',
      paymentMethod: 'mpesa',
      destNeighborhoodId: 'nb-kilimani',
      deliveryAddress: 'Rose Court 4B',
      provider: 'mpesa',
      ...body,
    },
    headers: key ? { 'Idempotency-Key': key } : {},
  });
const settle = (id: string, outcome: string) =>
  h.call('POST', `/_sandbox/orders/${id}/settle`, { body: { outcome } });
const status = async (id: string) =>
  (await h.call('GET', `/orders/${id}/payment-status`, { token })).body.data;

describe('outlet orders', () => {
  it('charges the platform price, holds the stock once per key, and reaches the counter when paid', async () => {
    const before = stock(PILAU.id);
    const first = await order({}, 'key-1');
    expect(first.status).toBe(201);
    const placed = first.body.data;
    // 2 × 450 whatever the client said the price was, plus the rider and 1.5% on the cash.
    expect(placed.itemsTotal).toBe(900);
    expect(placed.payment).toMatchObject({ mode: 'stk', phone: personas.consumer.phone });
    expect(placed.payment.amount).toBe(
      Math.round((placed.total + Math.round(placed.total * 1.5) / 100) * 100) / 100,
    );
    const again = await order({}, 'key-1');
    expect(again.headers.get('idempotent-replayed')).toBe('true');
    expect(again.body.data.id).toBe(placed.id);
    expect(stock(PILAU.id)).toBe(before - 2);

    const counter = () =>
      h.sandbox.services.db.prepare('SELECT status FROM kiosk_orders WHERE id = ?').get(placed.id);
    expect(counter()).toBeUndefined();
    expect((await status(placed.id)).status).toBe('pending');
    await settle(placed.id, 'paid');
    expect((await status(placed.id)).status).toBe('paid');
    expect(counter()).toEqual({ status: 'pending' });
  });

  it('gives the stock back when the prompt fails, and holds it again when it is sent again', async () => {
    const before = stock(PILAU.id);
    const placed = (await order({})).body.data;
    await settle(placed.id, 'failed');
    const failed = await status(placed.id);
    expect(failed).toMatchObject({ status: 'failed', retryPaymentId: placed.payment.id });
    expect(stock(PILAU.id)).toBe(before);
    const resent = await h.call('POST', `/payments/${failed.retryPaymentId}/prompt-again`, {
      token,
      body: { phone: '0711 222 333' },
    });
    expect(resent.body.data).toMatchObject({ mode: 'stk', phone: '+254711222333' });
    expect((await status(placed.id)).status).toBe('pending');
    expect(stock(PILAU.id)).toBe(before - 2);
  });

  it('refunds a paid order cancelled in time, and refuses after two minutes', async () => {
    const paid = (await order({})).body.data;
    await settle(paid.id, 'paid');
    const cancelled = await h.call('POST', `/orders/${paid.id}/cancel`, { token });
    expect(cancelled.body.data).toEqual({
      id: paid.id,
      status: 'cancelled',
      refund: paid.payment.amount,
      pointsRefunded: 0,
    });
    const late = (await order({})).body.data;
    h.advance(CANCEL_WINDOW_MS + 1);
    expect((await h.call('POST', `/orders/${late.id}/cancel`, { token })).status).toBe(409);
  });

  it.each([
    [
      'above the stock',
      { items: [{ localProductId: 'ci-phone-charger', qty: 3 }], kioskId: 'org-simu-point' },
      'Only 2 of Fast Phone Charger 25W left.',
    ],
    [
      'below the minimum',
      { items: [{ localProductId: 'ci-cement', qty: 2 }], kioskId: 'org-jua-kali-hardware' },
      'Bamburi Cement 50kg is sold in at least 5.',
    ],
    [
      'from another outlet',
      { items: [{ localProductId: 'ci-cement', qty: 5 }] },
      'One of the items is no longer sold at this outlet.',
    ],
  ])('refuses items %s', async (_, body, message) => {
    const answer = await order(body);
    expect(answer.status).toBe(422);
    expect(answer.body.errors).toEqual([message]);
  });

  it('refuses orders of an outlet switched off by the control', async () => {
    await h.call('POST', `/_sandbox/kiosks/${PILAU.kioskId}/refuse-orders`, {
      body: { refuse: true },
    });
    expect((await order({})).status).toBe(409);
  });

  it('takes points for goods priced in points, and makes the collection PIN, only once the delivery is paid', async () => {
    const points = async () =>
      (await h.call('GET', '/consumer/points', { token })).body.data.balance;
    const pinOf = async (id: string) =>
      (
        (await h.call('GET', '/consumer/hq-orders', { token })).body.data as Array<{
          id: string;
          deliveryPin: string | null;
        }>
      ).find((o) => o.id === id)?.deliveryPin;
    const before = await points();
    const placed = await h.call('POST', '/consumer/hq-orders', {
      token,
      body: {
        items: [{ inventoryId: checkoutSeeds.pointsItem, qty: 2 }],
        deliveryType: 'agent_delivery',
        destNeighborhoodId: 'nb-kilimani',
        deliveryAddress: 'Rose Court 4B',
        paymentMethod: 'mpesa',
        payMode: 'stk',
        payWith: 'points',
      },
    });
    const data = placed.body.data;
    expect(data.pointsUsed).toBe(760);
    expect(data.payment.amount).toBe(data.deliveryFee);
    expect(await points()).toBe(before);
    expect(await pinOf(data.id)).toBeNull();
    await settle(data.id, 'paid');
    expect(await points()).toBe(before - 760);
    expect(await pinOf(data.id)).toMatch(/^\d{4}$/);
  });
});

describe('quotes', () => {
  it('sends a far outlet to parcel delivery and finds a nearer outlet with the same items', async () => {
    const body = {
      kioskId: 'org-karen-bakery',
      items: [{ localProductId: checkoutSeeds.farMandazi, qty: 1 }],
      destNeighborhoodId: 'nb-parklands',
    };
    const quote = (await h.call('POST', '/orders/quote', { token, body })).body.data;
    expect(quote).toMatchObject({
      serviceable: false,
      serviceability: { destArea: { name: 'Parklands' }, longHaul: { feasible: true } },
    });
    const found = (await h.call('POST', '/orders/alternatives', { token, body })).body.data;
    expect(found.alternatives[0]).toMatchObject({
      kioskId: 'org-greenspoon-grocers',
      itemsTotal: 220,
      priceDifference: -20,
      items: [{ localProductId: checkoutSeeds.nearMandazi, qty: 1 }],
    });
  });

  it('lets two nearby outlets share one rider for less', async () => {
    const body = {
      destNeighborhoodId: 'nb-kilimani',
      kioskGroups: [
        { kioskId: 'org-mama-oliech', items: [{ localProductId: 'ci-pilau-plate', qty: 1 }] },
        { kioskId: 'org-uzima-chemist', items: [{ localProductId: 'ci-vitamin-c', qty: 1 }] },
      ],
    };
    const quote = (await h.call('POST', '/consumer/delivery/quote', { token, body })).body.data;
    expect(quote.consolidated).toBe(true);
    expect(quote.savings).toBe(quote.separateTotal - quote.consolidatedTotal);
    const group = await h.call('POST', '/consumer/delivery/groups', { token, body });
    expect(group.status).toBe(201);
  });
});

describe('products from abroad', () => {
  const LANTERN = intlProducts.lantern;
  const hqOrder = (body: Record<string, unknown>) =>
    h.call('POST', '/consumer/hq-orders', {
      token,
      body: {
        items: [{ inventoryId: LANTERN.id, qty: 2 }],
        deliveryType: 'agent_delivery',
        destNeighborhoodId: 'nb-kilimani',
        deliveryAddress: 'Rose Court 4B',
        paymentMethod: 'mpesa',
        payMode: 'stk',
        ...body,
      },
    });

  it('names the partner on the product, quotes its leg and charges it on its own order', async () => {
    const product = (await h.call('GET', `/products/${LANTERN.id}`, { token })).body.data;
    expect(product).toMatchObject({
      isInternational: true,
      intlLogisticsCompanyId: LANTERN.partnerId,
      intlDeliveryFee: LANTERN.feePerUnit,
    });
    const quote = async (items: unknown[]) =>
      (
        await h.call('POST', '/consumer/hq-orders/quote', {
          token,
          body: { items, destNeighborhoodId: 'nb-kilimani' },
        })
      ).body.data;
    // The partner carries it to the door: no warehouse rider unless warehouse goods come too.
    expect(await quote([{ inventoryId: LANTERN.id, qty: 2 }])).toMatchObject({
      deliveryFee: 0,
      intlDeliveryFee: 2 * LANTERN.feePerUnit,
    });
    const mixed = await quote([
      { inventoryId: LANTERN.id, qty: 1 },
      { inventoryId: checkoutSeeds.pointsItem, qty: 1 },
    ]);
    expect(mixed.deliveryFee).toBeGreaterThan(0);
    expect(mixed.intlDeliveryFee).toBe(LANTERN.feePerUnit);

    const placed = (await hqOrder({})).body.data;
    expect(placed.total).toBe(placed.itemsTotal + 2 * LANTERN.feePerUnit);
    expect(placed).toMatchObject({ deliveryFee: 0, intlDeliveryFee: 2 * LANTERN.feePerUnit });
    expect(placed.payment.mode).toBe('stk');
  });

  it.each([
    [
      'mixed with warehouse goods',
      {
        items: [
          { inventoryId: LANTERN.id, qty: 1 },
          { inventoryId: checkoutSeeds.pointsItem, qty: 1 },
        ],
      },
      'one shipping partner at a time',
    ],
    [
      'collected at a retailer',
      { deliveryType: 'kiosk_pickup', kioskId: 'org-aminas-duka' },
      'delivered to your door',
    ],
    ['paid with points', { payWith: 'split', pointsUsed: 10 }, 'cannot be paid with points'],
  ])('refuses an order of them %s', async (_, body, message) => {
    const answer = await hqOrder(body);
    expect(answer.status).toBe(422);
    expect(JSON.stringify(answer.body)).toContain(message);
  });
});

describe('saved addresses', () => {
  it('keeps one default: a new default takes over, and deleting it hands over to the next', async () => {
    const list = async () =>
      (await h.call('GET', '/consumer/addresses', { token })).body.data as Array<{
        id: string;
        isDefault: boolean;
      }>;
    expect((await list()).map((a) => [a.id, a.isDefault])).toEqual([
      [checkoutSeeds.cynthiaHome, true],
      [checkoutSeeds.cynthiaWork, false],
    ]);
    const made = await h.call('POST', '/consumer/addresses', {
      token,
      body: {
        label: 'Mum',
        address: 'Karen Rd',
        neighborhoodId: 'nb-karen',
        lat: -1.3,
        lng: 36.7,
        isDefault: true,
      },
    });
    expect(made.body.data).toMatchObject({ isDefault: true, neighborhood: { name: 'Karen' } });
    const profile = (await h.call('GET', '/consumer/profile', { token })).body.data;
    expect(profile).toMatchObject({
      homeAddress: 'Karen Rd',
      homeNeighborhood: { id: 'nb-karen' },
    });
    await h.call('DELETE', `/consumer/addresses/${made.body.data.id}`, { token });
    expect((await list())[0]).toMatchObject({ id: checkoutSeeds.cynthiaHome, isDefault: true });
    const bad = await h.call('POST', '/consumer/addresses', {
      token,
      body: { label: ' ', address: 'x', neighborhoodId: 'nb-mars' },
    });
    expect(bad.body.errors).toEqual(['Give the address a name.', 'That area is not on Tawindo.']);
  });
});
