import { randomInt, randomUUID } from 'node:crypto';
import { checkAccountPin } from '../auth/account-pin';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { created, ok, type Area, type Route, type RouteContext } from '../http/router';
import { BodyReader, normalisePhone } from '../http/validate';
import type { Services } from '../services';
import { TRANSACTION_FEES, PAYBILL } from './consumer-checkout';
import { NOT_A_COUNTER, amountOf, kioskCaller, round2, type KioskCaller } from './kiosk-access';
import { moveWallet, walletBalance } from './outlet-access';
import { onCardSettled } from './payments';

// Restocking from headquarters: quote, dispatch runs, placing and paying partner stock orders
// (M-Pesa, Pay Bill, card, the counter's wallet, restock credit or a split), cancelling within
// two minutes, the owner's wallet approvals and restock credit.

export const HQ_DELIVERY_FEE = 250;
export const FREE_DELIVERY = { supplierName: 'Tawindo Wholesale', minOrder: 5000 };
/** What a cancelled order's refund loses to the payment provider. */
export const CANCEL_FEE_PERCENT = 3;
export const HQ_CANCEL_WINDOW_MS = 2 * 60 * 1000;
const WINDOW_DAYS = 3;
/** A run must start at least this long after the order to be offered. */
const WINDOW_LEAD_MS = 60 * 60 * 1000;
const NAIROBI_OFFSET_MS = 3 * 60 * 60 * 1000;
const DAY_MS = 24 * 60 * 60 * 1000;
const PAY_MODES = new Set(['stk', 'paybill', 'card']);
const NO_SUCH_ORDER = 'There is no such partner stock order.';
const OWNER_ONLY_CREDIT = 'Only the shop owner can restock on credit.';
const OWNER_ONLY = 'Only the shop owner can do this.';

interface CartLine {
  product_id: string;
  variant_id: string;
  qty: number;
  name: string;
  price: number;
  variant_options: string | null;
}

function cartLines(db: Db, orgId: string): CartLine[] {
  return db
    .prepare(
      `SELECT c.product_id, c.variant_id, c.qty, p.name, COALESCE(v.price, p.price) AS price,
              v.options AS variant_options
       FROM kiosk_hq_cart_items c JOIN hq_products p ON p.id = c.product_id
       LEFT JOIN hq_product_variants v ON v.id = c.variant_id
       WHERE c.org_id = ? ORDER BY c.added_at, c.id`,
    )
    .all(orgId) as CartLine[];
}

function itemsTotal(lines: CartLine[]): number {
  return round2(lines.reduce((sum, l) => sum + l.price * l.qty, 0));
}

function quoteOf(db: Db, orgId: string) {
  const items = itemsTotal(cartLines(db, orgId));
  const qualifies = items >= FREE_DELIVERY.minOrder;
  const deliveryFee = items > 0 && !qualifies ? HQ_DELIVERY_FEE : 0;
  return {
    total: round2(items + deliveryFee),
    itemsTotal: items,
    deliveryFee,
    transactionFeePercents: { mpesa: TRANSACTION_FEES.mpesa, card: TRANSACTION_FEES.card },
    freeDelivery: {
      qualifies,
      supplierName: FREE_DELIVERY.supplierName,
      minOrder: FREE_DELIVERY.minOrder,
      gap: qualifies ? 0 : round2(FREE_DELIVERY.minOrder - items),
    },
  };
}

interface RunRow {
  id: string;
  warehouse_name: string;
  start_minute: number;
  end_minute: number;
  discount_percent: number;
}

/** The dispatch runs of the coming days (Nairobi time) that still take orders. */
function windowsOf(db: Db, now: number) {
  const runs = db.prepare('SELECT * FROM hq_dispatch_runs ORDER BY position').all() as RunRow[];
  const localMidnight = Math.floor((now + NAIROBI_OFFSET_MS) / DAY_MS) * DAY_MS;
  const windows = [];
  for (let day = 0; day <= WINDOW_DAYS; day += 1) {
    const dayStart = localMidnight + day * DAY_MS;
    const date = new Date(dayStart).toISOString().slice(0, 10);
    for (const run of runs) {
      const startsAt = dayStart - NAIROBI_OFFSET_MS + run.start_minute * 60_000;
      if (startsAt - now < WINDOW_LEAD_MS) continue;
      windows.push({
        slotId: run.id,
        date,
        startMinute: run.start_minute,
        endMinute: run.end_minute,
        warehouseName: run.warehouse_name,
        discountPercent: run.discount_percent,
        startsAt,
      });
    }
  }
  return windows;
}

