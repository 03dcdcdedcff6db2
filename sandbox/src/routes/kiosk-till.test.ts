import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { personas } from '../seed/personas';
import { dukaProducts, tillCustomerExtras, tillProducts } from '../seed/scenarios/kiosk-shop';
import { startHarness, type Harness } from '../test/harness';
import { PROMPT_TIMEOUT_MS, transactionFee } from './kiosk-till';

let h: Harness;
let owner: string;
let staff: string;
let consumer: string;

beforeAll(async () => {
  h = await startHarness();
  owner = (await h.login(personas.kioskOwner)).tokens.accessToken;
  staff = (await h.login(personas.kioskStaff)).tokens.accessToken;
  consumer = (await h.login(personas.consumer)).tokens.accessToken;
});
afterAll(() => h.close());

// Sales change the shelves; each test starts from the seeded shop. Sign-ins survive the reset
// only as tokens, so tokens are renewed after it.
beforeEach(async () => {
  await h.call('POST', '/_sandbox/reset');
  owner = (await h.login(personas.kioskOwner)).tokens.accessToken;
  staff = (await h.login(personas.kioskStaff)).tokens.accessToken;
});

function sell(body: unknown, key?: string, token = owner) {
  return h.call('POST', '/kiosk/sales', {
    token,
    body,
    headers: key ? { 'Idempotency-Key': key } : {},
  });
}

const sugar = (qty = 1) => ({ source: 'local', localProductId: tillProducts.sugar, qty });

async function shelf(productId: string) {
  const all = await h.call('GET', '/kiosk/inventory/local?page=1&limit=200&status=active', {
    token: owner,
  });
  const rest = await h.call('GET', '/kiosk/inventory/local?page=2&limit=200&status=active', {
    token: owner,
  });
  return [...all.body.data, ...rest.body.data].find((p: { id: string }) => p.id === productId);
}

describe('counter settings and shelves', () => {
  it('answers the counter settings to its team and refuses other roles', async () => {
    const me = await h.call('GET', '/kiosk/me', { token: staff });
    // Other views read more members of the record; these are the till's.
    expect(me.body.data).toMatchObject({
      id: 'org-aminas-duka',
      name: "Amina's Duka",
      username: 'aminasduka',
      code: 'KSK-1001',
      role: 'kiosk_staff',
      paybill: '522533',
      paybillAccount: 'KSK1001',
      tillPromptsEnabled: true,
      tillPromptsSimulated: true,
    });
    consumer = (await h.login(personas.consumer)).tokens.accessToken;
    expect((await h.call('GET', '/kiosk/me', { token: consumer })).status).toBe(403);
  });

  it('pages the active products with their variants; a few hundred are seeded', async () => {
    const active = dukaProducts().filter((p) => p.status === 'active').length;
    expect(active).toBeGreaterThan(200);
    const first = await h.call('GET', '/kiosk/inventory/local?page=1&limit=100&status=active', {
      token: owner,
    });
    expect(first.body.data).toHaveLength(100);
    expect(first.body.meta.pagination.total).toBe(active);
    const tee = await shelf(tillProducts.tee);
    expect(tee.variants.find((v: { id: string }) => v.id === tillProducts.teeRedM)).toMatchObject({
      status: 'active',
      options: [{ value: 'Red' }, { value: 'M' }],
      price: 450,
    });
    expect(await shelf(tillProducts.offSale)).toBeUndefined();
  });

  it('generates a 4,000-product shelf, the same each time', async () => {
    const answer = await h.call('POST', '/_sandbox/kiosk/generate-products', {
      body: { count: 4000 },
    });
    expect(answer.status).toBe(200);
    await h.call('POST', '/_sandbox/kiosk/generate-products', { body: { count: 4000 } });
    const page40 = await h.call('GET', '/kiosk/inventory/local?page=40&limit=100&status=active', {
      token: owner,
    });
    expect(page40.body.meta.pagination.total).toBe(4000);
    expect(page40.body.data).toHaveLength(100);
  });

  it('generates a shelf of products each sold in several sizes, each size with its own code', async () => {
    const bad = await h.call('POST', '/_sandbox/kiosk/generate-products', {
      body: { count: 10, variants: 7 },
    });
    expect(bad.status).toBe(422);
    await h.call('POST', '/_sandbox/kiosk/generate-products', { body: { count: 10, variants: 5 } });
    const page = await h.call('GET', '/kiosk/inventory/local?page=1&limit=100&status=active', {
      token: owner,
    });
    const variants = (page.body.data as Array<{ variants: Array<{ barcode: string }> }>).flatMap(
      (p) => p.variants,
    );
    expect(page.body.data).toHaveLength(10);
    expect(variants).toHaveLength(50);
    expect(new Set(variants.map((v) => v.barcode)).size).toBe(50);
  });

  it('teaches a barcode, refusing one that another product carries', async () => {
    const taught = await h.call('POST', `/kiosk/inventory/local/${tillProducts.milk}/barcode`, {
      token: owner,
      body: { barcode: '5012345678900' },
    });
    expect(taught.status).toBe(200);
    expect((await shelf(tillProducts.milk)).variants[0].barcode).toBe('5012345678900');
    const clash = await h.call('POST', `/kiosk/inventory/local/${tillProducts.bread}/barcode`, {
      token: owner,
      body: { barcode: '5012345678900' },
    });
    expect(clash.status).toBe(422);
    expect(clash.body.errors[0]).toBe('That code already belongs to Fresh milk 500ml.');
    const noVariant = await h.call('POST', `/kiosk/inventory/local/${tillProducts.tee}/barcode`, {
      token: owner,
      body: { barcode: '5099999999999' },
    });
    expect(noVariant.status).toBe(422);
  });
});

