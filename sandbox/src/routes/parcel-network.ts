import { randomInt } from 'node:crypto';
import type { Db } from '../db/database';
import { distanceKm } from './consumer-home';

// Where a parcel goes between its booking and the door: the hub that serves an area, the hand
// over from a field agent to a hub, and the sorting at a hub onto a fleet lane or a last-mile
// rider. Agent and hub routes share these, so a parcel's road is the same from either side.

/** What a hub earns for each parcel it takes into custody. */
export const HANDLING_FEE = 30;

interface NodeRow {
  org_id: string;
  name: string;
  lat: number;
  lng: number;
}

export function nodeName(db: Db, nodeId: string): string {
  const row = db.prepare('SELECT name FROM organisations WHERE id = ?').get(nodeId) as
    { name: string } | undefined;
  return row?.name ?? '';
}

/** The hub nearest to an area (ties go to the first by id); null when there is no hub. */
export function nodeServing(db: Db, neighborhoodId: string): string | null {
  const place = db
    .prepare('SELECT lat, lng FROM neighborhoods WHERE id = ?')
    .get(neighborhoodId) as { lat: number; lng: number } | undefined;
  if (!place) return null;
  const nodes = db
    .prepare(
      `SELECT n.org_id, o.name, a.lat, a.lng FROM parcel_nodes n
       JOIN organisations o ON o.id = n.org_id JOIN neighborhoods a ON a.id = n.neighborhood_id
       ORDER BY n.org_id`,
    )
    .all() as NodeRow[];
  let best: { id: string; km: number } | null = null;
  for (const node of nodes) {
    const km = distanceKm(place, node);
    if (!best || km < best.km) best = { id: node.org_id, km };
  }
  return best?.id ?? null;
}

function handover(db: Db, parcelId: string, label: string, nodeId: string | null, now: number) {
  const place = nodeId
    ? (db
        .prepare(
          'SELECT a.name FROM parcel_nodes n JOIN neighborhoods a ON a.id = n.neighborhood_id WHERE n.org_id = ?',
        )
        .get(nodeId) as { name: string } | undefined)
    : undefined;
  db.prepare(
    'INSERT INTO parcel_handovers (parcel_id, label, area, town, at) VALUES (?, ?, ?, ?, ?)',
  ).run(parcelId, label, place?.name ?? null, 'Nairobi', now);
}

/**
 * A field agent has collected a parcel from its sender: it travels with them to the hub that
 * serves its origin, which takes it against the drop-off PIN answered here.
 */
export function carryToNode(
  db: Db,
  parcelId: string,
  agentUserId: string,
  now: number,
): { nodeId: string; nodeName: string; pin: string } | null {
  const parcel = db
    .prepare('SELECT origin_neighborhood_id FROM parcels WHERE id = ?')
    .get(parcelId) as { origin_neighborhood_id: string } | undefined;
  const nodeId = parcel ? nodeServing(db, parcel.origin_neighborhood_id) : null;
  if (!nodeId) return null;
  const pin = String(randomInt(10000)).padStart(4, '0');
  db.prepare(
    `UPDATE parcels SET status = 'in_transit', awaiting_rider = 0, carrier_agent_id = ?,
       fleet_vehicle_id = NULL, node_id = NULL, dropoff_node_id = ?, dropoff_pin = ? WHERE id = ?`,
  ).run(agentUserId, nodeId, pin, parcelId);
  handover(db, parcelId, 'Collected by agent', null, now);
  return { nodeId, nodeName: nodeName(db, nodeId), pin };
}

/** Where a parcel checked in at a hub goes next: its last mile here, or a lane onwards. */
export function sortAtNode(
  db: Db,
  destNeighborhoodId: string,
  nodeId: string,
): { status: 'awaiting_dispatch' | 'at_node'; routeId: string | null } {
  const destNode = nodeServing(db, destNeighborhoodId);
  if (destNode === null || destNode === nodeId)
    return { status: 'awaiting_dispatch', routeId: null };
  const route = db
    .prepare(
      'SELECT id FROM fleet_routes WHERE from_node_id = ? AND dest_node_id = ? ORDER BY id LIMIT 1',
    )
    .get(nodeId, destNode) as { id: string } | undefined;
  return { status: 'at_node', routeId: route?.id ?? null };
}

/** A parcel arrives in a hub's custody: sorted, its carrier released, the hub paid. */
export function checkInAtNode(db: Db, parcelId: string, nodeId: string, now: number): void {
  const parcel = db
    .prepare('SELECT dest_neighborhood_id FROM parcels WHERE id = ?')
    .get(parcelId) as { dest_neighborhood_id: string };
  const next = sortAtNode(db, parcel.dest_neighborhood_id, nodeId);
  db.prepare(
    `UPDATE parcels SET status = ?, route_id = ?, node_id = ?, carrier_agent_id = NULL,
       fleet_vehicle_id = NULL, dropoff_node_id = NULL, dropoff_pin = NULL, awaiting_rider = 0
     WHERE id = ?`,
  ).run(next.status, next.routeId, nodeId, parcelId);
  handover(db, parcelId, `Checked in at ${nodeName(db, nodeId)}`, nodeId, now);
  db.prepare(
    'INSERT INTO node_earnings (node_id, parcel_id, kind, amount, at) VALUES (?, ?, ?, ?, ?)',
  ).run(nodeId, parcelId, 'custody', HANDLING_FEE, now);
}

/** Holds the parcel at the hub with a reason, keeping the status it returns to. */
export function holdAtNode(db: Db, parcelId: string, reason: string, notes: string | null): void {
  db.prepare(
    `UPDATE parcels SET held_from_status = CASE WHEN status = 'held' THEN held_from_status ELSE status END,
       status = 'held', hold_reason = ?, hold_notes = ? WHERE id = ?`,
  ).run(reason, notes, parcelId);
}

export { handover as recordHandover };
