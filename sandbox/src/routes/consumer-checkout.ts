import { randomInt, randomUUID } from 'node:crypto';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { created, ok, type Area, type Route, type RouteContext } from '../http/router';
import { BodyReader, normalisePhone } from '../http/validate';
import type { Services } from '../services';
import {
  customerCaller,
  distanceKm,
  NOT_A_CUSTOMER,
  POINT_VALUE_KES,
  UNKNOWN_AREA,
} from './consumer-home';
import { round2 } from './kiosk-access';
import { moveWallet, pointsBalance } from './outlet-access';
import { hqProductById } from './kiosk-home';
import { onCardSettled } from './payments';

// Checkout: delivery quotes, the orders a cart turns into, their payments, cancelling, and the
// lookups checkout needs. Prices and stock are the platform's: whatever price a client sends
// (or a chat message carried) is never what is charged.

/** The warehouse that ships headquarters products, in Nairobi's industrial area. */
export const WAREHOUSE = { lat: -1.3087, lng: 36.8515 };
/** An outlet's riders deliver this far; beyond it the order travels as a parcel. */
export const RIDER_RANGE_KM = 12;
/** Parcels go this far at most. */
const LONG_HAUL_KM = 600;
/** Outlets this close to each other share one rider. */
const SHARE_RIDER_KM = 5;
/** How long after placing an order can still be cancelled. */
export const CANCEL_WINDOW_MS = 2 * 60 * 1000;
/** A prompt nobody answers ends as failed after this long, as the platform's would. */
export const ORDER_PROMPT_TIMEOUT_MS = 3 * 60 * 1000;

export const TRANSACTION_FEES = { mpesa: 1.5, airtel: 1.5, card: 2.9, points: 0 };
export const INSTALLMENTS = { minOrderValue: 1000, minPayment: 100, graceDays: 3 };
export const PAYBILL = '247247';
const MAX_QTY = 999;

export const NO_SUCH_ORDER = 'There is no such order.';
export const OUTLET_REFUSES = 'This outlet is not taking orders right now.';
const REFUSE_KEY = (orgId: string) => `refuse-orders:${orgId}`;

const round10 = (n: number) => Math.round(n / 10) * 10;
const fee = (amount: number, rate: number) => Math.round(amount * rate) / 100;

export function outletDeliveryFee(km: number): number {
  return round10(80 + 25 * km);
}
export function longHaulFee(km: number): number {
  return round10(400 + 8 * km);
}
export function warehouseDeliveryFee(km: number): number {
  return round10(150 + 15 * km);
}

interface Point {
  lat: number;
  lng: number;
}

interface Neighborhood extends Point {
  id: string;
  name: string;
}

function neighborhoodOf(db: Db, id: unknown): Neighborhood | undefined {
  if (typeof id !== 'string') return undefined;
  return db.prepare('SELECT id, name, lat, lng FROM neighborhoods WHERE id = ?').get(id) as
    Neighborhood | undefined;
}

interface Outlet extends Point {
  id: string;
  name: string;
  category: string;
  area: string | null;
}

function outletOf(db: Db, id: unknown): Outlet | undefined {
  if (typeof id !== 'string') return undefined;
  return db
    .prepare(
      `SELECT o.id, o.name, c.category_code AS category, c.lat, c.lng, n.name AS area
       FROM organisations o JOIN consumer_outlets c ON c.org_id = o.id
       LEFT JOIN neighborhoods n ON n.id = c.neighborhood_id WHERE o.id = ?`,
    )
    .get(id) as Outlet | undefined;
}

interface ItemInput {
  id: string;
  variantId: string | null;
  qty: number;
}

/** One priced line: what the platform sells it for, and where its stock is kept. */
interface PricedItem extends ItemInput {
  name: string;
  unitPrice: number;
  pointsPrice: number | null;
  stockTable: 'catalogue_items' | 'local_products' | 'local_variants' | null;
  stockId: string;
  /** Headquarters products shipped from abroad: the partner that carries them, KES per unit. */
  intlPartnerId?: string;
  intlFeePerUnit?: number;
}

function readItems(body: BodyReader, name: string, idMember: string): ItemInput[] {
  const value = body.raw(name);
  if (!Array.isArray(value) || value.length === 0) {
    body.fail('Add at least one item.');
    return [];
  }
  const items: ItemInput[] = [];
  for (const raw of value as unknown[]) {
    const item = (raw ?? {}) as Record<string, unknown>;
    const id = item[idMember] ?? item.id;
    const qty = item.qty;
    if (typeof id !== 'string' || id === '') {
      body.fail('Every item needs its product id.');
      continue;
    }
    if (typeof qty !== 'number' || !Number.isInteger(qty) || qty < 1 || qty > MAX_QTY) {
      body.fail(`The quantity must be a whole number from 1 to ${MAX_QTY}.`);
      continue;
    }
    const variantId = typeof item.variantId === 'string' && item.variantId ? item.variantId : null;
    items.push({ id, variantId, qty });
  }
  return items;
}

interface CatalogueRow {
  id: string;
  name: string;
  price: number | null;
  stock: number | null;
  moq: number | null;
  points_price: number | null;
  org_id: string | null;
}

/**
 * Prices the items of one order from what the platform holds. `orgId` is the outlet for an
 * outlet order, null for headquarters products. Throws 422 for anything that cannot be sold.
 */
function priceItems(db: Db, orgId: string | null, items: ItemInput[]): PricedItem[] {
  const errors: string[] = [];
  const priced: PricedItem[] = [];
  for (const item of items) {
    const row = db
      .prepare(
        `SELECT id, name, price, stock, moq, points_price, org_id FROM catalogue_items
         WHERE id = ? AND kind IN ('product', 'shop_item', 'deal')`,
      )
      .get(item.id) as CatalogueRow | undefined;
    if (row && (row.org_id ?? null) === orgId) {
      if (row.price === null) {
        errors.push(`${row.name} has no fixed price — ask the outlet for a quote.`);
        continue;
      }
      if (row.moq !== null && row.moq > 1 && item.qty < row.moq) {
        errors.push(`${row.name} is sold in at least ${row.moq}.`);
        continue;
      }
      priced.push({
        ...item,
        name: row.name,
        unitPrice: row.price,
        pointsPrice: row.points_price,
        stockTable: row.stock === null ? null : 'catalogue_items',
        stockId: row.id,
      });
      continue;
    }
    // The headquarters catalogue (the Deals tab's products) is sold online too, by variant.
    const hq = orgId
      ? undefined
      : (db
          .prepare(
            "SELECT id, name, price, moq, intl_partner_id, intl_fee_per_unit FROM hq_products WHERE id = ? AND status = 'active'",
          )
          .get(item.id) as
          | {
              id: string;
              name: string;
              price: number;
              moq: number | null;
              intl_partner_id: string | null;
              intl_fee_per_unit: number | null;
            }
          | undefined);
    if (hq) {
      if (hq.moq !== null && hq.moq > 1 && item.qty < hq.moq) {
        errors.push(`${hq.name} is sold in at least ${hq.moq}.`);
        continue;
      }
      const variant = item.variantId
        ? (db
            .prepare(
              'SELECT id, price, max_qty FROM hq_product_variants WHERE id = ? AND product_id = ?',
            )
            .get(item.variantId, hq.id) as
            { id: string; price: number; max_qty: number | null } | undefined)
        : undefined;
      if (item.variantId && !variant) {
        errors.push(`That form of ${hq.name} is no longer sold.`);
        continue;
      }
      if (variant && variant.max_qty !== null && item.qty > variant.max_qty) {
        errors.push(
          variant.max_qty === 0
            ? `${hq.name} is out of stock.`
            : `Only ${variant.max_qty} of ${hq.name} left.`,
        );
        continue;
      }
      priced.push({
        ...item,
        name: hq.name,
        unitPrice: variant?.price ?? hq.price,
        pointsPrice: null,
        stockTable: null,
        stockId: variant?.id ?? hq.id,
        ...(hq.intl_partner_id
          ? { intlPartnerId: hq.intl_partner_id, intlFeePerUnit: hq.intl_fee_per_unit ?? 0 }
          : {}),
      });
      continue;
    }
    // An outlet's own till products are sold online too.
    const local = orgId
      ? (db
          .prepare(
            "SELECT id, name, price, stock FROM local_products WHERE id = ? AND org_id = ? AND status = 'active'",
          )
          .get(item.id, orgId) as
          { id: string; name: string; price: number; stock: number } | undefined)
      : undefined;
    if (!local) {
      errors.push(`One of the items is no longer sold ${orgId ? 'at this outlet' : 'by Tawindo'}.`);
      continue;
    }
    if (item.variantId) {
      const variant = db
        .prepare(
          "SELECT id, price_delta FROM local_variants WHERE id = ? AND product_id = ? AND status = 'active'",
        )
        .get(item.variantId, local.id) as { id: string; price_delta: number } | undefined;
      if (!variant) {
        errors.push(`That form of ${local.name} is no longer sold.`);
        continue;
      }
      priced.push({
        ...item,
        name: local.name,
        unitPrice: local.price + variant.price_delta,
        pointsPrice: null,
        stockTable: 'local_variants',
        stockId: variant.id,
      });
    } else {
      priced.push({
        ...item,
        name: local.name,
        unitPrice: local.price,
        pointsPrice: null,
        stockTable: 'local_products',
        stockId: local.id,
      });
    }
  }
  if (errors.length > 0) throw Problem.validation(errors);
  return priced;
}