describe('recording sales', () => {
  it('records a cash sale, takes the units off the shelf and lists it first in the history', async () => {
    const before = (await shelf(tillProducts.sugar)).stock;
    const sale = await sell({ items: [sugar(2)], paymentMethod: 'cash' }, 'k-1');
    expect(sale.status).toBe(201);
    expect(sale.body.data).toMatchObject({
      subtotal: 300,
      total: 300,
      discountTotal: 0,
      debtAmount: 0,
      pointsAwarded: 0,
      paymentMethod: 'cash',
      soldBy: { fullName: 'Amina Wanjiru' },
      items: [{ qty: 2, unitPrice: 150, localProduct: { name: 'Sugar 1kg' }, oversold: 0 }],
    });
    expect((await shelf(tillProducts.sugar)).stock).toBe(before - 2);
    const history = await h.call('GET', '/kiosk/sales?page=1&limit=30', { token: staff });
    expect(history.body.data[0].id).toBe(sale.body.data.id);
  });

  it('a replay with the same key, from any team member, answers the first sale and sells nothing more', async () => {
    const first = await sell(
      { items: [sugar(1)], paymentMethod: 'cash', at: '2026-03-02T07:00:00Z', offline: true },
      'k-replay',
    );
    const again = await sell(
      { items: [sugar(1)], paymentMethod: 'cash', at: '2026-03-02T07:00:00Z', offline: true },
      'k-replay',
    );
    const byStaff = await sell(
      { items: [sugar(1)], paymentMethod: 'cash', at: '2026-03-02T07:00:00Z', offline: true },
      'k-replay',
      staff,
    );
    expect(again.body.data.id).toBe(first.body.data.id);
    expect(byStaff.status).toBe(200);
    expect(byStaff.body.data.id).toBe(first.body.data.id);
    const history = await h.call('GET', '/kiosk/sales', { token: owner });
    expect(history.body.meta.pagination.total).toBe(1);
    // An offline sale keeps the time it was rung up.
    expect(first.body.data.createdAt).toBe('2026-03-02T07:00:00.000Z');
  });

  it('applies the customer’s claimed deal and pending redemption, awards points and records the debt', async () => {
    const context = await h.call(
      'GET',
      `/kiosk/pos/checkout-context?consumerPhone=${encodeURIComponent('0700 000 003')}`,
      {
        token: owner,
      },
    );
    expect(context.body.data).toEqual({
      consumer: { fullName: 'Cynthia Mwangi' },
      claimedDeals: [
        {
          claimId: tillCustomerExtras.dealClaimId,
          title: tillCustomerExtras.dealTitle,
          discount: 20,
        },
      ],
      pendingRedemptions: [{ id: tillCustomerExtras.redemptionId, kesValue: 50 }],
    });
    // 5 × 150 = 750, less 20 and 50 = 680; 300 cash and 200 M-Pesa leave 180 on credit.
    const sale = await sell(
      {
        items: [sugar(5)],
        customerPhone: '0700 000 003',
        paymentMethod: 'debt',
        payments: [
          { method: 'cash', amount: 300 },
          { method: 'mpesa', amount: 200 },
        ],
      },
      'k-split',
    );
    expect(sale.status).toBe(201);
    expect(sale.body.data).toMatchObject({
      subtotal: 750,
      discountTotal: 70,
      total: 680,
      debtAmount: 180,
      pointsAwarded: 6,
      customerPhone: '+254700000003',
      customerName: 'Cynthia Mwangi',
      paymentsBreakdown: [
        { method: 'cash', amount: 300 },
        { method: 'mpesa', amount: 200 },
      ],
    });
    const debts = h.sandbox.db
      .prepare('SELECT amount, customer_phone FROM kiosk_debts WHERE sale_id IS NOT NULL')
      .all();
    expect(debts).toEqual([{ amount: 180, customer_phone: '+254700000003' }]);
    const after = await h.call('GET', '/kiosk/pos/checkout-context?consumerPhone=%2B254700000003', {
      token: owner,
    });
    expect(after.body.data).toMatchObject({ claimedDeals: [], pendingRedemptions: [] });
  });

  it('sells past the shelf count and marks the difference as oversold', async () => {
    await h.call('PATCH', `/_sandbox/kiosk/products/${tillProducts.sugar}`, { body: { stock: 2 } });
    const sale = await sell(
      { items: [sugar(5)], paymentMethod: 'cash', offline: true, at: '2026-03-02T07:30:00Z' },
      'k-over',
    );
    expect(sale.body.data.items[0].oversold).toBe(3);
    expect((await shelf(tillProducts.sugar)).stock).toBe(0);
  });

  it('sells a variant line from the variant’s own stock', async () => {
    const sale = await sell(
      {
        items: [
          {
            source: 'local',
            localProductId: tillProducts.tee,
            variantId: tillProducts.teeRedM,
            qty: 1,
          },
        ],
        paymentMethod: 'card',
      },
      'k-tee',
    );
    expect(sale.body.data.items[0]).toMatchObject({
      localProduct: { name: 'Cotton tee (Red / M)' },
      unitPrice: 450,
    });
    const tee = await shelf(tillProducts.tee);
    expect(tee.variants.find((v: { id: string }) => v.id === tillProducts.teeRedM).stock).toBe(2);
  });

  it.each([
    ['no items', { items: [], paymentMethod: 'cash' }, 'Add at least one item to the sale.'],
    [
      'a product taken off sale',
      {
        items: [{ source: 'local', localProductId: tillProducts.offSale, qty: 1 }],
        paymentMethod: 'cash',
      },
      'Paraffin 1L is no longer on sale.',
    ],
    [
      'a product of another counter',
      {
        items: [{ source: 'local', localProductId: 'lp-hc-sugar-500g', qty: 1 }],
        paymentMethod: 'cash',
      },
      "An item of this sale is not on the counter's product list.",
    ],
    [
      'a variant product without its variant',
      {
        items: [{ source: 'local', localProductId: tillProducts.tee, qty: 1 }],
        paymentMethod: 'cash',
      },
      'Choose which Cotton tee was sold.',
    ],
    [
      'a quantity of 0',
      { items: [sugar(0)], paymentMethod: 'cash' },
      'Each quantity must be a whole number of at least 1.',
    ],
    [
      'an unknown payment method',
      { items: [sugar()], paymentMethod: 'cheque' },
      'Choose how the customer paid: cash, M-Pesa, card or debt.',
    ],
    [
      'a debt without a phone',
      { items: [sugar()], paymentMethod: 'debt' },
      "A debt sale needs the customer's phone number.",
    ],
    [
      'payments short of the total without debt',
      { items: [sugar()], paymentMethod: 'cash', payments: [{ method: 'cash', amount: 100 }] },
      'The payments do not cover the sale; record the rest as debt.',
    ],
  ])('refuses %s with 422 and a message', async (_name, body, message) => {
    const answer = await sell(body, undefined);
    expect(answer.status).toBe(422);
    expect(answer.body.errors[0]).toBe(message);
  });

  it('refuses the till to accounts that are not counters', async () => {
    consumer = (await h.login(personas.consumer)).tokens.accessToken;
    expect((await sell({ items: [sugar()], paymentMethod: 'cash' }, 'k-x', consumer)).status).toBe(
      403,
    );
  });
});

