import type { Db } from '../../db/database';
import { organisations, personas } from '../personas';
import type { SeedScenario } from '../scenario';

// A neighbourhood duka's shelves: everyday goods in the sizes such shops stock, a few clothes
// sold in colours and sizes, some lines sold out and some taken off sale.

export interface SeedVariant {
  id: string;
  options: Array<{ typeId: string; valueId: string; value: string }>;
  priceDelta: number;
  stock: number;
  sku: string | null;
  barcode: string | null;
  status?: 'active' | 'retired';
}

export interface SeedProduct {
  id: string;
  name: string;
  category: string;
  price: number;
  stock: number;
  status: 'active' | 'inactive';
  sku: string;
  barcode: string | null;
  /** Option variants; a product sold in one form has a single base variant instead. */
  variants?: SeedVariant[];
}

/** Counter settings of the seeded counters. */
export const kioskCounters = {
  aminasDuka: {
    orgId: organisations.aminasDuka.id,
    code: 'KSK-1001',
    paybill: '522533',
    paybillAccount: 'KSK1001',
    tillPromptsEnabled: true,
    promptFeeBearer: 'customer' as const,
  },
  hassansShop: {
    orgId: organisations.hassansShop.id,
    code: 'KSK-1002',
    paybill: null,
    paybillAccount: null,
    tillPromptsEnabled: false,
    promptFeeBearer: 'shop' as const,
  },
  irenesShop: {
    orgId: organisations.irenesShop.id,
    code: 'KSK-1003',
    paybill: '522533',
    paybillAccount: 'KSK1003',
    tillPromptsEnabled: true,
    promptFeeBearer: 'shop' as const,
  },
};

/** Products tests refer to by id. */
export const tillProducts = {
  sugar: 'lp-ad-sugar-1kg',
  milk: 'lp-ad-fresh-milk-500ml',
  bread: 'lp-ad-white-bread-400g',
  soldOut: 'lp-ad-matches-10-pack',
  offSale: 'lp-ad-paraffin-1l',
  tee: 'lp-ad-cotton-tee',
  teeRedM: 'lv-ad-cotton-tee-red-m',
};

/** The claimed deal and the pending redemption Cynthia holds at Amina's Duka. */
export const tillCustomerExtras = {
  dealClaimId: 'claim-cynthia-sugar',
  dealTitle: 'Sugar 1kg — KES 20 off',
  dealDiscount: 20,
  redemptionId: 'redemption-cynthia-1',
  redemptionValue: 50,
};

