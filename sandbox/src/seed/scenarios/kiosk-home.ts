import type { Db } from '../../db/database';
import { organisations, personas } from '../personas';
import type { SeedScenario } from '../scenario';

// What a counter's home shows around the till: customers waiting on orders and redemptions,
// promotions to stock, partner products to order, the agreement and licence state, bookable
// services with their diary, and the wallet.

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/** The retailer agreement version every counter must have accepted. */
export const CURRENT_AGREEMENT_VERSION = '2026.1';
const EARLIER_AGREEMENT_VERSION = '2025.2';

/** Counts the home of Amina's Duka shows; tests compare with these. */
export const aminasHome = {
  pendingOrders: 3,
  pendingRedemptions: 2,
  heldBookings: 2,
  walletAvailable: 12_450.5,
  promotionProducts: 5,
  partnerProducts: 9,
};

/** Ids tests refer to. */
export const homeIds = {
  partnerSugar: 'hq-tamu-sugar-50kg',
  partnerTees: 'hq-kanga-tee-pack',
  partnerTeesMedium: 'hqv-kanga-tee-pack-m',
  campaignOil: 'cmp-dhahabu-oil',
};

interface OrderSeed {
  id: string;
  org: string;
  consumer: { userId: string | null; name: string; phone: string };
  status: string;
  delivery: 'delivery' | 'pickup';
  items: Array<{ qty: number; itemName: string }>;
  total: number;
  address?: string;
  ageMinutes: number;
}

const cynthia = {
  userId: personas.consumer.userId,
  name: personas.consumer.fullName,
  phone: personas.consumer.phone,
};
const hassan = {
  userId: personas.twoRoles.userId,
  name: personas.twoRoles.fullName,
  phone: personas.twoRoles.phone,
};
const walkIn = { userId: null, name: 'Mercy Achieng', phone: '+254722456789' };

const ORDERS: OrderSeed[] = [
  {
    id: 'ord-ad-1001',
    org: organisations.aminasDuka.id,
    consumer: cynthia,
    status: 'pending',
    delivery: 'pickup',
    items: [
      { qty: 2, itemName: 'Sugar 1kg' },
      { qty: 1, itemName: 'Cooking oil 1L' },
    ],
    total: 660,
    ageMinutes: 12,
  },
  {
    id: 'ord-ad-1002',
    org: organisations.aminasDuka.id,
    consumer: hassan,
    status: 'pending',
    delivery: 'delivery',
    items: [{ qty: 1, itemName: 'Rice 2kg' }],
    total: 350,
    address: 'Mirema Drive, house 14',
    ageMinutes: 30,
  },
  {
    id: 'ord-ad-1003',
    org: organisations.aminasDuka.id,
    consumer: walkIn,
    status: 'pending',
    delivery: 'pickup',
    items: [{ qty: 3, itemName: 'Fresh milk 500ml' }],
    total: 180,
    ageMinutes: 55,
  },
  {
    id: 'ord-ad-0998',
    org: organisations.aminasDuka.id,
    consumer: cynthia,
    status: 'processing',
    delivery: 'pickup',
    items: [{ qty: 1, itemName: 'Maize flour 2kg' }],
    total: 135,
    ageMinutes: 3 * 60,
  },
  {
    id: 'ord-ad-0990',
    org: organisations.aminasDuka.id,
    consumer: hassan,
    status: 'completed',
    delivery: 'pickup',
    items: [{ qty: 1, itemName: 'Salt 1kg' }],
    total: 55,
    ageMinutes: 2 * 24 * 60,
  },
  {
    id: 'ord-hc-2001',
    org: organisations.hassansShop.id,
    consumer: cynthia,
    status: 'pending',
    delivery: 'pickup',
    items: [{ qty: 1, itemName: 'Bread 400g' }],
    total: 65,
    ageMinutes: 20,
  },
];

const REDEMPTIONS = [
  {
    id: 'rdm-ad-1',
    org: organisations.aminasDuka.id,
    consumer: cynthia,
    channel: 'points',
    item: null,
    points: 400,
    kes: 40,
    status: 'pending',
    ageMinutes: 8,
  },
  {
    id: 'rdm-ad-2',
    org: organisations.aminasDuka.id,
    consumer: hassan,
    channel: 'catalog',
    item: 'Insulated tumbler',
    points: 1500,
    kes: 150,
    status: 'pending',
    ageMinutes: 90,
  },
  {
    id: 'rdm-ad-0',
    org: organisations.aminasDuka.id,
    consumer: cynthia,
    channel: 'points',
    item: null,
    points: 200,
    kes: 20,
    status: 'approved',
    ageMinutes: 3 * 24 * 60,
  },
] as const;

