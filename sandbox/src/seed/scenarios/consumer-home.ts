import type { Db } from '../../db/database';
import { organisations, personas } from '../personas';
import type { SeedScenario } from '../scenario';
import { statusPicture } from './status-pictures';

// A Nairobi neighbourhood as a shopper sees it: a dozen outlets around Kilimani and Westlands
// with what they sell, deals, experiences and stays, and a week of status posts.

const HOUR = 3_600_000;
const WEEK = 7 * 24 * HOUR;

// [id, name, lat, lng]
const NEIGHBORHOODS: Array<[string, string, number, number]> = [
  ['nb-kilimani', 'Kilimani', -1.2905, 36.7849],
  ['nb-westlands', 'Westlands', -1.2676, 36.8108],
  ['nb-lavington', 'Lavington', -1.2811, 36.7697],
  ['nb-kileleshwa', 'Kileleshwa', -1.2812, 36.7857],
  ['nb-parklands', 'Parklands', -1.2606, 36.8186],
  ['nb-cbd', 'Nairobi CBD', -1.2864, 36.8172],
  ['nb-south-b', 'South B', -1.3106, 36.8372],
  ['nb-karen', 'Karen', -1.3197, 36.7076],
  ['nb-kasarani', 'Kasarani', -1.2219, 36.8983],
  ['nb-ngong-road', 'Ngong Road', -1.3002, 36.7806],
];

interface SeedOutlet {
  id: string;
  name: string;
  category: string;
  neighborhood: string;
  lat: number;
  lng: number;
}

/** Outlets customers browse; the first three are the seeded counters. */
export const consumerOutlets: readonly SeedOutlet[] = [
  {
    id: organisations.aminasDuka.id,
    name: organisations.aminasDuka.name,
    category: 'duka',
    neighborhood: 'nb-kilimani',
    lat: -1.2911,
    lng: 36.7861,
  },
  {
    id: organisations.hassansShop.id,
    name: organisations.hassansShop.name,
    category: 'duka',
    neighborhood: 'nb-kileleshwa',
    lat: -1.2818,
    lng: 36.7839,
  },
  {
    id: organisations.irenesShop.id,
    name: organisations.irenesShop.name,
    category: 'supermarket',
    neighborhood: 'nb-westlands',
    lat: -1.2665,
    lng: 36.8049,
  },
  {
    id: 'org-mama-oliech',
    name: 'Mama Oliech Kitchen',
    category: 'restaurant',
    neighborhood: 'nb-kilimani',
    lat: -1.2921,
    lng: 36.7878,
  },
  {
    id: 'org-uzima-chemist',
    name: 'Uzima Chemist',
    category: 'pharmacy',
    neighborhood: 'nb-kilimani',
    lat: -1.2889,
    lng: 36.7832,
  },
  {
    id: 'org-kinyozi-fresh',
    name: 'Kinyozi Fresh Cuts',
    category: 'salon',
    neighborhood: 'nb-kilimani',
    lat: -1.2934,
    lng: 36.7891,
  },
  {
    id: 'org-jua-kali-hardware',
    name: 'Jua Kali Hardware',
    category: 'hardware',
    neighborhood: 'nb-ngong-road',
    lat: -1.2996,
    lng: 36.7812,
  },
  {
    id: 'org-simu-point',
    name: 'Simu Point Electronics',
    category: 'electronics',
    neighborhood: 'nb-kilimani',
    lat: -1.2899,
    lng: 36.7869,
  },
  {
    id: 'org-kitenge-house',
    name: 'Kitenge House',
    category: 'fashion',
    neighborhood: 'nb-lavington',
    lat: -1.2805,
    lng: 36.7711,
  },
  {
    id: 'org-greenspoon-grocers',
    name: 'Greenspoon Grocers',
    category: 'supermarket',
    neighborhood: 'nb-kileleshwa',
    lat: -1.2822,
    lng: 36.7871,
  },
  {
    id: 'org-nyama-choma-spot',
    name: 'Choma Corner',
    category: 'restaurant',
    neighborhood: 'nb-westlands',
    lat: -1.2681,
    lng: 36.8097,
  },
  {
    id: 'org-karen-bakery',
    name: 'Karen Village Bakery',
    category: 'restaurant',
    neighborhood: 'nb-karen',
    lat: -1.3201,
    lng: 36.7089,
  },
];