// [name, category, [size, price][]]
const SHELF: Array<[string, string, Array<[string, number]>]> = [
  [
    'Sugar',
    'Groceries',
    [
      ['500g', 80],
      ['1kg', 150],
      ['2kg', 295],
    ],
  ],
  [
    'Maize flour',
    'Groceries',
    [
      ['1kg', 70],
      ['2kg', 135],
    ],
  ],
  [
    'Wheat flour',
    'Groceries',
    [
      ['1kg', 85],
      ['2kg', 165],
    ],
  ],
  [
    'Rice',
    'Groceries',
    [
      ['500g', 95],
      ['1kg', 180],
      ['2kg', 350],
    ],
  ],
  [
    'Basmati rice',
    'Groceries',
    [
      ['1kg', 260],
      ['2kg', 510],
    ],
  ],
  [
    'Cooking oil',
    'Groceries',
    [
      ['500ml', 190],
      ['1L', 360],
      ['2L', 700],
      ['5L', 1650],
    ],
  ],
  [
    'Cooking fat',
    'Groceries',
    [
      ['250g', 95],
      ['500g', 180],
      ['1kg', 350],
    ],
  ],
  [
    'Salt',
    'Groceries',
    [
      ['500g', 30],
      ['1kg', 55],
    ],
  ],
  [
    'Beans',
    'Groceries',
    [
      ['500g', 110],
      ['1kg', 210],
    ],
  ],
  [
    'Green grams',
    'Groceries',
    [
      ['500g', 120],
      ['1kg', 230],
    ],
  ],
  [
    'Lentils',
    'Groceries',
    [
      ['500g', 140],
      ['1kg', 270],
    ],
  ],
  [
    'Spaghetti',
    'Groceries',
    [
      ['400g', 95],
      ['500g', 115],
    ],
  ],
  ['Macaroni', 'Groceries', [['400g', 90]]],
  [
    'Tomato paste',
    'Groceries',
    [
      ['70g', 35],
      ['400g', 160],
    ],
  ],
  [
    'Royco mix',
    'Groceries',
    [
      ['75g', 45],
      ['200g', 110],
    ],
  ],
  [
    'Curry powder',
    'Groceries',
    [
      ['50g', 60],
      ['100g', 110],
    ],
  ],
  [
    'Tea leaves',
    'Beverages',
    [
      ['50g', 35],
      ['100g', 65],
      ['250g', 150],
      ['500g', 290],
    ],
  ],
  [
    'Drinking chocolate',
    'Beverages',
    [
      ['100g', 170],
      ['250g', 390],
    ],
  ],
  [
    'Instant coffee',
    'Beverages',
    [
      ['50g', 220],
      ['100g', 420],
    ],
  ],
  [
    'Soda',
    'Beverages',
    [
      ['300ml', 40],
      ['500ml', 70],
      ['1.25L', 120],
      ['2L', 180],
    ],
  ],
  [
    'Mineral water',
    'Beverages',
    [
      ['500ml', 40],
      ['1L', 70],
      ['5L', 230],
    ],
  ],
  [
    'Orange juice',
    'Beverages',
    [
      ['250ml', 45],
      ['1L', 190],
    ],
  ],
  [
    'Mango juice',
    'Beverages',
    [
      ['250ml', 45],
      ['1L', 190],
    ],
  ],
  [
    'Energy drink',
    'Beverages',
    [
      ['250ml', 90],
      ['500ml', 150],
    ],
  ],
  [
    'Fresh milk',
    'Dairy',
    [
      ['250ml', 30],
      ['500ml', 60],
      ['1L', 115],
    ],
  ],
  [
    'Long-life milk',
    'Dairy',
    [
      ['500ml', 70],
      ['1L', 135],
    ],
  ],
  [
    'Yoghurt',
    'Dairy',
    [
      ['150ml', 50],
      ['500ml', 140],
    ],
  ],
  ['Mala', 'Dairy', [['500ml', 75]]],
  [
    'Butter',
    'Dairy',
    [
      ['250g', 310],
      ['500g', 600],
    ],
  ],
  [
    'Margarine',
    'Dairy',
    [
      ['250g', 130],
      ['500g', 250],
    ],
  ],
  [
    'Eggs',
    'Dairy',
    [
      ['single', 15],
      ['tray of 30', 420],
    ],
  ],
  [
    'White bread',
    'Bakery',
    [
      ['400g', 60],
      ['800g', 115],
    ],
  ],
  [
    'Brown bread',
    'Bakery',
    [
      ['400g', 65],
      ['800g', 125],
    ],
  ],
  [
    'Mandazi',
    'Bakery',
    [
      ['each', 10],
      ['pack of 6', 55],
    ],
  ],
  ['Queen cakes', 'Bakery', [['pack of 6', 90]]],
  [
    'Biscuits',
    'Snacks',
    [
      ['small', 20],
      ['family pack', 120],
    ],
  ],
  [
    'Cream biscuits',
    'Snacks',
    [
      ['small', 25],
      ['family pack', 140],
    ],
  ],
  [
    'Crisps',
    'Snacks',
    [
      ['30g', 30],
      ['100g', 90],
    ],
  ],
  [
    'Roasted groundnuts',
    'Snacks',
    [
      ['50g', 20],
      ['200g', 80],
    ],
  ],
  [
    'Chewing gum',
    'Snacks',
    [
      ['stick pack', 10],
      ['bottle', 150],
    ],
  ],
  [
    'Sweets',
    'Snacks',
    [
      ['each', 1],
      ['pack of 100', 90],
    ],
  ],
  ['Lollipop', 'Snacks', [['each', 10]]],
  [
    'Chocolate bar',
    'Snacks',
    [
      ['45g', 80],
      ['100g', 180],
    ],
  ],
  [
    'Laundry bar soap',
    'Household',
    [
      ['200g', 45],
      ['800g', 165],
      ['1kg', 200],
    ],
  ],
  [
    'Washing powder',
    'Household',
    [
      ['200g', 50],
      ['500g', 120],
      ['1kg', 230],
    ],
  ],
  [
    'Dishwashing liquid',
    'Household',
    [
      ['400ml', 110],
      ['750ml', 190],
    ],
  ],
  [
    'Bleach',
    'Household',
    [
      ['250ml', 60],
      ['750ml', 150],
    ],
  ],
  [
    'Toilet paper',
    'Household',
    [
      ['single', 35],
      ['pack of 4', 130],
      ['pack of 10', 310],
    ],
  ],
  ['Serviettes', 'Household', [['pack', 50]]],
  [
    'Candles',
    'Household',
    [
      ['each', 10],
      ['pack of 6', 55],
    ],
  ],
  [
    'Matches',
    'Household',
    [
      ['box', 5],
      ['10 pack', 45],
    ],
  ],
  [
    'Paraffin',
    'Household',
    [
      ['500ml', 80],
      ['1L', 155],
    ],
  ],
  [
    'Charcoal',
    'Household',
    [
      ['small tin', 50],
      ['2kg bag', 150],
    ],
  ],
  ['Mosquito coil', 'Household', [['pack of 10', 90]]],
  [
    'Insecticide spray',
    'Household',
    [
      ['300ml', 320],
      ['600ml', 520],
    ],
  ],
  ['Steel wool', 'Household', [['each', 20]]],
  [
    'Bathing soap',
    'Personal care',
    [
      ['100g', 55],
      ['200g', 95],
    ],
  ],
  [
    'Toothpaste',
    'Personal care',
    [
      ['50ml', 75],
      ['100ml', 140],
      ['150ml', 190],
    ],
  ],
  [
    'Toothbrush',
    'Personal care',
    [
      ['soft', 60],
      ['medium', 60],
    ],
  ],
  [
    'Petroleum jelly',
    'Personal care',
    [
      ['50g', 55],
      ['100g', 95],
      ['250g', 190],
    ],
  ],
  [
    'Body lotion',
    'Personal care',
    [
      ['200ml', 220],
      ['400ml', 390],
    ],
  ],
  ['Hair food', 'Personal care', [['100g', 120]]],
  [
    'Sanitary pads',
    'Personal care',
    [
      ['pack of 8', 95],
      ['pack of 16', 180],
    ],
  ],
  [
    'Baby diapers',
    'Personal care',
    [
      ['pack of 10', 420],
      ['pack of 40', 1450],
    ],
  ],
  ['Razor blades', 'Personal care', [['pack of 5', 50]]],
  ['Deodorant', 'Personal care', [['150ml', 280]]],
  [
    'Exercise book',
    'Stationery',
    [
      ['48 pages', 25],
      ['96 pages', 45],
      ['200 pages', 110],
    ],
  ],
  [
    'Pen',
    'Stationery',
    [
      ['blue', 20],
      ['black', 20],
      ['red', 20],
    ],
  ],
  ['Pencil', 'Stationery', [['each', 10]]],
  [
    'Envelope',
    'Stationery',
    [
      ['A5', 10],
      ['A4', 20],
    ],
  ],
  [
    'Phone charger',
    'Electronics',
    [
      ['micro USB', 350],
      ['USB-C', 450],
    ],
  ],
  ['Earphones', 'Electronics', [['basic', 250]]],
  [
    'Torch batteries',
    'Electronics',
    [
      ['AA pair', 80],
      ['D pair', 150],
    ],
  ],
  [
    'Torch',
    'Electronics',
    [
      ['small', 250],
      ['rechargeable', 650],
    ],
  ],
  [
    'Bulb',
    'Electronics',
    [
      ['energy saver', 180],
      ['LED 9W', 220],
    ],
  ],
  [
    'Onions',
    'Fresh produce',
    [
      ['1kg', 120],
      ['bunch of spring onions', 30],
    ],
  ],
  [
    'Tomatoes',
    'Fresh produce',
    [
      ['1kg', 110],
      ['each', 10],
    ],
  ],
  [
    'Potatoes',
    'Fresh produce',
    [
      ['1kg', 90],
      ['2kg', 170],
    ],
  ],
  ['Sukuma wiki', 'Fresh produce', [['bunch', 20]]],
  ['Cabbage', 'Fresh produce', [['each', 60]]],
  [
    'Bananas',
    'Fresh produce',
    [
      ['each', 10],
      ['bunch', 120],
    ],
  ],
  ['Avocado', 'Fresh produce', [['each', 20]]],
  [
    'Airtime scratch card',
    'Services',
    [
      ['KES 50', 50],
      ['KES 100', 100],
      ['KES 250', 250],
    ],
  ],
];