const CAMPAIGNS = [
  {
    id: homeIds.campaignOil,
    name: 'Dhahabu Oil — kitchen season',
    manufacturer: 'Dhahabu Edible Oils Ltd',
    endDays: 40,
    products: [
      ['cp-dhahabu-1l', 'Dhahabu Cooking Oil 1L', 'DHB-1L', 'Cooking oil', 12, 120, 5],
      ['cp-dhahabu-3l', 'Dhahabu Cooking Oil 3L', 'DHB-3L', 'Cooking oil', 6, 150, 12],
    ],
  },
  {
    id: 'cmp-usafi-soap',
    name: 'Usafi — clean start',
    manufacturer: 'Usafi Brands',
    endDays: 25,
    products: [
      ['cp-usafi-bar', 'Usafi Bar Soap 800g', 'USF-800', 'Soap & detergents', 24, 0, 2],
      ['cp-usafi-powder', 'Usafi Washing Powder 1kg', 'USF-P1K', 'Soap & detergents', 12, 90, 4],
    ],
  },
  {
    id: 'cmp-back-to-school',
    name: 'Back to school',
    manufacturer: null,
    endDays: 14,
    products: [['cp-exercise-books', 'Exercise books 96 pages', 'BTS-96', 'Stationery', 50, 0, 1]],
  },
] as const;

// [id, name, category, price, points per unit]
const PARTNER_PRODUCTS: Array<[string, string, string | null, number, number | null]> = [
  [homeIds.partnerSugar, 'Tamu Sugar 50kg bale', 'Sugar & sweeteners', 6200, 10],
  ['hq-dhahabu-oil-20l', 'Dhahabu Cooking Oil 20L', 'Cooking oil', 4850, 8],
  ['hq-unga-bora-2kg-12', 'Unga Bora Maize Flour 2kg × 12', 'Flour', 1750, 4],
  ['hq-chai-kali-500g-20', 'Chai Kali Tea Leaves 500g × 20', 'Beverages', 5400, 6],
  ['hq-safi-detergent-1kg-12', 'Safi Detergent 1kg × 12', 'Soap & detergents', 2280, 3],
  ['hq-maji-safi-500ml-24', 'Maji Safi Water 500ml × 24', 'Beverages', 720, null],
  ['hq-kuku-eggs-tray-10', 'Kuku Fresh Eggs, 10 trays', null, 3900, 5],
  ['hq-mwanga-matches-100', 'Mwanga Matches, carton of 100', 'Household', 950, 1],
  [homeIds.partnerTees, 'Kanga Tee wholesale pack (10)', 'Clothing', 3500, 8],
];

const TEE_SIZES: Array<[string, string, number, number | null]> = [
  ['hqv-kanga-tee-pack-s', 'S', 3500, null],
  [homeIds.partnerTeesMedium, 'M', 3500, 4],
  ['hqv-kanga-tee-pack-l', 'L', 3700, 0],
];

const AGREEMENT_SECTIONS = [
  {
    title: 'Selling on Tawindo',
    items: [
      'Sell at the prices you list; charge customers nothing on top.',
      'Record every sale on the till, online or offline.',
    ],
  },
  {
    title: 'Payments',
    items: [
      'Customers pay through Tawindo; never ask for payment outside the platform.',
      'Payouts go to the payment method on your outlet profile.',
    ],
  },
  {
    title: 'Hand-overs',
    items: ['Hand orders over only against the customer’s or rider’s 4-digit PIN.'],
  },
];

interface ServiceSeed {
  id: string;
  name: string;
  minutes: number;
  price: number;
}

const AMINA_SERVICES: ServiceSeed[] = [
  { id: 'svc-ad-screen', name: 'Phone screen repair', minutes: 60, price: 1500 },
  { id: 'svc-ad-gas', name: 'Gas cylinder swap at home', minutes: 30, price: 300 },
];

