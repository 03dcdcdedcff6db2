import { randomUUID } from 'node:crypto';
import type { Db } from '../../db/database';
import { agentCode, insertDealOrder, type DealOrderStatus } from '../../routes/outlet-orders';
import { organisations, personas } from '../personas';
import type { SeedScenario } from '../scenario';

// Faith Achieng's branch of a coffee-house partner: deals it sells, orders at every stage of
// delivery, customers with points and claimed deals, the partner's reward programmes and the
// branch's earnings with payouts.

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

const ORG = organisations.saritOutlet.id;
const PARTNER = { id: 'partner-savanna-coffee', name: 'Savanna Coffee House' };

/** Ids and figures tests refer to. */
export const saritOutlet = {
  orgId: ORG,
  partner: PARTNER,
  allocationRemaining: 5_000,
  /**
   * Cynthia's points from the ledger (she has no counter sales in the seed): this scenario's,
   * plus a claimed token (50) and a referral (100) from the loyalty scenario.
   */
  cynthiaPoints: 1_400,
  walletBalance: 18_450,
  deals: {
    latte: 'pdl-latte-croissant',
    breakfast: 'pdl-breakfast-box',
    cake: 'pdl-cake-slice',
  },
  orders: {
    paid: 'dor-sarit-paid',
    accepted: 'dor-sarit-accepted',
    readyWaiting: 'dor-sarit-ready-waiting',
    readyCollected: 'dor-sarit-ready-rider',
  },
  /** The pickup PIN the rider of the ready order reads out. */
  riderPickupPin: '4821',
  rewards: { coffee: 'prw-free-coffee', welcome: 'prw-welcome-pack' },
  /** A walk-in enrolled in a reward without a Tawindo account. */
  walkIn: { name: 'Mercy Achieng', phone: '+254722456789' },
};

const DEALS: Array<[string, string, string | null, number, number | null]> = [
  [saritOutlet.deals.latte, 'Latte + butter croissant', 'Coffee & tea', 450, 600],
  [saritOutlet.deals.breakfast, 'Full breakfast box for two', 'Breakfast', 1_600, 2_000],
  [saritOutlet.deals.cake, 'Any cake slice', 'Bakery', 300, null],
  ['pdl-iced-tea-jug', 'Iced tea jug (1 litre)', 'Coffee & tea', 520, 650],
  ['pdl-lunch-wrap', 'Chicken wrap + fresh juice', null, 890, 1_100],
];

