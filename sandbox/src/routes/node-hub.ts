import { randomUUID } from 'node:crypto';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { created, ok, page, type Area, type RouteContext } from '../http/router';
import { BodyReader, normalisePhone, pageRequest } from '../http/validate';
import { checkInAtNode, holdAtNode, recordHandover, sortAtNode } from './parcel-network';
import { insertBooking, PARCEL_NOT_FOUND, walkInIdentity } from './parcels';

// The parcel hub console: custody from agents against their drop-off PIN, fleet loads checked
// against their manifest, walk-in bookings, holds, and dispatch onto a lane or to a rider.

export const NOT_A_NODE = 'Only parcel hub operators can use the hub console.';
export const WRONG_DROPOFF_PIN =
  'That PIN is not right — ask the courier to read their drop-off PIN again.';

export const HOLD_REASONS = [
  'damaged_package',
  'incorrect_address',
  'payment_pending',
  'security_check',
  'capacity_full',
  'documentation_missing',
  'recipient_unreachable',
  'other',
] as const;

export const RECEIVE_OUTCOMES = ['received', 'missing', 'damaged', 'other'] as const;
type Outcome = (typeof RECEIVE_OUTCOMES)[number];

/** Agents whose work includes deliveries (no functions listed means delivery only). */
const DELIVERS = `(a.functions IS NULL OR EXISTS (SELECT 1 FROM json_each(a.functions) WHERE value = 'delivery'))`;

const SHELF_STATUSES = ['at_node', 'awaiting_dispatch', 'held'];

interface NodeCaller {
  userId: string;
  nodeId: string;
}

/** The hub the caller's token was issued for; every hub route works inside it. */
function nodeCaller(ctx: RouteContext): NodeCaller {
  const auth = ctx.user();
  const row = ctx.services.db
    .prepare(
      `SELECT r.role, n.org_id FROM user_roles r LEFT JOIN parcel_nodes n ON n.org_id = r.org_id
       WHERE r.id = ? AND r.user_id = ?`,
    )
    .get(auth.userRoleId, auth.userId) as { role: string; org_id: string | null } | undefined;
  if (!row || row.role !== 'node_operator' || !row.org_id) throw Problem.forbidden(NOT_A_NODE);
  return { userId: auth.userId, nodeId: row.org_id };
}

interface HubParcelRow {
  id: string;
  tracking_code: string;
  status: string;
  receiver_name: string;
  weight: number;
  route_id: string | null;
  dest_neighborhood_id: string;
  dest_name: string | null;
  agent_code: string | null;
  hold_reason: string | null;
  hold_notes: string | null;
}

const PARCEL_SELECT = `SELECT p.id, p.tracking_code, p.status, p.receiver_name, p.weight, p.route_id,
    p.dest_neighborhood_id, d.name AS dest_name, a.code AS agent_code, p.hold_reason, p.hold_notes
  FROM parcels p
  LEFT JOIN neighborhoods d ON d.id = p.dest_neighborhood_id
  LEFT JOIN agent_profiles a ON a.user_id = p.carrier_agent_id`;

function parcelAnswer(row: HubParcelRow) {
  return {
    id: row.id,
    trackingCode: row.tracking_code,
    status: row.status,
    destNeighborhood: row.dest_name ? { name: row.dest_name } : null,
    currentAgent: row.agent_code ? { code: row.agent_code } : null,
    receiverName: row.receiver_name,
    weight: row.weight,
    routeId: row.route_id,
    holdReason: row.hold_reason,
    holdNotes: row.hold_notes,
  };
}

/** A parcel in the caller's hub, by id; any other parcel is "not found". */
function shelfParcel(db: Db, caller: NodeCaller, id: string): HubParcelRow {
  const row = db
    .prepare(`${PARCEL_SELECT} WHERE p.id = ? AND p.node_id = ?`)
    .get(id, caller.nodeId) as HubParcelRow | undefined;
  if (!row) throw Problem.notFound(PARCEL_NOT_FOUND);
  return row;
}

function vehicle(db: Db, id: string) {
  const row = db
    .prepare('SELECT id, registration, type FROM fleet_vehicles WHERE id = ?')
    .get(id) as { id: string; registration: string; type: string } | undefined;
  if (!row) throw Problem.notFound('Vehicle not found');
  return row;
}

