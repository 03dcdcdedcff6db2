import { randomUUID } from 'node:crypto';
import { checkAccountPin } from '../auth/account-pin';
import { findUserByPhone } from '../auth/accounts';
import { Problem } from '../http/problem';
import { created, page, type Area, type Route, type RouteContext } from '../http/router';
import { BodyReader, normalisePhone, pageRequest } from '../http/validate';
import type { Services } from '../services';
import { customerCaller, distanceKm, NOT_A_CUSTOMER, POINT_VALUE_KES } from './consumer-home';
import { contactPhone } from './consumer-loyalty';
import { addPoints, isoNow, pointsBalance } from './outlet-access';

// The consumer's points: history, the rewards catalogue and redemptions at counters, transfers
// to other people, and instalment ("Ruvasi") plans. Every points spend carries the account PIN.

const NOT_ENOUGH = 'You do not have enough points for that.';

function position(ctx: RouteContext): { lat: number; lng: number } {
  const lat = Number(ctx.query.get('lat'));
  const lng = Number(ctx.query.get('lng'));
  return Number.isFinite(lat) && Number.isFinite(lng) && ctx.query.has('lat')
    ? { lat, lng }
    : { lat: -1.2921, lng: 36.8219 };
}

interface KioskRow {
  id: string;
  name: string;
  lat: number | null;
  lng: number | null;
}

function kioskView(row: KioskRow, from: { lat: number; lng: number }) {
  return {
    id: row.id,
    name: row.name,
    code: kioskCode(row.id),
    distanceKm:
      row.lat !== null && row.lng !== null
        ? Math.round(distanceKm(from, { lat: row.lat, lng: row.lng }) * 10) / 10
        : null,
  };
}

/** The short code a counter is known by ("KSK-AMINAS-DUKA" for org-aminas-duka). */
export function kioskCode(orgId: string): string {
  return `KSK-${orgId.replace(/^org-/, '').toUpperCase()}`;
}

function findKiosk(services: Services, id: unknown): KioskRow | undefined {
  if (typeof id !== 'string') return undefined;
  return services.db
    .prepare(
      `SELECT o.id, o.name, c.lat, c.lng FROM organisations o
       LEFT JOIN consumer_outlets c ON c.org_id = o.id WHERE o.id = ? AND o.kind = 'kiosk'`,
    )
    .get(id) as KioskRow | undefined;
}

function pointsOf(value: unknown): number | undefined {
  const n = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  return typeof n === 'number' && Number.isInteger(n) && n > 0 ? n : undefined;
}

/** Points already promised at counters but not yet taken; they cannot be spent twice. */
function pendingPoints(services: Services, userId: string): number {
  const row = services.db
    .prepare(
      "SELECT COALESCE(SUM(points), 0) AS n FROM kiosk_redemption_requests WHERE consumer_user_id = ? AND status = 'pending'",
    )
    .get(userId) as { n: number };
  return row.n;
}