// Staples a duka carries in more than one make (made-up makers).
const MAKERS = ['Nyota', 'Simba', 'Kipepeo'];
const BRANDED: Array<[string, string, Array<[string, number]>]> = [
  [
    'maize flour',
    'Groceries',
    [
      ['1kg', 75],
      ['2kg', 145],
    ],
  ],
  [
    'sugar',
    'Groceries',
    [
      ['1kg', 155],
      ['2kg', 300],
    ],
  ],
  [
    'cooking oil',
    'Groceries',
    [
      ['1L', 370],
      ['3L', 1050],
    ],
  ],
  [
    'rice',
    'Groceries',
    [
      ['1kg', 185],
      ['5kg', 880],
    ],
  ],
  [
    'tea leaves',
    'Beverages',
    [
      ['100g', 70],
      ['250g', 160],
    ],
  ],
  [
    'washing powder',
    'Household',
    [
      ['500g', 125],
      ['1kg', 240],
    ],
  ],
  [
    'bathing soap',
    'Personal care',
    [
      ['100g', 60],
      ['175g', 95],
    ],
  ],
  [
    'toothpaste',
    'Personal care',
    [
      ['70ml', 110],
      ['140ml', 195],
    ],
  ],
  [
    'biscuits',
    'Snacks',
    [
      ['200g', 85],
      ['500g', 190],
    ],
  ],
  [
    'juice',
    'Beverages',
    [
      ['500ml', 95],
      ['1L', 180],
    ],
  ],
  [
    'margarine',
    'Dairy',
    [
      ['250g', 135],
      ['1kg', 480],
    ],
  ],
  [
    'petroleum jelly',
    'Personal care',
    [
      ['90ml', 85],
      ['250ml', 200],
    ],
  ],
  ['spaghetti', 'Groceries', [['400g', 100]]],
  [
    'bread',
    'Bakery',
    [
      ['400g', 62],
      ['600g', 90],
    ],
  ],
];