interface OrderSeed {
  id: string;
  dealId: string;
  consumer: { userId: string | null; name: string | null; phone: string };
  status: DealOrderStatus;
  area: string | null;
  address: string | null;
  fee: number;
  ageMinutes: number;
  declineReason?: string;
  rider?: boolean;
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
const guest = { userId: null, name: null, phone: '+254733100200' };

const ORDERS: OrderSeed[] = [
  {
    id: 'dor-sarit-delivered',
    dealId: saritOutlet.deals.cake,
    consumer: cynthia,
    status: 'delivered',
    area: 'Westlands',
    address: 'Mpaka Road, Block C',
    fee: 150,
    ageMinutes: 3 * 24 * 60,
  },
  {
    id: 'dor-sarit-declined',
    dealId: saritOutlet.deals.breakfast,
    consumer: guest,
    status: 'declined',
    area: 'Lavington',
    address: null,
    fee: 250,
    ageMinutes: 2 * 24 * 60,
    declineReason: 'Out of eggs this morning',
  },
  {
    id: 'dor-sarit-dispatched',
    dealId: saritOutlet.deals.latte,
    consumer: hassan,
    status: 'dispatched',
    area: 'Parklands',
    address: '3rd Parklands Avenue',
    fee: 200,
    ageMinutes: 90,
    rider: true,
  },
  {
    id: saritOutlet.orders.readyCollected,
    dealId: saritOutlet.deals.cake,
    consumer: hassan,
    status: 'ready',
    area: 'Westlands',
    address: 'Sarit Centre, upper parking',
    fee: 150,
    ageMinutes: 40,
    rider: true,
  },
  {
    id: saritOutlet.orders.readyWaiting,
    dealId: 'pdl-iced-tea-jug',
    consumer: cynthia,
    status: 'ready',
    area: null,
    address: null,
    fee: 180,
    ageMinutes: 25,
  },
  {
    id: saritOutlet.orders.accepted,
    dealId: 'pdl-lunch-wrap',
    consumer: guest,
    status: 'accepted',
    area: 'Kileleshwa',
    address: 'Othaya Road, Green Court 4B',
    fee: 220,
    ageMinutes: 15,
  },
  {
    id: saritOutlet.orders.paid,
    dealId: saritOutlet.deals.breakfast,
    consumer: cynthia,
    status: 'paid',
    area: 'Westlands',
    address: 'Mpaka Road, Block C',
    fee: 150,
    ageMinutes: 5,
  },
];

// [type, direction, amount, days ago]; the balance after each is worked out in order.
const MOVES: Array<[string, 'credit' | 'debit', number, number]> = [
  ['deal_sale', 'credit', 12_000, 20],
  ['redemption_reimbursement', 'credit', 2_500, 18],
  ['cashout', 'debit', 6_000, 15],
  ['deal_sale', 'credit', 9_800, 10],
  ['service_fee', 'debit', 350, 9],
  ['reward_credit', 'credit', 1_200, 7],
  ['deal_sale_reversal', 'debit', 1_600, 6],
  ['deal_sale', 'credit', 4_900, 3],
  ['cashout', 'debit', 4_000, 1],
];

function seedBranch(db: Db) {
  db.prepare(
    `INSERT INTO outlet_branches (org_id, partner_id, partner_name, allocation_remaining,
       settlement_method, settlement_number, settlement_ref) VALUES (?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    ORG,
    PARTNER.id,
    PARTNER.name,
    saritOutlet.allocationRemaining,
    'paybill',
    '400222',
    'SCH-SARIT',
  );
  const deal = db.prepare(
    'INSERT INTO partner_deals (id, org_id, title, category_name, deal_price, original_price, position) VALUES (?, ?, ?, ?, ?, ?, ?)',
  );
  DEALS.forEach(([id, title, category, price, original], position) =>
    deal.run(id, ORG, title, category, price, original, position),
  );
  // An ended deal stays off the list.
  deal.run('pdl-old-mandazi', ORG, 'Mandazi & chai', 'Breakfast', 120, 150, 99);
  db.prepare("UPDATE partner_deals SET status = 'ended' WHERE id = 'pdl-old-mandazi'").run();
}

function seedOrders(db: Db, now: number) {
  const agent = personas.groundAgent;
  for (const order of ORDERS) {
    const at = new Date(now - order.ageMinutes * MINUTE).toISOString();
    insertDealOrder(db, {
      id: order.id,
      orgId: ORG,
      dealId: order.dealId,
      consumerUserId: order.consumer.userId,
      consumerName: order.consumer.name,
      consumerPhone: order.consumer.phone,
      destArea: order.area,
      deliveryAddress: order.address,
      deliveryFee: order.fee,
      status: order.status,
      createdAt: at,
    });
    if (order.declineReason) {
      db.prepare('UPDATE deal_orders SET decline_reason = ? WHERE id = ?').run(
        order.declineReason,
        order.id,
      );
    }
    if (order.status === 'ready' || order.status === 'dispatched' || order.status === 'delivered') {
      db.prepare('UPDATE deal_orders SET delivery_pin = ? WHERE id = ?').run('7315', order.id);
    }
    if (order.rider) {
      db.prepare(
        'UPDATE deal_orders SET agent_user_id = ?, agent_code = ?, pickup_pin = ? WHERE id = ?',
      ).run(agent.userId, agentCode(agent.referralCode), saritOutlet.riderPickupPin, order.id);
    }
  }
}

function seedPoints(db: Db, now: number) {
  const at = (days: number) => new Date(now - days * DAY).toISOString();
  const ledger = db.prepare(
    'INSERT INTO points_ledger (id, user_id, delta, kind, org_id, reference_id, created_at) VALUES (?, ?, ?, ?, ?, NULL, ?)',
  );
  ledger.run(randomUUID(), cynthia.userId, 1_000, 'signup_bonus', null, at(30));
  ledger.run(randomUUID(), cynthia.userId, 250, 'outlet_award', ORG, at(4));
  ledger.run(randomUUID(), hassan.userId, 80, 'outlet_award', ORG, at(2));
  const claim = db.prepare(
    'INSERT INTO partner_deal_claims (id, deal_id, consumer_user_id, claimed_at) VALUES (?, ?, ?, ?)',
  );
  claim.run('pdc-cynthia-latte', saritOutlet.deals.latte, cynthia.userId, at(2));
  claim.run('pdc-cynthia-cake', saritOutlet.deals.cake, cynthia.userId, at(1));
}

function seedRewards(db: Db, now: number) {
  const reward = db.prepare(
    `INSERT INTO partner_rewards (id, partner_id, title, frequency, benefit_points, benefit_product,
       benefit_product_qty, product_credit, total_points, points_used, position)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  );
  reward.run(
    saritOutlet.rewards.coffee,
    PARTNER.id,
    'Free coffee Friday',
    'weekly',
    20,
    'Filter coffee',
    1,
    180,
    20_000,
    4_260,
    0,
  );
  reward.run(
    saritOutlet.rewards.welcome,
    PARTNER.id,
    'Welcome pack',
    'one_time',
    100,
    null,
    0,
    0,
    10_000,
    1_200,
    1,
  );
  const person = db.prepare(
    'INSERT INTO partner_reward_beneficiaries (id, reward_id, phone, name) VALUES (?, ?, ?, ?)',
  );
  person.run('prb-cynthia-coffee', saritOutlet.rewards.coffee, cynthia.phone, null);
  person.run('prb-cynthia-welcome', saritOutlet.rewards.welcome, cynthia.phone, null);
  person.run(
    'prb-mercy-coffee',
    saritOutlet.rewards.coffee,
    saritOutlet.walkIn.phone,
    saritOutlet.walkIn.name,
  );
  person.run('prb-hassan-coffee', saritOutlet.rewards.coffee, hassan.phone, null);
  db.prepare(
    `INSERT INTO partner_reward_redemptions (id, beneficiary_id, org_id, where_text, product_qty, points_awarded, outlet_credit, at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    'prr-cynthia-1',
    'prb-cynthia-coffee',
    ORG,
    organisations.saritOutlet.name,
    1,
    20,
    180,
    new Date(now - 9 * DAY).toISOString(),
  );
}

function seedWallet(db: Db, now: number) {
  let balance = 0;
  const move = db.prepare(
    'INSERT INTO wallet_transactions (id, owner_id, type, direction, amount, balance_after, at, sequence) VALUES (?, ?, ?, ?, ?, ?, ?, (SELECT COALESCE(MAX(sequence), 0) + 1 FROM wallet_transactions))',
  );
  MOVES.forEach(([type, direction, amount, days], index) => {
    balance += direction === 'credit' ? amount : -amount;
    move.run(
      `wtx-sarit-${index}`,
      ORG,
      type,
      direction,
      amount,
      balance,
      new Date(now - days * DAY).toISOString(),
    );
  });
  if (balance !== saritOutlet.walletBalance)
    throw new Error(`the seeded wallet adds up to ${balance}`);
  db.prepare('INSERT INTO wallets (owner_id, available) VALUES (?, ?)').run(ORG, balance);
  const cashout = db.prepare(
    'INSERT INTO outlet_cashouts (id, org_id, amount, status, paid_to, requested_by, requested_at, paid_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)',
  );
  const at = (days: number) => new Date(now - days * DAY).toISOString();
  cashout.run(
    'cso-sarit-paid',
    ORG,
    6_000,
    'paid',
    'PayBill 400222',
    personas.outletStaff.userId,
    at(15),
    at(14),
  );
  cashout.run(
    'cso-sarit-waiting',
    ORG,
    4_000,
    'requested',
    null,
    personas.outletStaff.userId,
    at(1),
    null,
  );
}

export const outletConsoleScenario: SeedScenario = {
  name: 'outlet-console',
  description:
    "Faith Achieng's Sarit branch: deals, deal orders at every stage, customers with points and claimed deals, partner rewards, earnings and payouts",
  seed({ db, now }) {
    // One transaction, so a database file is written once rather than row by row.
    db.transaction(() => {
      seedBranch(db);
      seedOrders(db, now);
      seedPoints(db, now);
      seedRewards(db, now);
      seedWallet(db, now);
    })();
  },
};
