import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { personas } from '../seed/personas';
import { inventoryIds } from '../seed/scenarios/kiosk-inventory';
import { tillProducts } from '../seed/scenarios/kiosk-shop';
import { startHarness, type Harness } from '../test/harness';

let h: Harness;
let owner: string;

beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h.close());

beforeEach(async () => {
  await h.call('POST', '/_sandbox/reset');
  owner = (await h.login(personas.kioskOwner)).tokens.accessToken;
});

const call = (method: string, path: string, body?: unknown) =>
  h.call(method, path, { token: owner, body });

async function product(id: string) {
  const list = await call('GET', '/kiosk/inventory/local?page=1&limit=200');
  const more = await call('GET', '/kiosk/inventory/local?page=2&limit=200');
  return [...list.body.data, ...more.body.data].find((p: { id: string }) => p.id === id);
}

const newProduct = {
  name: 'Chapati',
  category: 'Bakery',
  price: 20,
  stock: 10,
  weightKg: 0.1,
  tags: ['  Nyama  Choma ', 'nyama choma', '!!'],
};

describe('creating and adding products', () => {
  it.each([
    [{ price: -5 }, 'The price must be above 0.'],
    [{ price: 0 }, 'The price must be above 0.'],
    [{ stock: -1 }, 'The stock must be a whole number of 0 or more.'],
    [{ weightKg: 0 }, 'The weight per unit must be at least 0.001 kg.'],
    [{ category: ' ' }, 'Choose a category.'],
    [
      { tags: Array.from({ length: 13 }, (_, i) => `tag ${i}`) },
      'A product carries at most 12 search tags.',
    ],
  ])('refuses a product with %o', async (change, message) => {
    const answer = await call('POST', '/kiosk/inventory/local', { ...newProduct, ...change });
    expect(answer.status).toBe(422);
    expect(answer.body.errors).toContain(message);
  });

  it('creates a product on sale with cleaned tags, and it reaches the till list', async () => {
    const answer = await call('POST', '/kiosk/inventory/local', newProduct);
    expect(answer.status).toBe(201);
    expect(answer.body.data).toMatchObject({
      name: 'Chapati',
      status: 'active',
      stock: 10,
      tags: ['nyama choma'],
    });
    const active = await call('GET', '/kiosk/inventory/local?page=1&limit=200&status=active');
    expect(active.body.data.some((p: { name: string }) => p.name === 'Chapati')).toBe(true);
  });

  it('adds a catalogue item once, with a positive price and a stock of 0 or more', async () => {
    const path = `/kiosk/catalog/${inventoryIds.catalogueBread}/add`;
    const negative = await call('POST', path, { price: -75, stock: 5, weightKg: 0.6 });
    expect(negative.status).toBe(422);
    const badStock = await call('POST', path, { price: 75, stock: -2, weightKg: 0.6 });
    expect(badStock.body.errors).toEqual(['The stock must be a whole number of 0 or more.']);
    const added = await call('POST', path, { price: 80, stock: 5, weightKg: 0.6 });
    expect(added.status).toBe(201);
    expect(added.body.data).toMatchObject({ name: 'Brown bread 600g', price: 80, stock: 5 });
    expect((await call('POST', path, { price: 80, stock: 5, weightKg: 0.6 })).status).toBe(409);
    const catalogue = await call('GET', '/kiosk/catalog?search=bread');
    expect(catalogue.body.data).toEqual([
      expect.objectContaining({ id: inventoryIds.catalogueBread, inLocal: true }),
    ]);
  });

  it('marks an item exclusive to the outlet', async () => {
    const own = await call('GET', '/kiosk/catalog?search=chapati');
    expect(own.body.data[0]).toMatchObject({ exclusive: true, inLocal: false });
  });
});

describe('stock adjustments', () => {
  it('adds, removes and corrects a one-form product and never goes below 0', async () => {
    const path = `/kiosk/inventory/local/${tillProducts.milk}/adjust`;
    const before = (await product(tillProducts.milk)).stock as number;
    expect((await call('POST', path, { qty: 5, type: 'restock' })).body.data.stock).toBe(
      before + 5,
    );
    expect((await call('POST', path, { qty: -2, type: 'damage' })).body.data.stock).toBe(
      before + 3,
    );
    expect((await call('POST', path, { qty: 2, type: 'damage' })).status).toBe(422);
    const tooMany = await call('POST', path, { qty: -(before + 10), type: 'manual_correction' });
    expect(tooMany.status).toBe(422);
    const after = await product(tillProducts.milk);
    expect(after.stock).toBe(before + 3);
    expect(after.variants.find((v: { options: unknown[] }) => v.options.length === 0).stock).toBe(
      before + 3,
    );
    const ledger = await call('GET', `/kiosk/inventory/local/${tillProducts.milk}/ledger`);
    expect(ledger.body.data.map((e: { qty: number }) => e.qty)).toEqual([-2, 5]);
  });

  it('asks which line of a product sold in options and counts the product as their sum', async () => {
    const path = `/kiosk/inventory/local/${tillProducts.tee}/adjust`;
    expect((await call('POST', path, { qty: 3, type: 'restock' })).status).toBe(422);
    const before = await product(tillProducts.tee);
    await call('POST', path, { qty: 3, type: 'restock', variantId: tillProducts.teeRedM });
    const after = await product(tillProducts.tee);
    expect(after.stock).toBe(before.stock + 3);
  });
});

