import { randomUUID } from 'node:crypto';
import type { Db } from '../db/database';
import { trackingCode } from './parcels';
import type { Services } from '../services';

type ParcelDeliveredHandler = (services: Services, parcelId: string) => void;
const parcelDeliveredHandlers: ParcelDeliveredHandler[] = [];

/**
 * Areas whose records travel as parcels register once; the parcel roads that hand a parcel over
 * tell them, without importing those areas (their modules import the parcel roads in turn).
 */
export function onParcelDelivered(handler: ParcelDeliveredHandler): void {
  if (!parcelDeliveredHandlers.includes(handler)) parcelDeliveredHandlers.push(handler);
}

/** A parcel reached its receiver. */
export function parcelDelivered(services: Services, parcelId: string): void {
  for (const handler of parcelDeliveredHandlers) handler(services, parcelId);
}

// A long-haul outlet order (the shopper accepted the parcel fee at checkout) is routed exactly
// like a parcel: when the counter has it ready, the platform books a paid parcel from the counter
// to the shopper, and the order is tracked through that parcel's hand-overs.

interface LongHaulOrder {
  id: string;
  code: string;
  org_id: string;
  delivery_fee: number;
  dest_neighborhood_id: string | null;
  delivery_address: string | null;
  dest_lat: number | null;
  dest_lng: number | null;
  receiver_name: string;
  receiver_phone: string;
  origin_neighborhood_id: string | null;
  origin_area: string | null;
  sender_name: string;
  sender_phone: string | null;
}

/** Books the order's parcel once; answers its tracking code, or null for other orders. */
export function bookLongHaulParcel(db: Db, orderId: string, now: number): string | null {
  const order = db
    .prepare(
      `SELECT o.id, o.code, o.org_id, o.delivery_fee, o.dest_neighborhood_id, o.delivery_address,
              o.dest_lat, o.dest_lng, u.full_name AS receiver_name, u.phone AS receiver_phone,
              co.neighborhood_id AS origin_neighborhood_id, n.name AS origin_area,
              org.name AS sender_name,
              (SELECT ou.phone FROM user_roles r JOIN users ou ON ou.id = r.user_id
                WHERE r.org_id = o.org_id AND r.role = 'kiosk_owner' LIMIT 1) AS sender_phone
       FROM consumer_orders o
       JOIN users u ON u.id = o.user_id
       JOIN organisations org ON org.id = o.org_id
       LEFT JOIN consumer_outlets co ON co.org_id = o.org_id
       LEFT JOIN neighborhoods n ON n.id = co.neighborhood_id
       WHERE o.id = ? AND o.long_haul = 1 AND o.delivery_method = 'delivery'
         AND o.delivery_parcel_id IS NULL`,
    )
    .get(orderId) as LongHaulOrder | undefined;
  if (!order || !order.origin_neighborhood_id || !order.dest_neighborhood_id) return null;
  const id = randomUUID();
  const code = trackingCode(db);
  db.prepare(
    `INSERT INTO parcels (id, tracking_code, sender_name, sender_phone, receiver_name, receiver_phone,
       origin_neighborhood_id, dest_neighborhood_id, origin_mode, origin_kiosk_id, dest_mode,
       dest_address, dest_lat, dest_lng, tier_id, size, weight, condition, description, base,
       condition_surcharge, price, eta_minutes, status, payment_status, payment_phone, paid_at,
       created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'kiosk_dropoff', ?, 'agent_delivery', ?, ?, ?, 'tier-standard',
       'small', 1, 'none', ?, ?, 0, ?, 480, 'awaiting_dropoff', 'paid', ?, ?, ?)`,
  ).run(
    id,
    code,
    order.sender_name,
    order.sender_phone ?? order.receiver_phone,
    order.receiver_name,
    order.receiver_phone,
    order.origin_neighborhood_id,
    order.dest_neighborhood_id,
    order.org_id,
    order.delivery_address,
    order.dest_lat,
    order.dest_lng,
    `Order ${order.code}`,
    order.delivery_fee,
    order.delivery_fee,
    order.receiver_phone,
    now,
    now,
  );
  db.prepare(
    'INSERT INTO parcel_handovers (parcel_id, label, area, town, at) VALUES (?, ?, ?, ?, ?)',
  ).run(id, 'Packed at the outlet', order.origin_area, 'Nairobi', now);
  db.prepare('UPDATE consumer_orders SET delivery_parcel_id = ? WHERE id = ?').run(id, order.id);
  return code;
}

/** The order's parcel as its tracking shows it: the code and the last hand-over. */
export function longHaulParcel(db: Db, parcelId: string | null | undefined) {
  if (!parcelId) return null;
  const parcel = db
    .prepare('SELECT tracking_code, status FROM parcels WHERE id = ?')
    .get(parcelId) as { tracking_code: string; status: string } | undefined;
  if (!parcel) return null;
  const last = db
    .prepare(
      'SELECT label, area, town, at FROM parcel_handovers WHERE parcel_id = ? ORDER BY at DESC, id DESC LIMIT 1',
    )
    .get(parcelId) as
    { label: string; area: string | null; town: string | null; at: number } | undefined;
  return {
    trackingCode: parcel.tracking_code,
    lastHandover: last
      ? {
          label: last.label,
          area: last.area,
          town: last.town,
          status: parcel.status,
          at: new Date(last.at).toISOString(),
        }
      : null,
  };
}