type ItemKind = 'product' | 'shop_item' | 'deal' | 'event' | 'hotel' | 'service';

interface SeedItem {
  id: string;
  kind: ItemKind;
  org: string | null;
  name: string;
  category: string;
  price: number | null;
  listPrice?: number;
  priceFrom?: boolean;
  duration?: number;
  venue?: string;
  emoji: string;
  colour: string;
  hasOptions?: boolean;
  stock?: number | null;
  moq?: number;
}

/** Items tests refer to by id. */
export const consumerItems = {
  pilau: 'ci-pilau-plate',
  suit: 'ci-custom-suit',
  sugarDeal: 'ci-deal-sugar-2kg',
  safari: 'ci-event-nairobi-safari-walk',
  cottage: 'ci-hotel-karen-cottage',
  haircut: 'ci-service-haircut',
  maize: 'ci-product-maize-flour',
  phone: 'ci-phone-charger',
};

const ITEMS: SeedItem[] = [
  {
    id: consumerItems.maize,
    kind: 'product',
    org: null,
    name: 'Jogoo Maize Flour 2kg',
    category: 'Groceries',
    price: 185,
    emoji: '🌽',
    colour: '#d9a21b',
    stock: null,
  },
  {
    id: 'ci-product-cooking-oil',
    kind: 'product',
    org: null,
    name: 'Dhahabu Cooking Oil 1L',
    category: 'Groceries',
    price: 340,
    emoji: '🫗',
    colour: '#e0b100',
    stock: 40,
  },
  {
    id: 'ci-product-washing-powder',
    kind: 'product',
    org: null,
    name: 'Sunlight Washing Powder 1kg',
    category: 'Household',
    price: 290,
    emoji: '🧺',
    colour: '#2a7de1',
    stock: 2,
  },
  {
    id: 'ci-product-solar-lamp',
    kind: 'product',
    org: null,
    name: 'Mwangaza Solar Lamp',
    category: 'Electronics',
    price: 1450,
    emoji: '💡',
    colour: '#f2a900',
    hasOptions: true,
  },
  {
    id: 'ci-sugar-ad',
    kind: 'shop_item',
    org: organisations.aminasDuka.id,
    name: 'Sugar 1kg',
    category: 'Groceries',
    price: 160,
    emoji: '🍚',
    colour: '#c8a165',
    stock: 120,
  },
  {
    id: 'ci-milk-ad',
    kind: 'shop_item',
    org: organisations.aminasDuka.id,
    name: 'Fresh Milk 500ml',
    category: 'Dairy',
    price: 65,
    emoji: '🥛',
    colour: '#6aa6d8',
    stock: 30,
  },
  {
    id: consumerItems.pilau,
    kind: 'shop_item',
    org: 'org-mama-oliech',
    name: 'Beef Pilau Plate',
    category: 'Meals',
    price: 450,
    emoji: '🍛',
    colour: '#a0522d',
    stock: 25,
  },
  {
    id: 'ci-fish-mo',
    kind: 'shop_item',
    org: 'org-mama-oliech',
    name: 'Fried Tilapia with Ugali',
    category: 'Meals',
    price: 850,
    emoji: '🐟',
    colour: '#4a7c59',
    stock: 12,
  },
  {
    id: 'ci-panadol',
    kind: 'shop_item',
    org: 'org-uzima-chemist',
    name: 'Panadol Extra 20s',
    category: 'Pharmacy',
    price: 240,
    emoji: '💊',
    colour: '#c0392b',
    stock: 50,
  },
  {
    id: 'ci-vitamin-c',
    kind: 'shop_item',
    org: 'org-uzima-chemist',
    name: 'Vitamin C 1000mg',
    category: 'Pharmacy',
    price: 980,
    emoji: '🍊',
    colour: '#e67e22',
    stock: 8,
    moq: 1,
  },
  {
    id: consumerItems.phone,
    kind: 'shop_item',
    org: 'org-simu-point',
    name: 'Fast Phone Charger 25W',
    category: 'Electronics',
    price: 1200,
    emoji: '🔌',
    colour: '#34495e',
    stock: 2,
  },
  {
    id: 'ci-earbuds',
    kind: 'shop_item',
    org: 'org-simu-point',
    name: 'Wireless Earbuds',
    category: 'Electronics',
    price: 2800,
    emoji: '🎧',
    colour: '#2c3e50',
    stock: 0,
  },
  {
    id: 'ci-kitenge-dress',
    kind: 'shop_item',
    org: 'org-kitenge-house',
    name: 'Kitenge Wrap Dress',
    category: 'Fashion',
    price: 3200,
    emoji: '👗',
    colour: '#8e44ad',
    hasOptions: true,
    stock: 14,
  },
  {
    id: consumerItems.suit,
    kind: 'shop_item',
    org: 'org-kitenge-house',
    name: 'Made-to-measure Suit',
    category: 'Fashion',
    price: null,
    emoji: '🧵',
    colour: '#5d4037',
    stock: null,
  },
  {
    id: 'ci-cement',
    kind: 'shop_item',
    org: 'org-jua-kali-hardware',
    name: 'Bamburi Cement 50kg',
    category: 'Building',
    price: 820,
    emoji: '🧱',
    colour: '#7f8c8d',
    stock: 200,
    moq: 5,
  },
  {
    id: 'ci-sukuma',
    kind: 'shop_item',
    org: 'org-greenspoon-grocers',
    name: 'Sukuma Wiki bunch',
    category: 'Greens',
    price: 30,
    emoji: '🥬',
    colour: '#27ae60',
    stock: 60,
  },
  {
    id: 'ci-avocado',
    kind: 'shop_item',
    org: 'org-greenspoon-grocers',
    name: 'Hass Avocados (4)',
    category: 'Fruit',
    price: 120,
    emoji: '🥑',
    colour: '#2e7d32',
    stock: 40,
  },
  {
    id: 'ci-choma-kilo',
    kind: 'shop_item',
    org: 'org-nyama-choma-spot',
    name: 'Goat Choma 1kg',
    category: 'Meals',
    price: 1400,
    emoji: '🍖',
    colour: '#8d4004',
    stock: 10,
  },
  {
    id: 'ci-mandazi',
    kind: 'shop_item',
    org: 'org-karen-bakery',
    name: 'Mandazi dozen',
    category: 'Bakery',
    price: 240,
    emoji: '🥯',
    colour: '#d35400',
    stock: 30,
  },
  {
    id: consumerItems.sugarDeal,
    kind: 'deal',
    org: organisations.aminasDuka.id,
    name: 'Sugar 2kg — KES 40 off',
    category: 'Groceries',
    price: 280,
    listPrice: 320,
    emoji: '🎁',
    colour: '#c8a165',
    stock: 50,
  },
  {
    id: 'ci-deal-pilau-two',
    kind: 'deal',
    org: 'org-mama-oliech',
    name: 'Two Pilau Plates for 800',
    category: 'Meals',
    price: 800,
    listPrice: 900,
    emoji: '🍛',
    colour: '#a0522d',
    stock: 20,
  },
  {
    id: 'ci-deal-earbuds',
    kind: 'deal',
    org: 'org-simu-point',
    name: 'Earbuds + charger bundle',
    category: 'Electronics',
    price: 3600,
    listPrice: 4000,
    emoji: '🎧',
    colour: '#2c3e50',
    stock: 5,
  },
  {
    id: consumerItems.safari,
    kind: 'event',
    org: null,
    name: 'Nairobi Safari Walk',
    category: 'Outdoors',
    price: 1500,
    priceFrom: true,
    duration: 150,
    venue: 'Langata Road',
    emoji: '🦒',
    colour: '#c27c0e',
  },
  {
    id: 'ci-event-jazz-night',
    kind: 'event',
    org: null,
    name: 'Jazz Night at the Alliance',
    category: 'Music',
    price: 1000,
    duration: 180,
    venue: 'Alliance Française',
    emoji: '🎷',
    colour: '#6c3483',
  },
  {
    id: 'ci-event-cooking-class',
    kind: 'event',
    org: 'org-mama-oliech',
    name: 'Swahili Cooking Class',
    category: 'Food',
    price: 2500,
    duration: 90,
    venue: 'Mama Oliech Kitchen',
    emoji: '👩‍🍳',
    colour: '#b9770e',
  },
  {
    id: consumerItems.cottage,
    kind: 'hotel',
    org: null,
    name: 'Karen Garden Cottage',
    category: 'Stays',
    price: 6500,
    priceFrom: true,
    venue: 'Karen',
    emoji: '🏡',
    colour: '#1e8449',
  },
  {
    id: 'ci-hotel-westlands-loft',
    kind: 'hotel',
    org: null,
    name: 'Westlands City Loft',
    category: 'Stays',
    price: 8200,
    priceFrom: true,
    venue: 'Westlands',
    emoji: '🏙️',
    colour: '#2471a3',
  },
  {
    id: consumerItems.haircut,
    kind: 'service',
    org: 'org-kinyozi-fresh',
    name: 'Haircut & Shave',
    category: 'Grooming',
    price: 400,
    duration: 45,
    emoji: '💈',
    colour: '#1f618d',
  },
  {
    id: 'ci-service-braids',
    kind: 'service',
    org: 'org-kinyozi-fresh',
    name: 'Box Braids',
    category: 'Grooming',
    price: 3500,
    priceFrom: true,
    duration: 240,
    emoji: '💇‍♀️',
    colour: '#922b21',
  },
];

