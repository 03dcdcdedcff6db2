import { randomInt, randomUUID } from 'node:crypto';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { created, ok, page, type Area, type RouteContext } from '../http/router';
import { BodyReader, normalisePhone, pageRequest } from '../http/validate';
import { customerCaller, distanceKm, readPosition } from './consumer-home';
import { DOCUMENT_LABELS, PHOTO_PREFIX } from './identity';
import { checkInAtNode, nodeName } from './parcel-network';

// Parcels sent inside the country: the price rule, booking with an M-Pesa prompt that the
// sandbox control settles, tracking by code and the sender's and receiver's lists.

export const PARCEL_NOT_FOUND = 'Parcel not found';
const QUOTE_TTL_MS = 30 * 60 * 1000;
const INTERNATIONAL_PHONE = /^\+[1-9]\d{7,14}$/;
const MAX_WEIGHT_KG = 50;

/** Handling surcharges, as a share of the base price. */
export const CONDITION_SURCHARGES: Readonly<Record<string, number>> = {
  none: 0,
  fragile: 0.15,
  perishable: 0.2,
  foodstuff: 0.1,
  pharmaceutical: 0.2,
  livestock: 0.6,
  biohazard: 1,
};
const PER_KM = 12;
const PER_EXTRA_KG = 30;

interface TierRow {
  id: string;
  code: string;
  name: string;
  price_factor: number;
  base_minutes: number;
  minutes_per_km: number;
}

interface TypeRow {
  code: string;
  name: string;
  base_price: number;
  max_weight_kg: number;
}

interface AreaRow {
  id: string;
  name: string;
  label: string;
  lat: number;
  lng: number;
}

/**
 * The price of one parcel: the size's base plus a distance and a weight part, times the tier's
 * factor, with the handling surcharge on top; whole shillings.
 */
export function parcelPrice(input: {
  sizeBase: number;
  km: number;
  weight: number;
  tierFactor: number;
  condition: string;
}): { base: number; conditionSurcharge: number; price: number } {
  const extraKg = Math.max(0, input.weight - 1);
  const base = Math.round(
    (input.sizeBase + input.km * PER_KM + extraKg * PER_EXTRA_KG) * input.tierFactor,
  );
  const conditionSurcharge = Math.round(base * (CONDITION_SURCHARGES[input.condition] ?? 0));
  return { base, conditionSurcharge, price: base + conditionSurcharge };
}

function area(db: Db, id: unknown): AreaRow | undefined {
  if (typeof id !== 'string') return undefined;
  return db.prepare('SELECT id, name, label, lat, lng FROM neighborhoods WHERE id = ?').get(id) as
    AreaRow | undefined;
}

function isKiosk(db: Db, id: unknown): boolean {
  if (typeof id !== 'string' || id === '') return false;
  return (
    db
      .prepare(
        "SELECT 1 FROM consumer_outlets c JOIN organisations o ON o.id = c.org_id WHERE c.org_id = ? AND o.kind = 'kiosk'",
      )
      .get(id) !== undefined
  );
}

const CODE_ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';
export function trackingCode(db: Db): string {
  for (;;) {
    let code = 'TW-';
    for (let i = 0; i < 6; i += 1) code += CODE_ALPHABET[randomInt(CODE_ALPHABET.length)];
    if (!db.prepare('SELECT 1 FROM parcels WHERE tracking_code = ?').get(code)) return code;
  }
}

function pin(): string {
  return String(randomInt(10000)).padStart(4, '0');
}

interface ParcelRow {
  id: string;
  tracking_code: string;
  sender_user_id: string | null;
  sender_name: string;
  receiver_name: string;
  receiver_phone: string;
  origin_neighborhood_id: string;
  dest_neighborhood_id: string;
  origin_mode: string;
  dest_mode: string;
  price: number;
  eta_minutes: number;
  status: string;
  payment_status: 'pending' | 'paid' | 'failed';
  payment_phone: string;
  pickup_pin: string | null;
  flagged: number;
  awaiting_rider: number;
  live_tracking: number;
  rider_name: string | null;
  rider_code: string | null;
  rider_phone: string | null;
  rider_vehicle: string | null;
  eta_at: number | null;
  delivered_at: number | null;
  created_at: number;
  base: number;
  condition_surcharge: number;
  size: string;
  weight: number;
  condition: string;
  booked_by_user_id: string | null;
  origin_node_id: string | null;
}