interface OrderRow {
  id: string;
  code: string;
  org_id: string;
  placed_by: string | null;
  placed_by_admin_id: string | null;
  status: string;
  items_total: number;
  delivery_fee: number;
  handling_fee: number;
  transaction_fee: number;
  pay_mode: string | null;
  mpesa_phone: string | null;
  wallet_amount: number;
  wallet_status: string | null;
  credit_amount: number;
  remainder: number;
  remainder_paid: number;
  card_payment_id: string | null;
  paid: number;
  dispatch_slot_id: string | null;
  dispatch_slot_date: string | null;
  eta: string | null;
  delivery_pin: string | null;
  delivery_address: string | null;
  dest_area: string | null;
  agent_code: string | null;
  refund: number | null;
  cancel_fee: number | null;
  created_at: number;
}

function orderRow(db: Db, caller: KioskCaller, id: string): OrderRow {
  const row = db
    .prepare('SELECT * FROM kiosk_hq_orders WHERE (id = ? OR code = ?) AND org_id = ?')
    .get(id, id, caller.orgId) as OrderRow | undefined;
  if (!row) throw Problem.notFound(NO_SUCH_ORDER);
  return row;
}

function reload(db: Db, id: string): OrderRow {
  return db.prepare('SELECT * FROM kiosk_hq_orders WHERE id = ?').get(id) as OrderRow;
}

/** Goods and delivery: what wallet, credit and the rest pay for, before any transaction fee. */
function baseTotal(row: OrderRow): number {
  return round2(row.items_total + row.delivery_fee + row.handling_fee);
}

function orderView(db: Db, row: OrderRow) {
  const items = db
    .prepare('SELECT * FROM kiosk_hq_order_items WHERE order_id = ? ORDER BY position')
    .all(row.id) as Array<{ id: string; qty: number; price: number; name: string }>;
  return {
    id: row.id,
    code: row.code,
    status: row.status,
    paid: row.paid === 1,
    items: items.map((i) => ({
      id: i.id,
      qty: i.qty,
      price: i.price,
      inventory: { name: i.name },
    })),
    deliveryFee: row.delivery_fee,
    handlingFee: row.handling_fee,
    transactionFee: row.transaction_fee,
    // One total for the order wherever it is shown.
    total: round2(baseTotal(row) + row.transaction_fee),
    cancelFeePercent: CANCEL_FEE_PERCENT,
    at: new Date(row.created_at).toISOString(),
    eta: row.eta,
    dispatchSlotDate: row.dispatch_slot_date,
    deliveryPin: row.status === 'dispatched' ? row.delivery_pin : null,
    deliveryAddress: row.delivery_address,
    destNeighborhood: row.dest_area ? { name: row.dest_area } : null,
    paymentMethod: row.pay_mode,
    agent: row.agent_code ? { code: row.agent_code } : null,
    placedByAdminId: row.placed_by_admin_id,
  };
}

interface CreditRow {
  credit_limit: number;
  max_days: number;
  tiers: string;
  reasons: string;
}

interface AdvanceRow {
  id: string;
  order_id: string | null;
  principal: number;
  status: string;
  drawn_at: number | null;
  due_at: number | null;
}

function creditAccount(db: Db, orgId: string) {
  const row = db.prepare('SELECT * FROM kiosk_credit_accounts WHERE org_id = ?').get(orgId) as
    CreditRow | undefined;
  return {
    limit: row?.credit_limit ?? 0,
    maxDays: row?.max_days ?? 30,
    tiers: row ? (JSON.parse(row.tiers) as Array<{ percent: number; maxDays: number }>) : [],
    reasons: row
      ? (JSON.parse(row.reasons) as string[])
      : ['Restock credit opens after three months of sales on Tawindo.'],
  };
}

/** The interest of an advance repaid after `days`: the first tier that still covers it. */
function interestPercent(tiers: Array<{ percent: number; maxDays: number }>, days: number): number {
  const tier = tiers.find((t) => days <= t.maxDays) ?? tiers[tiers.length - 1];
  return tier?.percent ?? 0;
}

function creditOf(services: Services, orgId: string) {
  const { db } = services;
  const now = services.now();
  const account = creditAccount(db, orgId);
  const advances = db
    .prepare(
      "SELECT * FROM kiosk_credit_advances WHERE org_id = ? AND status IN ('reserved', 'drawn') ORDER BY created_at",
    )
    .all(orgId) as AdvanceRow[];
  const drawn = advances.filter((a) => a.status === 'drawn');
  const reserved = round2(
    advances.filter((a) => a.status === 'reserved').reduce((s, a) => s + a.principal, 0),
  );
  const outstanding = round2(drawn.reduce((s, a) => s + a.principal, 0));
  const payoffNow = round2(
    drawn.reduce((s, a) => {
      const days = Math.max(1, Math.ceil((now - (a.drawn_at ?? now)) / DAY_MS));
      return s + a.principal * (1 + interestPercent(account.tiers, days) / 100);
    }, 0),
  );
  const available = account.limit > 0 && account.reasons.length === 0;
  return {
    available,
    canBorrow: available ? Math.max(0, round2(account.limit - outstanding - reserved)) : 0,
    limit: account.limit,
    maxDays: account.maxDays,
    tiers: account.tiers,
    outstanding,
    overdue: drawn.some((a) => a.due_at !== null && a.due_at < now),
    payoffNow,
    advances: drawn.map((a) => ({
      id: a.id,
      principal: a.principal,
      dueAt: a.due_at === null ? null : new Date(a.due_at).toISOString(),
    })),
    reasons: available ? [] : account.reasons,
  };
}