// [id, kind, refId, subtitle, badge, points, neighbourhood]
const HOT_DEALS: Array<
  [string, string, string, string, string | null, number | null, string | null]
> = [
  [
    'hd-sugar',
    'deal',
    consumerItems.sugarDeal,
    "Amina's Duka · Kilimani",
    '-13%',
    null,
    'nb-kilimani',
  ],
  ['hd-pilau', 'deal', 'ci-deal-pilau-two', 'Mama Oliech Kitchen', '-11%', null, 'nb-kilimani'],
  ['hd-safari', 'event', consumerItems.safari, 'Sat & Sun mornings', null, 50, null],
  ['hd-cottage', 'stay', consumerItems.cottage, 'Karen · sleeps 4', null, null, null],
  [
    'hd-charger',
    'shop_item',
    consumerItems.phone,
    'Simu Point · only 2 left',
    null,
    null,
    'nb-kilimani',
  ],
  ['hd-maize', 'product', consumerItems.maize, 'Delivered from Tawindo', null, 20, null],
  ['hd-earbuds', 'deal', 'ci-deal-earbuds', 'Simu Point Electronics', '-10%', null, null],
  ['hd-jazz', 'event', 'ci-event-jazz-night', 'Friday 8 pm', null, null, null],
  ['hd-loft', 'stay', 'ci-hotel-westlands-loft', 'Westlands', null, null, null],
];

