import { Problem } from '../http/problem';
import { ok, page, type Area, type Route, type RouteContext } from '../http/router';
import { pageRequest } from '../http/validate';
import type { Services } from '../services';
import { customerCaller, distanceKm, NOT_A_CUSTOMER } from './consumer-home';
import { isoNow } from './outlet-access';

// The customer's deal deliveries and their live tracking; a test control moves the rider.

interface OrderRow {
  id: string;
  code: string;
  status: string;
  deal_title: string;
  org_name: string;
  dest_area: string | null;
  delivery_address: string | null;
  delivery_fee: number;
  total: number;
  delivery_pin: string | null;
  agent_user_id: string | null;
  agent_code: string | null;
  agent_name: string | null;
  agent_phone: string | null;
  origin_lat: number | null;
  origin_lng: number | null;
  dest_lat: number | null;
  dest_lng: number | null;
}

const SELECT = `SELECT d.*, o.name AS org_name, a.full_name AS agent_name, a.phone AS agent_phone
  FROM deal_orders d JOIN organisations o ON o.id = d.org_id
  LEFT JOIN users a ON a.id = d.agent_user_id`;

const HIDDEN_PIN = new Set(['paid', 'accepted', 'declined', 'cancelled']);

function orderView(row: OrderRow) {
  return {
    id: row.id,
    code: row.code,
    status: row.status,
    deal: { title: row.deal_title },
    outlet: { name: row.org_name },
    destNeighborhood: row.dest_area ? { name: row.dest_area } : null,
    deliveryFee: row.delivery_fee,
    total: row.total,
    // The hand-over PIN is the customer's to read out once the order is on its way.
    deliveryPin: HIDDEN_PIN.has(row.status) ? null : row.delivery_pin,
    pointsAwarded: row.status === 'delivered' ? Math.floor(row.total / 10) : 0,
    agent: row.agent_user_id
      ? { code: row.agent_code, user: { fullName: row.agent_name }, vehicle: null }
      : null,
  };
}

function ownOrder(ctx: RouteContext, userId: string): OrderRow {
  const row = ctx.services.db
    .prepare(`${SELECT} WHERE d.id = ? AND d.consumer_user_id = ? AND d.hidden_for_consumer = 0`)
    .get(ctx.params.id, userId) as OrderRow | undefined;
  if (!row) throw Problem.notFound('There is no such order.');
  return row;
}

function position(services: Services, orderId: string) {
  return services.db
    .prepare('SELECT lat, lng, at FROM delivery_positions WHERE order_id = ?')
    .get(orderId) as { lat: number; lng: number; at: string } | undefined;
}

const routes: Route[] = [
  {
    method: 'GET',
    path: '/consumer/deal-orders',
    access: 'user',
    summary: "The customer's deal deliveries, newest first (not those they removed).",
    accepts: 'page, limit',
    answers: {
      200: 'list of { id, code, status, deal { title }, outlet { name }, destNeighborhood { name } | null, deliveryFee, total, deliveryPin, pointsAwarded, agent { code, user { fullName }, vehicle } | null }',
      403: NOT_A_CUSTOMER,
    },
    handle(ctx) {
      const customer = customerCaller(ctx);
      const rows = ctx.services.db
        .prepare(
          `${SELECT} WHERE d.consumer_user_id = ? AND d.hidden_for_consumer = 0 ORDER BY d.sequence DESC`,
        )
        .all(customer.userId) as OrderRow[];
      return page(rows.map(orderView), pageRequest(ctx.query, 30));
    },
  },
  {
    method: 'GET',
    path: '/consumer/deal-orders/:id/track',
    access: 'user',
    summary:
      'Where a deal delivery is: its stage and leg, the rider with the last position, the outlet and the destination.',
    answers: {
      200: '{ code, dealTitle, status, stage, leg, liveTracking, rider { name, code, phone, vehicle, position { lat, lng, at } } | null, outlet { name, neighborhood, lat, lng }, dest { neighborhood, address, lat, lng }, lastHandover, network }',
      403: NOT_A_CUSTOMER,
      404: 'no such order of yours',
    },
    handle(ctx) {
      const customer = customerCaller(ctx);
      const row = ownOrder(ctx, customer.userId);
      const at = position(ctx.services, row.id);
      const delivered = row.status === 'delivered';
      return ok({
        code: row.code,
        dealTitle: row.deal_title,
        status: row.status,
        stage: delivered ? 'delivered' : 'awaiting',
        leg: row.status === 'dispatched' ? 'to_customer' : 'to_outlet',
        liveTracking: row.agent_user_id !== null && !delivered,
        rider: row.agent_user_id
          ? {
              name: row.agent_name,
              code: row.agent_code,
              phone: row.agent_phone,
              vehicle: null,
              position: at ?? null,
            }
          : null,
        outlet: {
          name: row.org_name,
          neighborhood: null,
          lat: row.origin_lat,
          lng: row.origin_lng,
        },
        dest: {
          neighborhood: row.dest_area,
          address: row.delivery_address,
          lat: row.dest_lat,
          lng: row.dest_lng,
        },
        lastHandover: null,
        network: null,
      });
    },
  },
  {
    method: 'POST',
    path: '/consumer/deal-orders/:id/cancel',
    access: 'user',
    summary: 'Cancel a deal delivery that is still waiting for its payment.',
    answers: { 200: 'the order', 403: NOT_A_CUSTOMER, 404: 'no such order', 409: 'already paid' },
    handle(ctx) {
      const customer = customerCaller(ctx);
      const row = ownOrder(ctx, customer.userId);
      if (row.status !== 'pending_payment')
        throw Problem.conflict('This order is paid, so it can no longer be cancelled here.');
      ctx.services.db
        .prepare("UPDATE deal_orders SET status = 'cancelled', updated_at = ? WHERE id = ?")
        .run(isoNow(ctx.services), row.id);
      return ok(orderView({ ...row, status: 'cancelled' }));
    },
  },
  {
    method: 'DELETE',
    path: '/consumer/deal-orders/:id',
    access: 'user',
    summary: 'Remove a finished deal delivery from the customer’s list; the outlet keeps it.',
    answers: { 204: 'removed', 403: NOT_A_CUSTOMER, 404: 'no such order', 409: 'not finished' },
    handle(ctx) {
      const customer = customerCaller(ctx);
      const row = ownOrder(ctx, customer.userId);
      if (!['delivered', 'declined', 'cancelled'].includes(row.status))
        throw Problem.conflict('Only finished orders can be removed.');
      ctx.services.db
        .prepare('UPDATE deal_orders SET hidden_for_consumer = 1 WHERE id = ?')
        .run(row.id);
      return { status: 204 };
    },
  },
  {
    method: 'GET',
    path: '/geo/maps-config',
    access: 'user',
    summary:
      'Which map provider the client uses: OpenStreetMap unless the test control names a static-map provider.',
    answers: { 200: '{ provider, googleMapsApiKey }' },
    handle(ctx) {
      return ok(ctx.services.mapsConfig);
    },
  },
  {
    method: 'GET',
    path: '/geo/route',
    access: 'user',
    summary:
      'A route through "lat,lng|lat,lng" points. The sandbox has no road data, so each leg is the straight line, a third longer for the bends of the road, at 25 km/h.',
    accepts: 'points',
    answers: {
      200: '{ available true, distanceKm, durationMin, legs [{ distanceKm, durationMin }], coordinates [[lng, lat]] }',
      422: 'points not two or more "lat,lng" pairs',
    },
    handle(ctx) {
      const points = (ctx.query.get('points') ?? '').split('|');
      const valid =
        points.length >= 2 && points.every((p) => /^-?\d+(\.\d+)?,-?\d+(\.\d+)?$/.test(p));
      if (!valid) throw Problem.validation(['points must be two or more "lat,lng" pairs.']);
      return ok(straightRoute(points.map((p) => p.split(',').map(Number) as [number, number])));
    },
  },
];

