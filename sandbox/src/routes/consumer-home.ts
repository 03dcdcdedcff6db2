import { randomUUID } from 'node:crypto';
import { findUserByPhone } from '../auth/accounts';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { ok, type Area, type RouteContext } from '../http/router';
import { BodyReader, normalisePhone } from '../http/validate';
import { notify } from './notifications';
import { pointsBalance } from './outlet-access';

// The consumer's home: where the customer is, the neighbourhoods, hot deals, a deal's record,
// the points card and inviting a friend.

export const NOT_A_CUSTOMER = 'Only customer accounts can do this.';
export const UNKNOWN_AREA = 'That area is not on Tawindo.';
export const BAD_POSITION = 'lat must be between -90 and 90 and lng between -180 and 180.';
/** Outlets within this many kilometres of the customer count as near. */
export const NEAR_KM = 6;
/** A position this close to a neighbourhood's centre is resolved to it. */
const RESOLVE_KM = 4;

export interface CustomerCaller {
  userId: string;
  fullName: string;
}

/** The signed-in customer, or 403 when the token is for another role. */
export function customerCaller(ctx: RouteContext): CustomerCaller {
  const auth = ctx.user();
  const row = ctx.services.db
    .prepare(
      `SELECT r.role, u.full_name FROM user_roles r JOIN users u ON u.id = r.user_id
       WHERE r.id = ? AND r.user_id = ?`,
    )
    .get(auth.userRoleId, auth.userId) as { role: string; full_name: string } | undefined;
  if (row?.role !== 'consumer') throw Problem.forbidden(NOT_A_CUSTOMER);
  return { userId: auth.userId, fullName: row.full_name };
}

export function distanceKm(a: { lat: number; lng: number }, b: { lat: number; lng: number }) {
  const rad = Math.PI / 180;
  const dLat = (b.lat - a.lat) * rad;
  const dLng = (b.lng - a.lng) * rad;
  const h =
    Math.sin(dLat / 2) ** 2 +
    Math.cos(a.lat * rad) * Math.cos(b.lat * rad) * Math.sin(dLng / 2) ** 2;
  return 2 * 6371 * Math.asin(Math.sqrt(h));
}

interface NeighborhoodRow {
  id: string;
  name: string;
  label: string;
  lat: number;
  lng: number;
}

function neighborhood(db: Db, id: string): NeighborhoodRow | undefined {
  return db.prepare('SELECT * FROM neighborhoods WHERE id = ?').get(id) as
    NeighborhoodRow | undefined;
}

/** Where a customer shops from, as the customer profile reports it. */
export interface CustomerLocation {
  neighborhood: { id: string; name: string; label: string } | null;
  locationLabel: string | null;
  lat: number | null;
  lng: number | null;
}

export function customerLocation(db: Db, userId: string): CustomerLocation {
  const row = db
    .prepare(
      `SELECT l.location_label, l.lat, l.lng, n.id, n.name, n.label
       FROM consumer_locations l LEFT JOIN neighborhoods n ON n.id = l.neighborhood_id
       WHERE l.user_id = ?`,
    )
    .get(userId) as
    | {
        location_label: string | null;
        lat: number | null;
        lng: number | null;
        id: string | null;
        name: string;
        label: string;
      }
    | undefined;
  if (!row) return { neighborhood: null, locationLabel: null, lat: null, lng: null };
  return {
    neighborhood: row.id ? { id: row.id, name: row.name, label: row.label } : null,
    locationLabel: row.location_label,
    lat: row.lat,
    lng: row.lng,
  };
}

/** The point a customer's distances are measured from: the pin, else the area's centre. */
export function customerPoint(db: Db, userId: string): { lat: number; lng: number } | null {
  const location = customerLocation(db, userId);
  if (location.lat !== null && location.lng !== null)
    return { lat: location.lat, lng: location.lng };
  if (location.neighborhood) {
    const row = neighborhood(db, location.neighborhood.id);
    if (row) return { lat: row.lat, lng: row.lng };
  }
  return null;
}

/** The nearest neighbourhood within reach of a position, or null. */
export function resolvePosition(db: Db, point: { lat: number; lng: number }) {
  const rows = db.prepare('SELECT * FROM neighborhoods').all() as NeighborhoodRow[];
  let best: NeighborhoodRow | null = null;
  let bestKm = Infinity;
  for (const row of rows) {
    const km = distanceKm(point, row);
    if (km < bestKm) {
      best = row;
      bestKm = km;
    }
  }
  return best && bestKm <= RESOLVE_KM ? best : null;
}

/** Reads lat and lng as numbers within range, or null when neither is given. */
export function readPosition(
  lat: unknown,
  lng: unknown,
): { lat: number; lng: number } | null | 'invalid' {
  if (
    (lat === null || lat === undefined || lat === '') &&
    (lng === null || lng === undefined || lng === '')
  )
    return null;
  const a = Number(lat);
  const b = Number(lng);
  if (
    typeof lat === 'boolean' ||
    typeof lng === 'boolean' ||
    !Number.isFinite(a) ||
    !Number.isFinite(b) ||
    Math.abs(a) > 90 ||
    Math.abs(b) > 180
  ) {
    return 'invalid';
  }
  return { lat: a, lng: b };
}