const SUBJECT_OF: Record<ItemKind, string> = {
  product: 'partner_product',
  shop_item: 'outlet_product',
  deal: 'deal',
  event: 'experience',
  hotel: 'stay',
  service: 'outlet_product',
};

interface SeedPost {
  id: string;
  org: string | null;
  item: string | null;
  caption: string;
  hoursAgo: number;
  likes: number;
}

/** Posts tests refer to by id. */
export const statusPostIds = {
  pilau: 'sp-mo-pilau',
  suit: 'sp-kh-suit',
  sugarDeal: 'sp-ad-sugar-deal',
  safari: 'sp-hq-safari',
};

const POSTS: SeedPost[] = [
  {
    id: statusPostIds.pilau,
    org: 'org-mama-oliech',
    item: consumerItems.pilau,
    caption: 'Pilau fresh from the jiko — lunch is served until 3 pm. Come hungry!',
    hoursAgo: 1,
    likes: 12,
  },
  {
    id: 'sp-mo-fish',
    org: 'org-mama-oliech',
    item: 'ci-fish-mo',
    caption: 'Lake Victoria tilapia landed this morning.',
    hoursAgo: 3,
    likes: 4,
  },
  {
    id: 'sp-mo-class',
    org: 'org-mama-oliech',
    item: 'ci-event-cooking-class',
    caption: 'Learn to cook pilau like Mama — Saturday 10 am.',
    hoursAgo: 20,
    likes: 0,
  },
  {
    id: statusPostIds.sugarDeal,
    org: organisations.aminasDuka.id,
    item: consumerItems.sugarDeal,
    caption: 'Sugar 2kg, KES 40 off all week.',
    hoursAgo: 2,
    likes: 7,
  },
  {
    id: 'sp-ad-milk',
    org: organisations.aminasDuka.id,
    item: 'ci-milk-ad',
    caption: 'Fresh milk in before 7 every morning.',
    hoursAgo: 30,
    likes: 2,
  },
  {
    id: 'sp-uc-vitamin',
    org: 'org-uzima-chemist',
    item: 'ci-vitamin-c',
    caption: 'Cold season — stock up on vitamin C.',
    hoursAgo: 5,
    likes: 3,
  },
  {
    id: 'sp-kf-haircut',
    org: 'org-kinyozi-fresh',
    item: consumerItems.haircut,
    caption: 'Walk-ins welcome till 9 pm. Fresh fade, hot towel shave.',
    hoursAgo: 4,
    likes: 9,
  },
  {
    id: 'sp-sp-charger',
    org: 'org-simu-point',
    item: consumerItems.phone,
    caption: 'Charges your phone to 50% in 30 minutes. Only two left!',
    hoursAgo: 6,
    likes: 5,
  },
  {
    id: 'sp-sp-earbuds',
    org: 'org-simu-point',
    item: 'ci-earbuds',
    caption: 'Sold out again — more coming Monday.',
    hoursAgo: 26,
    likes: 1,
  },
  {
    id: 'sp-kh-dress',
    org: 'org-kitenge-house',
    item: 'ci-kitenge-dress',
    caption: 'New kitenge prints just in. Sizes S to XXL.',
    hoursAgo: 8,
    likes: 15,
  },
  {
    id: statusPostIds.suit,
    org: 'org-kitenge-house',
    item: consumerItems.suit,
    caption: 'Suits cut to your measure — ask for a quote.',
    hoursAgo: 48,
    likes: 6,
  },
  {
    id: 'sp-gg-avocado',
    org: 'org-greenspoon-grocers',
    item: 'ci-avocado',
    caption: 'Hass avocados from Murang’a, ripe today.',
    hoursAgo: 7,
    likes: 2,
  },
  {
    id: 'sp-jk-cement',
    org: 'org-jua-kali-hardware',
    item: 'ci-cement',
    caption: 'Cement by the bag or by the lorry.',
    hoursAgo: 50,
    likes: 0,
  },
  {
    id: 'sp-cc-choma',
    org: 'org-nyama-choma-spot',
    item: 'ci-choma-kilo',
    caption: 'Choma Friday: the grill is on from noon.',
    hoursAgo: 10,
    likes: 21,
  },
  {
    id: 'sp-kb-mandazi',
    org: 'org-karen-bakery',
    item: 'ci-mandazi',
    caption: 'Warm mandazi every morning from 6.',
    hoursAgo: 12,
    likes: 8,
  },
  {
    id: statusPostIds.safari,
    org: null,
    item: consumerItems.safari,
    caption: 'Walk with giraffes and rhinos — weekend slots open.',
    hoursAgo: 9,
    likes: 33,
  },
  {
    id: 'sp-hq-cottage',
    org: null,
    item: consumerItems.cottage,
    caption: 'A quiet garden cottage in Karen, breakfast included.',
    hoursAgo: 15,
    likes: 11,
  },
  {
    id: 'sp-hq-maize',
    org: null,
    item: consumerItems.maize,
    caption: 'Jogoo maize flour delivered to your door.',
    hoursAgo: 22,
    likes: 3,
  },
  {
    id: 'sp-hq-jazz',
    org: null,
    item: 'ci-event-jazz-night',
    caption: 'Live jazz this Friday — tickets going fast.',
    hoursAgo: 40,
    likes: 6,
  },
];