const pointsRoutes: Route[] = [
  {
    method: 'GET',
    path: '/consumer/points/transactions',
    access: 'user',
    summary: "The customer's points movements outside counter sales, newest first.",
    accepts: 'page, limit',
    answers: {
      200: 'list of { id, type, counterparty { name } | null, points (signed), createdAt }',
      403: NOT_A_CUSTOMER,
    },
    handle(ctx) {
      const customer = customerCaller(ctx);
      const rows = ctx.services.db
        .prepare(
          `SELECT l.id, l.kind, l.delta, l.created_at, u.full_name AS other
           FROM points_ledger l LEFT JOIN users u ON u.id = l.reference_id
           WHERE l.user_id = ? ORDER BY l.created_at DESC, l.rowid DESC`,
        )
        .all(customer.userId) as Array<{
        id: string;
        kind: string;
        delta: number;
        created_at: string;
        other: string | null;
      }>;
      return page(
        rows.map((r) => ({
          id: r.id,
          type: r.kind,
          counterparty: r.other && r.kind.startsWith('share_') ? { name: r.other } : null,
          points: r.delta,
          createdAt: r.created_at,
        })),
        pageRequest(ctx.query, 30),
      );
    },
  },
  {
    method: 'POST',
    path: '/consumer/points/share',
    access: 'user',
    summary:
      'Send points to another Tawindo user by phone (or a saved contact), confirmed by the account PIN.',
    accepts: 'recipientPhone | contactId, points, pin; header Idempotency-Key',
    answers: {
      201: '{ id, points, recipient { name, phone }, balance }',
      403: NOT_A_CUSTOMER,
      422: 'wrong or missing PIN, points not a whole number above 0 or above the balance, no Tawindo user with that number, sending to yourself',
      429: 'too many wrong PINs',
    },
    async handle(ctx) {
      const customer = customerCaller(ctx);
      const { services } = ctx;
      const body = new BodyReader(ctx.body);
      const points = pointsOf(body.raw('points'));
      if (points === undefined) body.fail('The points must be a whole number above 0.');
      // A contact id names one of the caller's own saved contacts, never a number.
      const contactId = body.raw('contactId');
      const target =
        typeof contactId === 'string'
          ? contactPhone(services, customer.userId, contactId)
          : body.raw('recipientPhone');
      const phone = typeof target === 'string' ? normalisePhone(target) : '';
      if (!phone) body.fail('Choose who gets the points.');
      const pin = body.raw('pin');
      body.done();
      await checkAccountPin(services, customer.userId, pin);
      const recipient = findUserByPhone(services, phone);
      if (!recipient) throw Problem.validation(['There is no Tawindo account with that number.']);
      if (recipient.id === customer.userId)
        throw Problem.validation(['You cannot send points to yourself.']);
      const spendable =
        pointsBalance(services, customer.userId) - pendingPoints(services, customer.userId);
      if (points! > spendable) throw Problem.validation([NOT_ENOUGH]);
      const id = `shr-${randomUUID()}`;
      services.db.transaction(() => {
        addPoints(services, {
          userId: customer.userId,
          delta: -points!,
          kind: 'share_out',
          orgId: null,
          referenceId: recipient.id,
        });
        addPoints(services, {
          userId: recipient.id,
          delta: points!,
          kind: 'share_in',
          orgId: null,
          referenceId: customer.userId,
        });
      })();
      return created({
        id,
        points,
        recipient: { name: recipient.full_name, phone: recipient.phone },
        balance: pointsBalance(services, customer.userId),
      });
    },
  },
  {
    method: 'GET',
    path: '/redemption-catalog',
    access: 'user',
    summary: 'Rewards to collect for points at a counter.',
    accepts: 'page, limit',
    answers: {
      200: 'list of { id, name, category, imageUrl, pointsCost, stock (null: unlimited) }',
    },
    handle(ctx) {
      const rows = ctx.services.db
        .prepare('SELECT * FROM redemption_catalog ORDER BY points_cost')
        .all() as Array<{
        id: string;
        name: string;
        category: string;
        image_url: string | null;
        points_cost: number;
        stock: number | null;
      }>;
      return page(
        rows.map((r) => ({
          id: r.id,
          name: r.name,
          category: r.category,
          imageUrl: r.image_url,
          pointsCost: r.points_cost,
          stock: r.stock,
        })),
        pageRequest(ctx.query, 50),
      );
    },
  },
  {
    method: 'GET',
    path: '/redemption-catalog/:id/kiosks',
    access: 'user',
    summary: 'Counters that stock a reward, nearest first, within the radius.',
    accepts: 'lat, lng, radiusKm (default 25), limit',
    answers: { 200: 'list of { id, name, code, distanceKm }' },
    handle(ctx) {
      const from = position(ctx);
      const radius = Number(ctx.query.get('radiusKm') ?? 25) || 25;
      const rows = ctx.services.db
        .prepare(
          `SELECT o.id, o.name, c.lat, c.lng FROM redemption_catalog_stock s
           JOIN organisations o ON o.id = s.org_id
           LEFT JOIN consumer_outlets c ON c.org_id = o.id WHERE s.item_id = ?`,
        )
        .all(ctx.params.id) as KioskRow[];
      const near = rows
        .map((r) => kioskView(r, from))
        .filter((k) => k.distanceKm === null || k.distanceKm <= radius)
        .sort((a, b) => (a.distanceKm ?? 1e9) - (b.distanceKm ?? 1e9));
      return page(near, pageRequest(ctx.query, 20));
    },
  },
  {
    method: 'GET',
    path: '/consumer/redemption-kiosks',
    access: 'user',
    summary: 'Counters near a position where points can be spent on goods, nearest first.',
    accepts: 'lat, lng, limit',
    answers: { 200: 'list of { id, name, code, distanceKm }' },
    handle(ctx) {
      const from = position(ctx);
      const rows = ctx.services.db
        .prepare(
          `SELECT o.id, o.name, c.lat, c.lng FROM organisations o
           LEFT JOIN consumer_outlets c ON c.org_id = o.id WHERE o.kind = 'kiosk'`,
        )
        .all() as KioskRow[];
      const near = rows
        .map((r) => kioskView(r, from))
        .sort((a, b) => (a.distanceKm ?? 1e9) - (b.distanceKm ?? 1e9));
      return page(near, pageRequest(ctx.query, 20));
    },
  },
  {
    method: 'GET',
    path: '/consumer/redemptions',
    access: 'user',
    summary: "The customer's redemptions at counters, newest first.",
    accepts: 'page, limit',
    answers: {
      200: 'list of { id, channel "catalog"|"kiosk_goods", catalogItem { name } | null, kiosk { id, name }, points, kesValue, status, at }',
      403: NOT_A_CUSTOMER,
    },
    handle(ctx) {
      const customer = customerCaller(ctx);
      const rows = ctx.services.db
        .prepare(
          `SELECT r.*, o.name AS kiosk_name FROM kiosk_redemption_requests r
           JOIN organisations o ON o.id = r.org_id
           WHERE r.consumer_user_id = ? ORDER BY r.created_at DESC, r.rowid DESC`,
        )
        .all(customer.userId) as Array<{
        id: string;
        org_id: string;
        kiosk_name: string;
        channel: string;
        catalog_item_name: string | null;
        points: number;
        kes_value: number;
        status: string;
        created_at: string;
      }>;
      return page(
        rows.map((r) => ({
          id: r.id,
          channel: r.channel === 'points' ? 'kiosk_goods' : 'catalog',
          catalogItem: r.catalog_item_name ? { name: r.catalog_item_name } : null,
          kiosk: { id: r.org_id, name: r.kiosk_name },
          points: r.points,
          kesValue: r.kes_value,
          status: r.status,
          at: r.created_at,
        })),
        pageRequest(ctx.query, 30),
      );
    },
  },
  {
    method: 'POST',
    path: '/consumer/redemptions',
    access: 'user',
    summary:
      'Reserve a catalogue reward at a counter that stocks it, or ask a counter to take points for goods; confirmed by the account PIN. The counter sees the request; points are taken only when it approves.',
    accepts:
      'channel "catalog" (catalogItemId, kioskId) | "kiosk_goods" (kioskId, points), pin; header Idempotency-Key',
    answers: {
      201: '{ id, channel, catalogItem, kiosk, points, kesValue, status "pending", at }',
      403: NOT_A_CUSTOMER,
      422: 'wrong or missing PIN, unknown channel, counter or reward, reward not stocked there or out of stock, not enough points',
      429: 'too many wrong PINs',
    },
    async handle(ctx) {
      const customer = customerCaller(ctx);
      const { services } = ctx;
      const { db } = services;
      const body = new BodyReader(ctx.body);
      const channel = body.raw('channel');
      if (channel !== 'catalog' && channel !== 'kiosk_goods')
        body.fail('The channel must be "catalog" or "kiosk_goods".');
      const kiosk = findKiosk(services, body.raw('kioskId'));
      if (!kiosk) body.fail('Choose a retailer.');
      const pin = body.raw('pin');
      let points = 0;
      let item: { id: string; name: string; points_cost: number; stock: number | null } | undefined;
      if (channel === 'catalog') {
        const itemId = body.raw('catalogItemId');
        item = db
          .prepare('SELECT * FROM redemption_catalog WHERE id = ?')
          .get(typeof itemId === 'string' ? itemId : '') as typeof item;
        if (!item) body.fail('That reward is not in the catalogue.');
        else points = item.points_cost;
      } else if (channel === 'kiosk_goods') {
        const typed = pointsOf(body.raw('points'));
        if (typed === undefined) body.fail('The points must be a whole number above 0.');
        else points = typed;
      }
      body.done();
      await checkAccountPin(services, customer.userId, pin);
      if (item) {
        if (item.stock !== null && item.stock <= 0)
          throw Problem.validation(['That reward is out of stock.']);
        const stocked = db
          .prepare('SELECT 1 FROM redemption_catalog_stock WHERE item_id = ? AND org_id = ?')
          .get(item.id, kiosk!.id);
        if (!stocked) throw Problem.validation([`${kiosk!.name} does not stock ${item.name}.`]);
      }
      const spendable =
        pointsBalance(services, customer.userId) - pendingPoints(services, customer.userId);
      if (points > spendable) throw Problem.validation([NOT_ENOUGH]);
      const user = db
        .prepare('SELECT full_name, phone FROM users WHERE id = ?')
        .get(customer.userId) as { full_name: string; phone: string };
      const id = `krr-${randomUUID()}`;
      const at = isoNow(services);
      const kesValue = points * POINT_VALUE_KES;
      db.prepare(
        `INSERT INTO kiosk_redemption_requests
           (id, org_id, consumer_user_id, consumer_name, consumer_phone, channel, catalog_item_name, catalog_item_id, points, kes_value, status, created_at)
         VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'pending', ?)`,
      ).run(
        id,
        kiosk!.id,
        customer.userId,
        user.full_name,
        user.phone,
        channel === 'catalog' ? 'catalog' : 'points',
        item?.name ?? null,
        item?.id ?? null,
        points,
        kesValue,
        at,
      );
      return created({
        id,
        channel,
        catalogItem: item ? { name: item.name } : null,
        kiosk: { id: kiosk!.id, name: kiosk!.name },
        points,
        kesValue,
        status: 'pending',
        at,
      });
    },
  },
];

export const consumerPointsArea: Area = { name: 'consumer', routes: pointsRoutes };
