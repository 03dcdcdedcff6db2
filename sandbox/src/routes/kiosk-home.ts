import { randomUUID } from 'node:crypto';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { ok, page, type Area, type Route, type RouteContext } from '../http/router';
import { BodyReader, pageRequest } from '../http/validate';
import { userUsername } from '../auth/usernames';
import {
  CUSTOMER_ORDER_SELECT,
  CUSTOMER_ORDER_SHAPE,
  customerOrderView,
  type CustomerOrderRow,
} from './kiosk-customer-orders';
import { complianceDetails } from './kiosk-standing';
import { NOT_A_COUNTER, kioskCaller, type KioskCaller } from './kiosk-access';

/** A team member counts as signed in when a live session of theirs was used this recently. */
export const ONLINE_WINDOW_MS = 5 * 60_000;
const MAX_CART_QTY = 999;

const ORDER_STATUSES = new Set([
  'pending',
  'processing',
  'ready',
  'dispatched',
  'completed',
  'declined',
  'cancelled',
]);
const REDEMPTION_STATUSES = new Set(['pending', 'approved', 'declined']);

function statusFilter(ctx: RouteContext, allowed: ReadonlySet<string>): string | null {
  const status = ctx.query.get('status');
  if (!status) return null;
  if (!allowed.has(status)) {
    throw Problem.validation([`status must be one of ${[...allowed].join(', ')}.`]);
  }
  return status;
}

/** One page of a counter's rows, newest first, optionally of one status. */
function pageOf<Row>(
  db: Db,
  table: string,
  caller: KioskCaller,
  status: string | null,
  request: { page: number; perPage: number },
) {
  const where = status ? 'org_id = ? AND status = ?' : 'org_id = ?';
  const params = status ? [caller.orgId, status] : [caller.orgId];
  const total = (
    db.prepare(`SELECT COUNT(*) AS n FROM ${table} WHERE ${where}`).get(...params) as { n: number }
  ).n;
  const rows = db
    .prepare(`SELECT * FROM ${table} WHERE ${where} ORDER BY created_at DESC, id LIMIT ? OFFSET ?`)
    .all(...params, request.perPage, (request.page - 1) * request.perPage) as Row[];
  return { rows, meta: { pagination: { total, page: request.page, perPage: request.perPage } } };
}

interface RedemptionRow {
  id: string;
  consumer_name: string;
  consumer_phone: string;
  channel: string;
  catalog_item_name: string | null;
  points: number;
  kes_value: number;
  status: string;
  created_at: string;
}

interface PartnerRow {
  id: string;
  name: string;
  category: string | null;
  description: string | null;
  image_url: string | null;
  price: number;
  points_per_unit: number | null;
  moq: number | null;
  images: string;
  buyer_requirement_ids: string;
  installments_enabled: number;
  is_bulk: number;
  intl_country: string | null;
  intl_partner_id?: string | null;
  intl_fee_per_unit?: number | null;
  cause_id: string | null;
  cause_name: string | null;
  cause_amount: number | null;
}

interface PartnerVariantRow {
  id: string;
  product_id: string;
  options: string;
  price: number;
  max_qty: number | null;
}

function variantsOf(db: Db, productIds: string[]): Map<string, PartnerVariantRow[]> {
  const byProduct = new Map<string, PartnerVariantRow[]>();
  if (productIds.length === 0) return byProduct;
  const rows = db
    .prepare(
      `SELECT * FROM hq_product_variants WHERE product_id IN (${productIds.map(() => '?').join(',')})
       ORDER BY position`,
    )
    .all(...productIds) as PartnerVariantRow[];
  for (const row of rows)
    byProduct.set(row.product_id, [...(byProduct.get(row.product_id) ?? []), row]);
  return byProduct;
}