/** The international leg of headquarters items: Σ fee per unit × quantity. */
function intlFeeOf(items: PricedItem[]): number {
  return Math.round(items.reduce((sum, i) => sum + (i.intlFeePerUnit ?? 0) * i.qty, 0) * 100) / 100;
}

/** Items the warehouse sends itself; a partner abroad carries the others to the door. */
function fromWarehouse(items: PricedItem[]): PricedItem[] {
  return items.filter((i) => !i.intlPartnerId);
}

function stockOf(db: Db, item: PricedItem): number | null {
  if (!item.stockTable) return null;
  const row = db.prepare(`SELECT stock FROM ${item.stockTable} WHERE id = ?`).get(item.stockId) as
    { stock: number | null } | undefined;
  return row?.stock ?? null;
}

/** Takes the items out of stock, or throws 422 naming what is short. Run inside a transaction. */
function reserve(db: Db, items: PricedItem[]): void {
  const short: string[] = [];
  for (const item of items) {
    const stock = stockOf(db, item);
    if (stock !== null && stock < item.qty) {
      short.push(stock === 0 ? `${item.name} is sold out.` : `Only ${stock} of ${item.name} left.`);
    }
  }
  if (short.length > 0) throw Problem.validation(short);
  for (const item of items) {
    if (!item.stockTable) continue;
    db.prepare(`UPDATE ${item.stockTable} SET stock = stock - ? WHERE id = ?`).run(
      item.qty,
      item.stockId,
    );
  }
}

function release(db: Db, items: PricedItem[]): void {
  for (const item of items) {
    if (!item.stockTable) continue;
    db.prepare(`UPDATE ${item.stockTable} SET stock = stock + ? WHERE id = ?`).run(
      item.qty,
      item.stockId,
    );
  }
}

const itemsTotal = (items: PricedItem[]) =>
  Math.round(items.reduce((sum, i) => sum + i.unitPrice * i.qty, 0) * 100) / 100;

interface OutletQuote {
  deliveryFee: number;
  serviceable: boolean;
  serviceability?: {
    message: string;
    destArea: { id: string; name: string };
    longHaul: { feasible: boolean; deliveryFee: number | null };
  };
}

function outletQuote(outlet: Outlet, dest: Neighborhood): OutletQuote {
  const km = distanceKm(outlet, dest);
  if (km <= RIDER_RANGE_KM) return { deliveryFee: outletDeliveryFee(km), serviceable: true };
  const feasible = km <= LONG_HAUL_KM;
  return {
    deliveryFee: 0,
    serviceable: false,
    serviceability: {
      message: `${outlet.name} does not deliver as far as ${dest.name}.`,
      destArea: { id: dest.id, name: dest.name },
      longHaul: { feasible, deliveryFee: feasible ? longHaulFee(km) : null },
    },
  };
}

function requireDest(db: Db, body: BodyReader): Neighborhood | undefined {
  const dest = neighborhoodOf(db, body.raw('destNeighborhoodId'));
  if (!dest) body.fail(UNKNOWN_AREA);
  return dest;
}

function requireOutlet(db: Db, body: BodyReader): Outlet | undefined {
  const outlet = outletOf(db, body.raw('kioskId'));
  if (!outlet) body.fail('There is no such outlet.');
  return outlet;
}

interface CombinedQuote {
  consolidated: boolean;
  consolidatedTotal: number;
  separateTotal: number;
  savings: number;
  etaWindowMinutes: number;
  sources: Array<{ kind: 'hq' | 'kiosk'; kioskId?: string; fee: number }>;
}

/** Whether several pickups can share one rider: every source close to every other. */
function combinedQuote(db: Db, ctx: RouteContext): { quote: CombinedQuote; dest: Neighborhood } {
  const body = new BodyReader(ctx.body);
  const dest = requireDest(db, body);
  const sources: Array<{ kind: 'hq' | 'kiosk'; kioskId?: string; at: Point; fee: number }> = [];
  if (body.has('hqItems') && Array.isArray(body.raw('hqItems'))) {
    const items = readItems(body, 'hqItems', 'inventoryId');
    body.done();
    // Products from abroad come with their partner, not with the warehouse's rider.
    if (fromWarehouse(priceItems(db, null, items)).length > 0) {
      sources.push({
        kind: 'hq',
        at: WAREHOUSE,
        fee: warehouseDeliveryFee(distanceKm(WAREHOUSE, dest!)),
      });
    }
  }
  const groups = body.raw('kioskGroups');
  if (!Array.isArray(groups)) body.fail('kioskGroups must be a list.');
  body.done();
  for (const group of groups as Array<Record<string, unknown>>) {
    const groupBody = new BodyReader(group);
    const outlet = requireOutlet(db, groupBody);
    const items = readItems(groupBody, 'items', 'localProductId');
    groupBody.done();
    priceItems(db, outlet!.id, items);
    const quote = outletQuote(outlet!, dest!);
    if (!quote.serviceable) {
      throw Problem.validation([`${outlet!.name} does not deliver to ${dest!.name}.`]);
    }
    sources.push({ kind: 'kiosk', kioskId: outlet!.id, at: outlet!, fee: quote.deliveryFee });
  }
  if (sources.length < 2) throw Problem.validation(['A combined delivery needs two sources.']);
  const separateTotal = sources.reduce((sum, s) => sum + s.fee, 0);
  const near = sources.every((a) => sources.every((b) => distanceKm(a.at, b.at) <= SHARE_RIDER_KM));
  const consolidatedTotal = near
    ? round10(Math.max(...sources.map((s) => s.fee)) + 40 * (sources.length - 1))
    : separateTotal;
  return {
    dest: dest!,
    quote: {
      consolidated: near && consolidatedTotal < separateTotal,
      consolidatedTotal,
      separateTotal,
      savings: Math.max(0, separateTotal - consolidatedTotal),
      etaWindowMinutes: near ? 15 : 0,
      sources: sources.map(({ kind, kioskId, fee: f }) =>
        kioskId ? { kind, kioskId, fee: f } : { kind, fee: f },
      ),
    },
  };
}