function advanceOf(db: Db, orderId: string): AdvanceRow | undefined {
  return db
    .prepare(
      "SELECT * FROM kiosk_credit_advances WHERE order_id = ? AND status IN ('reserved', 'drawn')",
    )
    .get(orderId) as AdvanceRow | undefined;
}

/**
 * Marks an order paid once every part has landed, and only then draws its credit: the
 * platform pays the seller with credit when the rest of the money is in.
 */
function settleIfPaid(services: Services, id: string): void {
  const { db } = services;
  const row = reload(db, id);
  if (row.paid === 1 || row.status === 'cancelled') return;
  const walletIn = row.wallet_amount <= 0 || row.wallet_status === 'paid';
  const restIn = row.remainder <= 0 || row.remainder_paid === 1;
  if (!walletIn || !restIn) return;
  const now = services.now();
  const advance = advanceOf(db, id);
  if (advance?.status === 'reserved') {
    const { maxDays } = creditAccount(db, row.org_id);
    db.prepare(
      "UPDATE kiosk_credit_advances SET status = 'drawn', drawn_at = ?, due_at = ? WHERE id = ?",
    ).run(now, now + maxDays * DAY_MS, advance.id);
  }
  db.prepare('UPDATE kiosk_hq_orders SET paid = 1 WHERE id = ?').run(id);
}

// The card part of an order lands when its charge completes, in the charge's transaction.
onCardSettled((services, paymentId, status) => {
  if (status !== 'completed') return;
  const { db } = services;
  const row = db
    .prepare('SELECT id FROM kiosk_hq_orders WHERE card_payment_id = ? AND remainder_paid = 0')
    .get(paymentId) as { id: string } | undefined;
  if (!row) return;
  db.prepare('UPDATE kiosk_hq_orders SET remainder_paid = 1 WHERE id = ?').run(row.id);
  settleIfPaid(services, row.id);
});

function paymentAnswer(services: Services, row: OrderRow, caller: KioskCaller) {
  const { db } = services;
  let payment: Record<string, unknown>;
  if (row.remainder <= 0) {
    payment = { mode: 'settled', amount: 0 };
  } else if (row.pay_mode === 'paybill') {
    payment = {
      mode: 'paybill',
      paybill: PAYBILL,
      account: row.code,
      amount: row.remainder,
      note: 'The order is processed the moment the payment lands.',
    };
  } else if (row.pay_mode === 'card') {
    payment = { mode: 'card', paymentId: row.card_payment_id, amount: row.remainder };
  } else {
    const phone =
      row.mpesa_phone ??
      (db.prepare('SELECT phone FROM users WHERE id = ?').get(caller.userId) as { phone: string })
        .phone;
    payment = { mode: 'stk', phone, amount: row.remainder, simulated: true };
  }
  const advance = advanceOf(db, row.id);
  const { maxDays } = creditAccount(db, row.org_id);
  return {
    id: row.id,
    code: row.code,
    paid: row.paid === 1,
    payment,
    wallet:
      row.wallet_amount > 0 && row.wallet_status !== 'declined'
        ? { status: row.wallet_status, amount: row.wallet_amount }
        : null,
    credit: advance
      ? {
          drawn: advance.status === 'drawn',
          principal: advance.principal,
          dueAt: advance.due_at === null ? null : new Date(advance.due_at).toISOString(),
          maxDays,
        }
      : null,
  };
}

function newCode(db: Db): string {
  for (;;) {
    const code = `PO-${String(randomInt(0, 1_000_000)).padStart(6, '0')}`;
    if (!db.prepare('SELECT 1 FROM kiosk_hq_orders WHERE code = ?').get(code)) return code;
  }
}

interface PaymentParts {
  payMode: string;
  wallet: number;
  credit: number;
  mpesaPhone: string | null;
}