const ROAD_FACTOR = 4 / 3;
const ROAD_SPEED_KMH = 25;

/** A stand-in road route: straight legs, lengthened for the road's bends. */
export function straightRoute(points: ReadonlyArray<[number, number]>) {
  const round1 = (v: number) => Math.round(v * 10) / 10;
  const legs = points.slice(1).map((to, i) => {
    const from = points[i];
    const km = distanceKm({ lat: from[0], lng: from[1] }, { lat: to[0], lng: to[1] }) * ROAD_FACTOR;
    return {
      distanceKm: round1(km),
      durationMin: Math.max(1, Math.round((km / ROAD_SPEED_KMH) * 60)),
    };
  });
  return {
    available: true,
    distanceKm: round1(legs.reduce((sum, leg) => sum + leg.distanceKm, 0)),
    durationMin: legs.reduce((sum, leg) => sum + leg.durationMin, 0),
    legs,
    coordinates: points.map(([lat, lng]) => [lng, lat]),
  };
}

const controls: Route[] = [
  {
    method: 'POST',
    path: '/_sandbox/deal-orders/:id/advance-rider',
    access: 'public',
    summary:
      'Test control: the rider reports a new position, a third of the way closer to where they are heading (the customer once dispatched, else the outlet); the first report is at the outlet.',
    answers: { 200: '{ lat, lng, at }', 404: 'no such order', 409: 'no rider on the order' },
    handle(ctx) {
      const { services } = ctx;
      const row = services.db.prepare(`${SELECT} WHERE d.id = ?`).get(ctx.params.id) as
        OrderRow | undefined;
      if (!row) throw Problem.notFound('There is no such order.');
      if (!row.agent_user_id || row.origin_lat === null || row.origin_lng === null)
        throw Problem.conflict('No rider is on this order.');
      const target =
        row.status === 'dispatched' && row.dest_lat !== null && row.dest_lng !== null
          ? { lat: row.dest_lat, lng: row.dest_lng }
          : { lat: row.origin_lat, lng: row.origin_lng };
      const from = position(services, row.id) ?? { lat: row.origin_lat, lng: row.origin_lng };
      const next = {
        lat: Math.round((from.lat + (target.lat - from.lat) / 3) * 1e6) / 1e6,
        lng: Math.round((from.lng + (target.lng - from.lng) / 3) * 1e6) / 1e6,
        at: isoNow(services),
      };
      services.db
        .prepare(
          `INSERT INTO delivery_positions (order_id, lat, lng, at) VALUES (?, ?, ?, ?)
           ON CONFLICT (order_id) DO UPDATE SET lat = excluded.lat, lng = excluded.lng, at = excluded.at`,
        )
        .run(row.id, next.lat, next.lng, next.at);
      return ok(next);
    },
  },
];

export const consumerOrdersArea: Area = { name: 'consumer', routes };
export const consumerOrdersControlsArea: Area = {
  name: 'consumer',
  controls: true,
  routes: controls,
};