/** The parcels a fleet vehicle carries to the caller's hub, in loading order. */
function manifest(db: Db, caller: NodeCaller, vehicleId: string): HubParcelRow[] {
  return db
    .prepare(
      `${PARCEL_SELECT} WHERE p.fleet_vehicle_id = ? AND p.dropoff_node_id = ? AND p.status = 'in_transit'
       ORDER BY p.tracking_code`,
    )
    .all(vehicleId, caller.nodeId) as HubParcelRow[];
}

function parcelIds(body: BodyReader): string[] {
  const raw = body.raw('parcelIds');
  if (!Array.isArray(raw) || raw.length === 0 || raw.some((id) => typeof id !== 'string')) {
    body.fail('Pick at least one parcel.');
    return [];
  }
  return [...new Set(raw as string[])];
}

export const nodeHubArea: Area = {
  name: 'node',
  routes: [
    {
      method: 'GET',
      path: '/node/me',
      access: 'user',
      summary: "The caller's hub and the area it serves (the origin of its walk-in bookings).",
      answers: { 200: '{ id, name, neighborhood { id, name, label } }', 403: NOT_A_NODE },
      handle(ctx) {
        const caller = nodeCaller(ctx);
        const row = ctx.services.db
          .prepare(
            `SELECT o.id, o.name, a.id AS area_id, a.name AS area_name, a.label FROM parcel_nodes n
             JOIN organisations o ON o.id = n.org_id JOIN neighborhoods a ON a.id = n.neighborhood_id
             WHERE n.org_id = ?`,
          )
          .get(caller.nodeId) as {
          id: string;
          name: string;
          area_id: string;
          area_name: string;
          label: string;
        };
        return ok({
          id: row.id,
          name: row.name,
          neighborhood: { id: row.area_id, name: row.area_name, label: row.label },
        });
      },
    },
    {
      method: 'GET',
      path: '/node/earnings',
      access: 'user',
      summary: 'What the hub earned for the parcels it took into custody.',
      answers: { 200: '{ summary { total, parcels } }', 403: NOT_A_NODE },
      handle(ctx) {
        const caller = nodeCaller(ctx);
        const row = ctx.services.db
          .prepare(
            'SELECT COALESCE(SUM(amount), 0) AS total, COUNT(DISTINCT parcel_id) AS parcels FROM node_earnings WHERE node_id = ?',
          )
          .get(caller.nodeId) as { total: number; parcels: number };
        return ok({ summary: row });
      },
    },
    {
      method: 'GET',
      path: '/node/incoming',
      access: 'user',
      summary: 'Parcels field agents are carrying to this hub.',
      answers: { 200: 'array of parcels with currentAgent { code }', 403: NOT_A_NODE },
      handle(ctx) {
        const caller = nodeCaller(ctx);
        const rows = ctx.services.db
          .prepare(
            `${PARCEL_SELECT} WHERE p.dropoff_node_id = ? AND p.status = 'in_transit'
             AND p.carrier_agent_id IS NOT NULL ORDER BY p.tracking_code`,
          )
          .all(caller.nodeId) as HubParcelRow[];
        return ok(rows.map(parcelAnswer));
      },
    },
    {
      method: 'POST',
      path: '/node/incoming/:id/accept',
      access: 'user',
      summary:
        "Take custody of a parcel an agent brings in, against the courier's drop-off PIN. Replays with the same Idempotency-Key.",
      accepts: 'pin; header Idempotency-Key',
      answers: {
        200: 'the parcel, now in the hub',
        403: NOT_A_NODE,
        404: 'no parcel is being carried to this hub with that id',
        422: 'a missing or wrong PIN',
      },
      handle(ctx) {
        const caller = nodeCaller(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const pin = body.raw('pin');
        if (typeof pin !== 'string' || !/^\d{4,6}$/.test(pin))
          body.fail("Enter the courier's drop-off PIN (4–6 digits).");
        body.done();
        const row = db
          .prepare(
            `SELECT id, dropoff_pin, carrier_agent_id FROM parcels WHERE id = ? AND dropoff_node_id = ?
             AND status = 'in_transit' AND carrier_agent_id IS NOT NULL`,
          )
          .get(ctx.params.id, caller.nodeId) as
          { id: string; dropoff_pin: string | null; carrier_agent_id: string } | undefined;
        if (!row) throw Problem.notFound(PARCEL_NOT_FOUND);
        if (row.dropoff_pin !== pin) throw Problem.validation([WRONG_DROPOFF_PIN]);
        const now = ctx.services.now();
        db.transaction(() => {
          db.prepare(
            "UPDATE parcel_legs SET status = 'done' WHERE parcel_id = ? AND agent_id = ? AND type = 'pickup' AND status = 'accepted'",
          ).run(row.id, row.carrier_agent_id);
          checkInAtNode(db, row.id, caller.nodeId, now);
        })();
        return ok(parcelAnswer(shelfParcel(db, caller, row.id)));
      },
    },
    {
      method: 'GET',
      path: '/node/vehicles',
      access: 'user',
      summary: 'The fleet vehicles running between hubs.',
      answers: { 200: 'array of { id, registration, type }', 403: NOT_A_NODE },
      handle(ctx) {
        nodeCaller(ctx);
        return ok(
          ctx.services.db
            .prepare('SELECT id, registration, type FROM fleet_vehicles ORDER BY registration')
            .all(),
        );
      },
    },
    {
      method: 'GET',
      path: '/node/incoming/fleet/:vehicleId',
      access: 'user',
      summary: "A fleet vehicle's manifest for this hub: the parcels it carries here and its lane.",
      answers: {
        200: '{ expected: array of { id, trackingCode, receiverName, weight }, route { name } | null }',
        403: NOT_A_NODE,
        404: 'no such vehicle',
      },
      handle(ctx) {
        const caller = nodeCaller(ctx);
        const { db } = ctx.services;
        vehicle(db, ctx.params.vehicleId);
        const rows = manifest(db, caller, ctx.params.vehicleId);
        const routeId = rows.find((r) => r.route_id)?.route_id;
        const route = routeId
          ? (db.prepare('SELECT name FROM fleet_routes WHERE id = ?').get(routeId) as
              { name: string } | undefined)
          : undefined;
        return ok({
          expected: rows.map((r) => ({
            id: r.id,
            trackingCode: r.tracking_code,
            receiverName: r.receiver_name,
            weight: r.weight,
          })),
          route: route ?? null,
        });
      },
    },
    {
      method: 'POST',
      path: '/node/incoming/fleet/:vehicleId/receive',
      access: 'user',
      summary:
        "Check a fleet vehicle's load in against its manifest: each parcel received, missing, damaged or other. Every parcel of the manifest must be listed once. Received ones enter the hub; damaged and other ones enter it held; missing ones are flagged. Replays with the same Idempotency-Key.",
      accepts: 'items: array of { parcelId, outcome }; header Idempotency-Key',
      answers: {
        200: '{ received, flagged }',
        403: NOT_A_NODE,
        404: 'no such vehicle',
        422: 'an unknown outcome, a parcel not on the manifest, or manifest parcels left out',
      },
      handle(ctx) {
        const caller = nodeCaller(ctx);
        const { db } = ctx.services;
        vehicle(db, ctx.params.vehicleId);
        const expected = manifest(db, caller, ctx.params.vehicleId);
        const body = new BodyReader(ctx.body);
        const items = body.raw('items');
        const outcomes = new Map<string, Outcome>();
        if (!Array.isArray(items) || items.length === 0)
          body.fail('Check the parcels of the load.');
        else
          for (const item of items as Array<{ parcelId?: unknown; outcome?: unknown }>) {
            const id = item?.parcelId;
            const outcome = item?.outcome;
            if (typeof id !== 'string' || !expected.some((p) => p.id === id))
              body.fail('A parcel in the list is not on this vehicle’s manifest.');
            else if (!RECEIVE_OUTCOMES.includes(outcome as Outcome))
              body.fail('Each parcel is received, missing, damaged or other.');
            else outcomes.set(id, outcome as Outcome);
          }
        body.done();
        // A parcel nobody looked at must not be taken into custody, nor lost without a trace.
        const unchecked = expected.filter((p) => !outcomes.has(p.id)).length;
        if (unchecked > 0)
          throw Problem.validation([
            `${unchecked} parcel(s) of the manifest are not checked — mark each one.`,
          ]);
        const now = ctx.services.now();
        let received = 0;
        let flagged = 0;
        db.transaction(() => {
          for (const parcel of expected) {
            const outcome = outcomes.get(parcel.id)!;
            if (outcome === 'missing') {
              db.prepare(
                "UPDATE parcels SET status = 'missing', flagged = 1, dropoff_node_id = NULL WHERE id = ?",
              ).run(parcel.id);
              recordHandover(db, parcel.id, 'Missing from the fleet load', caller.nodeId, now);
              flagged += 1;
              continue;
            }
            checkInAtNode(db, parcel.id, caller.nodeId, now);
            if (outcome === 'received') received += 1;
            else {
              holdAtNode(db, parcel.id, outcome === 'damaged' ? 'damaged_package' : 'other', null);
              db.prepare('UPDATE parcels SET flagged = 1 WHERE id = ?').run(parcel.id);
              flagged += 1;
            }
          }
        })();
        return ok({ received, flagged });
      },
    },
    {
      method: 'GET',
      path: '/node/parcels',
      access: 'user',
      summary:
        'Parcels kept at this hub, optionally of one status (at_node, awaiting_dispatch, held).',
      accepts: 'status?, page?, limit?',
      answers: { 200: 'page of parcels', 403: NOT_A_NODE, 422: 'an unknown status' },
      handle(ctx) {
        const caller = nodeCaller(ctx);
        const status = ctx.query.get('status') ?? '';
        if (status !== '' && !SHELF_STATUSES.includes(status))
          throw Problem.validation([`status must be one of ${SHELF_STATUSES.join(', ')}.`]);
        const rows = ctx.services.db
          .prepare(
            `${PARCEL_SELECT} WHERE p.node_id = ? AND p.status IN ('at_node', 'awaiting_dispatch', 'held')
             AND (? = '' OR p.status = ?) ORDER BY p.tracking_code`,
          )
          .all(caller.nodeId, status, status) as HubParcelRow[];
        return page(rows.map(parcelAnswer), pageRequest(ctx.query, 50));
      },
    },
    {
      method: 'GET',
      path: '/node/parcels/identity',
      access: 'user',
      summary: 'What a walk-in sender must show: nothing, their ID to look at, or an ID to record.',
      accepts: 'phone',
      answers: { 200: '{ needs, documentLabel? }', 403: NOT_A_NODE, 422: 'no phone' },
      handle(ctx) {
        nodeCaller(ctx);
        const phone = normalisePhone(ctx.query.get('phone') ?? '');
        if (phone === '') throw Problem.validation(["Enter the sender's phone number."]);
        return ok(walkInIdentity(ctx.services.db, phone));
      },
    },
    {
      method: 'POST',
      path: '/node/parcels',
      access: 'user',
      summary:
        "Book a walk-in sender's parcel from this hub (quoted through POST /parcels/quote with the hub's area as origin); the M-Pesa prompt goes to the sender, and once paid the parcel is in the hub. Replays with the same Idempotency-Key.",
      accepts:
        'quoteId, senderName, senderPhone, senderIdNumber?, senderIdName?, receiverName, receiverPhone, destKioskId | destAddress destLat? destLng?, paymentMethod "mpesa", packages, appearanceDescription?, imageUrl?, legalityConfirmed, containsBatteries; header Idempotency-Key',
      answers: {
        201: '{ id, trackingCode, paymentStatus "pending", payment { mode "stk", phone, amount }, price }',
        403: NOT_A_NODE,
        409: 'the quote was already booked',
        422: "a missing, expired or foreign quote, a quote not from the hub's area, or a missing or bad field",
      },
      handle(ctx) {
        const caller = nodeCaller(ctx);
        const { db } = ctx.services;
        const quoteId = (ctx.body as { quoteId?: unknown } | null)?.quoteId;
        const quote = (
          typeof quoteId === 'string'
            ? db
                .prepare(
                  'SELECT origin_neighborhood_id FROM parcel_quotes WHERE id = ? AND user_id = ?',
                )
                .get(quoteId, caller.userId)
            : undefined
        ) as { origin_neighborhood_id: string } | undefined;
        const home = db
          .prepare('SELECT neighborhood_id FROM parcel_nodes WHERE org_id = ?')
          .get(caller.nodeId) as { neighborhood_id: string };
        if (quote && quote.origin_neighborhood_id !== home.neighborhood_id)
          throw Problem.validation(['A parcel booked here leaves from this hub’s area.']);
        return created(
          insertBooking(ctx, {
            quoteUserId: caller.userId,
            walkIn: { bookedByUserId: caller.userId, originNodeId: caller.nodeId },
          }),
        );
      },
    },
    {
      method: 'POST',
      path: '/node/parcels/:id/hold',
      access: 'user',
      summary: 'Hold a parcel at the hub for a reason, with optional notes for the team.',
      accepts: `reason (${HOLD_REASONS.join(', ')}), notes?`,
      answers: {
        200: 'the parcel, now held',
        403: NOT_A_NODE,
        404: 'no such parcel at this hub',
        422: 'an unknown reason or notes longer than 500 characters',
      },
      handle(ctx) {
        const caller = nodeCaller(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const reason = body.raw('reason');
        if (!HOLD_REASONS.includes(reason as (typeof HOLD_REASONS)[number]))
          body.fail('Pick a reason for the hold.');
        const notes = body.optionalText('notes', 500, 'Notes can have at most 500 characters.');
        body.done();
        const row = shelfParcel(db, caller, ctx.params.id);
        holdAtNode(db, row.id, reason as string, notes ?? null);
        return ok(parcelAnswer(shelfParcel(db, caller, row.id)));
      },
    },
    {
      method: 'POST',
      path: '/node/parcels/:id/resolve-hold',
      access: 'user',
      summary: 'Release a held parcel back to where it was before the hold.',
      accepts: '{}',
      answers: {
        200: 'the parcel, released',
        403: NOT_A_NODE,
        404: 'no such parcel at this hub',
        409: 'the parcel is not held',
      },
      handle(ctx) {
        const caller = nodeCaller(ctx);
        const { db } = ctx.services;
        const row = shelfParcel(db, caller, ctx.params.id);
        if (row.status !== 'held') throw Problem.conflict('This parcel is not on hold.');
        // Sorted again: a lane may have opened while it was held.
        const next = sortAtNode(db, row.dest_neighborhood_id, caller.nodeId);
        db.prepare(
          `UPDATE parcels SET status = ?, route_id = ?, hold_reason = NULL, hold_notes = NULL,
             held_from_status = NULL WHERE id = ?`,
        ).run(next.status, next.routeId, row.id);
        return ok(parcelAnswer(shelfParcel(db, caller, row.id)));
      },
    },
    {
      method: 'GET',
      path: '/node/routes',
      access: 'user',
      summary: 'The fleet lanes leaving this hub.',
      answers: { 200: 'array of { id, name, destNode { name } }', 403: NOT_A_NODE },
      handle(ctx) {
        const caller = nodeCaller(ctx);
        const rows = ctx.services.db
          .prepare(
            `SELECT r.id, r.name, o.name AS dest_name FROM fleet_routes r
             JOIN organisations o ON o.id = r.dest_node_id WHERE r.from_node_id = ? ORDER BY r.name`,
          )
          .all(caller.nodeId) as Array<{ id: string; name: string; dest_name: string }>;
        return ok(rows.map((r) => ({ id: r.id, name: r.name, destNode: { name: r.dest_name } })));
      },
    },
    {
      method: 'GET',
      path: '/node/outbound',
      access: 'user',
      summary: 'Parcels at this hub waiting for a fleet lane, each with its routeId.',
      answers: { 200: 'array of parcels', 403: NOT_A_NODE },
      handle(ctx) {
        const caller = nodeCaller(ctx);
        const rows = ctx.services.db
          .prepare(
            `${PARCEL_SELECT} WHERE p.node_id = ? AND p.status = 'at_node' AND p.route_id IS NOT NULL
             ORDER BY p.tracking_code`,
          )
          .all(caller.nodeId) as HubParcelRow[];
        return ok(rows.map(parcelAnswer));
      },
    },
    {
      method: 'GET',
      path: '/node/agents/available',
      access: 'user',
      summary: 'Field agents on duty who can take last-mile deliveries.',
      answers: { 200: 'array of { id, code, user { fullName } }', 403: NOT_A_NODE },
      handle(ctx) {
        nodeCaller(ctx);
        const rows = ctx.services.db
          .prepare(
            `SELECT a.user_id, a.code, u.full_name FROM agent_profiles a JOIN users u ON u.id = a.user_id
             WHERE a.is_on_duty = 1 AND a.status = 'active' AND ${DELIVERS} ORDER BY a.code`,
          )
          .all() as Array<{ user_id: string; code: string; full_name: string | null }>;
        return ok(
          rows.map((r) => ({ id: r.user_id, code: r.code, user: { fullName: r.full_name } })),
        );
      },
    },
    {
      method: 'POST',
      path: '/node/dispatches',
      access: 'user',
      summary:
        'Dispatch parcels from this hub: onto a fleet vehicle running a lane (routeId, vehicleId), or to an on-duty field agent for the last mile (agentId). Replays with the same Idempotency-Key.',
      accepts: 'parcelIds, and routeId + vehicleId or agentId; header Idempotency-Key',
      answers: {
        201: '{ id, dispatched }',
        403: NOT_A_NODE,
        404: 'an unknown lane, vehicle or agent',
        422: 'no parcels, both or neither kind of dispatch, or a parcel not ready for it',
      },
      handle(ctx) {
        const caller = nodeCaller(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const ids = parcelIds(body);
        const routeId = body.raw('routeId');
        const vehicleId = body.raw('vehicleId');
        const agentId = body.raw('agentId');
        const fleet = routeId !== undefined || vehicleId !== undefined;
        if (fleet && agentId !== undefined)
          body.fail('Dispatch either onto a fleet vehicle or to an agent, not both.');
        else if (fleet && (typeof routeId !== 'string' || typeof vehicleId !== 'string'))
          body.fail('Pick a route and a vehicle.');
        else if (!fleet && typeof agentId !== 'string') body.fail('Pick an agent.');
        body.done();
        const rows = ids.map((id) => {
          const row = db
            .prepare(`${PARCEL_SELECT} WHERE p.id = ? AND p.node_id = ?`)
            .get(id, caller.nodeId) as HubParcelRow | undefined;
          if (!row) throw Problem.notFound(PARCEL_NOT_FOUND);
          return row;
        });
        const now = ctx.services.now();
        const dispatchId = randomUUID();
        if (fleet) {
          const route = db
            .prepare(
              'SELECT id, name, dest_node_id FROM fleet_routes WHERE id = ? AND from_node_id = ?',
            )
            .get(routeId, caller.nodeId) as
            { id: string; name: string; dest_node_id: string } | undefined;
          if (!route) throw Problem.notFound('Route not found');
          vehicle(db, vehicleId as string);
          const wrong = rows.filter((r) => r.status !== 'at_node' || r.route_id !== route.id);
          if (wrong.length > 0)
            throw Problem.validation(
              wrong.map((r) => `${r.tracking_code} is not waiting for ${route.name}.`),
            );
          db.transaction(() => {
            for (const row of rows) {
              db.prepare(
                `UPDATE parcels SET status = 'in_transit', node_id = NULL, fleet_vehicle_id = ?,
                   dropoff_node_id = ? WHERE id = ?`,
              ).run(vehicleId, route.dest_node_id, row.id);
              recordHandover(db, row.id, `Loaded onto the ${route.name} fleet`, caller.nodeId, now);
            }
          })();
        } else {
          const agent = db
            .prepare(
              `SELECT a.user_id, a.code, a.is_on_duty AS on_duty, u.full_name, u.phone,
                 COALESCE(lower(a.vehicle_type_name), 'motorbike') AS vehicle FROM agent_profiles a
               JOIN users u ON u.id = a.user_id WHERE a.user_id = ? AND ${DELIVERS}`,
            )
            .get(agentId) as
            | {
                user_id: string;
                code: string;
                on_duty: number;
                full_name: string;
                phone: string;
                vehicle: string;
              }
            | undefined;
          if (!agent) throw Problem.notFound('Agent not found');
          if (agent.on_duty !== 1)
            throw Problem.validation([`${agent.code} is off duty — pick an agent on duty.`]);
          const wrong = rows.filter((r) => r.status !== 'awaiting_dispatch');
          if (wrong.length > 0)
            throw Problem.validation(
              wrong.map((r) => `${r.tracking_code} is not waiting for last-mile dispatch.`),
            );
          db.transaction(() => {
            for (const row of rows) {
              db.prepare(
                `UPDATE parcels SET status = 'out_for_delivery', node_id = NULL, carrier_agent_id = ?,
                   rider_name = ?, rider_code = ?, rider_phone = ?, rider_vehicle = ? WHERE id = ?`,
              ).run(agent.user_id, agent.full_name, agent.code, agent.phone, agent.vehicle, row.id);
              db.prepare(
                `INSERT INTO parcel_legs (id, parcel_id, agent_id, type, status, node_id, created_at)
                 VALUES (?, ?, ?, 'delivery', 'accepted', ?, ?)`,
              ).run(randomUUID(), row.id, agent.user_id, caller.nodeId, now);
              recordHandover(db, row.id, 'Handed to the delivery rider', caller.nodeId, now);
            }
          })();
        }
        return created({ id: dispatchId, dispatched: rows.length });
      },
    },
  ],
};