const CLOTHES: Array<[string, string, number, string[], string[]]> = [
  ['Cotton tee', 'Clothing', 450, ['Red', 'Blue', 'Black'], ['S', 'M', 'L']],
  ['Rubber slippers', 'Clothing', 250, ['Black', 'Navy'], ['40', '42', '44']],
  ['School socks', 'Clothing', 120, ['White', 'Grey'], ['S', 'M']],
  ['Lesso', 'Clothing', 350, ['Print A', 'Print B', 'Print C'], []],
];

function slug(text: string): string {
  return text
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-|-$/g, '');
}

/** A valid EAN-13 under the Kenyan prefix 616, from a serial number. */
export function ean13(serial: number): string {
  const body = `616${String(serial).padStart(9, '0')}`;
  let sum = 0;
  for (let i = 0; i < 12; i += 1) sum += Number(body[i]) * (i % 2 === 0 ? 1 : 3);
  return body + String((10 - (sum % 10)) % 10);
}

// Stock figures that look like a shelf: mostly a handful to a few dozen.
function stockFor(index: number): number {
  return [12, 30, 6, 48, 3, 20, 9, 60, 15, 24, 2, 36][index % 12];
}

/** The seeded duka's shelves (a few hundred products). */
export function dukaProducts(): SeedProduct[] {
  const products: SeedProduct[] = [];
  let serial = 1000;
  for (const [name, category, sizes] of SHELF) {
    for (const [size, price] of sizes) {
      serial += 1;
      const fullName = `${name} ${size}`;
      const id = `lp-ad-${slug(fullName)}`;
      products.push({
        id,
        name: fullName,
        category,
        price,
        stock: stockFor(serial),
        status: 'active',
        sku: `${category.slice(0, 3).toUpperCase()}-${serial}`,
        barcode: ean13(serial),
      });
    }
  }
  MAKERS.forEach((maker, m) => {
    for (const [item, category, sizes] of BRANDED) {
      for (const [size, price] of sizes) {
        serial += 1;
        const fullName = `${maker} ${item} ${size}`;
        products.push({
          id: `lp-ad-${slug(fullName)}`,
          name: fullName,
          category,
          price: price + m * 5,
          stock: stockFor(serial),
          status: 'active',
          sku: `${category.slice(0, 3).toUpperCase()}-${serial}`,
          barcode: ean13(serial),
        });
      }
    }
  });
  for (const [name, category, price, colours, sizes] of CLOTHES) {
    serial += 1;
    const id = `lp-ad-${slug(name)}`;
    const variants: SeedVariant[] = [];
    const combos =
      sizes.length > 0 ? colours.flatMap((c) => sizes.map((s) => [c, s])) : colours.map((c) => [c]);
    combos.forEach((values, i) => {
      const options = values.map((value, k) => ({
        typeId: k === 0 ? 'opt-colour' : 'opt-size',
        valueId: `${k === 0 ? 'colour' : 'size'}-${slug(value)}`,
        value,
      }));
      variants.push({
        id: `lv-ad-${slug(name)}-${values.map(slug).join('-')}`,
        options,
        priceDelta: values[1] === 'L' || values[1] === '44' ? 50 : 0,
        stock: i % 5 === 4 ? 0 : 2 + (i % 4),
        sku: `CLO-${serial}-${i + 1}`,
        barcode: i % 3 === 2 ? null : ean13(serial * 100 + i),
      });
    });
    variants.push({
      id: `lv-ad-${slug(name)}-retired`,
      options: [{ typeId: 'opt-colour', valueId: 'colour-orange', value: 'Orange' }],
      priceDelta: 0,
      stock: 4,
      sku: null,
      barcode: null,
      status: 'retired',
    });
    products.push({
      id,
      name: name.charAt(0).toUpperCase() + name.slice(1),
      category,
      price,
      stock: variants.filter((v) => v.status !== 'retired').reduce((sum, v) => sum + v.stock, 0),
      status: 'active',
      sku: `CLO-${serial}`,
      barcode: null,
      variants,
    });
  }
  for (const product of products) {
    if (product.id === tillProducts.soldOut) product.stock = 0;
    if (product.id === tillProducts.offSale) product.status = 'inactive';
  }
  return products;
}