/**
 * Sets where the customer shops from: a neighbourhood, or a pin (labelled with the area it falls
 * in, when any). Returns false when the body names neither.
 */
export function updateCustomerLocation(db: Db, userId: string, body: BodyReader): boolean {
  const hasArea = body.has('neighborhoodId');
  const hasPin = body.has('lat') || body.has('lng');
  if (!hasArea && !hasPin) return false;
  if (hasArea) {
    const id = body.raw('neighborhoodId');
    const row = typeof id === 'string' ? neighborhood(db, id) : undefined;
    if (!row) body.fail(UNKNOWN_AREA);
    body.done();
    db.prepare(
      `INSERT INTO consumer_locations (user_id, neighborhood_id, location_label, lat, lng)
       VALUES (?, ?, NULL, NULL, NULL)
       ON CONFLICT (user_id) DO UPDATE SET neighborhood_id = excluded.neighborhood_id,
         location_label = NULL, lat = NULL, lng = NULL`,
    ).run(userId, row!.id);
    return true;
  }
  const point = readPosition(body.raw('lat'), body.raw('lng'));
  if (point === null || point === 'invalid') body.fail(BAD_POSITION);
  body.done();
  const { lat, lng } = point as { lat: number; lng: number };
  const area = resolvePosition(db, { lat, lng });
  db.prepare(
    `INSERT INTO consumer_locations (user_id, neighborhood_id, location_label, lat, lng)
     VALUES (?, ?, ?, ?, ?)
     ON CONFLICT (user_id) DO UPDATE SET neighborhood_id = excluded.neighborhood_id,
       location_label = excluded.location_label, lat = excluded.lat, lng = excluded.lng`,
  ).run(userId, area?.id ?? null, area ? `Near ${area.name}` : 'Pinned location', lat, lng);
  return true;
}

export function causesSupported(db: Db, userId: string): number {
  const row = db
    .prepare('SELECT causes_supported FROM consumer_stats WHERE user_id = ?')
    .get(userId) as { causes_supported: number } | undefined;
  return row?.causes_supported ?? 0;
}

const TIERS = [
  { name: 'Bronze', color: '#b87333', from: 0 },
  { name: 'Silver', color: '#8e9aa6', from: 500 },
  { name: 'Gold', color: '#d4a017', from: 2000 },
  { name: 'Platinum', color: '#5b8fb9', from: 5000 },
];
/** What one point is worth in KES when spent. */
export const POINT_VALUE_KES = 0.5;

export function pointsCard(balance: number) {
  let index = 0;
  while (index + 1 < TIERS.length && balance >= TIERS[index + 1].from) index += 1;
  const tier = TIERS[index];
  const next = TIERS[index + 1] ?? null;
  return {
    balance,
    kesValue: balance * POINT_VALUE_KES,
    tier: { name: tier.name, color: tier.color },
    nextTier: next ? { name: next.name, color: next.color } : null,
    pointsToNext: next ? next.from - balance : null,
  };
}

interface HotDealRow {
  id: string;
  kind: string;
  ref_id: string;
  subtitle: string | null;
  badge: string | null;
  points: number | null;
  name: string;
  price: number | null;
  image_url: string | null;
  emoji: string | null;
  org_id: string | null;
}

const INVITE_TYPES = new Set(['deal', 'product', 'outlet', 'event', 'hotel', 'cause']);
const INVITE_TYPES_TEXT = 'type must be one of deal, product, outlet, event, hotel, cause.';
export const INVITE_SELF = 'You cannot invite yourself.';
export const INVITE_UNKNOWN = 'There is nothing by that id to invite to.';

function inviteTargetExists(db: Db, type: string, refId: string): boolean {
  if (type === 'cause') return refId.length > 0;
  if (type === 'outlet')
    return db.prepare('SELECT 1 FROM consumer_outlets WHERE org_id = ?').get(refId) !== undefined;
  const kinds: Record<string, string[]> = {
    deal: ['deal'],
    product: ['product', 'shop_item'],
    event: ['event'],
    hotel: ['hotel'],
  };
  const allowed = kinds[type] ?? [];
  const row = db.prepare('SELECT kind FROM catalogue_items WHERE id = ?').get(refId) as
    { kind: string } | undefined;
  return row !== undefined && allowed.includes(row.kind);
}

