import { randomUUID } from 'node:crypto';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { ok, type Route, type RouteContext } from '../http/router';
import { normalisePhone, pageRequest } from '../http/validate';
import { NOT_A_COUNTER, amountOf, kioskCaller, round2, type KioskCaller } from './kiosk-access';

const PAYMENT_METHODS = new Set(['cash', 'mpesa', 'card', 'debt']);
const SPLIT_METHODS = new Set(['cash', 'mpesa', 'card']);
const INTERNATIONAL_PHONE = /^\+[1-9]\d{7,14}$/;
const MAX_LINES = 200;
const MAX_QTY = 100_000;
/** One point per this many shillings of the total, for a known customer. */
export const KES_PER_POINT = 100;
// An offline sale's own time is believed unless it lies ahead of the platform's clock.
const CLOCK_SKEW_MS = 5 * 60 * 1000;

interface ProductRow {
  id: string;
  name: string;
  price: number;
  stock: number;
  status: string;
}

interface VariantRow {
  id: string;
  product_id: string;
  status: string;
  options: string;
  price_delta: number;
  stock: number;
}

interface SaleRow {
  id: string;
  sold_by: string;
  seller_name: string | null;
  customer_phone: string | null;
  customer_name: string | null;
  payment_method: string;
  payments: string;
  subtotal: number;
  discount_total: number;
  total: number;
  debt_amount: number;
  points_awarded: number;
  offline: number;
  created_at: string;
  recorded_at: string;
}

interface ItemRow {
  id: string;
  sale_id: string;
  name: string;
  qty: number;
  unit_price: number;
  oversold: number;
}

