import { randomInt, randomUUID } from 'node:crypto';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { ok, page, type Area, type RouteContext } from '../http/router';
import { pageRequest } from '../http/validate';
import type { Services } from '../services';
import {
  agentCaller,
  agentProfile,
  handoverPin,
  JOB_NOT_FOUND,
  mayReceiveOffers,
  recordEarning,
  type AgentCaller,
} from './agent-access';
import { DOCUMENT_LABELS } from './identity';
import { parcelDelivered } from './long-haul';
import { moveWallet } from './outlet-access';
import { carryToNode, nodeName, recordHandover } from './parcel-network';

// Parcel legs for field agents: a waiting parcel is offered to agents who may take jobs; the
// agent collects it from the sender against the sender's PIN (and their ID), carries it to the
// hub that serves its area (the hub takes it against the drop-off PIN), and delivers the last
// mile a hub dispatched to them against the recipient's PIN.

export const PICKUP_FEE = 80;
export const DELIVERY_FEE = 120;
export const WRONG_SENDER_PIN = 'That PIN is not right — ask the sender to read it again.';
export const WRONG_RECIPIENT_PIN = 'That PIN is not right — ask the recipient to read it again.';
export const ID_MISMATCH = 'That ID number does not match the one they sent us.';

interface LegRow {
  id: string;
  parcel_id: string;
  agent_id: string;
  type: 'pickup' | 'delivery';
  status: string;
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
  origin_address: string | null;
  origin_lat: number | null;
  origin_lng: number | null;
  origin_kiosk_id: string | null;
  dest_address: string | null;
  dest_lat: number | null;
  dest_lng: number | null;
  dest_kiosk_id: string | null;
  weight: number;
  contains_batteries: number;
  description: string | null;
  status: string;
  pickup_pin: string | null;
  delivery_pin: string | null;
  carrier_agent_id: string | null;
  dropoff_node_id: string | null;
  dropoff_pin: string | null;
}

function parcelOf(db: Db, id: string): ParcelRow {
  return db.prepare('SELECT * FROM parcels WHERE id = ?').get(id) as ParcelRow;
}

function named(db: Db, table: 'neighborhoods' | 'organisations', id: string | null) {
  if (!id) return null;
  const row = db.prepare(`SELECT name FROM ${table} WHERE id = ?`).get(id) as
    { name: string } | undefined;
  return row ? { name: row.name } : null;
}

/** Whether the agent has collected the parcel of a pickup leg and carries it to a hub. */
function carrying(parcel: ParcelRow, agentId: string): boolean {
  return parcel.carrier_agent_id === agentId && parcel.status === 'in_transit';
}

/** The stage shown to the agent: "pickup", "hub_dropoff" once collected, or "delivery". */
function legType(leg: LegRow, parcel: ParcelRow): string {
  if (leg.type === 'delivery') return 'delivery';
  return carrying(parcel, leg.agent_id) ? 'hub_dropoff' : 'pickup';
}

function legView(db: Db, leg: LegRow) {
  const p = parcelOf(db, leg.parcel_id);
  const type = legType(leg, p);
  return {
    id: leg.id,
    type,
    status: leg.status,
    parcel: {
      trackingCode: p.tracking_code,
      originNeighborhood: named(db, 'neighborhoods', p.origin_neighborhood_id),
      destNeighborhood: named(db, 'neighborhoods', p.dest_neighborhood_id),
      originKiosk: named(db, 'organisations', p.origin_kiosk_id),
      destKiosk: named(db, 'organisations', p.dest_kiosk_id),
      originAddress: p.origin_address,
      destAddress: p.dest_address,
      originLat: p.origin_lat,
      originLng: p.origin_lng,
      destLat: p.dest_lat,
      destLng: p.dest_lng,
      weight: p.weight,
      containsBatteries: p.contains_batteries === 1,
      appearanceDescription: p.description,
    },
    dropOff:
      type === 'hub_dropoff' && p.dropoff_node_id
        ? { nodeName: nodeName(db, p.dropoff_node_id), pin: p.dropoff_pin }
        : null,
  };
}