describe('till prompts', () => {
  it('creates a pending simulated prompt with the customer’s fee, and the control settles it', async () => {
    const sent = await h.call('POST', '/kiosk/till-prompts', {
      token: owner,
      body: { phone: ' 0712 345678 ', amount: 700 },
    });
    expect(sent.status).toBe(201);
    expect(sent.body.data).toMatchObject({
      status: 'pending',
      phone: '+254712345678',
      amount: 700,
      transactionFee: transactionFee(700),
      total: 700 + transactionFee(700),
      simulated: true,
    });
    const listed = await h.call('GET', '/_sandbox/till-prompts?phone=0712345678&status=pending');
    expect(listed.body.data[0].id).toBe(sent.body.data.id);
    await h.call('POST', `/_sandbox/till-prompts/${sent.body.data.id}/settle`, {
      body: { outcome: 'success' },
    });
    const polled = await h.call('GET', `/kiosk/till-prompts/${sent.body.data.id}`, {
      token: staff,
    });
    expect(polled.body.data.status).toBe('success');
    expect(polled.body.data.mpesaReceipt).toMatch(/^[A-Z0-9]{10}$/);
    const twice = await h.call('POST', `/_sandbox/till-prompts/${sent.body.data.id}/settle`, {
      body: { outcome: 'failed' },
    });
    expect(twice.status).toBe(409);
  });

  it('a failed prompt carries its reason; an unanswered one ends as failed after the time-out', async () => {
    const a = await h.call('POST', '/kiosk/till-prompts', {
      token: owner,
      body: { phone: '+254712345678', amount: 50 },
    });
    await h.call('POST', `/_sandbox/till-prompts/${a.body.data.id}/settle`, {
      body: { outcome: 'failed', resultDesc: 'Insufficient funds' },
    });
    expect(
      (await h.call('GET', `/kiosk/till-prompts/${a.body.data.id}`, { token: owner })).body.data,
    ).toMatchObject({
      status: 'failed',
      resultDesc: 'Insufficient funds',
    });
    const b = await h.call('POST', '/kiosk/till-prompts', {
      token: owner,
      body: { phone: '+254712345678', amount: 50 },
    });
    h.advance(PROMPT_TIMEOUT_MS + 1000);
    owner = (await h.login(personas.kioskOwner)).tokens.accessToken;
    expect(
      (await h.call('GET', `/kiosk/till-prompts/${b.body.data.id}`, { token: owner })).body.data
        .status,
    ).toBe('failed');
  });

  it('refuses prompts where the counter has them switched off, and bad phones or amounts', async () => {
    const bad = await h.call('POST', '/kiosk/till-prompts', {
      token: owner,
      body: { phone: '12', amount: 0 },
    });
    expect(bad.status).toBe(422);
    expect(bad.body.errors).toHaveLength(2);
    await h.call('PATCH', '/_sandbox/kiosk/settings', { body: { tillPromptsEnabled: false } });
    const off = await h.call('POST', '/kiosk/till-prompts', {
      token: owner,
      body: { phone: '+254712345678', amount: 10 },
    });
    expect(off.status).toBe(403);
  });
});