const GENERATED_WORDS = [
  'Amani',
  'Baraka',
  'Chui',
  'Dhahabu',
  'Faraja',
  'Imara',
  'Jua',
  'Kilele',
  'Malaika',
  'Neema',
  'Pwani',
  'Rafiki',
  'Safi',
  'Tamu',
  'Uhuru',
  'Zuri',
];
const GENERATED_ITEMS: Array<[string, string, number]> = [
  ['flour', 'Groceries', 120],
  ['rice', 'Groceries', 180],
  ['cooking oil', 'Groceries', 360],
  ['tea', 'Beverages', 90],
  ['juice', 'Beverages', 110],
  ['soda', 'Beverages', 70],
  ['milk', 'Dairy', 60],
  ['yoghurt', 'Dairy', 90],
  ['bread', 'Bakery', 65],
  ['biscuits', 'Snacks', 40],
  ['crisps', 'Snacks', 50],
  ['soap', 'Household', 95],
  ['detergent', 'Household', 150],
  ['lotion', 'Personal care', 260],
  ['toothpaste', 'Personal care', 140],
  ['exercise book', 'Stationery', 45],
  ['batteries', 'Electronics', 90],
  ['tomatoes', 'Fresh produce', 110],
];
const GENERATED_SIZES = ['small', 'medium', 'large', 'family', 'value pack'];
const VARIANT_VALUES = ['S', 'M', 'L', 'XL', 'XXL', '3XL'];
export const MOST_GENERATED_VARIANTS = VARIANT_VALUES.length;

/**
 * `count` products for a large counter, one in twenty sold in sizes; or, with `variantsEach`,
 * every one sold in that many sizes (a supermarket's book of many lines). Deterministic, so a
 * benchmark sees the same book each run.
 */