/**
 * Offers each paid parcel that waits for its agent to this agent, unless another agent holds
 * an offer for it, this agent declined it, or it is heavier than the agent carries.
 */
function offerWaitingParcels(services: Services, caller: AgentCaller): void {
  if (!mayReceiveOffers(services, caller.userId)) return;
  const { db } = services;
  const limit = agentProfile(db, caller.userId)?.max_weight_kg ?? null;
  const waiting = db
    .prepare(
      `SELECT p.id, p.weight FROM parcels p
       WHERE p.payment_status = 'paid' AND p.status = 'awaiting_pickup' AND p.origin_mode = 'agent_pickup'
         AND NOT EXISTS (SELECT 1 FROM parcel_legs l WHERE l.parcel_id = p.id AND l.type = 'pickup'
           AND (l.status IN ('offered', 'accepted', 'done') OR (l.status = 'declined' AND l.agent_id = ?)))
       ORDER BY p.created_at`,
    )
    .all(caller.userId) as Array<{ id: string; weight: number }>;
  const offer = db.prepare(
    `INSERT INTO parcel_legs (id, parcel_id, agent_id, type, status, node_id, created_at)
     VALUES (?, ?, ?, 'pickup', 'offered', NULL, ?)`,
  );
  for (const parcel of waiting) {
    if (limit !== null && parcel.weight > limit) continue;
    offer.run(randomUUID(), parcel.id, caller.userId, services.now());
  }
}

/** Texts the recipient the PIN they give the rider, once a rider sets out with the parcel. */
function ensureDeliveryPin(services: Services, parcel: ParcelRow): string {
  if (parcel.delivery_pin) return parcel.delivery_pin;
  const pin = String(randomInt(10000)).padStart(4, '0');
  services.db.prepare('UPDATE parcels SET delivery_pin = ? WHERE id = ?').run(pin, parcel.id);
  const text = `Your Tawindo parcel ${parcel.tracking_code} is on its way. Give the rider the PIN ${pin} when it reaches you.`;
  services.sms.push({
    phone: parcel.receiver_phone,
    purpose: 'parcel_delivery',
    code: pin,
    text,
    sentAt: services.now(),
  });
  services.log(`[sms] to ${parcel.receiver_phone}: ${text}`);
  return pin;
}

function myLeg(db: Db, caller: AgentCaller, id: string, status: string): LegRow {
  const leg = db
    .prepare('SELECT * FROM parcel_legs WHERE id = ? AND agent_id = ? AND status = ?')
    .get(id, caller.userId, status) as LegRow | undefined;
  if (!leg) throw Problem.notFound(JOB_NOT_FOUND);
  return leg;
}

/** Who hands over or receives the parcel at this leg, as a user of the platform, if any. */
function counterpartUserId(db: Db, leg: LegRow, parcel: ParcelRow): string | null {
  if (leg.type === 'pickup') return parcel.sender_user_id;
  const row = db.prepare('SELECT id FROM users WHERE phone = ?').get(parcel.receiver_phone) as
    { id: string } | undefined;
  return row?.id ?? null;
}

interface IdentityRow {
  status: string;
  document_type: string | null;
  document_number: string | null;
  counter_checked_at: number | null;
}

/**
 * What the agent asks of the person: nothing once their ID was checked in person; the number
 * on the ID they sent us when it was verified; else their ID written down.
 */
function idRequirement(db: Db, leg: LegRow, parcel: ParcelRow) {
  const userId = counterpartUserId(db, leg, parcel);
  const row = userId
    ? (db.prepare('SELECT * FROM identity_checks WHERE user_id = ?').get(userId) as
        IdentityRow | undefined)
    : undefined;
  if (row?.status === 'verified' && row.counter_checked_at !== null)
    return { needs: 'nothing', documentLabel: null, userId, row };
  if (row?.status === 'verified')
    return {
      needs: 'check',
      documentLabel: row.document_type ? DOCUMENT_LABELS[row.document_type] : null,
      userId,
      row,
    };
  return { needs: 'record', documentLabel: null, userId, row };
}

