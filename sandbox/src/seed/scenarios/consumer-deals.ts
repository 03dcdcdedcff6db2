import type { Db } from '../../db/database';
import { organisations, personas } from '../personas';
import type { SeedScenario } from '../scenario';
import { consumerItems } from './consumer-home';
import { saritOutlet } from './outlet-console';
import { statusPicture } from './status-pictures';

// The consumer's Deals tab filled: how each deal is taken (claimed at a retailer, delivered from
// the Sarit branch, or both), headquarters products with variants, minimums, instalments,
// add-ons and pictures, outlet ratings and a few favourites.

/** Products and deals tests refer to by id. */
export const dealsShop = {
  sneakers: 'hq-ankara-sneakers',
  sneakerBlue42: 'hqv-sneakers-blue-42',
  cleaningKit: 'hq-sneaker-cleaning-kit',
  socks: 'hq-sports-socks',
  cookingOil: 'hq-cooking-oil-carton',
  lantern: 'hq-solar-lantern',
  /** Claimed at a retailer; Amina's Duka stocks its product. */
  sugarDeal: consumerItems.sugarDeal,
  /** Delivered only, from the Sarit branch. */
  breakfastDeal: saritOutlet.deals.breakfast,
  /** Claimed or delivered. */
  icedTeaDeal: 'pdl-iced-tea-jug',
};

const picture = (db: Db, name: string, title: string, emoji: string, colour: string) => {
  db.prepare(
    'INSERT OR REPLACE INTO status_media (name, content_type, bytes) VALUES (?, ?, ?)',
  ).run(name, 'image/svg+xml', statusPicture(title, emoji, colour));
  return `/v1/media/status/${name}`;
};

// [deal, partner, fulfilment, points, claim product, cause]
const TERMS: Array<[string, string | null, string, number | null, string | null, string | null]> = [
  [consumerItems.sugarDeal, 'Kabras Sugar', 'outlet', 20, 'Sugar 2kg', null],
  ['ci-deal-pilau-two', null, 'outlet', 40, null, null],
  ['ci-deal-earbuds', null, 'outlet', 150, null, 'Girls in Tech'],
  [saritOutlet.deals.latte, null, 'delivery', 45, null, null],
  [saritOutlet.deals.breakfast, null, 'delivery', 80, null, 'Feed a Child'],
  [saritOutlet.deals.cake, null, 'delivery', null, null, null],
  ['pdl-iced-tea-jug', null, 'both', 25, 'Tea leaves', null],
  ['pdl-lunch-wrap', null, 'delivery', 40, null, null],
];