// ---- orders and their payments ----

export interface OrderRow {
  id: string;
  code: string;
  user_id: string;
  kind: 'kiosk' | 'hq';
  org_id: string | null;
  status: 'awaiting_payment' | 'paid' | 'failed' | 'cancelled';
  items: string;
  items_total: number;
  delivery_fee: number;
  intl_delivery_fee?: number;
  transaction_fee: number;
  total: number;
  pay_with: string;
  points_used: number;
  delivery_method: 'delivery' | 'pickup';
  delivery_address: string | null;
  created_at: number;
}

interface PaymentRow {
  id: string;
  order_id: string;
  mode: 'stk' | 'paybill' | 'card' | 'settled';
  provider: string | null;
  phone: string | null;
  amount: number;
  status: 'pending' | 'paid' | 'failed';
  card_payment_id: string | null;
  prompts: number;
  created_at: number;
}

function loadOrder(db: Db, userId: string, id: string, kind: 'kiosk' | 'hq'): OrderRow {
  const row = db
    .prepare('SELECT * FROM consumer_orders WHERE id = ? AND user_id = ? AND kind = ?')
    .get(id, userId, kind) as OrderRow | undefined;
  if (!row) throw Problem.notFound(NO_SUCH_ORDER);
  return row;
}

function paymentOf(db: Db, orderId: string): PaymentRow | undefined {
  return db.prepare('SELECT * FROM consumer_order_payments WHERE order_id = ?').get(orderId) as
    PaymentRow | undefined;
}

function storedItems(order: OrderRow): PricedItem[] {
  return JSON.parse(order.items) as PricedItem[];
}

/** A random 4-digit collection PIN. */
export function newCollectionPin(): string {
  return String(randomInt(10000)).padStart(4, '0');
}

/** The payment has landed: points are taken now, and an outlet order reaches the counter. */
function markPaid(services: Services, order: OrderRow, payment: PaymentRow): void {
  const { db } = services;
  const now = services.now();
  db.prepare("UPDATE consumer_order_payments SET status = 'paid', settled_at = ? WHERE id = ?").run(
    now,
    payment.id,
  );
  db.prepare("UPDATE consumer_orders SET status = 'paid' WHERE id = ?").run(order.id);
  // A warehouse order is collected with a PIN made once, when it is paid.
  if (order.kind === 'hq') {
    db.prepare('UPDATE consumer_orders SET collection_pin = ? WHERE id = ?').run(
      newCollectionPin(),
      order.id,
    );
  }
  if (order.points_used > 0) {
    db.prepare(
      'INSERT INTO points_ledger (id, user_id, delta, kind, org_id, reference_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)',
    ).run(
      randomUUID(),
      order.user_id,
      -order.points_used,
      'order_payment',
      order.kind === 'kiosk' ? order.org_id : null,
      order.id,
      new Date(now).toISOString(),
    );
  }
  if (order.kind === 'kiosk') {
    const user = db
      .prepare('SELECT full_name, phone FROM users WHERE id = ?')
      .get(order.user_id) as {
      full_name: string;
      phone: string;
    };
    // Pictures sent at checkout (a prescription) wait for the pharmacist's check at the counter.
    const documents = db
      .prepare('SELECT buyer_document_urls, buyer_document_note FROM consumer_orders WHERE id = ?')
      .get(order.id) as { buyer_document_urls: string | null; buyer_document_note: string | null };
    const pictures = JSON.parse(documents.buyer_document_urls ?? '[]') as string[];
    db.prepare(
      `INSERT INTO kiosk_orders (id, org_id, consumer_user_id, consumer_name, consumer_phone, status,
         delivery_method, items, total, delivery_address, created_at,
         prescription_status, prescription_urls, prescription_note)
       VALUES (?, ?, ?, ?, ?, 'pending', ?, ?, ?, ?, ?, ?, ?, ?)`,
    ).run(
      order.id,
      order.org_id,
      order.user_id,
      user.full_name,
      user.phone,
      order.delivery_method,
      JSON.stringify(storedItems(order).map((i) => ({ qty: i.qty, itemName: i.name }))),
      order.total,
      order.delivery_address,
      new Date(order.created_at).toISOString(),
      pictures.length > 0 ? 'pending' : null,
      JSON.stringify(pictures),
      pictures.length > 0 ? documents.buyer_document_note : null,
    );
  }
}

function markFailed(services: Services, order: OrderRow, payment: PaymentRow): void {
  const { db } = services;
  db.prepare(
    "UPDATE consumer_order_payments SET status = 'failed', settled_at = ? WHERE id = ?",
  ).run(services.now(), payment.id);
  db.prepare("UPDATE consumer_orders SET status = 'failed' WHERE id = ?").run(order.id);
  release(db, storedItems(order));
}

// A card charge settles its order when it lands, inside the charge's transaction. A declined
// card can be tried again with another, so only a completed charge settles it.
onCardSettled((services, paymentId, status) => {
  if (status !== 'completed') return;
  const { db } = services;
  const payment = db
    .prepare(
      "SELECT * FROM consumer_order_payments WHERE card_payment_id = ? AND status = 'pending'",
    )
    .get(paymentId) as PaymentRow | undefined;
  if (!payment) return;
  const order = db.prepare('SELECT * FROM consumer_orders WHERE id = ?').get(payment.order_id) as
    OrderRow | undefined;
  if (order?.status === 'awaiting_payment') markPaid(services, order, payment);
});

/** Brings a payment up to date: a prompt nobody answered ends as failed. */
export function refresh(
  services: Services,
  order: OrderRow,
): { order: OrderRow; payment?: PaymentRow } {
  const { db } = services;
  const payment = paymentOf(db, order.id);
  if (!payment || order.status !== 'awaiting_payment' || payment.status !== 'pending') {
    return { order, payment };
  }
  if (payment.mode === 'stk' && services.now() - payment.created_at > ORDER_PROMPT_TIMEOUT_MS) {
    db.transaction(() => markFailed(services, order, payment))();
  }
  return {
    order: db.prepare('SELECT * FROM consumer_orders WHERE id = ?').get(order.id) as OrderRow,
    payment: paymentOf(db, order.id),
  };
}

function paymentAnswer(db: Db, order: OrderRow, payment: PaymentRow) {
  const base = { id: payment.id, amount: payment.amount };
  switch (payment.mode) {
    case 'stk':
      return {
        ...base,
        mode: 'stk',
        phone: payment.phone,
        provider: payment.provider,
        simulated: true,
      };
    case 'paybill':
      return {
        ...base,
        mode: 'paybill',
        paybill: PAYBILL,
        account: order.code,
        note: 'Use the account exactly as shown so your payment finds your order.',
      };
    case 'card':
      return { ...base, mode: 'card', paymentId: payment.card_payment_id, simulated: true };
    default:
      return { ...base, mode: 'settled' };
  }
}