export const STATUS_LABELS: Readonly<Record<string, string>> = {
  awaiting_payment: 'Waiting for payment',
  awaiting_pickup: 'Waiting for the agent to collect it',
  awaiting_dropoff: 'Waiting for you to drop it at the kiosk',
  in_transit: 'On its way',
  at_hub: 'At a Tawindo hub',
  at_node: 'At a Tawindo hub',
  awaiting_dispatch: 'At a Tawindo hub, waiting for its rider',
  held: 'Held at a Tawindo hub',
  out_for_delivery: 'Out for delivery',
  ready_for_collection: 'Ready for collection',
  delivered: 'Delivered',
  cancelled: 'Cancelled',
};

function parcelByCode(db: Db, code: string): ParcelRow | undefined {
  return db
    .prepare('SELECT * FROM parcels WHERE tracking_code = ?')
    .get(code.trim().toUpperCase()) as ParcelRow | undefined;
}

/**
 * A parcel its sender (or the staff member who booked it for a walk-in) may act on: by id or
 * tracking code; others see "not found".
 */
function ownParcel(ctx: RouteContext, idOrCode: string): ParcelRow {
  const { userId } = ctx.user();
  const row =
    (ctx.services.db.prepare('SELECT * FROM parcels WHERE id = ?').get(idOrCode) as
      ParcelRow | undefined) ?? parcelByCode(ctx.services.db, idOrCode);
  if (!row || !bookedBy(row, userId)) throw Problem.notFound(PARCEL_NOT_FOUND);
  return row;
}

function bookedBy(row: ParcelRow, userId: string | undefined): boolean {
  return (
    userId !== undefined && (row.sender_user_id === userId || row.booked_by_user_id === userId)
  );
}

function paymentOf(row: ParcelRow) {
  return { mode: 'stk', phone: row.payment_phone, amount: row.price };
}

function paidDetails(db: Db, row: ParcelRow) {
  return {
    pickup:
      row.origin_mode === 'agent_pickup'
        ? { offered: true, pickupPin: row.pickup_pin }
        : { offered: false, pickupPin: null },
    // A walk-in's parcel booked at a hub is checked in there once paid.
    atNode: row.origin_node_id ? { name: nodeName(db, row.origin_node_id) } : null,
    transfer: null,
    etaMinutes: row.eta_minutes,
  };
}

function bookingAnswer(db: Db, row: ParcelRow) {
  const answer: Record<string, unknown> = {
    id: row.id,
    trackingCode: row.tracking_code,
    paymentStatus: row.payment_status,
    payment: paymentOf(row),
    price: row.price,
  };
  if (row.payment_status === 'paid') {
    const paid = paidDetails(db, row);
    Object.assign(answer, {
      pickup: paid.pickup,
      atNode: paid.atNode,
      transfer: null,
      itinerary: { etaMinutes: row.eta_minutes },
    });
  }
  return answer;
}

function areaName(db: Db, id: string): { name: string } | null {
  const row = area(db, id);
  return row ? { name: row.name } : null;
}

function sentEntry(db: Db, row: ParcelRow) {
  return {
    id: row.id,
    trackingCode: row.tracking_code,
    status: row.status,
    receiverName: row.receiver_name,
    destNeighborhood: areaName(db, row.dest_neighborhood_id),
    flagged: row.flagged === 1,
    awaitingRider: row.awaiting_rider === 1,
  };
}

function trackedAnswer(db: Db, row: ParcelRow) {
  const last = db
    .prepare(
      'SELECT label, area, town, at FROM parcel_handovers WHERE parcel_id = ? ORDER BY at DESC, id DESC LIMIT 1',
    )
    .get(row.id) as
    { label: string; area: string | null; town: string | null; at: number } | undefined;
  return {
    trackingCode: row.tracking_code,
    status: row.status,
    statusLabel: STATUS_LABELS[row.status] ?? null,
    originNeighborhood: areaName(db, row.origin_neighborhood_id),
    destNeighborhood: areaName(db, row.dest_neighborhood_id),
    lastHandover: last ? { ...last, at: new Date(last.at).toISOString() } : null,
    liveTracking: row.live_tracking === 1,
    rider: row.rider_name
      ? {
          name: row.rider_name,
          code: row.rider_code,
          phone: row.rider_phone,
          vehicle: row.rider_vehicle,
        }
      : null,
    eta: row.eta_at ? new Date(row.eta_at).toISOString() : null,
  };
}

function userPhone(db: Db, userId: string): string {
  return (db.prepare('SELECT phone FROM users WHERE id = ?').get(userId) as { phone: string })
    .phone;
}