describe('variants', () => {
  it('keeps matching lines with their counts, retires the rest and opens new ones', async () => {
    const path = `/kiosk/inventory/local/${tillProducts.tee}/variants`;
    const before = (await call('GET', path)).body.data.items as Array<{
      id: string;
      status: string;
      stock: number;
      options: Array<{ typeId: string; valueId: string }>;
    }>;
    const redM = before.find((v) => v.id === tillProducts.teeRedM)!;
    const answer = await call('POST', path, {
      variants: [
        { id: redM.id, options: redM.options, priceDelta: 10 },
        {
          options: [
            { typeId: 'opt-colour', valueId: 'colour-navy' },
            { typeId: 'opt-size', valueId: 'size-m' },
          ],
          openingStock: 4,
          barcode: ' 6160000000999 ',
        },
      ],
    });
    expect(answer.status).toBe(200);
    const active = answer.body.data.items.filter((v: { status: string }) => v.status === 'active');
    expect(active).toHaveLength(2);
    expect(active[0]).toMatchObject({ id: redM.id, stock: redM.stock, priceDelta: 10 });
    expect(active[1]).toMatchObject({ stock: 4, barcode: '6160000000999' });
    expect((await product(tillProducts.tee)).stock).toBe(redM.stock + 4);
  });

  it('refuses unknown options and two lines alike', async () => {
    const path = `/kiosk/inventory/local/${tillProducts.tee}/variants`;
    const line = { options: [{ typeId: 'opt-colour', valueId: 'colour-red' }] };
    expect((await call('POST', path, { variants: [line, line] })).status).toBe(422);
    const unknown = { options: [{ typeId: 'opt-colour', valueId: 'colour-gold' }] };
    expect((await call('POST', path, { variants: [unknown] })).status).toBe(422);
  });

  it('adds a shop option with its trimmed values', async () => {
    const answer = await call('POST', '/kiosk/options', {
      name: ' Flavour ',
      values: [' Mango', '', 'Passion '],
    });
    expect(answer.body.data).toMatchObject({
      name: 'Flavour',
      values: [{ name: 'Mango' }, { name: 'Passion' }],
    });
    expect((await call('POST', '/kiosk/options', { name: 'flavour', values: ['x'] })).status).toBe(
      409,
    );
  });
});

describe('add-ons, categories and promo batches', () => {
  it('offers a product with another at a together price and lists the saving', async () => {
    const path = `/kiosk/inventory/local/${tillProducts.bread}/add-ons`;
    const list = await call('GET', path);
    expect(list.body.data[0]).toMatchObject({ name: 'Fresh milk 500ml', price: 55, saving: 5 });
    const candidates = await call('GET', `${path}/candidates?q=sugar 1`);
    expect(candidates.body.data.map((c: { id: string }) => c.id)).toContain(tillProducts.sugar);
    const added = await call('POST', path, {
      itemKind: 'local_product',
      itemId: tillProducts.sugar,
    });
    expect(added.body.data).toMatchObject({ price: 150, saving: 0, available: true });
    const self = await call('POST', path, {
      itemKind: 'local_product',
      itemId: tillProducts.bread,
    });
    expect(self.status).toBe(422);
    expect((await call('DELETE', `${path}/${added.body.data.id}`)).status).toBe(204);
  });

  it('pins and unpins categories and suggests the ones the shop sells most', async () => {
    const pins = await call('GET', '/kiosk/product-categories/pins');
    expect(pins.body.data.pinned).toEqual([{ id: 'pc-groceries', name: 'Groceries' }]);
    expect(pins.body.data.suggested[0].productCount).toBeGreaterThan(0);
    const pinned = await call('PUT', '/kiosk/product-categories/pins/pc-bakery');
    expect(pinned.body.data.pinned.map((c: { id: string }) => c.id)).toContain('pc-bakery');
    const unpinned = await call('DELETE', '/kiosk/product-categories/pins/pc-groceries');
    expect(unpinned.body.data.pinned.map((c: { id: string }) => c.id)).toEqual(['pc-bakery']);
  });

  it('lists the activated promo batches', async () => {
    const answer = await call('GET', '/kiosk/inventory/activated?page=1&limit=100');
    expect(answer.body.data[0]).toMatchObject({
      product: { name: 'Dhahabu Cooking Oil 1L' },
      unitsRemaining: 7,
      unitsTotal: 12,
    });
  });
});