/** Reads how an order is to be paid; the PIN is checked before anything moves. */
async function readPayment(
  ctx: RouteContext,
  caller: KioskCaller,
  total: number,
): Promise<PaymentParts> {
  const body = new BodyReader(ctx.body);
  const payMode = body.raw('payMode') ?? 'stk';
  if (typeof payMode !== 'string' || !PAY_MODES.has(payMode)) {
    body.fail('payMode must be stk, paybill or card.');
  }
  const payWith = body.raw('payWith');
  let wallet = 0;
  let credit = 0;
  if (payWith === 'credit') credit = total;
  else if (payWith === 'wallet') wallet = total;
  else if (payWith === 'split') {
    wallet = amountOf(body.raw('walletAmount') ?? 0) ?? NaN;
    credit = amountOf(body.raw('creditAmount') ?? 0) ?? NaN;
    if (!(wallet >= 0) || !(credit >= 0)) body.fail('The wallet and credit parts must be amounts.');
    else if (round2(wallet + credit) > total) {
      body.fail('The wallet and credit parts are more than the order.');
    }
  } else if (payWith !== undefined && payWith !== null) {
    body.fail('payWith must be wallet, credit or split.');
  }
  const phoneText = body.optionalText('mpesaPhone', 20, 'Enter a valid M-Pesa number.');
  const mpesaPhone = phoneText ? normalisePhone(phoneText) : null;
  if (mpesaPhone && !/^\+[1-9]\d{7,14}$/.test(mpesaPhone))
    body.fail('Enter a valid M-Pesa number.');
  body.done();
  wallet = round2(wallet);
  credit = round2(credit);
  const owner = caller.role === 'kiosk_owner';
  if (credit > 0) {
    if (!owner) throw Problem.forbidden(OWNER_ONLY_CREDIT);
    const record = creditOf(ctx.services, caller.orgId);
    if (!record.available) {
      throw Problem.validation([record.reasons[0] ?? 'Restock credit is not available.']);
    }
    if (credit > record.canBorrow) {
      throw Problem.validation([`Only KES ${record.canBorrow} of restock credit is available.`]);
    }
  }
  if (wallet > 0 && wallet > walletBalance(ctx.services, caller.orgId)) {
    throw Problem.validation(['That is more than the wallet holds.']);
  }
  if (owner && (wallet > 0 || credit > 0)) {
    await checkAccountPin(ctx.services, caller.userId, body.raw('pin'));
  }
  return { payMode: payMode as string, wallet, credit, mpesaPhone };
}

/**
 * Sets up the parts of an order's payment: the wallet (taken now for the owner, asked of the
 * owner for a sub-admin), the credit (reserved), and what mobile money or card must bring in.
 * The transaction fee is charged on that last part only.
 */
function applyPayment(
  services: Services,
  caller: KioskCaller,
  row: OrderRow,
  parts: PaymentParts,
): void {
  const { db } = services;
  const now = services.now();
  const total = baseTotal(row);
  const rest = Math.max(0, round2(total - parts.wallet - parts.credit));
  const percent = parts.payMode === 'card' ? TRANSACTION_FEES.card : TRANSACTION_FEES.mpesa;
  const fee = rest > 0 ? round2((rest * percent) / 100) : 0;
  const remainder = round2(rest + fee);
  let cardPaymentId: string | null = null;
  if (remainder > 0 && parts.payMode === 'card') {
    cardPaymentId = `pay-${randomUUID()}`;
    db.prepare(
      "INSERT INTO card_payments (id, user_id, amount, description, status, created_at) VALUES (?, ?, ?, ?, 'awaiting_payment', ?)",
    ).run(cardPaymentId, caller.userId, remainder, `Partner stock order ${row.code}`, now);
  }
  let walletStatus: string | null = null;
  if (parts.wallet > 0) {
    if (caller.role === 'kiosk_owner') {
      moveWallet(services, {
        ownerId: caller.orgId,
        type: 'hq_order',
        direction: 'debit',
        amount: parts.wallet,
      });
      walletStatus = 'paid';
    } else {
      walletStatus = 'awaiting_approval';
      db.prepare(
        `INSERT INTO kiosk_wallet_approvals (id, org_id, order_id, amount, requested_by, status, created_at)
         VALUES (?, ?, ?, ?, ?, 'pending', ?)`,
      ).run(`wap-${randomUUID()}`, caller.orgId, row.id, parts.wallet, caller.userId, now);
    }
  }
  if (parts.credit > 0) {
    db.prepare(
      `INSERT INTO kiosk_credit_advances (id, org_id, order_id, principal, status, created_at)
       VALUES (?, ?, ?, ?, 'reserved', ?)`,
    ).run(`adv-${randomUUID()}`, caller.orgId, row.id, parts.credit, now);
  }
  db.prepare(
    `UPDATE kiosk_hq_orders SET pay_mode = ?, mpesa_phone = ?, wallet_amount = ?, wallet_status = ?,
       credit_amount = ?, transaction_fee = ?, remainder = ?, remainder_paid = 0, card_payment_id = ?
     WHERE id = ?`,
  ).run(
    parts.payMode,
    parts.mpesaPhone,
    parts.wallet,
    walletStatus,
    parts.credit,
    fee,
    remainder,
    cardPaymentId,
    row.id,
  );
  settleIfPaid(services, row.id);
}

interface ApprovalRow {
  id: string;
  order_id: string;
  amount: number;
  status: string;
  created_at: number;
  code: string;
  requester: string | null;
}

