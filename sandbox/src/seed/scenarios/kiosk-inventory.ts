import { organisations, personas } from '../personas';
import type { SeedScenario } from '../scenario';
import { tillProducts } from './kiosk-shop';

// What Amina's catalogue work starts from: the shop's options (the clothes on the shelf use
// them), the categories with one pinned, the curated catalogue (one item already listed, one
// exclusive to her), photos, tags and terms on a few products, an add-on, and promo batches.

const DAY = 24 * 60 * 60 * 1000;

/** Ids tests refer to. */
export const inventoryIds = {
  catalogueListed: 'cat-sugar-1kg',
  catalogueBread: 'cat-brown-bread-600g',
  catalogueExclusive: 'cat-amina-chapati-5',
  colour: 'opt-colour',
  size: 'opt-size',
  addOnMilkWithBread: 'addon-bread-milk',
};

const OPTIONS: Array<[string, string, string[]]> = [
  [
    'opt-colour',
    'Colour',
    ['Red', 'Blue', 'Black', 'Navy', 'White', 'Grey', 'Print A', 'Print B', 'Print C', 'Orange'],
  ],
  ['opt-size', 'Size', ['S', 'M', 'L', '40', '42', '44']],
];

function slug(text: string): string {
  return text
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-|-$/g, '');
}

const CATEGORIES = [
  'Groceries',
  'Beverages',
  'Dairy',
  'Bakery',
  'Snacks',
  'Household',
  'Personal care',
  'Clothing',
  'Stationery',
  'Cooking oil',
  'Soap & detergents',
  'Fresh produce',
  'Baby care',
  'Hardware',
  'Electronics',
  'Phone accessories',
  'Alcoholic drinks',
  'Medicines',
];

// [id, name, category, suggested price, weight kg, exclusive to Amina]
const CATALOGUE: Array<[string, string, string, number | null, number | null, boolean]> = [
  [inventoryIds.catalogueListed, 'Sugar 1kg', 'Groceries', 150, 1, false],
  [inventoryIds.catalogueBread, 'Brown bread 600g', 'Bakery', 75, 0.6, false],
  ['cat-maziwa-lala-500ml', 'Maziwa lala 500ml', 'Dairy', 70, 0.5, false],
  ['cat-soda-2l', 'Soda 2L', 'Beverages', 200, 2.1, false],
  ['cat-tissue-10', 'Toilet tissue, 10 rolls', 'Household', 450, 1.2, false],
  ['cat-sukuma-bunch', 'Sukuma wiki, bunch', 'Fresh produce', 20, 0.3, false],
  ['cat-tomatoes-1kg', 'Tomatoes 1kg', 'Fresh produce', 120, 1, false],
  ['cat-bar-soap-1kg', 'Bar soap 1kg', 'Soap & detergents', 210, 1, false],
  ['cat-petroleum-jelly-250ml', 'Petroleum jelly 250ml', 'Personal care', 160, 0.27, false],
  ['cat-diapers-30', 'Diapers size 3, 30 pack', 'Baby care', 1250, 1.4, false],
  ['cat-phone-charger', 'Phone charger, USB-C', 'Phone accessories', 650, 0.15, false],
  ['cat-exercise-book-200', 'Exercise book 200 pages', 'Stationery', 90, null, false],
  ['cat-candles-6', 'Candles, 6 pack', 'Household', null, 0.4, false],
  [inventoryIds.catalogueExclusive, 'Amina’s chapati, 5 pack', 'Bakery', 100, 0.5, true],
];

const LEGAL_BASIS: Record<string, string> = {
  'req-age-18': 'Alcoholic Drinks Control Act, 2010, section 27',
  'req-prescription': 'Pharmacy and Poisons Act, Cap. 244',
};

export const kioskInventoryScenario: SeedScenario = {
  name: 'kiosk-inventory',
  description:
    "Amina's options, categories, curated catalogue, product photos and terms, an add-on and promo batches",
  seed({ db, now }) {
    const org = organisations.aminasDuka.id;
    const iso = (ms: number) => new Date(ms).toISOString();
    const type = db.prepare(
      'INSERT INTO kiosk_option_types (id, org_id, name, position) VALUES (?, ?, ?, ?)',
    );
    const value = db.prepare(
      'INSERT INTO kiosk_option_values (id, type_id, name, position) VALUES (?, ?, ?, ?)',
    );
    OPTIONS.forEach(([id, name, values], position) => {
      type.run(id, org, name, position);
      const prefix = id === 'opt-colour' ? 'colour' : 'size';
      values.forEach((v, i) => value.run(`${prefix}-${slug(v)}`, id, v, i));
    });

    const category = db.prepare(
      'INSERT INTO product_categories (id, name, position) VALUES (?, ?, ?)',
    );
    CATEGORIES.forEach((name, i) => category.run(`pc-${slug(name)}`, name, i));
    db.prepare(
      'INSERT INTO kiosk_category_pins (org_id, category_id, pinned_at) VALUES (?, ?, ?)',
    ).run(org, 'pc-groceries', iso(now - 30 * DAY));

    const item = db.prepare(
      `INSERT INTO kiosk_catalog_products (id, name, category, suggested_price, image_url, weight_kg, exclusive_org_id, position)
       VALUES (?, ?, ?, ?, NULL, ?, ?, ?)`,
    );
    CATALOGUE.forEach(([id, name, cat, price, weight, exclusive], i) =>
      item.run(id, name, cat, price, weight, exclusive ? org : null, i),
    );

    db.prepare(
      `UPDATE local_products SET catalog_product_id = ?, tags = ?, description = ?, customer_price = ?,
         low_stock_floor = 5, installments_enabled = 0 WHERE id = ?`,
    ).run(
      inventoryIds.catalogueListed,
      JSON.stringify(['sukari', 'white sugar']),
      'Refined white sugar in a 1 kg packet.',
      155,
      tillProducts.sugar,
    );
    db.prepare(
      `UPDATE local_products SET tags = ?, moq = NULL, reserved_units = 2, installments_enabled = 1,
         installment_min_first_percent = 40, installment_days = 21 WHERE id = ?`,
    ).run(JSON.stringify(['t-shirt', 'top']), tillProducts.tee);
    db.prepare(
      'INSERT INTO kiosk_add_ons (id, product_id, offered_product_id, price, position) VALUES (?, ?, ?, ?, 0)',
    ).run(inventoryIds.addOnMilkWithBread, tillProducts.bread, tillProducts.milk, 55);

    const batch = db.prepare(
      `INSERT INTO kiosk_promo_batches (id, org_id, campaign_product_id, units_total, units_remaining, activated_at)
       VALUES (?, ?, ?, ?, ?, ?)`,
    );
    batch.run('pb-ad-oil-1l', org, 'cp-dhahabu-1l', 12, 7, iso(now - 3 * DAY));
    batch.run('pb-ad-soap-bar', org, 'cp-usafi-bar', 24, 0, iso(now - 9 * DAY));

    const ledger = db.prepare(
      `INSERT INTO kiosk_stock_ledger (id, org_id, product_id, variant_id, qty, type, stock_after, by_user_id, created_at)
       VALUES (?, ?, ?, NULL, ?, ?, ?, ?, ?)`,
    );
    ledger.run(
      'sl-ad-sugar-restock',
      org,
      tillProducts.sugar,
      24,
      'restock',
      30,
      personas.kioskOwner.userId,
      iso(now - 2 * DAY),
    );

    const basis = db.prepare('UPDATE buyer_requirements SET legal_basis = ? WHERE id = ?');
    for (const [id, text] of Object.entries(LEGAL_BASIS)) basis.run(text, id);
  },
};