interface Line {
  product: ProductRow;
  variant: VariantRow | undefined;
  name: string;
  qty: number;
  unitPrice: number;
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function optionValues(variant: VariantRow): string {
  try {
    const options = JSON.parse(variant.options) as Array<{ value?: string }>;
    return options.map((o) => o.value ?? '').join(' / ');
  } catch {
    return '';
  }
}

function hasOptions(variant: VariantRow): boolean {
  return optionValues(variant) !== '';
}

/** A consumer account with this phone number, if any. */
export function consumerByPhone(db: Db, phone: string) {
  return db
    .prepare(
      `SELECT u.id, u.full_name FROM users u
       WHERE u.phone = ? AND EXISTS (SELECT 1 FROM user_roles r WHERE r.user_id = u.id AND r.role = 'consumer')`,
    )
    .get(phone) as { id: string; full_name: string } | undefined;
}

function readLines(db: Db, orgId: string, items: unknown, errors: string[]): Line[] {
  if (!Array.isArray(items) || items.length === 0) {
    errors.push('Add at least one item to the sale.');
    return [];
  }
  if (items.length > MAX_LINES) {
    errors.push(`A sale can have at most ${MAX_LINES} lines.`);
    return [];
  }
  const lines: Line[] = [];
  const productStmt = db.prepare(
    'SELECT id, name, price, stock, status FROM local_products WHERE id = ? AND org_id = ?',
  );
  const variantsStmt = db.prepare(
    'SELECT id, product_id, status, options, price_delta, stock FROM local_variants WHERE product_id = ? ORDER BY position',
  );
  for (const item of items) {
    if (!isObject(item)) {
      errors.push('Each item must be an object.');
      continue;
    }
    if (item.source !== 'local') {
      errors.push("Only the counter's own products can be sold at the till.");
      continue;
    }
    const qty = item.qty;
    if (typeof qty !== 'number' || !Number.isInteger(qty) || qty < 1 || qty > MAX_QTY) {
      errors.push('Each quantity must be a whole number of at least 1.');
      continue;
    }
    const product =
      typeof item.localProductId === 'string'
        ? (productStmt.get(item.localProductId, orgId) as ProductRow | undefined)
        : undefined;
    if (!product) {
      errors.push("An item of this sale is not on the counter's product list.");
      continue;
    }
    if (product.status !== 'active') {
      errors.push(`${product.name} is no longer on sale.`);
      continue;
    }
    const variants = variantsStmt.all(product.id) as VariantRow[];
    const optionVariants = variants.filter(hasOptions);
    let variant: VariantRow | undefined;
    if (optionVariants.length > 0 && optionVariants.some((v) => v.status === 'active')) {
      variant = optionVariants.find((v) => v.id === item.variantId);
      if (!variant) {
        errors.push(`Choose which ${product.name} was sold.`);
        continue;
      }
      if (variant.status !== 'active') {
        errors.push(`${product.name} (${optionValues(variant)}) is no longer sold.`);
        continue;
      }
    } else if (item.variantId !== undefined && item.variantId !== null) {
      if (!variants.some((v) => v.id === item.variantId)) {
        errors.push(`${product.name} is sold in one form only.`);
        continue;
      }
    }
    lines.push({
      product,
      variant,
      name: variant ? `${product.name} (${optionValues(variant)})` : product.name,
      qty,
      unitPrice: round2(product.price + (variant?.price_delta ?? 0)),
    });
  }
  return lines;
}

function readPayments(
  raw: unknown,
  errors: string[],
): Array<{ method: string; amount: number }> | null {
  if (raw === undefined || raw === null) return null;
  if (!Array.isArray(raw)) {
    errors.push('payments must be a list.');
    return null;
  }
  const payments: Array<{ method: string; amount: number }> = [];
  for (const entry of raw) {
    const amount = isObject(entry) ? amountOf(entry.amount) : undefined;
    if (!isObject(entry) || typeof entry.method !== 'string' || !SPLIT_METHODS.has(entry.method)) {
      errors.push('Each payment is paid in cash, M-Pesa or card.');
    } else if (amount === undefined || amount <= 0) {
      errors.push('Each payment amount must be above 0.');
    } else {
      payments.push({ method: entry.method, amount: round2(amount) });
    }
  }
  return payments;
}

/** The sale as the till reads it back. */
export function saleResult(row: SaleRow, items: ItemRow[]) {
  return {
    id: row.id,
    total: row.total,
    subtotal: row.subtotal,
    discountTotal: row.discount_total,
    debtAmount: row.debt_amount,
    pointsAwarded: row.points_awarded,
    createdAt: row.created_at,
    recordedAt: row.recorded_at,
    offline: row.offline === 1,
    customerPhone: row.customer_phone,
    customerName: row.customer_name,
    paymentMethod: row.payment_method,
    paymentsBreakdown: JSON.parse(row.payments) as Array<{ method: string; amount: number }>,
    soldBy: { fullName: row.seller_name, consumerProfile: null },
    items: items.map((item) => ({
      id: item.id,
      qty: item.qty,
      unitPrice: item.unit_price,
      localProduct: { name: item.name },
      batch: null,
      oversold: item.oversold,
    })),
  };
}

const SALE_SELECT = `SELECT s.*, u.full_name AS seller_name FROM kiosk_sales s
  LEFT JOIN users u ON u.id = s.sold_by`;

function itemsOf(db: Db, saleIds: string[]): Map<string, ItemRow[]> {
  const bySale = new Map<string, ItemRow[]>();
  if (saleIds.length === 0) return bySale;
  const rows = db
    .prepare(
      `SELECT id, sale_id, name, qty, unit_price, oversold FROM kiosk_sale_items
       WHERE sale_id IN (${saleIds.map(() => '?').join(',')}) ORDER BY position`,
    )
    .all(...saleIds) as ItemRow[];
  for (const row of rows) {
    const list = bySale.get(row.sale_id) ?? [];
    list.push(row);
    bySale.set(row.sale_id, list);
  }
  return bySale;
}

export function findSale(db: Db, where: string, ...params: unknown[]) {
  const row = db.prepare(`${SALE_SELECT} WHERE ${where}`).get(...params) as SaleRow | undefined;
  return row ? saleResult(row, itemsOf(db, [row.id]).get(row.id) ?? []) : undefined;
}

/**
 * Records one sale: checks its lines against the shelf, applies the customer's claimed deals
 * and pending redemptions, records the debt, awards points and takes the units off the shelf,
 * marking what was sold beyond the shelf count as oversold.
 */
export function recordSale(
  ctx: RouteContext,
  caller: KioskCaller,
  idempotencyKey: string | undefined,
) {
  const { db } = ctx.services;
  if (!isObject(ctx.body)) throw Problem.badRequest('The request body must be a JSON object.');
  const body = ctx.body;

  if (idempotencyKey) {
    // The platform knows the submission whichever team member replays it.
    const earlier = findSale(
      db,
      's.org_id = ? AND s.idempotency_key = ?',
      caller.orgId,
      idempotencyKey,
    );
    if (earlier) return { sale: earlier, created: false };
  }

  const errors: string[] = [];
  const lines = readLines(db, caller.orgId, body.items, errors);
  const method = body.paymentMethod;
  if (typeof method !== 'string' || !PAYMENT_METHODS.has(method)) {
    errors.push('Choose how the customer paid: cash, M-Pesa, card or debt.');
  }
  const payments = readPayments(body.payments, errors);
  let phone: string | null = null;
  if (
    body.customerPhone !== undefined &&
    body.customerPhone !== null &&
    body.customerPhone !== ''
  ) {
    phone = typeof body.customerPhone === 'string' ? normalisePhone(body.customerPhone) : '';
    if (!INTERNATIONAL_PHONE.test(phone)) {
      errors.push('Enter a valid customer phone number, for example +254712345678.');
    }
  }
  if (body.offline !== undefined && typeof body.offline !== 'boolean')
    errors.push('offline must be true or false.');
  if (errors.length > 0) throw Problem.validation(errors);

  const now = ctx.services.now();
  const recordedAt = new Date(now).toISOString();
  let createdAt = recordedAt;
  if (typeof body.at === 'string') {
    const at = Date.parse(body.at);
    if (Number.isFinite(at) && at <= now + CLOCK_SKEW_MS) createdAt = new Date(at).toISOString();
  }

  const subtotal = round2(lines.reduce((sum, line) => sum + line.unitPrice * line.qty, 0));
  const customer = phone ? consumerByPhone(db, phone) : undefined;

  // Claimed deals apply to the lines of their product, once each; redemptions then come off
  // what is left. Nothing takes the total below 0.
  const discounts: Array<{ kind: 'claim' | 'redemption'; id: string; amount: number }> = [];
  let remaining = subtotal;
  if (customer) {
    const claims = db
      .prepare(
        `SELECT id, local_product_id, discount FROM kiosk_deal_claims
         WHERE org_id = ? AND consumer_user_id = ? AND status = 'claimed' ORDER BY id`,
      )
      .all(caller.orgId, customer.id) as Array<{
      id: string;
      local_product_id: string;
      discount: number;
    }>;
    const lineAmounts = new Map<string, number>();
    for (const line of lines) {
      lineAmounts.set(
        line.product.id,
        (lineAmounts.get(line.product.id) ?? 0) + line.unitPrice * line.qty,
      );
    }
    for (const claim of claims) {
      const room = Math.min(lineAmounts.get(claim.local_product_id) ?? 0, remaining);
      if (room <= 0) continue;
      const amount = round2(Math.min(claim.discount, room));
      lineAmounts.set(
        claim.local_product_id,
        (lineAmounts.get(claim.local_product_id) ?? 0) - amount,
      );
      remaining = round2(remaining - amount);
      discounts.push({ kind: 'claim', id: claim.id, amount });
    }
    const redemptions = db
      .prepare(
        `SELECT id, kes_value FROM kiosk_point_redemptions
         WHERE org_id = ? AND consumer_user_id = ? AND status = 'pending' ORDER BY id`,
      )
      .all(caller.orgId, customer.id) as Array<{ id: string; kes_value: number }>;
    for (const redemption of redemptions) {
      if (remaining <= 0) break;
      const amount = round2(Math.min(redemption.kes_value, remaining));
      remaining = round2(remaining - amount);
      discounts.push({ kind: 'redemption', id: redemption.id, amount });
    }
  }
  const discountTotal = round2(subtotal - remaining);
  const total = remaining;

  let debt: number;
  if (payments) {
    const paid = round2(payments.reduce((sum, p) => sum + p.amount, 0));
    debt = Math.max(0, round2(total - paid));
    if (debt > 0 && method !== 'debt') {
      throw Problem.validation(['The payments do not cover the sale; record the rest as debt.']);
    }
  } else {
    debt = method === 'debt' ? total : 0;
  }
  if (debt > 0 && !phone) {
    throw Problem.validation(["A debt sale needs the customer's phone number."]);
  }
  const points = customer ? Math.floor(total / KES_PER_POINT) : 0;

  const saleId = randomUUID();
  db.transaction(() => {
    const sequence =
      ((
        db
          .prepare('SELECT MAX(sequence) AS n FROM kiosk_sales WHERE org_id = ?')
          .get(caller.orgId) as {
          n: number | null;
        }
      ).n ?? 0) + 1;
    db.prepare(
      `INSERT INTO kiosk_sales (id, org_id, idempotency_key, sold_by, customer_phone, customer_user_id, customer_name,
         payment_method, payments, subtotal, discount_total, total, debt_amount, points_awarded, offline,
         created_at, recorded_at, sequence)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    ).run(
      saleId,
      caller.orgId,
      idempotencyKey ?? null,
      caller.userId,
      phone,
      customer?.id ?? null,
      customer?.full_name ?? null,
      method,
      JSON.stringify(payments ?? []),
      subtotal,
      discountTotal,
      total,
      debt,
      points,
      body.offline === true ? 1 : 0,
      createdAt,
      recordedAt,
      sequence,
    );
    const item = db.prepare(
      `INSERT INTO kiosk_sale_items (id, sale_id, local_product_id, variant_id, name, qty, unit_price, oversold, position)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    lines.forEach((line, position) => {
      const shelf = line.variant
        ? (
            db.prepare('SELECT stock FROM local_variants WHERE id = ?').get(line.variant.id) as {
              stock: number;
            }
          ).stock
        : (
            db.prepare('SELECT stock FROM local_products WHERE id = ?').get(line.product.id) as {
              stock: number;
            }
          ).stock;
      const oversold = Math.max(0, line.qty - shelf);
      const left = Math.max(0, shelf - line.qty);
      if (line.variant) {
        db.prepare('UPDATE local_variants SET stock = ? WHERE id = ?').run(left, line.variant.id);
        db.prepare(
          `UPDATE local_products SET stock = (SELECT COALESCE(SUM(stock), 0) FROM local_variants
             WHERE product_id = ? AND status = 'active' AND options <> '[]') WHERE id = ?`,
        ).run(line.product.id, line.product.id);
      } else {
        db.prepare('UPDATE local_products SET stock = ? WHERE id = ?').run(left, line.product.id);
        db.prepare(
          "UPDATE local_variants SET stock = ? WHERE product_id = ? AND options = '[]'",
        ).run(left, line.product.id);
      }
      item.run(
        randomUUID(),
        saleId,
        line.product.id,
        line.variant?.id ?? null,
        line.name,
        line.qty,
        line.unitPrice,
        oversold,
        position,
      );
    });
    for (const discount of discounts) {
      if (discount.kind === 'claim') {
        db.prepare(
          "UPDATE kiosk_deal_claims SET status = 'used', used_by_sale_id = ? WHERE id = ?",
        ).run(saleId, discount.id);
      } else {
        db.prepare(
          "UPDATE kiosk_point_redemptions SET status = 'applied', applied_sale_id = ? WHERE id = ?",
        ).run(saleId, discount.id);
      }
    }
    if (debt > 0 && phone) {
      db.prepare(
        `INSERT INTO kiosk_debts (id, org_id, sale_id, customer_phone, customer_name, amount, balance, created_at)
         VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
      ).run(
        randomUUID(),
        caller.orgId,
        saleId,
        phone,
        customer?.full_name ?? null,
        debt,
        debt,
        createdAt,
      );
    }
    if (customer && points > 0) {
      db.prepare(
        'INSERT INTO kiosk_points_awarded (sale_id, user_id, points, created_at) VALUES (?, ?, ?, ?)',
      ).run(saleId, customer.id, points, recordedAt);
    }
  })();
  return { sale: findSale(db, 's.id = ?', saleId)!, created: true };
}

function idempotencyKeyOf(ctx: RouteContext): string | undefined {
  const raw = ctx.headers['idempotency-key'];
  const key = (Array.isArray(raw) ? raw[0] : raw)?.trim();
  return key ? key : undefined;
}

export const kioskSalesRoutes: Route[] = [
  {
    method: 'POST',
    path: '/kiosk/sales',
    access: 'user',
    summary:
      'Record a till sale. Claimed deals and pending redemptions of the customer apply; debts go to the debts book; units beyond the shelf count are marked `oversold`. A repeated Idempotency-Key (from any team member) answers the sale recorded first.',
    accepts:
      'items [{ source "local", localProductId, variantId?, qty }], paymentMethod (cash|mpesa|card|debt), payments? [{ method, amount }], customerPhone?, at?, offline?; header Idempotency-Key',
    answers: {
      200: 'the sale recorded earlier under the same Idempotency-Key',
      201: 'the sale: { id, total, subtotal, discountTotal, debtAmount, pointsAwarded, createdAt, customerPhone, customerName, paymentMethod, paymentsBreakdown, soldBy, items[{ id, qty, unitPrice, localProduct.name, oversold }] }',
      403: NOT_A_COUNTER,
      422: 'a line that is not on sale, a missing variant, a bad quantity, payment or phone, a debt without a phone',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { sale, created } = recordSale(ctx, caller, idempotencyKeyOf(ctx));
      return ok(sale, created ? 201 : 200);
    },
  },
  {
    method: 'GET',
    path: '/kiosk/sales',
    access: 'user',
    summary: "The counter's sales, newest first.",
    accepts: 'page?, limit?',
    answers: { 200: 'list of sales as POST /kiosk/sales answers them', 403: NOT_A_COUNTER },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const request = pageRequest(ctx.query, 30);
      const total = (
        db.prepare('SELECT COUNT(*) AS n FROM kiosk_sales WHERE org_id = ?').get(caller.orgId) as {
          n: number;
        }
      ).n;
      const rows = db
        .prepare(
          `${SALE_SELECT} WHERE s.org_id = ? ORDER BY s.created_at DESC, s.sequence DESC LIMIT ? OFFSET ?`,
        )
        .all(caller.orgId, request.perPage, (request.page - 1) * request.perPage) as SaleRow[];
      const items = itemsOf(
        db,
        rows.map((r) => r.id),
      );
      return {
        data: rows.map((row) => saleResult(row, items.get(row.id) ?? [])),
        meta: { pagination: { total, page: request.page, perPage: request.perPage } },
      };
    },
  },
  {
    method: 'GET',
    path: '/kiosk/pos/checkout-context',
    access: 'user',
    summary:
      'What the till should know about a customer: their name, claimed deals and pending point redemptions.',
    accepts: 'consumerPhone',
    answers: {
      200: '{ consumer: { fullName } | null, claimedDeals [{ claimId, title, discount }], pendingRedemptions [{ id, kesValue }] }',
      403: NOT_A_COUNTER,
      422: 'consumerPhone missing',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const raw = ctx.query.get('consumerPhone') ?? '';
      if (raw.trim() === '') throw Problem.validation(["Enter the customer's phone number."]);
      const { db } = ctx.services;
      const consumer = consumerByPhone(db, normalisePhone(raw));
      if (!consumer) return ok({ consumer: null, claimedDeals: [], pendingRedemptions: [] });
      const claimedDeals = (
        db
          .prepare(
            `SELECT id, title, discount FROM kiosk_deal_claims
             WHERE org_id = ? AND consumer_user_id = ? AND status = 'claimed' ORDER BY id`,
          )
          .all(caller.orgId, consumer.id) as Array<{ id: string; title: string; discount: number }>
      ).map((c) => ({ claimId: c.id, title: c.title, discount: c.discount }));
      const pendingRedemptions = (
        db
          .prepare(
            `SELECT id, kes_value FROM kiosk_point_redemptions
             WHERE org_id = ? AND consumer_user_id = ? AND status = 'pending' ORDER BY id`,
          )
          .all(caller.orgId, consumer.id) as Array<{ id: string; kes_value: number }>
      ).map((r) => ({ id: r.id, kesValue: r.kes_value }));
      return ok({ consumer: { fullName: consumer.full_name }, claimedDeals, pendingRedemptions });
    },
  },
];