function seedDeals(db: Db) {
  const terms = db.prepare(
    `INSERT INTO deal_terms (deal_id, partner_name, fulfilment, points_awarded, claim_product,
       cause_id, cause_name, cause_amount, position) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  );
  TERMS.forEach(([id, partner, fulfilment, points, product, cause], position) =>
    terms.run(
      id,
      partner,
      fulfilment,
      points,
      product,
      cause ? `cause-${cause.toLowerCase().replace(/\s+/g, '-')}` : null,
      cause,
      cause ? 10 : null,
      position,
    ),
  );
  // The Sarit branch delivers from Westlands.
  db.prepare(
    'INSERT OR IGNORE INTO consumer_outlets (org_id, category_code, neighborhood_id, lat, lng) VALUES (?, ?, ?, ?, ?)',
  ).run(organisations.saritOutlet.id, 'restaurant', 'nb-westlands', -1.2612, 36.8024);
  const image = picture(db, 'deal-iced-tea.svg', 'Iced tea jug', '🧋', '#b5651d');
  db.prepare('UPDATE deal_terms SET image_url = ? WHERE deal_id = ?').run(
    image,
    'pdl-iced-tea-jug',
  );
}

// [id, name, category, price, moq, images (emoji, colour)[], extra]
interface HqSeed {
  id: string;
  name: string;
  category: string;
  description: string;
  price: number;
  points?: number;
  moq?: number;
  pictures: Array<[string, string]>;
  installments?: boolean;
  bulk?: boolean;
  country?: string;
  cause?: string;
  requirements?: string[];
}

const PRODUCTS: HqSeed[] = [
  {
    id: dealsShop.sneakers,
    name: 'Ankara sneakers',
    category: 'Fashion',
    description: 'Canvas sneakers with an Ankara print.\nHand-finished in Nairobi.',
    price: 2_400,
    points: 24,
    pictures: [
      ['👟', '#c0392b'],
      ['👟', '#2e86c1'],
      ['🧵', '#7d3c98'],
    ],
  },
  {
    id: dealsShop.cleaningKit,
    name: 'Sneaker cleaning kit',
    category: 'Fashion',
    description: 'Brush, foam and cloth.',
    price: 300,
    pictures: [['🧽', '#16a085']],
  },
  {
    id: dealsShop.socks,
    name: 'Sports socks (pair)',
    category: 'Fashion',
    description: 'Cotton sports socks.',
    price: 150,
    moq: 3,
    pictures: [['🧦', '#f39c12']],
  },
  {
    id: dealsShop.cookingOil,
    name: 'Cooking oil 3L',
    category: 'Groceries',
    description: 'Sold by the carton to shops and families who stock up.',
    price: 780,
    moq: 6,
    installments: true,
    bulk: true,
    pictures: [['🫒', '#d4ac0d']],
  },
  {
    id: dealsShop.lantern,
    name: 'Solar lantern',
    category: 'Home',
    description: 'Charges in a day of sun; lights a room for 8 hours.',
    price: 1_950,
    country: 'China',
    cause: 'Light a Classroom',
    pictures: [['🏮', '#1f618d']],
  },
];

/** How many headquarters products this scenario adds to the catalogue. */
export const consumerHqProducts = PRODUCTS.length;

function seedProducts(db: Db) {
  const product = db.prepare(
    `INSERT INTO hq_products (id, name, category, description, image_url, images, price,
       points_per_unit, moq, installments_enabled, is_bulk, intl_country, cause_id, cause_name,
       cause_amount, buyer_requirement_ids, position)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  );
  PRODUCTS.forEach((p, i) => {
    const urls = p.pictures.map(([emoji, colour], n) =>
      picture(db, `${p.id}-${n}.svg`, p.name, emoji, colour),
    );
    product.run(
      p.id,
      p.name,
      p.category,
      p.description,
      urls[0],
      JSON.stringify(urls.slice(1)),
      p.price,
      p.points ?? null,
      p.moq ?? null,
      p.installments ? 1 : 0,
      p.bulk ? 1 : 0,
      p.country ?? null,
      p.cause ? 'cause-light-a-classroom' : null,
      p.cause ?? null,
      p.cause ? 50 : null,
      JSON.stringify(p.requirements ?? []),
      -10 + i,
    );
  });
  // Two colours by two sizes; the blue 42 is sold out.
  const variant = db.prepare(
    'INSERT INTO hq_product_variants (id, product_id, options, price, max_qty, position) VALUES (?, ?, ?, ?, ?, ?)',
  );
  const forms: Array<[string, string, string, number, number | null]> = [
    ['hqv-sneakers-red-40', 'Red', '40', 2_400, 12],
    ['hqv-sneakers-red-42', 'Red', '42', 2_400, 3],
    ['hqv-sneakers-blue-40', 'Blue', '40', 2_500, 8],
    [dealsShop.sneakerBlue42, 'Blue', '42', 2_500, 0],
  ];
  forms.forEach(([id, colour, size, price, left], position) =>
    variant.run(
      id,
      dealsShop.sneakers,
      JSON.stringify([
        { typeId: 'colour', type: 'Colour', valueId: colour.toLowerCase(), value: colour },
        { typeId: 'size', type: 'Size', valueId: size, value: size },
      ]),
      price,
      left,
      position,
    ),
  );
  const addOn = db.prepare(
    'INSERT INTO hq_add_ons (id, product_id, offered_product_id, price, note, position) VALUES (?, ?, ?, ?, ?, ?)',
  );
  addOn.run(
    'hqa-sneakers-kit',
    dealsShop.sneakers,
    dealsShop.cleaningKit,
    250,
    'Keeps the print bright',
    0,
  );
  addOn.run('hqa-sneakers-socks', dealsShop.sneakers, dealsShop.socks, 120, null, 1);
}

function seedRatingsAndFavourites(db: Db, now: number) {
  const at = new Date(now).toISOString();
  const rating = db.prepare(
    'INSERT INTO outlet_ratings (org_id, user_id, stars, comment, updated_at) VALUES (?, ?, ?, ?, ?)',
  );
  rating.run(organisations.aminasDuka.id, personas.twoRoles.userId, 5, 'Always stocked', at);
  rating.run(organisations.aminasDuka.id, personas.kioskStaff.userId, 4, null, at);
  const favourite = db.prepare(
    'INSERT OR IGNORE INTO favourites (user_id, kind, item_id, status_id, created_at) VALUES (?, ?, ?, ?, ?)',
  );
  favourite.run(personas.consumer.userId, 'product', dealsShop.sneakers, null, now - 10);
  favourite.run(personas.consumer.userId, 'deal', dealsShop.sugarDeal, null, now - 20);
  favourite.run(personas.consumer.userId, 'outlet', organisations.aminasDuka.id, null, now - 30);
}

export const consumerDealsScenario: SeedScenario = {
  name: 'consumer-deals',
  description:
    'How each deal is taken (claim, delivery from the Sarit branch, or both), headquarters products with variants, minimums, instalments and add-ons, outlet ratings and favourites',
  seed({ db, now }) {
    db.transaction(() => {
      seedDeals(db);
      seedProducts(db);
      seedRatingsAndFavourites(db, now);
    })();
  },
};