function identityStatus(db: Db, userId: string): string {
  const row = db.prepare('SELECT status FROM identity_checks WHERE user_id = ?').get(userId) as
    { status: string } | undefined;
  return row?.status ?? 'not_submitted';
}

function readCoordinates(body: BodyReader, latName: string, lngName: string) {
  const point = readPosition(body.raw(latName), body.raw(lngName));
  if (point === 'invalid') {
    body.fail(`${latName} must be between -90 and 90 and ${lngName} between -180 and 180.`);
    return null;
  }
  return point;
}

/** Marks a parcel's payment as the M-Pesa callback would. */
export function settleParcelPayment(
  db: Db,
  row: ParcelRow,
  outcome: 'success' | 'failed',
  now: number,
) {
  if (outcome === 'failed') {
    db.prepare("UPDATE parcels SET payment_status = 'failed' WHERE id = ?").run(row.id);
    return;
  }
  const status = row.origin_mode === 'agent_pickup' ? 'awaiting_pickup' : 'awaiting_dropoff';
  // Booked at a hub: once paid it is in the hub's custody, sorted for its next leg.
  if (row.origin_node_id) {
    db.prepare(
      "UPDATE parcels SET payment_status = 'paid', paid_at = ?, mpesa_receipt = ?, eta_at = ? WHERE id = ?",
    ).run(
      now,
      `S${randomInt(1e9).toString().padStart(9, '0')}`,
      now + row.eta_minutes * 60_000,
      row.id,
    );
    db.prepare(
      'INSERT INTO parcel_handovers (parcel_id, label, area, town, at) VALUES (?, ?, ?, ?, ?)',
    ).run(
      row.id,
      'Booked and paid',
      area(db, row.origin_neighborhood_id)?.name ?? null,
      'Nairobi',
      now,
    );
    checkInAtNode(db, row.id, row.origin_node_id, now);
    return;
  }
  db.prepare(
    `UPDATE parcels SET payment_status = 'paid', status = ?, paid_at = ?, mpesa_receipt = ?,
       awaiting_rider = ?, eta_at = ? WHERE id = ?`,
  ).run(
    status,
    now,
    `S${randomInt(1e9).toString().padStart(9, '0')}`,
    row.origin_mode === 'agent_pickup' ? 1 : 0,
    now + row.eta_minutes * 60_000,
    row.id,
  );
  db.prepare(
    'INSERT INTO parcel_handovers (parcel_id, label, area, town, at) VALUES (?, ?, ?, ?, ?)',
  ).run(
    row.id,
    'Booked and paid',
    area(db, row.origin_neighborhood_id)?.name ?? null,
    'Nairobi',
    now,
  );
}

function receiptText(db: Db, row: ParcelRow & { mpesa_receipt?: string | null }): string {
  const lines = [
    'Tawindo parcel receipt',
    '',
    `Tracking code: ${row.tracking_code}`,
    `Booked: ${new Date(row.created_at).toISOString()}`,
    `From: ${area(db, row.origin_neighborhood_id)?.label ?? ''}`,
    `To: ${area(db, row.dest_neighborhood_id)?.label ?? ''}`,
    `Sender: ${row.sender_name}`,
    `Recipient: ${row.receiver_name} (${row.receiver_phone})`,
    `Package: ${row.size}, ${row.weight} kg, ${row.condition === 'none' ? 'standard' : row.condition}`,
    '',
    `Base: KES ${row.base}`,
    `Handling: KES ${row.condition_surcharge}`,
    `Total: KES ${row.price}`,
    `Payment: ${row.payment_status}${row.mpesa_receipt ? ` (M-Pesa ${row.mpesa_receipt})` : ''}`,
    '',
  ];
  return lines.join('\n');
}

/** Who books a parcel, for whom, and where it is handed in. */
export interface BookingParty {
  /** Whose quote the booking must use: the caller's. */
  quoteUserId: string;
  /** The sender with an account (a consumer booking for themselves); absent for a walk-in. */
  sender?: { userId: string; name: string; phone: string };
  /** Staff booking for a walk-in sender, who is read from the body with the ID they showed. */
  walkIn?: { bookedByUserId: string; originNodeId?: string; originKioskId?: string };
}

/**
 * What a walk-in sender must show at the counter: nothing when their account's ID is
 * verified, a look at it when it was sent but not yet verified, else a written record.
 */