function orderAnswer(services: Services, order: OrderRow) {
  const { db } = services;
  const payment = paymentOf(db, order.id);
  const kiosk = order.kind === 'kiosk' && order.org_id ? outletOf(db, order.org_id) : undefined;
  return {
    id: order.id,
    code: order.code,
    status: order.status,
    itemsTotal: order.items_total,
    deliveryFee: order.delivery_fee,
    intlDeliveryFee: order.intl_delivery_fee ?? 0,
    transactionFee: order.transaction_fee,
    total: order.total,
    pointsUsed: order.points_used,
    items: storedItems(order).map((i) => ({
      id: i.id,
      variantId: i.variantId,
      name: i.name,
      qty: i.qty,
      unitPrice: i.unitPrice,
    })),
    ...(kiosk ? { kiosk: { id: kiosk.id, name: kiosk.name } } : {}),
    payment: payment ? paymentAnswer(db, order, payment) : null,
  };
}

function orderCode(db: Db, prefix: string): string {
  const alphabet = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';
  for (;;) {
    let code = prefix;
    for (let i = 0; i < 6; i += 1) code += alphabet[randomInt(alphabet.length)];
    if (!db.prepare('SELECT 1 FROM consumer_orders WHERE code = ?').get(code)) return code;
  }
}

interface PlaceInput {
  kind: 'kiosk' | 'hq';
  orgId: string | null;
  items: PricedItem[];
  deliveryMethod: 'delivery' | 'pickup';
  dest: Neighborhood | undefined;
  deliveryAddress: string | null;
  lat: number | null;
  lng: number | null;
  deliveryFee: number;
  deliveryGroupId: string | null;
  longHaul: boolean;
  payWith: 'mpesa' | 'card' | 'points' | 'split';
  pointsUsed: number;
  payMode: 'stk' | 'paybill' | 'card';
  provider: 'mpesa' | 'airtel';
  phone: string;
  installment: boolean;
  firstPayment: number | null;
  documents: string[];
  documentNote: string | null;
  intlPartnerId?: string | null;
  intlFee?: number;
}