function partnerProduct(row: PartnerRow, variants: PartnerVariantRow[]) {
  return {
    id: row.id,
    name: row.name,
    price: row.price,
    imageUrl: row.image_url,
    description: row.description,
    category: row.category ? { name: row.category } : null,
    pointsPerUnit: row.points_per_unit,
    // What the consumer storefront shows beside the price.
    moq: row.moq,
    images: JSON.parse(row.images ?? '[]') as string[],
    buyerRequirementIds: JSON.parse(row.buyer_requirement_ids ?? '[]') as string[],
    installmentsEnabled: row.installments_enabled === 1,
    isBulk: row.is_bulk === 1,
    isInternational: row.intl_country !== null,
    intlCountry: row.intl_country ? { name: row.intl_country } : null,
    intlLogisticsCompanyId: row.intl_partner_id ?? null,
    intlDeliveryFee: row.intl_fee_per_unit ?? null,
    cause: row.cause_id ? { id: row.cause_id, name: row.cause_name } : null,
    causeAmount: row.cause_amount,
    inStock: variants.length === 0 || variants.some((v) => v.max_qty === null || v.max_qty > 0),
    variants: variants.map((v) => ({
      id: v.id,
      options: (
        JSON.parse(v.options) as Array<{ value: string; typeId?: string; type?: string }>
      ).map((o) => ({
        typeId: o.typeId ?? 'size',
        type: o.type ?? 'Size',
        valueId: o.value,
        ...o,
      })),
      price: v.price,
      inStock: v.max_qty === null || v.max_qty > 0,
      maxQty: v.max_qty,
    })),
  };
}

/** One active headquarters product as the consumer storefront shows it, or undefined. */
export function hqProductById(db: Db, id: string) {
  const row = db.prepare("SELECT * FROM hq_products WHERE id = ? AND status = 'active'").get(id) as
    PartnerRow | undefined;
  if (!row) return undefined;
  return { ...partnerProduct(row, variantsOf(db, [row.id]).get(row.id) ?? []), source: 'hq' };
}

interface CartRow {
  id: string;
  product_id: string;
  variant_id: string;
  qty: number;
  added_by: string;
  added_by_name: string;
  name: string;
  price: number;
  image_url: string | null;
  variant_price: number | null;
  variant_options: string | null;
}

function cartOf(db: Db, orgId: string) {
  const rows = db
    .prepare(
      `SELECT c.id, c.product_id, c.variant_id, c.qty, c.added_by, u.full_name AS added_by_name,
              p.name, p.price, p.image_url, v.price AS variant_price, v.options AS variant_options
       FROM kiosk_hq_cart_items c
       JOIN hq_products p ON p.id = c.product_id
       JOIN users u ON u.id = c.added_by
       LEFT JOIN hq_product_variants v ON v.id = c.variant_id
       WHERE c.org_id = ? ORDER BY c.added_at, c.id`,
    )
    .all(orgId) as CartRow[];
  return rows.map((row) => {
    const options = row.variant_options
      ? (JSON.parse(row.variant_options) as Array<{ value: string }>)
      : null;
    return {
      id: row.id,
      qty: row.qty,
      price: row.variant_price ?? row.price,
      inventory: { id: row.product_id, name: row.name, price: row.price, imageUrl: row.image_url },
      variant: row.variant_id ? { id: row.variant_id } : null,
      variantLabel: options ? options.map((o) => o.value).join(' / ') : null,
      addedBy: { id: row.added_by, fullName: row.added_by_name },
    };
  });
}

function agreementOf(db: Db, orgId: string) {
  const latest = db
    .prepare('SELECT * FROM retailer_agreement_versions ORDER BY published_at DESC LIMIT 1')
    .get() as { version: string; title: string; summary: string; sections: string } | undefined;
  if (!latest) throw Problem.notFound('There is no retailer agreement yet.');
  const acceptances = db
    .prepare(
      `SELECT a.version, a.accepted_at FROM kiosk_agreement_acceptances a
       JOIN retailer_agreement_versions v ON v.version = a.version
       WHERE a.org_id = ? ORDER BY v.published_at DESC`,
    )
    .all(orgId) as Array<{ version: string; accepted_at: string }>;
  const current = acceptances.find((a) => a.version === latest.version);
  return {
    title: latest.title,
    summary: latest.summary,
    sections: JSON.parse(latest.sections) as unknown[],
    version: latest.version,
    accepted: current !== undefined,
    acceptedAt: current?.accepted_at ?? null,
    acceptedVersion: current ? null : (acceptances[0]?.version ?? null),
  };
}

/**
 * Manufacturer campaigns running on the day of `now` (a campaign ends the day after its end
 * date), each with its products; the counter and the field agent both pitch from these.
 */