export function walkInIdentity(db: Db, phone: string): { needs: string; documentLabel?: string } {
  const user = db.prepare('SELECT id FROM users WHERE phone = ?').get(normalisePhone(phone)) as
    { id: string } | undefined;
  const row = user
    ? (db
        .prepare('SELECT status, document_type FROM identity_checks WHERE user_id = ?')
        .get(user.id) as { status: string; document_type: string | null } | undefined)
    : undefined;
  if (row?.status === 'verified') return { needs: 'nothing' };
  const documentLabel = row?.document_type ? DOCUMENT_LABELS[row.document_type] : undefined;
  if (row && row.status !== 'not_submitted') return { needs: 'check', documentLabel };
  return { needs: 'record' };
}

/**
 * Reads a booking request, checks it against its quote and stores the parcel awaiting its
 * M-Pesa payment; answers the booking. Used by consumers and by staff booking walk-ins.
 */
export function insertBooking(ctx: RouteContext, party: BookingParty) {
  const { db } = ctx.services;
  const body = new BodyReader(ctx.body);
  const quoteId = body.raw('quoteId');
  const quote = (
    typeof quoteId === 'string'
      ? db
          .prepare('SELECT * FROM parcel_quotes WHERE id = ? AND user_id = ?')
          .get(quoteId, party.quoteUserId)
      : undefined
  ) as
    | {
        id: string;
        tier_id: string;
        origin_neighborhood_id: string;
        dest_neighborhood_id: string;
        size: string;
        weight: number;
        condition: string;
        base: number;
        condition_surcharge: number;
        price: number;
        eta_minutes: number;
        created_at: number;
      }
    | undefined;
  if (!quote || ctx.services.now() - quote.created_at > QUOTE_TTL_MS)
    body.fail('That price has expired — get a new quote.');
  const walkIn = party.walkIn;
  let sender = party.sender ?? { userId: '', name: '', phone: '' };
  let senderId: { number: string | null; name: string | null } = { number: null, name: null };
  if (walkIn) {
    const name = body.text('senderName', { missing: "Enter the sender's name.", max: 120 });
    const raw = body.raw('senderPhone');
    const phone = typeof raw === 'string' ? normalisePhone(raw) : '';
    if (!INTERNATIONAL_PHONE.test(phone))
      body.fail("Enter the sender's phone number, for example +254712345678.");
    sender = { userId: '', name, phone };
    const needs = INTERNATIONAL_PHONE.test(phone) ? walkInIdentity(db, phone).needs : 'nothing';
    const idNumber = body.raw('senderIdNumber');
    const idName = body.raw('senderIdName');
    if (needs !== 'nothing') {
      if (typeof idNumber !== 'string' || idNumber.trim().length < 4)
        body.fail("Enter the number on the sender's ID.");
      else senderId = { number: idNumber.trim(), name: null };
    }
    if (needs === 'record') {
      if (typeof idName !== 'string' || idName.trim().length < 3)
        body.fail("Enter the name on the sender's ID.");
      else senderId = { ...senderId, name: idName.trim() };
    }
  }
  const receiverName = body.text('receiverName', {
    missing: "Enter the recipient's name.",
    max: 120,
  });
  const rawPhone = body.raw('receiverPhone');
  const receiverPhone = typeof rawPhone === 'string' ? normalisePhone(rawPhone) : '';
  if (!INTERNATIONAL_PHONE.test(receiverPhone))
    body.fail("Enter the recipient's phone number, for example +254712345678.");
  // A walk-in's parcel is handed in where it is booked; a consumer says how it reaches us.
  const originKioskId = walkIn ? (walkIn.originKioskId ?? null) : body.raw('originKioskId');
  const originMode =
    walkIn || (originKioskId !== undefined && originKioskId !== null)
      ? 'kiosk_dropoff'
      : 'agent_pickup';
  if (!walkIn && originMode === 'kiosk_dropoff' && !isKiosk(db, originKioskId))
    body.fail('Pick the drop-off kiosk from the list.');
  const originAddress = walkIn
    ? undefined
    : body.optionalText(
        'originAddress',
        300,
        'The pickup address can have at most 300 characters.',
      );
  const originPin = walkIn ? null : readCoordinates(body, 'originLat', 'originLng');
  const destKioskId = body.raw('destKioskId');
  const destMode =
    destKioskId !== undefined && destKioskId !== null ? 'kiosk_pickup' : 'agent_delivery';
  let destAddress: string | undefined;
  if (destMode === 'kiosk_pickup') {
    if (!isKiosk(db, destKioskId)) body.fail('Pick the kiosk where the recipient collects.');
  } else {
    destAddress = body.text('destAddress', {
      missing: "Add the recipient's address / directions.",
      max: 300,
      tooLong: 'The address can have at most 300 characters.',
    });
  }
  const destPin = readCoordinates(body, 'destLat', 'destLng');
  if (body.raw('paymentMethod') !== 'mpesa') body.fail('Parcels are paid by M-Pesa.');
  const description = body.optionalText(
    'appearanceDescription',
    300,
    'The description can have at most 300 characters.',
  );
  const imageUrl = body.raw('imageUrl');
  if (
    imageUrl !== undefined &&
    (typeof imageUrl !== 'string' || !imageUrl.startsWith(PHOTO_PREFIX))
  )
    body.fail('The photo must be one uploaded to Tawindo.');
  if (!description && typeof imageUrl !== 'string')
    body.fail('Add a description or a photo of the parcel.');
  if (body.raw('legalityConfirmed') !== true) body.fail('Confirm the contents are legal.');
  body.done();
  if (db.prepare('SELECT 1 FROM parcels WHERE quote_id = ?').get(quote!.id))
    throw Problem.conflict('That quote was already booked — get a new quote.');

  const id = randomUUID();
  const code = trackingCode(db);
  db.prepare(
    `INSERT INTO parcels (id, tracking_code, sender_user_id, quote_id, sender_name, sender_phone, receiver_name, receiver_phone,
       origin_neighborhood_id, dest_neighborhood_id, origin_mode, origin_address, origin_lat, origin_lng, origin_kiosk_id,
       dest_mode, dest_address, dest_lat, dest_lng, dest_kiosk_id, tier_id, size, weight, condition, description, image_url,
       contains_batteries, base, condition_surcharge, price, eta_minutes, status, payment_status, payment_phone, pickup_pin, created_at,
       booked_by_user_id, origin_node_id, sender_id_number, sender_id_name)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'awaiting_payment', 'pending', ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    id,
    code,
    sender.userId || null,
    quote!.id,
    sender.name,
    sender.phone,
    receiverName,
    receiverPhone,
    quote!.origin_neighborhood_id,
    quote!.dest_neighborhood_id,
    originMode,
    originMode === 'agent_pickup' ? (originAddress ?? null) : null,
    originMode === 'agent_pickup' ? (originPin?.lat ?? null) : null,
    originMode === 'agent_pickup' ? (originPin?.lng ?? null) : null,
    originMode === 'kiosk_dropoff' ? (originKioskId ?? null) : null,
    destMode,
    destAddress ?? null,
    destMode === 'agent_delivery' ? (destPin?.lat ?? null) : null,
    destMode === 'agent_delivery' ? (destPin?.lng ?? null) : null,
    destMode === 'kiosk_pickup' ? destKioskId : null,
    quote!.tier_id,
    quote!.size,
    quote!.weight,
    quote!.condition,
    description ?? null,
    typeof imageUrl === 'string' ? imageUrl : null,
    body.raw('containsBatteries') === true ? 1 : 0,
    quote!.base,
    quote!.condition_surcharge,
    quote!.price,
    quote!.eta_minutes,
    sender.phone,
    pin(),
    ctx.services.now(),
    walkIn?.bookedByUserId ?? null,
    walkIn?.originNodeId ?? null,
    senderId.number,
    senderId.name,
  );
  const row = db.prepare('SELECT * FROM parcels WHERE id = ?').get(id) as ParcelRow;
  return bookingAnswer(db, row);
}

export const parcelsArea: Area = {
  name: 'parcels',
  routes: [
    {
      method: 'GET',
      path: '/parcels/service-tiers',
      access: 'user',
      summary: 'The speeds a parcel can travel at, in the service order.',
      answers: { 200: 'array of { id, code, name }' },
      handle(ctx) {
        return ok(
          ctx.services.db
            .prepare('SELECT id, code, name FROM parcel_service_tiers ORDER BY position')
            .all(),
        );
      },
    },
    {
      method: 'GET',
      path: '/parcels/service-types',
      access: 'user',
      summary: 'The package sizes, in the service order.',
      answers: { 200: 'array of { code, name, maxWeightKg }' },
      handle(ctx) {
        return ok(
          ctx.services.db
            .prepare(
              'SELECT code, name, max_weight_kg AS maxWeightKg FROM parcel_service_types ORDER BY position',
            )
            .all(),
        );
      },
    },
    {
      method: 'POST',
      path: '/parcels/quote',
      access: 'user',
      summary:
        'Price a parcel: size base + 12 KES/km between the areas + 30 KES per kg above 1, times the tier factor, plus the handling surcharge. Kept 30 minutes.',
      accepts:
        'weight, serviceTierId, originNeighborhoodId, destNeighborhoodId, packages [{ serviceTypeCode, weight, condition }]',
      answers: {
        200: '{ quoteId, price, breakdown { base, conditionSurcharge }, etaMinutes }',
        422: 'a missing or unknown area, tier, size or condition, the same area twice, or a bad weight',
      },
      handle(ctx) {
        const { db } = ctx.services;
        const { userId } = ctx.user();
        const body = new BodyReader(ctx.body);
        const origin = area(db, body.raw('originNeighborhoodId'));
        const dest = area(db, body.raw('destNeighborhoodId'));
        if (!origin || !dest) body.fail('Pick where the parcel goes from and to.');
        else if (origin.id === dest.id) body.fail('From and To must differ.');
        const tierId = body.raw('serviceTierId');
        const tier = (
          typeof tierId === 'string'
            ? db.prepare('SELECT * FROM parcel_service_tiers WHERE id = ?').get(tierId)
            : undefined
        ) as TierRow | undefined;
        if (!tier) body.fail('Pick a speed.');
        const weight = Number(body.raw('weight'));
        if (typeof body.raw('weight') !== 'number' || !(weight > 0))
          body.fail('Enter the weight in kilograms.');
        else if (weight > MAX_WEIGHT_KG)
          body.fail(`A parcel can weigh at most ${MAX_WEIGHT_KG} kg.`);
        const packages = body.raw('packages');
        const first = Array.isArray(packages) && packages.length === 1 ? packages[0] : null;
        const size = (
          first && typeof first.serviceTypeCode === 'string'
            ? db
                .prepare('SELECT * FROM parcel_service_types WHERE code = ?')
                .get(first.serviceTypeCode)
            : undefined
        ) as TypeRow | undefined;
        const condition = first && typeof first.condition === 'string' ? first.condition : '';
        if (!first) body.fail('Describe the one package: its size, weight and handling.');
        else {
          if (!size) body.fail('That package size is not offered.');
          if (!(condition in CONDITION_SURCHARGES))
            body.fail('That special handling is not offered.');
        }
        if (size && weight > size.max_weight_kg)
          body.fail(`A ${size.code} package can weigh at most ${size.max_weight_kg} kg.`);
        body.done();
        const km = distanceKm(origin!, dest!);
        const { base, conditionSurcharge, price } = parcelPrice({
          sizeBase: size!.base_price,
          km,
          weight,
          tierFactor: tier!.price_factor,
          condition,
        });
        const etaMinutes = Math.round(tier!.base_minutes + km * tier!.minutes_per_km);
        const id = randomUUID();
        db.prepare(
          `INSERT INTO parcel_quotes (id, user_id, tier_id, origin_neighborhood_id, dest_neighborhood_id, size, weight, condition, base, condition_surcharge, price, eta_minutes, created_at)
           VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
        ).run(
          id,
          userId,
          tier!.id,
          origin!.id,
          dest!.id,
          size!.code,
          weight,
          condition,
          base,
          conditionSurcharge,
          price,
          etaMinutes,
          ctx.services.now(),
        );
        return ok({ quoteId: id, price, breakdown: { base, conditionSurcharge }, etaMinutes });
      },
    },
    {
      method: 'GET',
      path: '/parcels/mine',
      access: 'user',
      summary: 'Parcels the caller sent, newest first.',
      accepts: 'page?, perPage?',
      answers: {
        200: 'page of { id, trackingCode, status, receiverName, destNeighborhood { name }, flagged, awaitingRider }',
      },
      handle(ctx) {
        const { userId } = ctx.user();
        const { db } = ctx.services;
        const rows = db
          .prepare(
            'SELECT * FROM parcels WHERE sender_user_id = ? ORDER BY created_at DESC, rowid DESC',
          )
          .all(userId) as ParcelRow[];
        return page(
          rows.map((row) => sentEntry(db, row)),
          pageRequest(ctx.query, 50),
        );
      },
    },
    {
      method: 'GET',
      path: '/parcels/received',
      access: 'user',
      summary: "Paid parcels sent to the caller's phone number, newest first.",
      accepts: 'page?, perPage?',
      answers: {
        200: 'page of { id, trackingCode, status, senderName, originNeighborhood { name }, deliveredAt }',
      },
      handle(ctx) {
        const { userId } = ctx.user();
        const { db } = ctx.services;
        const rows = db
          .prepare(
            "SELECT * FROM parcels WHERE receiver_phone = ? AND payment_status = 'paid' ORDER BY created_at DESC, rowid DESC",
          )
          .all(userPhone(db, userId)) as ParcelRow[];
        return page(
          rows.map((row) => ({
            id: row.id,
            trackingCode: row.tracking_code,
            status: row.status,
            senderName: row.sender_name,
            originNeighborhood: areaName(db, row.origin_neighborhood_id),
            deliveredAt: row.delivered_at ? new Date(row.delivered_at).toISOString() : null,
          })),
          pageRequest(ctx.query, 50),
        );
      },
    },
    {
      method: 'POST',
      path: '/parcels',
      access: 'user',
      summary:
        'Book a quoted parcel and send the M-Pesa prompt to the caller (settled through POST /_sandbox/parcels/{code}/payment). Replays with the same Idempotency-Key.',
      accepts:
        'quoteId, receiverName, receiverPhone, originKioskId | originAddress? originLat? originLng?, destKioskId | destAddress destLat? destLng?, paymentMethod "mpesa", packages, appearanceDescription?, imageUrl?, legalityConfirmed, containsBatteries; header Idempotency-Key',
      answers: {
        201: '{ id, trackingCode, paymentStatus "pending", payment { mode "stk", phone, amount }, price }',
        403: 'not a customer, or the customer has not sent their ID',
        409: 'the quote was already booked',
        422: 'a missing, expired or foreign quote, or a missing or bad field',
      },
      handle(ctx) {
        const { db } = ctx.services;
        const caller = customerCaller(ctx);
        if (identityStatus(db, caller.userId) === 'not_submitted')
          throw Problem.forbidden(
            'Send us your ID first — a rider checks it when they collect the parcel.',
          );
        return created(
          insertBooking(ctx, {
            quoteUserId: caller.userId,
            sender: {
              userId: caller.userId,
              name: caller.fullName,
              phone: userPhone(db, caller.userId),
            },
          }),
        );
      },
    },
    {
      method: 'GET',
      path: '/parcels/:id/payment-status',
      access: 'user',
      summary:
        "The booking's payment: pending, paid (then booked, with the pickup PIN and ETA) or failed.",
      answers: {
        200: '{ paymentStatus, booked, pickup?, atNode?, transfer?, etaMinutes? }',
        404: 'no such parcel of the caller',
      },
      handle(ctx) {
        const row = ownParcel(ctx, ctx.params.id);
        if (row.payment_status !== 'paid')
          return ok({ paymentStatus: row.payment_status, booked: false });
        return ok({ paymentStatus: 'paid', booked: true, ...paidDetails(ctx.services.db, row) });
      },
    },
    {
      method: 'POST',
      path: '/parcels/:id/payment/retry',
      access: 'user',
      summary: 'Send a fresh M-Pesa prompt for an unpaid booking.',
      accepts: '{}',
      answers: {
        200: 'the payment { mode "stk", phone, amount }',
        404: 'no such parcel of the caller',
        409: 'the parcel is already paid',
      },
      handle(ctx) {
        const row = ownParcel(ctx, ctx.params.id);
        if (row.payment_status === 'paid') throw Problem.conflict('This parcel is already paid.');
        ctx.services.db
          .prepare("UPDATE parcels SET payment_status = 'pending' WHERE id = ?")
          .run(row.id);
        return ok(paymentOf(row));
      },
    },
    {
      method: 'GET',
      path: '/parcels/:code/receipt',
      access: 'user',
      summary: "The parcel's receipt as a text file (its sender only).",
      answers: { 200: 'text/plain attachment', 404: 'no such parcel of the caller' },
      handle(ctx) {
        const row = ownParcel(ctx, ctx.params.code);
        return {
          headers: {
            'Content-Disposition': `attachment; filename="tawindo-parcel-${row.tracking_code}.txt"`,
          },
          file: {
            contentType: 'text/plain; charset=utf-8',
            bytes: Buffer.from(receiptText(ctx.services.db, row), 'utf8'),
          },
        };
      },
    },
    {
      method: 'GET',
      path: '/parcels/:code',
      access: 'user',
      summary: 'Track a parcel by its code: status, route, last hand-over, rider and ETA.',
      answers: {
        200: '{ trackingCode, status, statusLabel, originNeighborhood, destNeighborhood, lastHandover, liveTracking, rider, eta }',
        404: 'no parcel has that code',
      },
      handle(ctx) {
        ctx.user();
        const row = parcelByCode(ctx.services.db, ctx.params.code);
        // Unpaid bookings are not parcels yet for anyone but their sender.
        if (!row || (row.payment_status !== 'paid' && !bookedBy(row, ctx.auth?.userId)))
          throw Problem.notFound(PARCEL_NOT_FOUND);
        return ok(trackedAnswer(ctx.services.db, row));
      },
    },
    {
      method: 'GET',
      path: '/geo/nearby',
      access: 'public',
      summary: 'Kiosks within radiusKm of a point, nearest first, optionally matching a name.',
      accepts:
        'type "kiosk", lat, lng, radiusKm? (default 25, at most 100), limit? (default 20, at most 50), q?, outletCategoryId? (id or code)',
      answers: {
        200: 'array of { id, name, code, outletCategory, categoryId, distanceKm, lat, lng }',
        422: 'a bad type or point',
      },
      handle(ctx) {
        const q = ctx.query;
        const point = readPosition(q.get('lat'), q.get('lng'));
        const errors: string[] = [];
        if (q.get('type') !== 'kiosk') errors.push('type must be "kiosk".');
        if (point === null || point === 'invalid')
          errors.push('lat must be between -90 and 90 and lng between -180 and 180.');
        if (errors.length > 0) throw Problem.validation(errors);
        const radius = Math.min(100, Math.max(0, Number(q.get('radiusKm') ?? 25) || 25));
        const limit = Math.min(50, Math.max(1, Number.parseInt(q.get('limit') ?? '20', 10) || 20));
        const search = (q.get('q') ?? '').trim().toLowerCase();
        const rows = ctx.services.db
          .prepare(
            `SELECT o.id, o.name, c.lat, c.lng, ks.code, c.category_code AS outletCategory, oc.id AS categoryId
             FROM consumer_outlets c JOIN organisations o ON o.id = c.org_id
             LEFT JOIN kiosk_settings ks ON ks.org_id = c.org_id
             LEFT JOIN outlet_categories oc ON oc.code = c.category_code
             WHERE o.kind = 'kiosk'`,
          )
          .all() as Array<{
          id: string;
          name: string;
          lat: number;
          lng: number;
          code: string | null;
          outletCategory: string;
          categoryId: number | null;
        }>;
        const category = q.get('outletCategoryId');
        const near = rows
          .map((row) => ({
            ...row,
            distanceKm:
              Math.round(distanceKm(point as { lat: number; lng: number }, row) * 10) / 10,
          }))
          .filter(
            (row) =>
              row.distanceKm <= radius &&
              (!search || row.name.toLowerCase().includes(search)) &&
              (!category || String(row.categoryId) === category || row.outletCategory === category),
          )
          .sort((a, b) => a.distanceKm - b.distanceKm || a.name.localeCompare(b.name))
          .slice(0, limit);
        return ok(near);
      },
    },
  ],
};