const BOOKINGS = [
  ['bk-ad-1', 'svc-ad-screen', 'BK-4F7Q', 26, 'held', 'Cynthia Mwangi', '+254700000003'],
  ['bk-ad-2', 'svc-ad-gas', 'BK-9K2M', 28, 'held', 'Peter Kamau', '+254733111222'],
  ['bk-ad-3', 'svc-ad-screen', 'BK-2D5T', 50, 'confirmed', 'Hassan Ali', '+254700000008'],
  ['bk-ad-4', 'svc-ad-gas', 'BK-7H3P', -20, 'completed', 'Mercy Achieng', '+254722456789'],
] as const;

function iso(ms: number): string {
  return new Date(ms).toISOString();
}

function seedOrders(db: Db, now: number) {
  const insert = db.prepare(
    `INSERT INTO kiosk_orders (id, org_id, consumer_user_id, consumer_name, consumer_phone, status,
       delivery_method, items, total, delivery_address, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  );
  for (const o of ORDERS) {
    insert.run(
      o.id,
      o.org,
      o.consumer.userId,
      o.consumer.name,
      o.consumer.phone,
      o.status,
      o.delivery,
      JSON.stringify(o.items),
      o.total,
      o.address ?? null,
      iso(now - o.ageMinutes * MINUTE),
    );
  }
  const redemption = db.prepare(
    `INSERT INTO kiosk_redemption_requests (id, org_id, consumer_user_id, consumer_name,
       consumer_phone, channel, catalog_item_name, points, kes_value, status, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  );
  for (const r of REDEMPTIONS) {
    redemption.run(
      r.id,
      r.org,
      r.consumer.userId,
      r.consumer.name,
      r.consumer.phone,
      r.channel,
      r.item,
      r.points,
      r.kes,
      r.status,
      iso(now - r.ageMinutes * MINUTE),
    );
  }
}

function seedPromotions(db: Db, now: number) {
  const campaign = db.prepare(
    'INSERT INTO campaigns (id, name, manufacturer_name, end_date, position) VALUES (?, ?, ?, ?, ?)',
  );
  const product = db.prepare(
    `INSERT INTO campaign_products (id, campaign_id, name, sku, category, description, batch_size,
       retailer_cashback_per_batch, points_per_unit, position)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  );
  CAMPAIGNS.forEach((c, index) => {
    campaign.run(c.id, c.name, c.manufacturer, iso(now + c.endDays * DAY).slice(0, 10), index);
    c.products.forEach(([id, name, sku, category, batch, cashback, points], position) => {
      product.run(
        id,
        c.id,
        name,
        sku,
        category,
        `${name}: stock a batch of ${batch} and redeem the token that comes with it.`,
        batch,
        cashback,
        points,
        position,
      );
    });
  });
}

function seedStorefront(db: Db) {
  const product = db.prepare(
    `INSERT INTO hq_products (id, name, category, description, price, points_per_unit, position)
     VALUES (?, ?, ?, ?, ?, ?, ?)`,
  );
  PARTNER_PRODUCTS.forEach(([id, name, category, price, points], position) => {
    product.run(
      id,
      name,
      category,
      `${name}, delivered from the partner warehouse.`,
      price,
      points,
      position,
    );
  });
  const variant = db.prepare(
    'INSERT INTO hq_product_variants (id, product_id, options, price, max_qty, position) VALUES (?, ?, ?, ?, ?, ?)',
  );
  TEE_SIZES.forEach(([id, size, price, maxQty], position) => {
    variant.run(
      id,
      homeIds.partnerTees,
      JSON.stringify([{ value: size }]),
      price,
      maxQty,
      position,
    );
  });
}

function seedStanding(db: Db, now: number) {
  db.prepare(
    `INSERT INTO retailer_agreement_versions (version, title, summary, sections, published_at)
     VALUES (?, ?, ?, ?, ?)`,
  ).run(
    EARLIER_AGREEMENT_VERSION,
    'Tawindo retailer agreement',
    'How your outlet sells on Tawindo.',
    JSON.stringify(AGREEMENT_SECTIONS.slice(0, 2)),
    iso(now - 200 * DAY),
  );
  db.prepare(
    `INSERT INTO retailer_agreement_versions (version, title, summary, sections, published_at)
     VALUES (?, ?, ?, ?, ?)`,
  ).run(
    CURRENT_AGREEMENT_VERSION,
    'Tawindo retailer agreement',
    'How your outlet sells on Tawindo, how you are paid, and how goods change hands.',
    JSON.stringify(AGREEMENT_SECTIONS),
    iso(now - 10 * DAY),
  );
  const accept = db.prepare(
    'INSERT INTO kiosk_agreement_acceptances (org_id, version, accepted_by, accepted_at) VALUES (?, ?, ?, ?)',
  );
  // Amina's till must stay open for the till's own tests; Hassan accepted only the old terms.
  accept.run(
    organisations.aminasDuka.id,
    CURRENT_AGREEMENT_VERSION,
    personas.kioskOwner.userId,
    iso(now - 9 * DAY),
  );
  accept.run(
    organisations.hassansShop.id,
    EARLIER_AGREEMENT_VERSION,
    personas.twoRoles.userId,
    iso(now - 150 * DAY),
  );

  const compliance = db.prepare(
    `INSERT INTO kiosk_compliance (org_id, applies, cleared, hold, blockers, category_name,
       category_icon, license_note)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
  );
  compliance.run(
    organisations.aminasDuka.id,
    1,
    0,
    'controlled',
    JSON.stringify([
      {
        message:
          'Your liquor licence is still with our team — the beers on your shelf wait for it.',
      },
    ]),
    'Duka',
    '🏪',
    'A duka needs a liquor licence only for the alcohol it lists.',
  );
  compliance.run(organisations.hassansShop.id, 0, 1, null, '[]', 'Duka', '🏪', null);
  compliance.run(
    organisations.irenesShop.id,
    1,
    0,
    'all',
    '[]',
    'Mini mart',
    '🛒',
    'A mini mart needs a single business permit before customers see it.',
  );
}

function seedServices(db: Db, now: number) {
  const settings = db.prepare(
    `INSERT INTO kiosk_services_settings (org_id, enabled, message, capacity, buffer_minutes, lead_minutes)
     VALUES (?, ?, ?, ?, ?, ?)`,
  );
  settings.run(organisations.aminasDuka.id, 1, null, 1, 10, 60);
  settings.run(
    organisations.hassansShop.id,
    0,
    'Bookable services are not switched on for this outlet. Apply and our team will look at it.',
    1,
    0,
    60,
  );
  const service = db.prepare(
    `INSERT INTO kiosk_services (id, org_id, name, description, duration_minutes, price, position)
     VALUES (?, ?, ?, ?, ?, ?, ?)`,
  );
  AMINA_SERVICES.forEach((s, position) => {
    service.run(s.id, organisations.aminasDuka.id, s.name, null, s.minutes, s.price, position);
  });
  const booking = db.prepare(
    `INSERT INTO kiosk_bookings (id, org_id, service_id, code, starts_at, ends_at, status,
       customer_name, customer_phone, deposit_amount, balance_due, hold_expires_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  );
  for (const [id, serviceId, code, inHours, status, name, phone] of BOOKINGS) {
    const s = AMINA_SERVICES.find((candidate) => candidate.id === serviceId)!;
    const starts = now + inHours * HOUR;
    const deposit = Math.round(s.price * 0.3);
    booking.run(
      id,
      organisations.aminasDuka.id,
      serviceId,
      code,
      iso(starts),
      iso(starts + s.minutes * MINUTE),
      status,
      name,
      phone,
      deposit,
      s.price - deposit,
      status === 'held' ? iso(now + 15 * MINUTE) : null,
    );
  }
}

function seedWallets(db: Db) {
  const wallet = db.prepare('INSERT INTO wallets (owner_id, available) VALUES (?, ?)');
  wallet.run(organisations.aminasDuka.id, aminasHome.walletAvailable);
  wallet.run(organisations.hassansShop.id, 800);
  wallet.run(personas.consumer.userId, 350);
}

export const kioskHomeScenario: SeedScenario = {
  name: 'kiosk-home',
  description:
    "Orders, redemptions, promotions, partner products, agreement, licences, services and wallets around Amina's Duka",
  seed({ db, now }) {
    db.transaction(() => {
      seedOrders(db, now);
      seedPromotions(db, now);
      seedStorefront(db);
      seedStanding(db, now);
      seedServices(db, now);
      seedWallets(db);
    })();
  },
};