export function runningCampaigns(db: Db, now: number) {
  const today = new Date(now).toISOString().slice(0, 10);
  const campaigns = db
    .prepare('SELECT * FROM campaigns WHERE end_date >= ? ORDER BY position, name')
    .all(today) as Array<{
    id: string;
    name: string;
    manufacturer_name: string | null;
    end_date: string;
  }>;
  const products = db.prepare('SELECT * FROM campaign_products ORDER BY position').all() as Array<{
    id: string;
    campaign_id: string;
    name: string;
    sku: string | null;
    category: string | null;
    description: string | null;
    image_url: string | null;
    batch_size: number;
    retailer_cashback_per_batch: number;
    points_per_unit: number;
  }>;
  return campaigns.map((c) => ({
    id: c.id,
    name: c.name,
    manufacturer: c.manufacturer_name ? { name: c.manufacturer_name } : null,
    endDate: c.end_date,
    products: products
      .filter((p) => p.campaign_id === c.id)
      .map((p) => ({
        id: p.id,
        name: p.name,
        sku: p.sku,
        batchSize: p.batch_size,
        retailerCashbackPerBatch: p.retailer_cashback_per_batch,
        pointsPerUnit: p.points_per_unit,
        imageUrl: p.image_url,
        category: p.category,
        description: p.description,
      })),
  }));
}