/** Turns what was asked for into a stored order with its payment. */
function place(ctx: RouteContext, userId: string, input: PlaceInput) {
  const { services } = ctx;
  const { db } = services;
  const goods = itemsTotal(input.items);
  const intlFee = input.intlFee ?? 0;
  const total = Math.round((goods + input.deliveryFee + intlFee) * 100) / 100;
  let pointsUsed = 0;
  let cash = total;
  const balance = pointsBalance(services, userId);
  if (input.payWith === 'points') {
    if (input.items.some((i) => i.pointsPrice === null || i.pointsPrice <= 0)) {
      throw Problem.validation(['Only items priced in points can be bought with points.']);
    }
    pointsUsed = input.items.reduce((sum, i) => sum + (i.pointsPrice ?? 0) * i.qty, 0);
    cash = input.deliveryFee;
  } else if (input.payWith === 'split') {
    pointsUsed = Math.min(input.pointsUsed, Math.ceil(total / POINT_VALUE_KES));
    if (pointsUsed < 1) throw Problem.validation(['Choose how many points to use.']);
    cash = Math.max(0, Math.round(total - pointsUsed * POINT_VALUE_KES));
  }
  if (pointsUsed > balance) {
    throw Problem.validation([
      `Not enough points — you have ${balance}, this needs ${pointsUsed}.`,
    ]);
  }
  if (input.installment) {
    const first = input.firstPayment ?? 0;
    if (!(first > 0) || first > cash) {
      throw Problem.validation([`The first payment must be between 1 and ${cash}.`]);
    }
    cash = first;
  }
  const method = input.payMode === 'card' ? 'card' : input.provider;
  // Goods paid in points carry no transaction fee, the delivery paid beside them included.
  const transactionFee =
    cash > 0 && input.payWith !== 'points' ? fee(cash, TRANSACTION_FEES[method]) : 0;
  const amount = Math.round((cash + transactionFee) * 100) / 100;
  const now = services.now();
  const id = `${input.kind === 'hq' ? 'hqo' : 'ord'}-${randomUUID()}`;
  const code = orderCode(db, input.kind === 'hq' ? 'HQ-' : 'TW-');
  db.transaction(() => {
    reserve(db, input.items);
    db.prepare(
      `INSERT INTO consumer_orders (id, code, user_id, kind, org_id, status, items, items_total,
         delivery_fee, transaction_fee, total, pay_with, points_used, delivery_method,
         dest_neighborhood_id, delivery_address, dest_lat, dest_lng, delivery_group_id, long_haul,
         installment, buyer_document_urls, buyer_document_note, created_at, intl_partner_id,
         intl_delivery_fee)
       VALUES (?, ?, ?, ?, ?, 'awaiting_payment', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    ).run(
      id,
      code,
      userId,
      input.kind,
      input.orgId,
      JSON.stringify(input.items),
      goods,
      input.deliveryFee,
      transactionFee,
      total,
      input.payWith,
      pointsUsed,
      input.deliveryMethod,
      input.dest?.id ?? null,
      input.deliveryAddress,
      input.lat,
      input.lng,
      input.deliveryGroupId,
      input.longHaul ? 1 : 0,
      input.installment ? 1 : 0,
      JSON.stringify(input.documents),
      input.documentNote,
      now,
      input.intlPartnerId ?? null,
      intlFee,
    );
    let cardPaymentId: string | null = null;
    const mode = amount <= 0 ? 'settled' : input.payMode;
    if (mode === 'card') {
      cardPaymentId = `pay-${randomUUID()}`;
      db.prepare(
        "INSERT INTO card_payments (id, user_id, amount, description, status, created_at) VALUES (?, ?, ?, ?, 'awaiting_payment', ?)",
      ).run(cardPaymentId, userId, amount, `Order ${code}`, now);
    }
    db.prepare(
      `INSERT INTO consumer_order_payments (id, order_id, mode, provider, phone, amount, status, card_payment_id, created_at)
       VALUES (?, ?, ?, ?, ?, ?, 'pending', ?, ?)`,
    ).run(
      `opay-${randomUUID()}`,
      id,
      mode,
      mode === 'stk' ? input.provider : null,
      mode === 'stk' ? input.phone : null,
      Math.max(0, amount),
      cardPaymentId,
      now,
    );
    if (mode === 'settled') {
      const order = db.prepare('SELECT * FROM consumer_orders WHERE id = ?').get(id) as OrderRow;
      markPaid(services, order, paymentOf(db, id)!);
    }
  })();
  const order = db.prepare('SELECT * FROM consumer_orders WHERE id = ?').get(id) as OrderRow;
  return created(orderAnswer(services, order));
}

function userPhone(db: Db, userId: string): string {
  return (db.prepare('SELECT phone FROM users WHERE id = ?').get(userId) as { phone: string })
    .phone;
}

/** The payment members both order kinds share. */
function readPayment(body: BodyReader, db: Db, userId: string) {
  const payWith = body.raw('payWith') ?? 'mpesa';
  if (!['mpesa', 'card', 'points', 'split'].includes(String(payWith))) {
    body.fail('payWith must be mpesa, card, points or split.');
  }
  const provider = body.raw('provider') ?? 'mpesa';
  if (provider !== 'mpesa' && provider !== 'airtel') body.fail('provider must be mpesa or airtel.');
  const pointsUsed = Number(body.raw('pointsUsed') ?? 0);
  if (!Number.isInteger(pointsUsed) || pointsUsed < 0)
    body.fail('pointsUsed must be a whole number.');
  let phone = userPhone(db, userId);
  if (body.has('mpesaPhone') && typeof body.raw('mpesaPhone') === 'string') {
    const typed = normalisePhone(String(body.raw('mpesaPhone')));
    if (!/^\+254[17]\d{8}$/.test(typed))
      body.fail('Enter a Kenyan mobile number for the prompt, for example 0712 345 678.');
    else phone = typed;
  }
  const installment = body.raw('installment') === true;
  const firstPayment = installment ? Number(body.raw('firstPayment')) : null;
  return {
    payWith: payWith as PlaceInput['payWith'],
    provider: provider as PlaceInput['provider'],
    pointsUsed,
    phone,
    installment,
    firstPayment,
  };
}

function readPosition(body: BodyReader, latName: string, lngName: string) {
  const lat = body.raw(latName);
  const lng = body.raw(lngName);
  if (lat === undefined || lat === null) return { lat: null, lng: null };
  if (
    typeof lat !== 'number' ||
    typeof lng !== 'number' ||
    Math.abs(lat) > 90 ||
    Math.abs(lng) > 180
  ) {
    body.fail('The delivery spot is not a valid position.');
    return { lat: null, lng: null };
  }
  return { lat, lng };
}

interface Group {
  id: string;
  total: number;
  separate: number;
}

/** An order's share of the one rider, in proportion to what it would cost alone. */
function groupShare(group: Group | null, ownFee: number): number {
  if (!group || group.separate <= 0) return ownFee;
  return Math.round((group.total * ownFee) / group.separate);
}

function readGroup(db: Db, body: BodyReader, userId: string): Group | null {
  const id = body.raw('deliveryGroupId');
  if (id === undefined || id === null) return null;
  const row = db
    .prepare(
      'SELECT id, consolidated_total, separate_total FROM delivery_groups WHERE id = ? AND user_id = ?',
    )
    .get(String(id), userId) as
    { id: string; consolidated_total: number; separate_total: number } | undefined;
  if (!row) {
    body.fail('That delivery group does not exist.');
    return null;
  }
  return { id: row.id, total: row.consolidated_total, separate: row.separate_total };
}

/**
 * A paid outlet order the counter declined: the customer gets the money back in their wallet
 * and the points back, and the held stock returns to the shelf. Answers the amount refunded.
 */
export function refundDeclinedOrder(services: Services, orderId: string): number {
  const { db } = services;
  const order = db
    .prepare("SELECT * FROM consumer_orders WHERE id = ? AND kind = 'kiosk'")
    .get(orderId) as OrderRow | undefined;
  if (!order || order.status !== 'paid') return 0;
  const payment = paymentOf(db, order.id);
  const refund = payment && payment.mode !== 'settled' ? round2(payment.amount) : 0;
  const at = new Date(services.now()).toISOString();
  if (refund > 0) {
    moveWallet(services, {
      ownerId: order.user_id,
      type: 'refund',
      direction: 'credit',
      amount: refund,
      at,
    });
  }
  if (order.points_used > 0) {
    db.prepare(
      'INSERT INTO points_ledger (id, user_id, delta, kind, org_id, reference_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)',
    ).run(
      randomUUID(),
      order.user_id,
      order.points_used,
      'order_refund',
      order.org_id,
      order.id,
      at,
    );
  }
  release(db, storedItems(order));
  db.prepare("UPDATE consumer_orders SET status = 'cancelled' WHERE id = ?").run(order.id);
  return refund;
}

function cancelOrder(ctx: RouteContext, kind: 'kiosk' | 'hq') {
  const { services } = ctx;
  const { db } = services;
  const { userId } = customerCaller(ctx);
  const { order, payment } = refresh(services, loadOrder(db, userId, ctx.params.id, kind));
  if (order.status === 'cancelled') throw Problem.conflict('This order is already cancelled.');
  if (services.now() - order.created_at > CANCEL_WINDOW_MS) {
    throw Problem.conflict(
      'The order could no longer be cancelled — it may already be processing.',
    );
  }
  let refund = 0;
  let pointsRefunded = 0;
  db.transaction(() => {
    if (order.status === 'paid') {
      refund = payment?.mode === 'settled' ? 0 : (payment?.amount ?? 0);
      pointsRefunded = order.points_used;
      if (pointsRefunded > 0) {
        db.prepare(
          'INSERT INTO points_ledger (id, user_id, delta, kind, org_id, reference_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)',
        ).run(
          randomUUID(),
          userId,
          pointsRefunded,
          'order_refund',
          order.org_id,
          order.id,
          new Date(services.now()).toISOString(),
        );
      }
      db.prepare("UPDATE kiosk_orders SET status = 'cancelled' WHERE id = ?").run(order.id);
    }
    if (order.status !== 'failed') release(db, storedItems(order));
    if (payment?.status === 'pending') {
      db.prepare(
        "UPDATE consumer_order_payments SET status = 'failed', settled_at = ? WHERE id = ?",
      ).run(services.now(), payment.id);
      if (payment.card_payment_id) {
        db.prepare(
          "UPDATE card_payments SET status = 'failed' WHERE id = ? AND status = 'awaiting_payment'",
        ).run(payment.card_payment_id);
      }
    }
    db.prepare("UPDATE consumer_orders SET status = 'cancelled' WHERE id = ?").run(order.id);
  })();
  return ok({ id: order.id, status: 'cancelled', refund, pointsRefunded });
}

function paymentStatus(ctx: RouteContext, kind: 'kiosk' | 'hq') {
  const { services } = ctx;
  const { userId } = customerCaller(ctx);
  const { order, payment } = refresh(services, loadOrder(services.db, userId, ctx.params.id, kind));
  const status =
    order.status === 'paid' ? 'paid' : order.status === 'awaiting_payment' ? 'pending' : 'failed';
  return ok({
    orderId: order.id,
    status,
    orderStatus: order.status,
    ...(status === 'failed' && order.status === 'failed' && payment?.mode === 'stk'
      ? { retryPaymentId: payment.id }
      : {}),
  });
}

const ITEM_SHAPE_HQ = 'items: [{ inventoryId, variantId?, qty, addOnOf…Id? }]';
const ITEM_SHAPE_OUTLET = 'items: [{ localProductId, variantId?, qty, addOnOf…Id? }]';
const ORDER_SHAPE =
  '{ id, code, status, itemsTotal, deliveryFee, transactionFee, total, pointsUsed, items, kiosk?, payment: { id, mode, amount, … } }';
const ORDER_ERRORS = {
  403: NOT_A_CUSTOMER,
  409: OUTLET_REFUSES,
  422: 'items unknown, without a price, below the minimum or out of stock; unknown area; not enough points',
};

export const consumerCheckoutArea: Area = {
  name: 'consumer-checkout',
  routes: [
    {
      method: 'GET',
      path: '/payments/transaction-fees',
      access: 'user',
      summary: 'The transaction fee of each way of paying, in percent of the amount.',
      answers: { 200: '{ mpesa, airtel, card, points }' },
      handle: () => ok(TRANSACTION_FEES),
    },
    {
      method: 'GET',
      path: '/consumers/installments/config',
      access: 'user',
      summary: 'The rules of paying in bits (Ruvasi).',
      answers: { 200: '{ minOrderValue, minPayment, graceDays }' },
      handle: () => ok(INSTALLMENTS),
    },
    {
      method: 'GET',
      path: '/kiosks/by-code/:code',
      access: 'user',
      summary: 'A partner retailer by its code, for collecting warehouse orders there.',
      answers: {
        200: '{ id, name, code, outletCategory, area }',
        404: 'no retailer has that code',
      },
      handle(ctx) {
        const { db } = ctx.services;
        const row = db
          .prepare(
            `SELECT s.org_id AS id, s.code, o.name, c.category_code, n.name AS area FROM kiosk_settings s
             JOIN organisations o ON o.id = s.org_id
             LEFT JOIN consumer_outlets c ON c.org_id = s.org_id
             LEFT JOIN neighborhoods n ON n.id = c.neighborhood_id
             WHERE s.code = ? COLLATE NOCASE`,
          )
          .get(ctx.params.code.trim()) as
          | {
              id: string;
              code: string;
              name: string;
              category_code: string | null;
              area: string | null;
            }
          | undefined;
        if (!row) throw Problem.notFound('No retailer found for that code');
        return ok({
          id: row.id,
          name: row.name,
          code: row.code,
          outletCategory: row.category_code ?? 'duka',
          area: row.area,
        });
      },
    },
    {
      method: 'GET',
      path: '/products/:id',
      access: 'user',
      summary:
        'A product as checkout needs it: its price, minimum, points offer and buyer requirements.',
      answers: {
        200: '{ id, source, name, description, category, imageUrl, kioskId, maxQty, inStock, price, moq, buyerRequirementIds, pointsOffer, installmentsEnabled } (a headquarters product as GET /hq/inventory)',
        404: 'no such product',
      },
      handle(ctx) {
        const row = ctx.services.db
          .prepare(
            "SELECT * FROM catalogue_items WHERE id = ? AND kind IN ('product', 'shop_item', 'deal')",
          )
          .get(ctx.params.id) as
          | (CatalogueRow & {
              description: string | null;
              category: string | null;
              image_url: string | null;
              buyer_requirement_ids: string;
              points_expires_at: string | null;
              installments_enabled: number;
            })
          | undefined;
        if (!row) {
          const hq = hqProductById(ctx.services.db, ctx.params.id);
          if (!hq) throw Problem.notFound('There is no such product.');
          return ok(hq);
        }
        return ok({
          id: row.id,
          source: row.org_id ? 'local' : 'hq',
          name: row.name,
          description: row.description,
          category: row.category,
          imageUrl: row.image_url,
          kioskId: row.org_id,
          maxQty: row.stock,
          inStock: row.stock === null || row.stock > 0,
          price: row.price,
          moq: row.moq,
          buyerRequirementIds: JSON.parse(row.buyer_requirement_ids) as string[],
          pointsOffer: row.points_price
            ? { points: row.points_price, expiresAt: row.points_expires_at }
            : null,
          installmentsEnabled: row.installments_enabled === 1,
        });
      },
    },
    {
      method: 'POST',
      path: '/orders/quote',
      access: 'user',
      summary: "An outlet's delivery fee to an area; an outlet out of its riders' range says so.",
      accepts: `kioskId, ${ITEM_SHAPE_OUTLET}, destNeighborhoodId`,
      answers: {
        200: '{ itemsTotal, deliveryFee, serviceable, serviceability?: { message, destArea, longHaul: { feasible, deliveryFee } } }',
        403: NOT_A_CUSTOMER,
        422: 'unknown outlet, items or area',
      },
      handle(ctx) {
        customerCaller(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const outlet = requireOutlet(db, body);
        const items = readItems(body, 'items', 'localProductId');
        const dest = requireDest(db, body);
        body.done();
        const priced = priceItems(db, outlet!.id, items);
        return ok({ itemsTotal: itemsTotal(priced), ...outletQuote(outlet!, dest!) });
      },
    },
    {
      method: 'POST',
      path: '/consumer/hq-orders/quote',
      access: 'user',
      summary: 'The warehouse delivery fee of headquarters products to an area.',
      accepts: `${ITEM_SHAPE_HQ}, destNeighborhoodId`,
      answers: {
        200: '{ itemsTotal, deliveryFee, intlDeliveryFee }',
        403: NOT_A_CUSTOMER,
        422: 'unknown items or area',
      },
      handle(ctx) {
        customerCaller(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const items = readItems(body, 'items', 'inventoryId');
        const dest = requireDest(db, body);
        body.done();
        const priced = priceItems(db, null, items);
        return ok({
          itemsTotal: itemsTotal(priced),
          deliveryFee:
            fromWarehouse(priced).length > 0
              ? warehouseDeliveryFee(distanceKm(WAREHOUSE, dest!))
              : 0,
          intlDeliveryFee: intlFeeOf(priced),
        });
      },
    },
    {
      method: 'POST',
      path: '/consumer/delivery/quote',
      access: 'user',
      summary: 'Whether orders from several places can come with one rider, and what that costs.',
      accepts: 'destNeighborhoodId, hqItems?, kioskGroups: [{ kioskId, items }]',
      answers: {
        200: '{ consolidated, consolidatedTotal, separateTotal, savings, etaWindowMinutes, sources: [{ kind, kioskId?, fee }] }',
        403: NOT_A_CUSTOMER,
        422: 'fewer than two sources; unknown items, outlets or area; an outlet out of range',
      },
      handle(ctx) {
        customerCaller(ctx);
        return ok(combinedQuote(ctx.services.db, ctx).quote);
      },
    },
    {
      method: 'POST',
      path: '/consumer/delivery/groups',
      access: 'user',
      summary: 'Book one rider for several orders; the orders then name the group.',
      accepts: 'as POST /consumer/delivery/quote',
      answers: {
        201: '{ id, consolidated, consolidatedTotal, … }',
        403: NOT_A_CUSTOMER,
        422: 'as the quote, or the orders cannot share a rider',
      },
      handle(ctx) {
        const { userId } = customerCaller(ctx);
        const { db } = ctx.services;
        const { quote, dest } = combinedQuote(db, ctx);
        if (!quote.consolidated) {
          throw Problem.validation(['These orders are too far apart to share one rider.']);
        }
        const id = `dg-${randomUUID()}`;
        db.prepare(
          'INSERT INTO delivery_groups (id, user_id, dest_neighborhood_id, consolidated_total, separate_total, created_at) VALUES (?, ?, ?, ?, ?, ?)',
        ).run(
          id,
          userId,
          dest.id,
          quote.consolidatedTotal,
          quote.separateTotal,
          ctx.services.now(),
        );
        return created({ id, ...quote });
      },
    },
    {
      method: 'POST',
      path: '/orders/alternatives',
      access: 'user',
      summary:
        'Outlets that deliver to the area and stock every one of the items (matched by name).',
      accepts: `kioskId, ${ITEM_SHAPE_OUTLET}, destNeighborhoodId`,
      answers: {
        200: '{ alternatives: [{ kioskId, name, outletCategory, area, itemsTotal, priceDifference, deliveryFee, distanceKm, items: [{ localProductId, name, price, qty }] }] }',
        403: NOT_A_CUSTOMER,
        422: 'unknown outlet, items or area',
      },
      handle(ctx) {
        customerCaller(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const outlet = requireOutlet(db, body);
        const items = readItems(body, 'items', 'localProductId');
        const dest = requireDest(db, body);
        body.done();
        const priced = priceItems(db, outlet!.id, items);
        const original = itemsTotal(priced);
        const others = db
          .prepare('SELECT org_id FROM consumer_outlets WHERE org_id <> ?')
          .all(outlet!.id) as Array<{ org_id: string }>;
        const alternatives = [];
        for (const { org_id } of others) {
          const other = outletOf(db, org_id)!;
          const quote = outletQuote(other, dest!);
          if (!quote.serviceable) continue;
          const found = priced.map((item) => {
            const row = db
              .prepare(
                `SELECT id, name, price, stock FROM catalogue_items
                 WHERE org_id = ? AND kind = 'shop_item' AND name = ? COLLATE NOCASE AND price IS NOT NULL`,
              )
              .get(org_id, item.name) as
              { id: string; name: string; price: number; stock: number | null } | undefined;
            return row && (row.stock === null || row.stock >= item.qty)
              ? { row, qty: item.qty }
              : null;
          });
          if (found.some((f) => f === null)) continue;
          const lines = found.map((f) => ({
            localProductId: f!.row.id,
            name: f!.row.name,
            price: f!.row.price,
            qty: f!.qty,
          }));
          const total = Math.round(lines.reduce((s, l) => s + l.price * l.qty, 0) * 100) / 100;
          alternatives.push({
            kioskId: other.id,
            name: other.name,
            outletCategory: other.category,
            area: other.area,
            itemsTotal: total,
            priceDifference: Math.round((total - original) * 100) / 100,
            deliveryFee: quote.deliveryFee,
            distanceKm: Math.round(distanceKm(other, dest!) * 10) / 10,
            items: lines,
          });
        }
        alternatives.sort((a, b) => a.itemsTotal + a.deliveryFee - (b.itemsTotal + b.deliveryFee));
        return ok({ alternatives });
      },
    },
    {
      method: 'POST',
      path: '/orders',
      access: 'user',
      summary:
        'Place an order at one outlet. Send an Idempotency-Key: a repeat answers the first order again. Stock is held until the payment fails or the order is cancelled; the counter sees the order once it is paid.',
      accepts: `kioskId, ${ITEM_SHAPE_OUTLET}, deliveryMethod, paymentMethod, payWith?, pointsUsed?, destNeighborhoodId, deliveryAddress, destLat?, destLng?, provider?, mpesaPhone?, deliveryGroupId?, longHaulAccepted?, installment?, firstPayment?, buyerDocumentUrls?, buyerDocumentNote?`,
      answers: { 201: ORDER_SHAPE, ...ORDER_ERRORS },
      handle(ctx) {
        const { userId } = customerCaller(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const outlet = requireOutlet(db, body);
        const items = readItems(body, 'items', 'localProductId');
        const method = body.raw('deliveryMethod');
        if (method !== 'delivery' && method !== 'pickup')
          body.fail('deliveryMethod must be delivery or pickup.');
        const delivery = method === 'delivery';
        const dest = delivery ? requireDest(db, body) : undefined;
        const address = delivery
          ? body.text('deliveryAddress', { missing: 'Enter the delivery address.', max: 300 })
          : null;
        const position = readPosition(body, 'destLat', 'destLng');
        const payment = readPayment(body, db, userId);
        const group = delivery ? readGroup(db, body, userId) : null;
        const documents = body.raw('buyerDocumentUrls');
        if (
          documents !== undefined &&
          (!Array.isArray(documents) ||
            documents.length > 4 ||
            documents.some((d) => typeof d !== 'string'))
        ) {
          body.fail('Send at most 4 document addresses.');
        }
        const note = body.optionalText(
          'buyerDocumentNote',
          500,
          'The note can have at most 500 characters.',
        );
        body.done();
        if (db.prepare('SELECT 1 FROM sandbox_meta WHERE key = ?').get(REFUSE_KEY(outlet!.id))) {
          throw Problem.conflict(OUTLET_REFUSES);
        }
        const priced = priceItems(db, outlet!.id, items);
        let deliveryFee = 0;
        let longHaul = false;
        if (delivery) {
          const quote = outletQuote(outlet!, dest!);
          if (quote.serviceable) {
            deliveryFee = groupShare(group, quote.deliveryFee);
          } else if (
            body.raw('longHaulAccepted') === true &&
            quote.serviceability?.longHaul.feasible
          ) {
            deliveryFee = quote.serviceability.longHaul.deliveryFee ?? 0;
            longHaul = true;
          } else {
            throw Problem.validation([quote.serviceability!.message]);
          }
        }
        return place(ctx, userId, {
          kind: 'kiosk',
          orgId: outlet!.id,
          items: priced,
          deliveryMethod: delivery ? 'delivery' : 'pickup',
          dest,
          deliveryAddress: address,
          ...position,
          deliveryFee,
          deliveryGroupId: group?.id ?? null,
          longHaul,
          payWith: payment.payWith === 'points' ? 'points' : 'mpesa',
          pointsUsed: 0,
          payMode: body.raw('paymentMethod') === 'card' ? 'card' : 'stk',
          provider: payment.provider,
          phone: payment.phone,
          installment: payment.installment,
          firstPayment: payment.firstPayment,
          documents: (documents as string[] | undefined) ?? [],
          documentNote: note ?? null,
        });
      },
    },
    {
      method: 'POST',
      path: '/consumer/hq-orders',
      access: 'user',
      summary:
        'Place an order of headquarters products, delivered or collected at a partner retailer. Send an Idempotency-Key: a repeat answers the first order again.',
      accepts: `${ITEM_SHAPE_HQ}, deliveryType ("agent_delivery" | "kiosk_pickup"), destNeighborhoodId, deliveryAddress, deliveryLat?, deliveryLng?, deliveryGroupId?, kioskId (pickup), paymentMethod, payMode, provider?, mpesaPhone?, payWith?, pointsUsed?, installment?, firstPayment?`,
      answers: { 201: ORDER_SHAPE, ...ORDER_ERRORS },
      handle(ctx) {
        const { userId } = customerCaller(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const items = readItems(body, 'items', 'inventoryId');
        const type = body.raw('deliveryType');
        if (type !== 'agent_delivery' && type !== 'kiosk_pickup') {
          body.fail('deliveryType must be agent_delivery or kiosk_pickup.');
        }
        const delivery = type === 'agent_delivery';
        const dest = delivery ? requireDest(db, body) : undefined;
        const address = delivery
          ? body.text('deliveryAddress', { missing: 'Enter the delivery address.', max: 300 })
          : null;
        const position = readPosition(body, 'deliveryLat', 'deliveryLng');
        let pickupAt: string | null = null;
        if (!delivery) {
          const kiosk = db
            .prepare('SELECT org_id FROM kiosk_settings WHERE org_id = ?')
            .get(String(body.raw('kioskId') ?? '')) as { org_id: string } | undefined;
          if (!kiosk) body.fail('Choose the partner retailer to collect from.');
          else pickupAt = kiosk.org_id;
        }
        const payMode = body.raw('payMode') ?? 'stk';
        if (payMode !== 'stk' && payMode !== 'paybill' && payMode !== 'card') {
          body.fail('payMode must be stk, paybill or card.');
        }
        const payment = readPayment(body, db, userId);
        const group = delivery ? readGroup(db, body, userId) : null;
        body.done();
        const priced = priceItems(db, null, items);
        // One order per partner abroad, apart from the warehouse's own goods: each leg is
        // carried, tracked and paid for separately.
        const partners = new Set(priced.map((i) => i.intlPartnerId ?? null));
        const intlPartnerId = [...partners][0] ?? null;
        if (partners.size > 1) {
          throw Problem.validation([
            'Order products from abroad on their own, one shipping partner at a time.',
          ]);
        }
        if (intlPartnerId && !delivery) {
          throw Problem.validation([
            'Products from abroad are delivered to your door — choose delivery.',
          ]);
        }
        if (intlPartnerId && payment.payWith !== 'mpesa' && payment.payWith !== 'card') {
          throw Problem.validation(['Products from abroad cannot be paid with points.']);
        }
        const deliveryFee =
          delivery && !intlPartnerId
            ? groupShare(group, warehouseDeliveryFee(distanceKm(WAREHOUSE, dest!)))
            : 0;
        return place(ctx, userId, {
          intlPartnerId,
          intlFee: intlFeeOf(priced),
          kind: 'hq',
          orgId: pickupAt,
          items: priced,
          deliveryMethod: delivery ? 'delivery' : 'pickup',
          dest,
          deliveryAddress: address,
          ...position,
          deliveryFee,
          deliveryGroupId: group?.id ?? null,
          longHaul: false,
          payWith: payment.payWith,
          pointsUsed: payment.pointsUsed,
          payMode: payMode as PlaceInput['payMode'],
          provider: payment.provider,
          phone: payment.phone,
          installment: payment.installment,
          firstPayment: payment.firstPayment,
          documents: [],
          documentNote: null,
        });
      },
    },
    ...(['kiosk', 'hq'] as const).flatMap((kind): Route[] => {
      const base = kind === 'hq' ? '/consumer/hq-orders/:id' : '/orders/:id';
      return [
        {
          method: 'GET' as const,
          path: `${base}/payment-status`,
          access: 'user' as const,
          summary: "Whether an order's payment has landed.",
          answers: {
            200: '{ orderId, status ("pending" | "paid" | "failed"), orderStatus, retryPaymentId? }',
            403: NOT_A_CUSTOMER,
            404: NO_SUCH_ORDER,
          },
          handle: (ctx: RouteContext) => paymentStatus(ctx, kind),
        },
        {
          method: 'POST' as const,
          path: `${base}/cancel`,
          access: 'user' as const,
          summary: 'Cancel an order within 2 minutes of placing; money and points go back.',
          answers: {
            200: '{ id, status "cancelled", refund, pointsRefunded }',
            403: NOT_A_CUSTOMER,
            404: NO_SUCH_ORDER,
            409: 'already cancelled, or too late',
          },
          handle: (ctx: RouteContext) => cancelOrder(ctx, kind),
        },
      ];
    }),
    {
      method: 'POST',
      path: '/payments/:paymentId/prompt-again',
      access: 'user',
      summary:
        'Send an order’s mobile-money prompt again after it failed; the items are held again.',
      accepts: 'phone? (another number for the prompt)',
      answers: {
        200: '{ id, mode "stk", phone, amount, simulated }',
        403: NOT_A_CUSTOMER,
        404: 'no such payment',
        409: 'the payment is not a failed prompt, or the order was cancelled',
        422: 'phone not a Kenyan mobile number; items sold out meanwhile',
      },
      handle(ctx) {
        const { userId } = customerCaller(ctx);
        const { services } = ctx;
        const { db } = services;
        const payment = db
          .prepare(
            `SELECT p.* FROM consumer_order_payments p JOIN consumer_orders o ON o.id = p.order_id
             WHERE p.id = ? AND o.user_id = ?`,
          )
          .get(ctx.params.paymentId, userId) as PaymentRow | undefined;
        if (!payment) throw Problem.notFound('There is no such payment.');
        const order = db
          .prepare('SELECT * FROM consumer_orders WHERE id = ?')
          .get(payment.order_id) as OrderRow;
        if (payment.mode !== 'stk' || order.status !== 'failed') {
          throw Problem.conflict('Only a prompt that was not completed can be sent again.');
        }
        const body = new BodyReader(ctx.body);
        let phone = payment.phone ?? userPhone(db, userId);
        if (typeof body.raw('phone') === 'string' && String(body.raw('phone')).trim() !== '') {
          const typed = normalisePhone(String(body.raw('phone')));
          if (!/^\+254[17]\d{8}$/.test(typed))
            body.fail('Enter a Kenyan mobile number, for example 0712 345 678.');
          else phone = typed;
        }
        body.done();
        db.transaction(() => {
          reserve(db, storedItems(order));
          db.prepare(
            "UPDATE consumer_order_payments SET status = 'pending', phone = ?, prompts = prompts + 1, created_at = ?, settled_at = NULL WHERE id = ?",
          ).run(phone, services.now(), payment.id);
          db.prepare("UPDATE consumer_orders SET status = 'awaiting_payment' WHERE id = ?").run(
            order.id,
          );
        })();
        return ok({ id: payment.id, mode: 'stk', phone, amount: payment.amount, simulated: true });
      },
    },
  ],
};

export const consumerCheckoutControlsArea: Area = {
  name: 'consumer-checkout-controls',
  controls: true,
  routes: [
    {
      method: 'POST',
      path: '/_sandbox/orders/:id/settle',
      access: 'public',
      summary: "Settle an order's mobile-money or paybill payment, as the M-Pesa callback would.",
      accepts: 'outcome ("paid" | "failed")',
      answers: {
        200: 'the order',
        404: NO_SUCH_ORDER,
        409: 'not waiting for payment',
        422: 'outcome unknown',
      },
      handle(ctx) {
        const { services } = ctx;
        const { db } = services;
        const body = new BodyReader(ctx.body);
        const outcome = body.raw('outcome');
        if (outcome !== 'paid' && outcome !== 'failed')
          body.fail('outcome must be "paid" or "failed".');
        body.done();
        const order = db
          .prepare('SELECT * FROM consumer_orders WHERE id = ? OR code = ?')
          .get(ctx.params.id, ctx.params.id) as OrderRow | undefined;
        if (!order) throw Problem.notFound(NO_SUCH_ORDER);
        const payment = paymentOf(db, order.id);
        if (!payment || order.status !== 'awaiting_payment' || payment.status !== 'pending') {
          throw Problem.conflict('This order is not waiting for its payment.');
        }
        db.transaction(() =>
          outcome === 'paid'
            ? markPaid(services, order, payment)
            : markFailed(services, order, payment),
        )();
        const settled = db
          .prepare('SELECT * FROM consumer_orders WHERE id = ?')
          .get(order.id) as OrderRow;
        return ok(orderAnswer(services, settled));
      },
    },
    {
      method: 'GET',
      path: '/_sandbox/orders',
      access: 'public',
      summary: "A customer's orders, newest first, with their payments (for tests).",
      accepts: 'phone (query)',
      answers: { 200: 'array of orders', 404: 'no such user' },
      handle(ctx) {
        const { db } = ctx.services;
        const user = db
          .prepare('SELECT id FROM users WHERE phone = ?')
          .get(normalisePhone(ctx.query.get('phone') ?? '')) as { id: string } | undefined;
        if (!user) throw Problem.notFound('There is no user with that phone number.');
        const orders = db
          .prepare(
            'SELECT * FROM consumer_orders WHERE user_id = ? ORDER BY created_at DESC, rowid DESC',
          )
          .all(user.id) as OrderRow[];
        return ok(
          orders.map((o) => ({ ...orderAnswer(ctx.services, o), orgId: o.org_id, kind: o.kind })),
        );
      },
    },
    {
      method: 'POST',
      path: '/_sandbox/kiosks/:id/refuse-orders',
      access: 'public',
      summary:
        'Make an outlet refuse (or take again) online orders, to drive a checkout that fails part way.',
      accepts: 'refuse (boolean)',
      answers: { 200: '{ kioskId, refuse }' },
      handle(ctx) {
        const { db } = ctx.services;
        const refuse = new BodyReader(ctx.body).raw('refuse') === true;
        if (refuse) {
          db.prepare('INSERT OR REPLACE INTO sandbox_meta (key, value) VALUES (?, ?)').run(
            REFUSE_KEY(ctx.params.id),
            '1',
          );
        } else {
          db.prepare('DELETE FROM sandbox_meta WHERE key = ?').run(REFUSE_KEY(ctx.params.id));
        }
        return ok({ kioskId: ctx.params.id, refuse });
      },
    },
  ],
};