function approvalRow(db: Db, caller: KioskCaller, id: string): ApprovalRow {
  const row = db
    .prepare(
      `SELECT a.*, o.code, u.full_name AS requester FROM kiosk_wallet_approvals a
       JOIN kiosk_hq_orders o ON o.id = a.order_id LEFT JOIN users u ON u.id = a.requested_by
       WHERE a.id = ? AND a.org_id = ?`,
    )
    .get(id, caller.orgId) as ApprovalRow | undefined;
  if (!row) throw Problem.notFound('There is no such wallet payment request.');
  if (row.status !== 'pending') throw Problem.conflict('This request was already answered.');
  return row;
}

function approvalView(row: ApprovalRow) {
  return {
    id: row.id,
    status: row.status,
    amount: row.amount,
    order: { code: row.code },
    requestedBy: { fullName: row.requester },
    createdAt: new Date(row.created_at).toISOString(),
  };
}

function ownerOnly(caller: KioskCaller): void {
  if (caller.role !== 'kiosk_owner') throw Problem.forbidden(OWNER_ONLY);
}

const ORDER_SHAPE =
  '{ id, code, status, paid, items [{ id, qty, price, inventory { name } }], deliveryFee, handlingFee, transactionFee, total, cancelFeePercent, at, eta, dispatchSlotDate, deliveryPin, deliveryAddress, destNeighborhood, paymentMethod, agent { code } | null, placedByAdminId }';
const PAYMENT_SHAPE =
  '{ id, code, paid, payment { mode "stk"|"paybill"|"card"|"settled", phone, amount, simulated, paybill, account, note, paymentId }, wallet { status "paid"|"awaiting_approval", amount } | null, credit { drawn, principal, dueAt, maxDays } | null }';