export const parcelControlsArea: Area = {
  name: 'parcel-controls',
  controls: true,
  routes: [
    {
      method: 'POST',
      path: '/_sandbox/parcels/:code/payment',
      access: 'public',
      summary:
        'Settle the pending M-Pesa prompt of a booked parcel as the callback would: paid ("success") or declined ("failed").',
      accepts: 'outcome ("success" | "failed")',
      answers: {
        200: '{ trackingCode, paymentStatus }',
        404: 'no such parcel',
        409: 'the payment is not pending',
        422: 'outcome missing or unknown',
      },
      handle(ctx) {
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const outcome = body.raw('outcome');
        if (outcome !== 'success' && outcome !== 'failed')
          body.fail('outcome must be "success" or "failed".');
        body.done();
        const row = parcelByCode(db, ctx.params.code);
        if (!row) throw Problem.notFound(PARCEL_NOT_FOUND);
        if (row.payment_status !== 'pending')
          throw Problem.conflict(`The payment is ${row.payment_status}, not pending.`);
        settleParcelPayment(db, row, outcome as 'success' | 'failed', ctx.services.now());
        const after = parcelByCode(db, row.tracking_code)!;
        return ok({ trackingCode: after.tracking_code, paymentStatus: after.payment_status });
      },
    },
  ],
};
