import type { Db } from '../../db/database';
import { organisations, personas } from '../personas';
import type { SeedScenario } from '../scenario';

// Restocking from headquarters: the dispatch runs, Amina's restock credit (one advance owed),
// her partner stock orders in several states, and a sub-admin's wallet payment waiting for her.

const MINUTE = 60_000;
const DAY = 24 * 60 * MINUTE;

/** What tests compare with. */
export const restockSeed = {
  creditLimit: 20_000,
  creditMaxDays: 30,
  owedPrincipal: 3_000,
  pendingApprovalAmount: 1_750,
  dispatchedOrderCode: 'PO-100201',
  dispatchedDeliveryPin: '5821',
  approvalOrderCode: 'PO-100202',
};

const RUNS = [
  ['run-industrial-am', 'Industrial Area warehouse', 6 * 60, 8 * 60, 40],
  ['run-westlands-pm', 'Westlands depot', 14 * 60, 16 * 60, 25],
] as const;

interface OrderSeed {
  id: string;
  code: string;
  status: string;
  paid: boolean;
  ageMinutes: number;
  items: Array<[string, string, number, number]>;
  deliveryFee: number;
  transactionFee: number;
  payMode: string;
  walletAmount?: number;
  walletStatus?: string;
  pin?: string;
  agent?: string;
  placedByAdmin?: boolean;
  requestedBy?: string;
}

const ORDERS: OrderSeed[] = [
  {
    id: 'hqo-seed-delivered',
    code: 'PO-100200',
    status: 'delivered',
    paid: true,
    ageMinutes: 6 * 24 * 60,
    items: [['hq-unga-bora-2kg-12', 'Unga Bora Maize Flour 2kg × 12', 2, 1750]],
    deliveryFee: 250,
    transactionFee: 56.25,
    payMode: 'stk',
    agent: 'AG-118',
  },
  {
    id: 'hqo-seed-dispatched',
    code: restockSeed.dispatchedOrderCode,
    status: 'dispatched',
    paid: true,
    ageMinutes: 26 * 60,
    items: [
      ['hq-safi-detergent-1kg-12', 'Safi Detergent 1kg × 12', 1, 2280],
      ['hq-mwanga-matches-100', 'Mwanga Matches, carton of 100', 2, 950],
    ],
    deliveryFee: 250,
    transactionFee: 0,
    payMode: 'stk',
    walletAmount: 4430,
    walletStatus: 'paid',
    pin: restockSeed.dispatchedDeliveryPin,
    agent: 'AG-204',
  },
  {
    id: 'hqo-seed-approval',
    code: restockSeed.approvalOrderCode,
    status: 'placed',
    paid: false,
    ageMinutes: 40,
    items: [['hq-unga-bora-2kg-12', 'Unga Bora Maize Flour 2kg × 12', 1, 1750]],
    deliveryFee: 0,
    transactionFee: 0,
    payMode: 'stk',
    walletAmount: restockSeed.pendingApprovalAmount,
    walletStatus: 'awaiting_approval',
    requestedBy: personas.kioskStaff.userId,
  },
  {
    id: 'hqo-seed-prepared',
    code: 'PO-100203',
    status: 'placed',
    paid: false,
    ageMinutes: 90,
    items: [['hq-maji-safi-500ml-24', 'Maji Safi Water 500ml × 24', 3, 720]],
    deliveryFee: 250,
    transactionFee: 36.15,
    payMode: 'stk',
    placedByAdmin: true,
  },
];

function seedOrders(db: Db, now: number) {
  const org = organisations.aminasDuka;
  const order = db.prepare(
    `INSERT INTO kiosk_hq_orders (id, code, org_id, placed_by, placed_by_admin_id, status, items_total,
       delivery_fee, transaction_fee, pay_mode, wallet_amount, wallet_status, remainder, remainder_paid,
       paid, eta, delivery_pin, delivery_address, agent_code, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  );
  const item = db.prepare(
    `INSERT INTO kiosk_hq_order_items (id, order_id, product_id, name, qty, price, position)
     VALUES (?, ?, ?, ?, ?, ?, ?)`,
  );
  for (const o of ORDERS) {
    const items = o.items.reduce((sum, [, , qty, price]) => sum + qty * price, 0);
    const wallet = o.walletAmount ?? 0;
    const remainder = Math.max(0, items + o.deliveryFee - wallet + o.transactionFee);
    const createdAt = now - o.ageMinutes * MINUTE;
    order.run(
      o.id,
      o.code,
      org.id,
      o.placedByAdmin ? null : (o.requestedBy ?? personas.kioskOwner.userId),
      o.placedByAdmin ? 'admin-hq-desk' : null,
      o.status,
      items,
      o.deliveryFee,
      o.transactionFee,
      o.payMode,
      wallet,
      o.walletStatus ?? null,
      remainder,
      o.paid ? 1 : 0,
      o.paid ? 1 : 0,
      o.status === 'placed' ? null : new Date(createdAt + DAY).toISOString(),
      o.pin ?? null,
      org.name,
      o.agent ?? null,
      createdAt,
    );
    o.items.forEach(([productId, name, qty, price], position) =>
      item.run(`${o.id}-${position}`, o.id, productId, name, qty, price, position),
    );
    if (o.walletStatus === 'awaiting_approval' && o.requestedBy) {
      db.prepare(
        `INSERT INTO kiosk_wallet_approvals (id, org_id, order_id, amount, requested_by, status, created_at)
         VALUES (?, ?, ?, ?, ?, 'pending', ?)`,
      ).run(`wap-${o.id}`, org.id, o.id, wallet, o.requestedBy, createdAt);
    }
  }
  db.prepare(
    `INSERT INTO kiosk_credit_advances (id, org_id, order_id, principal, status, drawn_at, due_at, created_at)
     VALUES (?, ?, ?, ?, 'drawn', ?, ?, ?)`,
  ).run(
    'adv-seed-aminas',
    org.id,
    'hqo-seed-delivered',
    restockSeed.owedPrincipal,
    now - 6 * DAY,
    now + 24 * DAY,
    now - 6 * DAY,
  );
}

export const kioskRestockScenario: SeedScenario = {
  name: 'kiosk-restock',
  description:
    "Dispatch runs, Amina's restock credit with one advance owed, her partner stock orders (delivered, dispatched with a delivery PIN, one waiting for her wallet approval, one prepared by headquarters) — Irene's Mini Mart has no credit yet.",
  seed({ db, now }) {
    const run = db.prepare(
      `INSERT INTO hq_dispatch_runs (id, warehouse_name, start_minute, end_minute, discount_percent, position)
       VALUES (?, ?, ?, ?, ?, ?)`,
    );
    RUNS.forEach(([id, name, start, end, discount], position) =>
      run.run(id, name, start, end, discount, position),
    );
    db.prepare(
      'INSERT INTO kiosk_credit_accounts (org_id, credit_limit, max_days, tiers, reasons) VALUES (?, ?, ?, ?, ?)',
    ).run(
      organisations.aminasDuka.id,
      restockSeed.creditLimit,
      restockSeed.creditMaxDays,
      JSON.stringify([
        { percent: 2, maxDays: 7 },
        { percent: 4, maxDays: 14 },
        { percent: 6, maxDays: 30 },
      ]),
      '[]',
    );
    seedOrders(db, now);
  },
};