const routes: Route[] = [
  {
    method: 'GET',
    path: '/kiosk/hq-orders/quote',
    access: 'user',
    summary:
      "The platform's quote for the restock cart: total (goods and delivery, before any transaction fee), delivery fee, fee percentages, free delivery.",
    answers: {
      200: '{ total, itemsTotal, deliveryFee, transactionFeePercents { mpesa, card }, freeDelivery { qualifies, supplierName, minOrder, gap } }',
      403: NOT_A_COUNTER,
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      return ok(quoteOf(ctx.services.db, caller.orgId));
    },
  },
  {
    method: 'GET',
    path: '/kiosk/hq-orders/delivery-windows',
    access: 'user',
    summary:
      'Scheduled dispatch runs of the coming days an order may ride, each taking a share off the delivery fee.',
    answers: {
      200: 'array of { slotId, date, startMinute, endMinute, warehouseName, discountPercent }',
      403: NOT_A_COUNTER,
    },
    handle(ctx) {
      kioskCaller(ctx);
      return ok(windowsOf(ctx.services.db, ctx.services.now()).map(({ startsAt: _, ...w }) => w));
    },
  },
  {
    method: 'GET',
    path: '/kiosk/hq-orders',
    access: 'user',
    summary: "The counter's partner stock orders, newest first.",
    answers: { 200: `array of ${ORDER_SHAPE}`, 403: NOT_A_COUNTER },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const rows = db
        .prepare('SELECT * FROM kiosk_hq_orders WHERE org_id = ? ORDER BY created_at DESC, id')
        .all(caller.orgId) as OrderRow[];
      return ok(rows.map((r) => orderView(db, r)));
    },
  },
  {
    method: 'POST',
    path: '/kiosk/hq-orders',
    access: 'user',
    summary:
      'Order the restock cart. The transaction fee is charged on the part paid by mobile money or card. The owner confirms wallet and credit with the account PIN; a sub-admin’s wallet part waits for the owner. Repeats with the same Idempotency-Key answer the first order.',
    accepts:
      'payMode (stk | paybill | card), payWith? (wallet | credit | split), walletAmount?, creditAmount?, pin? (owner, with wallet or credit), mpesaPhone?, dispatchSlotId?, dispatchSlotDate?; header Idempotency-Key',
    answers: {
      201: PAYMENT_SHAPE,
      403: `${NOT_A_COUNTER} / ${OWNER_ONLY_CREDIT}`,
      422: 'an empty cart, a bad payment, more than the wallet or credit allows, a wrong PIN, an unknown dispatch run',
      429: 'too many wrong PINs',
    },
    async handle(ctx) {
      const caller = kioskCaller(ctx);
      const { services } = ctx;
      const { db } = services;
      const lines = cartLines(db, caller.orgId);
      if (lines.length === 0) throw Problem.validation(['Your restock cart is empty.']);
      const quote = quoteOf(db, caller.orgId);
      const body = new BodyReader(ctx.body);
      const slotId = body.raw('dispatchSlotId');
      let slot: ReturnType<typeof windowsOf>[number] | undefined;
      if (slotId !== undefined && slotId !== null) {
        slot = windowsOf(db, services.now()).find(
          (w) => w.slotId === slotId && w.date === body.raw('dispatchSlotDate'),
        );
        if (!slot)
          throw Problem.validation(['That dispatch run is no longer open. Choose another.']);
      }
      const deliveryFee =
        slot && !quote.freeDelivery.qualifies
          ? round2(quote.deliveryFee * (1 - slot.discountPercent / 100))
          : quote.deliveryFee;
      const total = round2(quote.itemsTotal + deliveryFee);
      const parts = await readPayment(ctx, caller, total);
      const now = services.now();
      const id = `hqo-${randomUUID()}`;
      const code = newCode(db);
      db.transaction(() => {
        db.prepare(
          `INSERT INTO kiosk_hq_orders (id, code, org_id, placed_by, status, items_total, delivery_fee,
             dispatch_slot_id, dispatch_slot_date, delivery_address, created_at)
           VALUES (?, ?, ?, ?, 'placed', ?, ?, ?, ?, ?, ?)`,
        ).run(
          id,
          code,
          caller.orgId,
          caller.userId,
          quote.itemsTotal,
          deliveryFee,
          slot?.slotId ?? null,
          slot?.date ?? null,
          caller.orgName,
          now,
        );
        const item = db.prepare(
          `INSERT INTO kiosk_hq_order_items (id, order_id, product_id, variant_id, name, qty, price, position)
           VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
        );
        lines.forEach((l, position) => {
          const label = l.variant_options
            ? ` · ${(JSON.parse(l.variant_options) as Array<{ value: string }>).map((o) => o.value).join(' / ')}`
            : '';
          item.run(
            `hqi-${randomUUID()}`,
            id,
            l.product_id,
            l.variant_id || null,
            `${l.name}${label}`,
            l.qty,
            l.price,
            position,
          );
        });
        db.prepare('DELETE FROM kiosk_hq_cart_items WHERE org_id = ?').run(caller.orgId);
        applyPayment(services, caller, reload(db, id), parts);
      })();
      return created(paymentAnswer(services, reload(db, id), caller));
    },
  },
  {
    method: 'GET',
    path: '/kiosk/hq-orders/:id/payment-status',
    access: 'user',
    summary: 'Whether every part of an order’s payment has landed.',
    answers: {
      200: '{ paid, status, wallet { status, amount } | null, credit { drawn, principal, dueAt, maxDays } | null }',
      403: NOT_A_COUNTER,
      404: NO_SUCH_ORDER,
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const row = orderRow(ctx.services.db, caller, ctx.params.id);
      const answer = paymentAnswer(ctx.services, row, caller);
      return ok({
        paid: answer.paid,
        status: row.status,
        wallet: answer.wallet,
        credit: answer.credit,
      });
    },
  },
  {
    method: 'POST',
    path: '/kiosk/hq-orders/:id/pay',
    access: 'user',
    summary:
      'Pay an unpaid order another way: mobile money or card (fee on that part), all from the wallet, or all on restock credit.',
    accepts: 'payMode, payWith? (wallet | credit), pin? (owner, with wallet or credit)',
    answers: {
      200: PAYMENT_SHAPE,
      403: `${NOT_A_COUNTER} / ${OWNER_ONLY_CREDIT}`,
      404: NO_SUCH_ORDER,
      409: 'already paid, cancelled, or waiting for a wallet approval',
      422: 'a bad payment, more than the wallet or credit allows, a wrong PIN',
      429: 'too many wrong PINs',
    },
    async handle(ctx) {
      const caller = kioskCaller(ctx);
      const { services } = ctx;
      const { db } = services;
      const row = orderRow(db, caller, ctx.params.id);
      if (row.paid === 1) throw Problem.conflict('This order is already paid.');
      if (row.status === 'cancelled') throw Problem.conflict('This order was cancelled.');
      if (row.wallet_status === 'awaiting_approval') {
        throw Problem.conflict('The wallet payment of this order is waiting for the owner.');
      }
      if (row.wallet_status === 'paid' || advanceOf(db, row.id)) {
        throw Problem.conflict(
          'Part of this order is already paid; finish the rest with the same payment.',
        );
      }
      const parts = await readPayment(ctx, caller, baseTotal(row));
      db.transaction(() => {
        if (row.card_payment_id) {
          db.prepare(
            "UPDATE card_payments SET status = 'failed' WHERE id = ? AND status = 'awaiting_payment'",
          ).run(row.card_payment_id);
        }
        applyPayment(services, caller, row, parts);
      })();
      return ok(paymentAnswer(services, reload(db, row.id), caller));
    },
  },
  {
    method: 'POST',
    path: '/kiosk/hq-orders/:id/cancel',
    access: 'user',
    summary: `Cancel a placed order within ${HQ_CANCEL_WINDOW_MS / 60_000} minutes of placing; what was paid goes back to the wallet less a ${CANCEL_FEE_PERCENT}% transaction fee, reserved credit is released.`,
    answers: {
      200: '{ refund, fee }',
      403: NOT_A_COUNTER,
      404: NO_SUCH_ORDER,
      409: 'processing already, or the cancel window has passed',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { services } = ctx;
      const { db } = services;
      const row = orderRow(db, caller, ctx.params.id);
      if (row.status === 'cancelled') {
        return ok({ refund: row.refund ?? 0, fee: row.cancel_fee ?? 0 });
      }
      if (row.status !== 'placed') throw Problem.conflict('The order has started processing.');
      if (services.now() - row.created_at > HQ_CANCEL_WINDOW_MS) {
        throw Problem.conflict('The 2-minute cancel window has passed.');
      }
      const paidIn = round2(
        (row.wallet_status === 'paid' ? row.wallet_amount : 0) +
          (row.remainder_paid === 1 ? row.remainder : 0),
      );
      const fee = round2((paidIn * CANCEL_FEE_PERCENT) / 100);
      const refund = round2(paidIn - fee);
      db.transaction(() => {
        if (refund > 0) {
          moveWallet(services, {
            ownerId: caller.orgId,
            type: 'hq_order_refund',
            direction: 'credit',
            amount: refund,
          });
        }
        db.prepare(
          "UPDATE kiosk_credit_advances SET status = 'released' WHERE order_id = ? AND status IN ('reserved', 'drawn')",
        ).run(row.id);
        db.prepare(
          "UPDATE kiosk_wallet_approvals SET status = 'declined', decided_at = ? WHERE order_id = ? AND status = 'pending'",
        ).run(services.now(), row.id);
        if (row.card_payment_id) {
          db.prepare(
            "UPDATE card_payments SET status = 'failed' WHERE id = ? AND status = 'awaiting_payment'",
          ).run(row.card_payment_id);
        }
        db.prepare(
          "UPDATE kiosk_hq_orders SET status = 'cancelled', refund = ?, cancel_fee = ? WHERE id = ?",
        ).run(refund, fee, row.id);
      })();
      return ok({ refund, fee });
    },
  },
  {
    method: 'GET',
    path: '/kiosk/wallet-approvals',
    access: 'user',
    summary: 'Wallet payments sub-admins started, newest first, for the owner to approve.',
    answers: {
      200: 'array of { id, status, amount, order { code }, requestedBy { fullName }, createdAt }',
      403: NOT_A_COUNTER,
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const rows = ctx.services.db
        .prepare(
          `SELECT a.*, o.code, u.full_name AS requester FROM kiosk_wallet_approvals a
           JOIN kiosk_hq_orders o ON o.id = a.order_id LEFT JOIN users u ON u.id = a.requested_by
           WHERE a.org_id = ? ORDER BY a.created_at DESC, a.id`,
        )
        .all(caller.orgId) as ApprovalRow[];
      return ok(rows.map(approvalView));
    },
  },
  {
    method: 'POST',
    path: '/kiosk/wallet-approvals/:id/approve',
    access: 'user',
    summary:
      "The owner approves a sub-admin's wallet payment with the account PIN; the wallet pays.",
    accepts: 'pin',
    answers: {
      200: 'the request, approved',
      403: `${NOT_A_COUNTER} / ${OWNER_ONLY}`,
      404: 'no such request',
      409: 'already answered',
      422: 'a wrong PIN, or the wallet does not hold the amount',
      429: 'too many wrong PINs',
    },
    async handle(ctx) {
      const caller = kioskCaller(ctx);
      ownerOnly(caller);
      const { services } = ctx;
      const { db } = services;
      approvalRow(db, caller, ctx.params.id);
      await checkAccountPin(services, caller.userId, new BodyReader(ctx.body).raw('pin'));
      const row = approvalRow(db, caller, ctx.params.id);
      db.transaction(() => {
        moveWallet(services, {
          ownerId: caller.orgId,
          type: 'hq_order',
          direction: 'debit',
          amount: row.amount,
        });
        db.prepare(
          "UPDATE kiosk_wallet_approvals SET status = 'approved', decided_at = ? WHERE id = ?",
        ).run(services.now(), row.id);
        db.prepare("UPDATE kiosk_hq_orders SET wallet_status = 'paid' WHERE id = ?").run(
          row.order_id,
        );
        settleIfPaid(services, row.order_id);
      })();
      return ok(approvalView({ ...row, status: 'approved' }));
    },
  },
  {
    method: 'POST',
    path: '/kiosk/wallet-approvals/:id/decline',
    access: 'user',
    summary: "The owner declines a sub-admin's wallet payment; the order stays unpaid.",
    answers: {
      200: 'the request, declined',
      403: `${NOT_A_COUNTER} / ${OWNER_ONLY}`,
      404: 'no such request',
      409: 'already answered',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      ownerOnly(caller);
      const { db } = ctx.services;
      const row = approvalRow(db, caller, ctx.params.id);
      db.transaction(() => {
        db.prepare(
          "UPDATE kiosk_wallet_approvals SET status = 'declined', decided_at = ? WHERE id = ?",
        ).run(ctx.services.now(), row.id);
        db.prepare("UPDATE kiosk_hq_orders SET wallet_status = 'declined' WHERE id = ?").run(
          row.order_id,
        );
      })();
      return ok(approvalView({ ...row, status: 'declined' }));
    },
  },
  {
    method: 'GET',
    path: '/kiosk/credit',
    access: 'user',
    summary:
      "The counter's restock credit: what it may borrow, what it owes and what clears it today.",
    answers: {
      200: '{ available, canBorrow, limit, maxDays, tiers [{ percent, maxDays }], outstanding, overdue, payoffNow, advances [{ id, principal, dueAt }], reasons [] }',
      403: NOT_A_COUNTER,
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      return ok(creditOf(ctx.services, caller.orgId));
    },
  },
  {
    method: 'POST',
    path: '/kiosk/credit/repay',
    access: 'user',
    summary: 'Repay all restock credit owed, interest included, from the counter’s wallet.',
    answers: {
      200: 'the credit record after repaying',
      403: NOT_A_COUNTER,
      409: 'nothing is owed',
      422: 'the wallet does not hold what clears it',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { services } = ctx;
      const { db } = services;
      const credit = creditOf(services, caller.orgId);
      if (credit.outstanding <= 0) throw Problem.conflict('No restock credit is owed.');
      if (walletBalance(services, caller.orgId) < credit.payoffNow) {
        throw Problem.validation([
          `Your balance does not cover the KES ${credit.payoffNow} that clears it.`,
        ]);
      }
      db.transaction(() => {
        moveWallet(services, {
          ownerId: caller.orgId,
          type: 'credit_repayment',
          direction: 'debit',
          amount: credit.payoffNow,
        });
        db.prepare(
          "UPDATE kiosk_credit_advances SET status = 'repaid' WHERE org_id = ? AND status = 'drawn'",
        ).run(caller.orgId);
      })();
      return ok(creditOf(services, caller.orgId));
    },
  },
];

const controls: Route[] = [
  {
    method: 'POST',
    path: '/_sandbox/hq-orders/:id/settle',
    access: 'public',
    summary:
      'Land the mobile-money or paybill part of a partner stock order, as the M-Pesa callback would.',
    answers: { 200: '{ id, code, paid }', 404: NO_SUCH_ORDER, 409: 'nothing to settle' },
    handle(ctx) {
      const { services } = ctx;
      const { db } = services;
      const row = db
        .prepare('SELECT * FROM kiosk_hq_orders WHERE id = ? OR code = ?')
        .get(ctx.params.id, ctx.params.id) as OrderRow | undefined;
      if (!row) throw Problem.notFound(NO_SUCH_ORDER);
      if (row.remainder <= 0 || row.remainder_paid === 1 || row.status === 'cancelled') {
        throw Problem.conflict('This order has no payment waiting.');
      }
      db.transaction(() => {
        db.prepare('UPDATE kiosk_hq_orders SET remainder_paid = 1 WHERE id = ?').run(row.id);
        settleIfPaid(services, row.id);
      })();
      const after = reload(db, row.id);
      return ok({ id: after.id, code: after.code, paid: after.paid === 1 });
    },
  },
  {
    method: 'POST',
    path: '/_sandbox/hq-orders/:id/status',
    access: 'public',
    summary:
      'Move a partner stock order along (processing, dispatched with a delivery PIN and agent, at_kiosk, delivered, completed).',
    accepts: 'status',
    answers: {
      200: '{ id, code, status, deliveryPin }',
      404: NO_SUCH_ORDER,
      422: 'unknown status',
    },
    handle(ctx) {
      const { services } = ctx;
      const { db } = services;
      const status = new BodyReader(ctx.body).raw('status');
      const allowed = ['processing', 'dispatched', 'at_kiosk', 'delivered', 'completed'];
      if (typeof status !== 'string' || !allowed.includes(status)) {
        throw Problem.validation([`status must be one of ${allowed.join(', ')}.`]);
      }
      const row = db
        .prepare('SELECT * FROM kiosk_hq_orders WHERE id = ? OR code = ?')
        .get(ctx.params.id, ctx.params.id) as OrderRow | undefined;
      if (!row) throw Problem.notFound(NO_SUCH_ORDER);
      const pin = row.delivery_pin ?? String(randomInt(0, 10_000)).padStart(4, '0');
      db.prepare(
        `UPDATE kiosk_hq_orders SET status = ?, delivery_pin = ?, agent_code = COALESCE(agent_code, 'AG-204'),
           eta = COALESCE(eta, ?) WHERE id = ?`,
      ).run(status, pin, new Date(services.now() + 3 * 60 * 60 * 1000).toISOString(), row.id);
      return ok({ id: row.id, code: row.code, status, deliveryPin: pin });
    },
  },
];

export const kioskRestockArea: Area = { name: 'kiosk-restock', routes };
export const kioskRestockControlsArea: Area = {
  name: 'kiosk-restock-controls',
  controls: true,
  routes: controls,
};