/** Checks or records the ID the agent typed, as the requirement asks. */
function applyIdCheck(
  ctx: RouteContext,
  caller: AgentCaller,
  leg: LegRow,
  parcel: ParcelRow,
): void {
  const { db } = ctx.services;
  const need = idRequirement(db, leg, parcel);
  if (need.needs === 'nothing') return;
  const body = (ctx.body ?? {}) as Record<string, unknown>;
  const number = typeof body.idNumber === 'string' ? body.idNumber.trim().toUpperCase() : '';
  if (number.length < 4) throw Problem.validation(['Type the number printed on their ID.']);
  if (need.needs === 'check') {
    if (number !== (need.row?.document_number ?? '').toUpperCase())
      throw Problem.validation([ID_MISMATCH]);
    db.prepare('UPDATE identity_checks SET counter_checked_at = ? WHERE user_id = ?').run(
      ctx.services.now(),
      need.userId,
    );
    return;
  }
  const name = typeof body.idName === 'string' ? body.idName.trim() : '';
  if (name.length < 3) throw Problem.validation(['Write the name exactly as the ID reads it.']);
  db.prepare(
    'INSERT INTO agent_id_records (leg_id, parcel_id, agent_user_id, id_number, id_name, at) VALUES (?, ?, ?, ?, ?, ?)',
  ).run(leg.id, parcel.id, caller.userId, number, name, ctx.services.now());
}

function pay(services: Services, caller: AgentCaller, kind: string, id: string, amount: number) {
  recordEarning(services, { userId: caller.userId, kind, referenceId: id, amount });
  moveWallet(services, {
    ownerId: caller.userId,
    type: 'delivery_earning',
    direction: 'credit',
    amount,
  });
}

/** The agent's parcel stops: senders to collect from, hubs to drop at, doors to deliver to. */
export function parcelStops(db: Db, userId: string) {
  const legs = db
    .prepare(
      "SELECT * FROM parcel_legs WHERE agent_id = ? AND status = 'accepted' ORDER BY created_at",
    )
    .all(userId) as LegRow[];
  return legs.map((leg) => {
    const p = parcelOf(db, leg.parcel_id);
    const type = legType(leg, p);
    if (type === 'pickup')
      return {
        kind: 'pickup' as const,
        locationName:
          p.origin_address ??
          named(db, 'neighborhoods', p.origin_neighborhood_id)?.name ??
          'Sender',
        lat: p.origin_lat,
        lng: p.origin_lng,
        trackingCode: p.tracking_code,
      };
    if (type === 'hub_dropoff') {
      const hub = p.dropoff_node_id
        ? (db
            .prepare(
              'SELECT a.lat, a.lng FROM parcel_nodes n JOIN neighborhoods a ON a.id = n.neighborhood_id WHERE n.org_id = ?',
            )
            .get(p.dropoff_node_id) as { lat: number; lng: number } | undefined)
        : undefined;
      return {
        kind: 'delivery' as const,
        locationName: p.dropoff_node_id ? nodeName(db, p.dropoff_node_id) : 'Hub',
        lat: hub?.lat ?? null,
        lng: hub?.lng ?? null,
        trackingCode: p.tracking_code,
      };
    }
    return {
      kind: 'delivery' as const,
      locationName: p.dest_address ?? p.receiver_name,
      lat: p.dest_lat,
      lng: p.dest_lng,
      trackingCode: p.tracking_code,
    };
  });
}