/** What Cynthia's app shows, for the tests. */
export const cynthiasHome = {
  neighborhoodId: 'nb-kilimani',
  neighborhoodName: 'Kilimani',
  causesSupported: 2,
  /** Posts Cynthia has already watched. */
  seenPosts: ['sp-ad-milk'],
  /** A post Cynthia already likes. */
  likedPost: 'sp-kh-dress',
};

function mediaUrl(name: string): string {
  return `/v1/media/status/${name}`;
}

export const consumerHomeScenario: SeedScenario = {
  name: 'consumer-home',
  description:
    'Nairobi neighbourhoods, a dozen outlets with items, deals, experiences, stays, hot deals and a week of status posts; Cynthia lives in Kilimani',
  seed({ db, now }) {
    db.transaction(() => seedConsumerHome(db, now))();
  },
};

function seedConsumerHome(db: Db, now: number) {
  const neighborhood = db.prepare(
    'INSERT INTO neighborhoods (id, name, label, lat, lng, position) VALUES (?, ?, ?, ?, ?, ?)',
  );
  NEIGHBORHOODS.forEach(([id, name, lat, lng], position) =>
    neighborhood.run(id, name, `${name}, Nairobi`, lat, lng, position),
  );

  const org = db.prepare('INSERT OR IGNORE INTO organisations (id, kind, name) VALUES (?, ?, ?)');
  const outlet = db.prepare(
    'INSERT INTO consumer_outlets (org_id, category_code, neighborhood_id, lat, lng) VALUES (?, ?, ?, ?, ?)',
  );
  for (const o of consumerOutlets) {
    org.run(o.id, 'kiosk', o.name);
    outlet.run(o.id, o.category, o.neighborhood, o.lat, o.lng);
  }

  const media = db.prepare('INSERT INTO status_media (name, content_type, bytes) VALUES (?, ?, ?)');
  const item = db.prepare(
    `INSERT INTO catalogue_items (id, kind, org_id, name, description, category, price, list_price,
       price_from, duration_minutes, venue, image_url, emoji, has_options, stock, moq, position)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  );
  ITEMS.forEach((i, position) => {
    const name = `${i.id}.svg`;
    media.run(name, 'image/svg+xml', statusPicture(i.name, i.emoji, i.colour));
    item.run(
      i.id,
      i.kind,
      i.org,
      i.name,
      `${i.name} — ${i.category.toLowerCase()}.`,
      i.category,
      i.price,
      i.listPrice ?? null,
      i.priceFrom ? 1 : 0,
      i.duration ?? null,
      i.venue ?? null,
      mediaUrl(name),
      i.emoji,
      i.hasOptions ? 1 : 0,
      i.stock === undefined ? null : i.stock,
      i.moq ?? null,
      position,
    );
  });

  const hot = db.prepare(
    `INSERT INTO hot_deals (id, kind, ref_id, subtitle, badge, points, neighborhood_id, position)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
  );
  HOT_DEALS.forEach((row, position) => hot.run(...row, position));

  const itemsById = new Map(ITEMS.map((i) => [i.id, i]));
  const post = db.prepare(
    `INSERT INTO status_posts (id, org_id, subject, item_id, kind, media_name, poster_name,
       duration_ms, has_audio, caption, search_text, likes_before, posted_at, expires_at)
     VALUES (?, ?, ?, ?, 'image', ?, NULL, NULL, NULL, ?, ?, ?, ?, ?)`,
  );
  for (const p of POSTS) {
    const i = p.item ? itemsById.get(p.item) : undefined;
    const name = `${p.id}.svg`;
    media.run(
      name,
      'image/svg+xml',
      statusPicture(i?.name ?? 'Status', i?.emoji ?? '📣', i?.colour ?? '#444', p.caption),
    );
    const postedAt = now - p.hoursAgo * HOUR;
    const outletName = consumerOutlets.find((o) => o.id === p.org)?.name ?? '';
    post.run(
      p.id,
      p.org,
      i ? SUBJECT_OF[i.kind] : 'outlet_product',
      p.item,
      name,
      p.caption,
      [p.caption, i?.name, i?.category, outletName].join(' ').toLowerCase(),
      p.likes,
      postedAt,
      postedAt + WEEK,
    );
  }

  const cynthia = personas.consumer.userId;
  db.prepare(
    'INSERT INTO consumer_locations (user_id, neighborhood_id, location_label, lat, lng) VALUES (?, ?, NULL, NULL, NULL)',
  ).run(cynthia, cynthiasHome.neighborhoodId);
  const seen = db.prepare(
    'INSERT INTO status_views (post_id, user_id, watched_at) VALUES (?, ?, ?)',
  );
  for (const id of cynthiasHome.seenPosts) seen.run(id, cynthia, now - HOUR);
  db.prepare('INSERT INTO status_likes (post_id, user_id, liked_at) VALUES (?, ?, ?)').run(
    cynthiasHome.likedPost,
    cynthia,
    now - HOUR,
  );
  db.prepare('INSERT INTO consumer_stats (user_id, causes_supported) VALUES (?, ?)').run(
    cynthia,
    cynthiasHome.causesSupported,
  );
}