const homeRoutes: Route[] = [
  {
    method: 'GET',
    path: '/kiosk/orders',
    access: 'user',
    summary: "The counter's customer orders, newest first.",
    accepts:
      'page?, limit?, status? (pending | processing | ready | dispatched | completed | declined | cancelled)',
    answers: {
      200: `list of ${CUSTOMER_ORDER_SHAPE}`,
      403: NOT_A_COUNTER,
      422: 'an unknown status',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const status = statusFilter(ctx, ORDER_STATUSES);
      const { db } = ctx.services;
      const { rows, meta } = pageOf<{ id: string }>(
        db,
        'kiosk_orders',
        caller,
        status,
        pageRequest(ctx.query, 30),
      );
      const byId = db.prepare(`${CUSTOMER_ORDER_SELECT} WHERE k.id = ?`);
      return {
        data: rows.map((o) => customerOrderView(byId.get(o.id) as CustomerOrderRow)),
        meta,
      };
    },
  },
  {
    method: 'GET',
    path: '/kiosk/redemptions',
    access: 'user',
    summary: 'Point redemption requests at the counter, newest first.',
    accepts: 'page?, limit?, status? (pending | approved | declined)',
    answers: {
      200: 'list of { id, status, consumer { fullName, phone }, channel ("points" | "catalog"), catalogItem { name } | null, points, kesValue, createdAt }',
      403: NOT_A_COUNTER,
      422: 'an unknown status',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const status = statusFilter(ctx, REDEMPTION_STATUSES);
      const { rows, meta } = pageOf<RedemptionRow>(
        ctx.services.db,
        'kiosk_redemption_requests',
        caller,
        status,
        pageRequest(ctx.query, 20),
      );
      return {
        data: rows.map((r) => ({
          id: r.id,
          status: r.status,
          consumer: { fullName: r.consumer_name, phone: r.consumer_phone },
          channel: r.channel,
          catalogItem: r.catalog_item_name ? { name: r.catalog_item_name } : null,
          points: r.points,
          kesValue: r.kes_value,
          createdAt: r.created_at,
        })),
        meta,
      };
    },
  },
  {
    method: 'GET',
    path: '/kiosk/campaigns',
    access: 'user',
    summary: 'Manufacturer promotions running now, with the products a counter can stock for them.',
    answers: {
      200: 'list of { id, name, manufacturer { name } | null, endDate, products [{ id, name, sku, batchSize, retailerCashbackPerBatch, pointsPerUnit, imageUrl, category, description }] }',
      403: NOT_A_COUNTER,
    },
    handle(ctx) {
      kioskCaller(ctx);
      return ok(runningCampaigns(ctx.services.db, ctx.services.now()));
    },
  },
  {
    method: 'GET',
    path: '/hq/inventory',
    access: 'user',
    summary: "The partners' wholesale products (the partner storefront).",
    accepts: 'page?, limit?, search? (name or category, any case), category? (a category name)',
    answers: {
      200: 'list of { id, name, price, imageUrl, images, description, category { name } | null, pointsPerUnit, moq, buyerRequirementIds, installmentsEnabled, isBulk, isInternational, intlCountry, cause, causeAmount, inStock, variants [{ id, options [{ typeId, type, valueId, value }], price, inStock, maxQty }] }',
    },
    handle(ctx) {
      const { db } = ctx.services;
      const search = ctx.query.get('search')?.trim().toLowerCase() ?? '';
      const category = ctx.query.get('category')?.trim() ?? '';
      const rows = (
        db
          .prepare("SELECT * FROM hq_products WHERE status = 'active' ORDER BY position, name")
          .all() as PartnerRow[]
      ).filter(
        (p) =>
          (!search ||
            p.name.toLowerCase().includes(search) ||
            (p.category ?? '').toLowerCase().includes(search)) &&
          (!category || p.category === category),
      );
      const request = pageRequest(ctx.query, 50);
      const reply = page(rows, request);
      const shown = reply.data as PartnerRow[];
      const variants = variantsOf(
        db,
        shown.map((p) => p.id),
      );
      return { ...reply, data: shown.map((p) => partnerProduct(p, variants.get(p.id) ?? [])) };
    },
  },
  {
    method: 'GET',
    path: '/kiosk/hq-cart',
    access: 'user',
    summary: "The counter's restock cart, shared by the whole team.",
    answers: {
      200: 'list of { id, qty, price, inventory { id, name, price, imageUrl }, variant { id } | null, variantLabel, addedBy { id, fullName } }',
      403: NOT_A_COUNTER,
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      return ok(cartOf(ctx.services.db, caller.orgId));
    },
  },
  {
    method: 'PUT',
    path: '/kiosk/hq-cart/items',
    access: 'user',
    summary:
      'Set the quantity of a partner product (or one of its variants) in the restock cart; 0 removes it.',
    accepts: `inventoryId, variantId? (required for a product sold in variants), qty (0 to ${MAX_CART_QTY})`,
    answers: {
      200: 'the whole cart, as GET /kiosk/hq-cart',
      403: NOT_A_COUNTER,
      404: 'no such partner product',
      422: 'a bad quantity, a missing or unknown variant, more than is left',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const body = new BodyReader(ctx.body);
      const inventoryId = body.text('inventoryId', { missing: 'Choose a partner product.' });
      const qty = body.raw('qty');
      if (typeof qty !== 'number' || !Number.isInteger(qty) || qty < 0 || qty > MAX_CART_QTY) {
        body.fail(`The quantity must be a whole number from 0 to ${MAX_CART_QTY}.`);
      }
      const variantId = body.raw('variantId');
      if (variantId !== undefined && variantId !== null && typeof variantId !== 'string') {
        body.fail('variantId must be text.');
      }
      body.done();
      const product = db
        .prepare("SELECT * FROM hq_products WHERE id = ? AND status = 'active'")
        .get(inventoryId) as PartnerRow | undefined;
      if (!product) throw Problem.notFound('That partner product is not on sale.');
      const variants = variantsOf(db, [product.id]).get(product.id) ?? [];
      let chosen: PartnerVariantRow | undefined;
      if (variants.length > 0) {
        chosen = variants.find((v) => v.id === variantId);
        if (!chosen) throw Problem.validation([`Choose which ${product.name} you want.`]);
      } else if (variantId) {
        throw Problem.validation([`${product.name} comes in one form only.`]);
      }
      const units = qty as number;
      if (units > 0 && chosen && chosen.max_qty !== null && units > chosen.max_qty) {
        throw Problem.validation([
          chosen.max_qty === 0 ? 'That one is out of stock.' : `Only ${chosen.max_qty} left.`,
        ]);
      }
      const variantKey = chosen?.id ?? '';
      if (units === 0) {
        db.prepare(
          'DELETE FROM kiosk_hq_cart_items WHERE org_id = ? AND product_id = ? AND variant_id = ?',
        ).run(caller.orgId, product.id, variantKey);
      } else {
        db.prepare(
          `INSERT INTO kiosk_hq_cart_items (id, org_id, product_id, variant_id, qty, added_by, added_at)
           VALUES (?, ?, ?, ?, ?, ?, ?)
           ON CONFLICT (org_id, product_id, variant_id) DO UPDATE SET qty = excluded.qty`,
        ).run(
          randomUUID(),
          caller.orgId,
          product.id,
          variantKey,
          units,
          caller.userId,
          new Date(ctx.services.now()).toISOString(),
        );
      }
      return ok(cartOf(db, caller.orgId));
    },
  },
  {
    method: 'GET',
    path: '/kiosk/team',
    access: 'user',
    summary: `The counter's team; \`online\` means a live session used in the last ${ONLINE_WINDOW_MS / 60_000} minutes.`,
    answers: {
      200: 'list of { userRoleId, userId, name, username, role ("owner" | "sub-admin"), online, lastSeenAt }',
      403: NOT_A_COUNTER,
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const now = ctx.services.now();
      const rows = ctx.services.db
        .prepare(
          `SELECT r.id, r.user_id, r.role, u.full_name,
                  (SELECT MAX(s.last_seen_at) FROM sessions s
                   WHERE s.user_role_id = r.id AND s.revoked_at IS NULL AND s.expires_at > ?)
                    AS last_seen
           FROM user_roles r JOIN users u ON u.id = r.user_id
           WHERE r.org_id = ? AND r.role IN ('kiosk_owner', 'kiosk_staff')
           ORDER BY r.role = 'kiosk_staff', u.full_name`,
        )
        .all(now, caller.orgId) as Array<{
        id: string;
        user_id: string;
        role: string;
        full_name: string;
        last_seen: number | null;
      }>;
      return ok(
        rows.map((r) => ({
          userRoleId: r.id,
          userId: r.user_id,
          name: r.full_name,
          username: userUsername(ctx.services.db, r.user_id),
          role: r.role === 'kiosk_owner' ? 'owner' : 'sub-admin',
          online:
            r.user_id === caller.userId ||
            (r.last_seen !== null && now - r.last_seen <= ONLINE_WINDOW_MS),
          lastSeenAt: r.last_seen === null ? null : new Date(r.last_seen).toISOString(),
        })),
      );
    },
  },
  {
    method: 'GET',
    path: '/kiosk/compliance',
    access: 'user',
    summary: "The counter's licence clearance: whether licences apply, and what holds it back.",
    answers: {
      200: '{ clearance { applies, cleared, hold ("all" | "controlled" | null), blockers [{ message }] }, category { name, icon, licenseNote }, checklist [{ licenseType, license, satisfied, requirement, note }], otherDocuments [licence], sla { title, summary, sections, version, accepted, acceptedAt, acceptedVersion } | null }',
      403: NOT_A_COUNTER,
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const row = ctx.services.db
        .prepare('SELECT * FROM kiosk_compliance WHERE org_id = ?')
        .get(caller.orgId) as
        | {
            applies: number;
            cleared: number;
            hold: string | null;
            blockers: string;
            category_name: string;
            category_icon: string;
            license_note: string | null;
          }
        | undefined;
      return ok({
        clearance: {
          applies: row?.applies === 1,
          cleared: row ? row.cleared === 1 : true,
          hold: row?.hold ?? null,
          blockers: row ? (JSON.parse(row.blockers) as unknown[]) : [],
        },
        category: {
          name: row?.category_name ?? 'Shop',
          icon: row?.category_icon ?? '🏪',
          licenseNote: row?.license_note ?? null,
        },
        ...complianceDetails(ctx.services.db, caller.orgId, ctx.services.now()),
      });
    },
  },
  {
    method: 'GET',
    path: '/kiosk/agreement',
    access: 'user',
    summary:
      'The current retailer agreement and whether this counter accepted it (`acceptedVersion`: an earlier version it accepted, while the newest waits).',
    answers: {
      200: '{ title, summary, sections [{ title, items }], version, accepted, acceptedAt, acceptedVersion }',
      403: NOT_A_COUNTER,
      404: 'no agreement published',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      return ok(agreementOf(ctx.services.db, caller.orgId));
    },
  },
];

export const kioskHomeArea: Area = { name: 'kiosk-home', routes: homeRoutes };