export const agentAssignmentsArea: Area = {
  name: 'agent',
  routes: [
    {
      method: 'GET',
      path: '/agent/assignments',
      access: 'user',
      summary:
        'Parcel legs: "offered" ones waiting for an answer (waiting parcels are offered while the agent may take jobs), or "accepted" ones at work.',
      accepts: 'status ("offered" | "accepted"), page?, limit?',
      answers: {
        200: 'page of { id, type, status, parcel, dropOff }',
        403: 'not a field agent',
        422: 'an unknown status',
      },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const status = ctx.query.get('status') ?? 'offered';
        if (status !== 'offered' && status !== 'accepted')
          throw Problem.validation(['status must be "offered" or "accepted".']);
        if (status === 'offered') offerWaitingParcels(ctx.services, caller);
        const legs = db
          .prepare(
            'SELECT * FROM parcel_legs WHERE agent_id = ? AND status = ? ORDER BY created_at, id',
          )
          .all(caller.userId, status) as LegRow[];
        for (const leg of legs) {
          const parcel = parcelOf(db, leg.parcel_id);
          if (leg.type === 'delivery' && status === 'accepted')
            ensureDeliveryPin(ctx.services, parcel);
        }
        return page(
          legs.map((leg) => legView(db, leg)),
          pageRequest(ctx.query),
        );
      },
    },
    {
      method: 'POST',
      path: '/agent/assignments/:id/accept',
      access: 'user',
      summary: 'Take an offered parcel leg; the sender sees who is coming.',
      answers: { 200: 'the leg', 403: 'not a field agent', 404: 'not offered to the agent' },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const leg = myLeg(db, caller, ctx.params.id, 'offered');
        const phone = (
          db.prepare('SELECT phone FROM users WHERE id = ?').get(caller.userId) as { phone: string }
        ).phone;
        db.transaction(() => {
          db.prepare("UPDATE parcel_legs SET status = 'accepted' WHERE id = ?").run(leg.id);
          db.prepare(
            `UPDATE parcels SET rider_name = ?, rider_code = ?, rider_phone = ?, rider_vehicle = ?
             WHERE id = ?`,
          ).run(
            caller.fullName,
            caller.code,
            phone,
            agentProfile(db, caller.userId)?.vehicle_type_name?.toLowerCase() ?? null,
            leg.parcel_id,
          );
        })();
        return ok(legView(db, { ...leg, status: 'accepted' }));
      },
    },
    {
      method: 'POST',
      path: '/agent/assignments/:id/decline',
      access: 'user',
      summary: 'Turn an offered parcel leg down; it is offered to other agents.',
      answers: { 200: '{ declined }', 403: 'not a field agent', 404: 'not offered to the agent' },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const leg = myLeg(ctx.services.db, caller, ctx.params.id, 'offered');
        ctx.services.db
          .prepare("UPDATE parcel_legs SET status = 'declined' WHERE id = ?")
          .run(leg.id);
        return ok({ declined: true });
      },
    },
    {
      method: 'GET',
      path: '/agent/assignments/:id/identity',
      access: 'user',
      summary:
        'What to ask of the sender (pickup) or the recipient (delivery): nothing, the number on the ID they sent us, or their ID written down.',
      answers: {
        200: '{ needs "nothing" | "check" | "record", documentLabel }',
        403: 'not a field agent',
        404: 'not the agent’s leg',
      },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const leg = myLeg(db, caller, ctx.params.id, 'accepted');
        const need = idRequirement(db, leg, parcelOf(db, leg.parcel_id));
        return ok({ needs: need.needs, documentLabel: need.documentLabel });
      },
    },
    {
      method: 'POST',
      path: '/agent/assignments/:id/pickup',
      access: 'user',
      summary:
        "Collect the parcel from its sender against the sender's PIN and their ID; the agent then carries it to the hub that serves its area.",
      accepts: 'pin, idNumber?, idName?',
      answers: {
        200: 'the leg, now a hub drop-off with its PIN',
        403: 'not a field agent',
        404: 'not the agent’s leg',
        409: 'already collected',
        422: 'the PIN is missing or wrong, or the ID is missing or does not match',
      },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const leg = myLeg(db, caller, ctx.params.id, 'accepted');
        const parcel = parcelOf(db, leg.parcel_id);
        if (leg.type !== 'pickup' || parcel.status !== 'awaiting_pickup')
          throw Problem.conflict('This parcel is already collected.');
        const pin = handoverPin(ctx.body);
        if (pin !== parcel.pickup_pin) throw Problem.validation([WRONG_SENDER_PIN]);
        const now = ctx.services.now();
        db.transaction(() => {
          applyIdCheck(ctx, caller, leg, parcel);
          const hub = carryToNode(db, parcel.id, caller.userId, now);
          if (!hub) {
            // No hub serves the area: the agent takes it to the door.
            db.prepare(
              "UPDATE parcels SET status = 'out_for_delivery', awaiting_rider = 0, carrier_agent_id = ? WHERE id = ?",
            ).run(caller.userId, parcel.id);
            recordHandover(db, parcel.id, 'Collected by agent', null, now);
            db.prepare("UPDATE parcel_legs SET status = 'done' WHERE id = ?").run(leg.id);
            db.prepare(
              `INSERT INTO parcel_legs (id, parcel_id, agent_id, type, status, node_id, created_at)
               VALUES (?, ?, ?, 'delivery', 'accepted', NULL, ?)`,
            ).run(randomUUID(), parcel.id, caller.userId, now);
          }
          db.prepare('UPDATE parcels SET live_tracking = 1 WHERE id = ?').run(parcel.id);
          pay(ctx.services, caller, 'pickup', leg.id, PICKUP_FEE);
        })();
        return ok(legView(db, leg));
      },
    },
    {
      method: 'POST',
      path: '/agent/assignments/:id/deliver',
      access: 'user',
      summary:
        'Hand the parcel to its recipient against the PIN texted to them, and their ID when asked.',
      accepts: 'pin, idNumber?, idName?',
      answers: {
        200: '{ id, status "done" }',
        403: 'not a field agent',
        404: 'not the agent’s leg',
        409: 'a pickup leg (hubs take those against the drop-off PIN)',
        422: 'the PIN is missing or wrong, or the ID is missing or does not match',
      },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const leg = myLeg(db, caller, ctx.params.id, 'accepted');
        const parcel = parcelOf(db, leg.parcel_id);
        if (leg.type !== 'delivery')
          throw Problem.conflict('Hand this parcel to the hub; they enter your drop-off PIN.');
        const pin = handoverPin(ctx.body);
        if (pin !== ensureDeliveryPin(ctx.services, parcel))
          throw Problem.validation([WRONG_RECIPIENT_PIN]);
        const now = ctx.services.now();
        db.transaction(() => {
          applyIdCheck(ctx, caller, leg, parcel);
          db.prepare("UPDATE parcel_legs SET status = 'done' WHERE id = ?").run(leg.id);
          db.prepare(
            `UPDATE parcels SET status = 'delivered', delivered_at = ?, carrier_agent_id = NULL,
               live_tracking = 0 WHERE id = ?`,
          ).run(now, parcel.id);
          recordHandover(db, parcel.id, `Delivered to ${parcel.receiver_name}`, null, now);
          parcelDelivered(ctx.services, parcel.id);
          pay(ctx.services, caller, 'delivery', leg.id, DELIVERY_FEE);
        })();
        return ok({ id: leg.id, status: 'done' });
      },
    },
  ],
};

export const agentAssignmentControlsArea: Area = {
  name: 'sandbox',
  controls: true,
  routes: [
    {
      method: 'GET',
      path: '/_sandbox/parcels/:code/delivery-pin',
      access: 'public',
      summary: 'The PIN texted to a parcel’s recipient when a rider set out with it.',
      answers: { 200: '{ trackingCode, pin }', 404: 'no such parcel, or no PIN texted yet' },
      handle(ctx) {
        const row = ctx.services.db
          .prepare('SELECT tracking_code, delivery_pin FROM parcels WHERE tracking_code = ?')
          .get(ctx.params.code.toUpperCase()) as
          { tracking_code: string; delivery_pin: string | null } | undefined;
        if (!row?.delivery_pin)
          throw Problem.notFound('No delivery PIN was texted for that parcel.');
        return ok({ trackingCode: row.tracking_code, pin: row.delivery_pin });
      },
    },
  ],
};