export const consumerHomeArea: Area = {
  name: 'consumer-home',
  routes: [
    {
      method: 'GET',
      path: '/geo/neighborhoods',
      access: 'public',
      summary: 'The neighbourhoods a customer can pick as their area.',
      answers: { 200: 'array of { id, name, label, lat, lng, townId }' },
      handle(ctx) {
        // A neighbourhood without a town of its own lies in Nairobi.
        return ok(
          ctx.services.db
            .prepare(
              `SELECT n.id, n.name, n.label, n.lat, n.lng,
                 COALESCE(t.town_id, 'town-nairobi') AS townId
               FROM neighborhoods n LEFT JOIN neighborhood_towns t ON t.neighborhood_id = n.id
               ORDER BY n.position, n.name`,
            )
            .all(),
        );
      },
    },
    {
      method: 'GET',
      path: '/geo/resolve',
      access: 'user',
      summary: 'The neighbourhood a position falls in.',
      accepts: 'lat, lng (query)',
      answers: {
        200: '{ neighborhoodId, name, label } (all null when no area is near)',
        422: BAD_POSITION,
      },
      handle(ctx) {
        const point = readPosition(ctx.query.get('lat'), ctx.query.get('lng'));
        if (point === null || point === 'invalid') throw Problem.validation([BAD_POSITION]);
        const area = resolvePosition(ctx.services.db, point);
        return ok(
          area
            ? { neighborhoodId: area.id, name: area.name, label: area.label }
            : { neighborhoodId: null, name: null, label: null },
        );
      },
    },
    {
      method: 'GET',
      path: '/consumer/hot-deals',
      access: 'user',
      summary: 'Hot deals: everyone’s, and the chosen neighbourhood’s first.',
      accepts: 'neighborhoodId? (query)',
      answers: {
        200: 'array of { id, kind, refId, title, subtitle, price, badge, points, emoji, imageUrl, kioskId }',
        403: NOT_A_CUSTOMER,
      },
      handle(ctx) {
        customerCaller(ctx);
        const area = ctx.query.get('neighborhoodId');
        const rows = ctx.services.db
          .prepare(
            `SELECT h.*, i.name, i.price, i.image_url, i.emoji, i.org_id FROM hot_deals h
             JOIN catalogue_items i ON i.id = h.ref_id
             WHERE h.neighborhood_id IS NULL OR h.neighborhood_id = ?
             ORDER BY h.neighborhood_id IS NULL, h.position`,
          )
          .all(area ?? '') as HotDealRow[];
        return ok(
          rows.map((r) => ({
            id: r.id,
            kind: r.kind,
            refId: r.ref_id,
            title: r.name,
            subtitle: r.subtitle,
            price: r.price,
            badge: r.badge ?? (r.points ? `+${r.points} pts` : null),
            points: r.points,
            emoji: r.emoji,
            imageUrl: r.image_url,
            kioskId: r.org_id,
          })),
        );
      },
    },
    {
      method: 'GET',
      path: '/consumer/points',
      access: 'user',
      summary: 'The customer’s points balance, its worth and tier.',
      answers: {
        200: '{ balance, kesValue, tier: { name, color }, nextTier, pointsToNext }',
        403: NOT_A_CUSTOMER,
      },
      handle(ctx) {
        const customer = customerCaller(ctx);
        return ok(pointsCard(pointsBalance(ctx.services, customer.userId)));
      },
    },
    {
      method: 'POST',
      path: '/consumer/invites',
      access: 'user',
      summary:
        'Invite a friend to an item: members get a notification, other Kenyan mobiles a WhatsApp message, the rest an SMS.',
      accepts: 'type (deal, product, outlet, event, hotel, cause), refId, phone',
      answers: {
        201: '{ id, channel: "notification" | "whatsapp" | "sms" }',
        403: NOT_A_CUSTOMER,
        422: `${INVITE_TYPES_TEXT} / refId unknown / phone not a phone number / ${INVITE_SELF}`,
      },
      handle(ctx) {
        const customer = customerCaller(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const type = body.raw('type');
        const refId = body.raw('refId');
        const rawPhone = body.raw('phone');
        if (typeof type !== 'string' || !INVITE_TYPES.has(type)) body.fail(INVITE_TYPES_TEXT);
        else if (typeof refId !== 'string' || !inviteTargetExists(db, type, refId))
          body.fail(INVITE_UNKNOWN);
        const phone = typeof rawPhone === 'string' ? normalisePhone(rawPhone) : '';
        if (!/^\+[1-9]\d{7,14}$/.test(phone)) body.fail('Enter their phone number.');
        body.done();
        const friend = findUserByPhone(ctx.services, phone);
        if (friend?.id === customer.userId) throw Problem.validation([INVITE_SELF]);
        const channel = friend ? 'notification' : /^\+2547\d{8}$/.test(phone) ? 'whatsapp' : 'sms';
        const id = `inv-${randomUUID()}`;
        db.prepare(
          `INSERT INTO consumer_invites (id, user_id, type, ref_id, phone, channel, created_at)
           VALUES (?, ?, ?, ?, ?, ?, ?)`,
        ).run(id, customer.userId, type, refId, phone, channel, ctx.services.now());
        if (friend) {
          notify(ctx.services, {
            userId: friend.id,
            title: `${customer.fullName} invited you`,
            body: 'Tap to see what they shared.',
            type: 'invite',
            referenceType: `${type as string}_invite`,
            referenceId: refId as string,
          });
        }
        return { status: 201, data: { id, channel } };
      },
    },
  ],
};