export function generatedProducts(count: number, variantsEach = 0): SeedProduct[] {
  const products: SeedProduct[] = [];
  for (let i = 0; i < count; i += 1) {
    const word = GENERATED_WORDS[i % GENERATED_WORDS.length];
    const [item, category, base] =
      GENERATED_ITEMS[Math.floor(i / GENERATED_WORDS.length) % GENERATED_ITEMS.length];
    const size =
      GENERATED_SIZES[
        Math.floor(i / (GENERATED_WORDS.length * GENERATED_ITEMS.length)) % GENERATED_SIZES.length
      ];
    const number = String(i + 1).padStart(5, '0');
    const product: SeedProduct = {
      id: `lp-gen-${number}`,
      name: `${word} ${item} ${size} ${number}`,
      category,
      price: base + (i % 7) * 5,
      stock: 5 + (i % 40),
      status: 'active',
      sku: `GEN-${number}`,
      barcode: ean13(500000 + i),
    };
    if (variantsEach > 0) {
      product.variants = VARIANT_VALUES.slice(0, variantsEach).map((value, k) => ({
        id: `lv-gen-${number}-${k}`,
        options: [{ typeId: 'opt-size', valueId: `size-${value.toLowerCase()}`, value }],
        priceDelta: k * 10,
        stock: 3 + k,
        sku: `GEN-${number}-${value}`,
        // Apart from the one-in-twenty codes below: serials from 2,000,000 on.
        barcode: ean13(2000000 + i * MOST_GENERATED_VARIANTS + k),
      }));
    } else if (i % 20 === 19) {
      product.variants = ['S', 'M', 'L'].map((value, k) => ({
        id: `lv-gen-${number}-${k}`,
        options: [{ typeId: 'opt-size', valueId: `size-${value.toLowerCase()}`, value }],
        priceDelta: k * 10,
        stock: 3 + k,
        sku: `GEN-${number}-${value}`,
        barcode: ean13(900000 + i * 3 + k),
      }));
    }
    products.push(product);
  }
  return products;
}

/** Replaces nothing: adds the products (with their variants) to a counter. */
export function insertProducts(
  db: Db,
  orgId: string,
  products: SeedProduct[],
  createdAt: string,
): void {
  const product = db.prepare(
    `INSERT INTO local_products (id, org_id, name, category, price, stock, status, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
  );
  const variant = db.prepare(
    `INSERT INTO local_variants (id, product_id, status, options, price_delta, stock, sku, barcode, position)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  );
  db.transaction(() => {
    for (const p of products) {
      product.run(p.id, orgId, p.name, p.category, p.price, p.stock, p.status, createdAt);
      if (p.variants) {
        p.variants.forEach((v, position) =>
          variant.run(
            v.id,
            p.id,
            v.status ?? 'active',
            JSON.stringify(v.options),
            v.priceDelta,
            v.stock,
            v.sku,
            v.barcode,
            position,
          ),
        );
      } else {
        // One form: the base variant carries the codes.
        variant.run(`${p.id}-base`, p.id, 'active', '[]', 0, p.stock, p.sku, p.barcode, 0);
      }
    }
  })();
}

export const kioskShopScenario: SeedScenario = {
  name: 'kiosk-shop',
  description:
    "the counters' settings and shelves, and a customer with a claimed deal and a redemption",
  seed({ db, now }) {
    const createdAt = new Date(now).toISOString();
    const settings = db.prepare(
      `INSERT INTO kiosk_settings (org_id, code, paybill, paybill_account, till_prompts_enabled, prompt_fee_bearer)
       VALUES (?, ?, ?, ?, ?, ?)`,
    );
    for (const c of Object.values(kioskCounters)) {
      settings.run(
        c.orgId,
        c.code,
        c.paybill,
        c.paybillAccount,
        c.tillPromptsEnabled ? 1 : 0,
        c.promptFeeBearer,
      );
    }
    insertProducts(db, organisations.aminasDuka.id, dukaProducts(), createdAt);
    insertProducts(
      db,
      organisations.hassansShop.id,
      dukaProducts()
        .filter((_, i) => i % 8 === 0)
        .map((p) => ({
          ...p,
          id: p.id.replace('lp-ad-', 'lp-hc-'),
          variants: p.variants?.map((v) => ({ ...v, id: v.id.replace('lv-ad-', 'lv-hc-') })),
        })),
      createdAt,
    );
    db.prepare(
      `INSERT INTO kiosk_deal_claims (id, org_id, consumer_user_id, local_product_id, title, discount)
       VALUES (?, ?, ?, ?, ?, ?)`,
    ).run(
      tillCustomerExtras.dealClaimId,
      organisations.aminasDuka.id,
      personas.consumer.userId,
      tillProducts.sugar,
      tillCustomerExtras.dealTitle,
      tillCustomerExtras.dealDiscount,
    );
    db.prepare(
      `INSERT INTO kiosk_point_redemptions (id, org_id, consumer_user_id, kes_value) VALUES (?, ?, ?, ?)`,
    ).run(
      tillCustomerExtras.redemptionId,
      organisations.aminasDuka.id,
      personas.consumer.userId,
      tillCustomerExtras.redemptionValue,
    );
  },
};
