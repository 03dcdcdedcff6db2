import { longHaulParcel } from './long-haul';
import { Problem } from '../http/problem';
import { ok, page, type Area, type Route, type RouteContext } from '../http/router';
import { pageRequest } from '../http/validate';
import type { Services } from '../services';
import { refresh, type OrderRow } from './consumer-checkout';
import { customerCaller, NOT_A_CUSTOMER } from './consumer-home';

// The consumer's "My orders" lists of outlet and warehouse orders, read from the orders the
// checkout placed. An outlet order's progress after payment is the counter's (its customer
// orders share the order's id); a warehouse order's is moved by a sandbox control.

const NO_SUCH_ORDER = 'There is no such order of yours.';

interface StoredItem {
  name: string;
  qty: number;
  unitPrice: number;
}

interface Outlet {
  name: string;
  category_name: string | null;
  category_code: string | null;
  category_icon: string | null;
  lat: number | null;
  lng: number | null;
  area: string | null;
}

function outletOf(services: Services, orgId: string | null): Outlet | null {
  if (!orgId) return null;
  return (
    (services.db
      .prepare(
        `SELECT o.name, c.name AS category_name, c.code AS category_code, c.icon AS category_icon,
                co.lat, co.lng, n.name AS area
         FROM organisations o
         LEFT JOIN consumer_outlets co ON co.org_id = o.id
         LEFT JOIN outlet_categories c ON c.code = co.category_code
         LEFT JOIN neighborhoods n ON n.id = co.neighborhood_id
         WHERE o.id = ?`,
      )
      .get(orgId) as Outlet | undefined) ?? null
  );
}

function categoryOf(outlet: Outlet | null) {
  return outlet?.category_code
    ? { code: outlet.category_code, name: outlet.category_name, icon: outlet.category_icon }
    : null;
}

function itemsOf(order: OrderRow): StoredItem[] {
  return JSON.parse(order.items) as StoredItem[];
}

type Row = OrderRow & {
  hidden_for_consumer: number;
  hq_progress: string | null;
  collection_pin: string | null;
  long_haul: number;
  delivery_parcel_id: string | null;
  dest_lat: number | null;
  dest_lng: number | null;
  dest_area: string | null;
  agent_user_id: string | null;
};

const SELECT = `SELECT o.*, n.name AS dest_area FROM consumer_orders o
  LEFT JOIN neighborhoods n ON n.id = o.dest_neighborhood_id`;

function ownOrders(ctx: RouteContext, kind: 'kiosk' | 'hq'): Row[] {
  const { userId } = customerCaller(ctx);
  const rows = ctx.services.db
    .prepare(
      `${SELECT} WHERE o.user_id = ? AND o.kind = ? AND o.hidden_for_consumer = 0 ORDER BY o.created_at DESC, o.code DESC`,
    )
    .all(userId, kind) as Row[];
  // A prompt that ran out is settled as failed before the list shows it; only unpaid orders can.
  return rows.map((row) =>
    row.status === 'awaiting_payment' ? { ...row, ...refresh(ctx.services, row).order } : row,
  );
}

function ownOrder(ctx: RouteContext, kind: 'kiosk' | 'hq'): Row {
  const { userId } = customerCaller(ctx);
  const row = ctx.services.db
    .prepare(`${SELECT} WHERE o.id = ? AND o.user_id = ? AND o.kind = ?`)
    .get(ctx.params.id, userId, kind) as Row | undefined;
  if (!row) throw Problem.notFound(NO_SUCH_ORDER);
  return { ...row, ...refresh(ctx.services, row).order };
}

/** The counter's record of a paid outlet order (same id), with its hand-over PIN if it has one. */
function counterOrder(services: Services, id: string) {
  return services.db.prepare('SELECT * FROM kiosk_orders WHERE id = ?').get(id) as
    | {
        status: string;
        delivery_pin?: string | null;
        pin?: string | null;
        agent_user_id?: string | null;
        agent_code?: string | null;
      }
    | undefined;
}

interface RiderRow {
  full_name: string | null;
  phone: string | null;
  code: string | null;
  vehicle_type_name: string | null;
  vehicle_description: string | null;
  vehicle_registration: string | null;
  vehicle_silhouette: string | null;
}

function riderRow(services: Services, userId: string | null | undefined): RiderRow | null {
  if (!userId) return null;
  return (
    (services.db
      .prepare(
        `SELECT u.full_name, u.phone, p.code, p.vehicle_type_name, p.vehicle_description,
                p.vehicle_registration, p.vehicle_silhouette
         FROM users u LEFT JOIN agent_profiles p ON p.user_id = u.id WHERE u.id = ?`,
      )
      .get(userId) as RiderRow | undefined) ?? null
  );
}

function vehicleOf(row: RiderRow) {
  if (!row.vehicle_type_name && !row.vehicle_description) return null;
  return {
    silhouette: row.vehicle_silhouette,
    typeName: row.vehicle_type_name,
    description: row.vehicle_description,
    registration: row.vehicle_registration,
    // A vehicle counts as checked once its plate is on the agent's profile.
    verified: row.vehicle_registration !== null,
  };
}

/** The order card's rider: code, name and vehicle. */
function agentOf(services: Services, userId: string | null | undefined, code?: string | null) {
  const row = riderRow(services, userId);
  if (!row) return null;
  return { code: code ?? row.code, user: { fullName: row.full_name }, vehicle: vehicleOf(row) };
}

/** The tracking sheet's rider, with the last position the agent reported. */
function trackedRider(services: Services, userId: string | null | undefined, code?: string | null) {
  const row = riderRow(services, userId);
  if (!row) return null;
  const last = services.db
    .prepare('SELECT lat, lng, at FROM agent_positions WHERE user_id = ? ORDER BY at DESC LIMIT 1')
    .get(userId) as { lat: number; lng: number; at: number } | undefined;
  return {
    name: row.full_name,
    code: code ?? row.code,
    phone: row.phone,
    vehicle: vehicleOf(row),
    position: last ? { lat: last.lat, lng: last.lng, at: new Date(last.at).toISOString() } : null,
  };
}

function feePaymentStatus(order: Row): string {
  if (order.status === 'awaiting_payment') return 'pending';
  return order.status === 'failed' ? 'failed' : 'paid';
}

function outletOrderView(services: Services, order: Row) {
  const counter = counterOrder(services, order.id);
  const outlet = outletOf(services, order.org_id);
  const status =
    order.status === 'cancelled'
      ? 'cancelled'
      : order.status === 'paid'
        ? (counter?.status ?? 'pending')
        : 'pending';
  return {
    id: order.id,
    code: order.code,
    status,
    feePaymentStatus: feePaymentStatus(order),
    deliveryMethod: order.delivery_method,
    kiosk: outlet ? { name: outlet.name, outletCategory: categoryOf(outlet) } : null,
    items: itemsOf(order).map((i) => ({ qty: i.qty, itemName: i.name })),
    deliveryFee: order.delivery_fee,
    total: order.total,
    deliveryPin: counter?.delivery_pin ?? counter?.pin ?? null,
    longHaul: order.long_haul === 1,
    deliveryParcel: parcelCode(services, order),
    agent:
      status === 'cancelled'
        ? null
        : agentOf(services, counter?.agent_user_id, counter?.agent_code),
  };
}

function warehouseStatus(order: Row): string {
  if (order.status === 'cancelled' || order.status === 'failed') return 'cancelled';
  if (order.status === 'awaiting_payment') return 'placed';
  return order.hq_progress ?? 'processing';
}

function warehouseOrderView(services: Services, order: Row) {
  const outlet = outletOf(services, order.org_id);
  const pickup = order.delivery_method === 'pickup';
  return {
    id: order.id,
    code: order.code,
    status: warehouseStatus(order),
    deliveryType: pickup ? 'kiosk_pickup' : 'agent_delivery',
    kiosk: pickup && outlet ? { name: outlet.name, outletCategory: categoryOf(outlet) } : null,
    destNeighborhood: order.dest_area ? { name: order.dest_area } : null,
    deliveryAddress: order.delivery_address,
    items: itemsOf(order).map((i) => ({
      qty: i.qty,
      price: i.unitPrice,
      inventory: { name: i.name },
    })),
    deliveryFee: order.delivery_fee,
    handlingFee: 0,
    transactionFee: order.transaction_fee,
    deliveryPin: order.status === 'paid' ? (order.collection_pin ?? null) : null,
    agent: agentOf(services, order.agent_user_id),
  };
}

function trackView(
  services: Services,
  order: Row,
  status: string,
  carrier: { agentUserId: string | null; code?: string | null; live: boolean },
) {
  const outlet = outletOf(services, order.org_id);
  const finished = ['completed', 'delivered'].includes(status);
  const rider = finished ? null : trackedRider(services, carrier.agentUserId, carrier.code);
  const parcel = longHaulParcel(services.db, order.delivery_parcel_id);
  return {
    code: order.code,
    dealTitle: itemsOf(order)
      .map((i) => i.name)
      .join(', '),
    status,
    stage: finished ? 'delivered' : order.long_haul === 1 ? 'network' : 'awaiting',
    leg:
      status === 'dispatched' && order.delivery_method !== 'pickup' ? 'to_customer' : 'to_outlet',
    liveTracking: carrier.live && rider !== null,
    rider,
    outlet: outlet
      ? { name: outlet.name, neighborhood: outlet.area, lat: outlet.lat, lng: outlet.lng }
      : null,
    dest: {
      neighborhood: order.dest_area,
      address: order.delivery_address,
      lat: order.dest_lat,
      lng: order.dest_lng,
    },
    lastHandover: parcel?.lastHandover ?? null,
    network: parcel ? { trackingCode: parcel.trackingCode } : null,
  };
}

function parcelCode(services: Services, order: Row) {
  const parcel = longHaulParcel(services.db, order.delivery_parcel_id);
  return parcel ? { trackingCode: parcel.trackingCode } : null;
}

const FINISHED_OUTLET = new Set(['completed', 'declined', 'cancelled']);

const listRoutes: Route[] = [
  {
    method: 'GET',
    path: '/orders',
    access: 'user',
    summary:
      "The customer's outlet orders, newest first (not those they removed); progress after payment is the counter's.",
    accepts: 'page, limit',
    answers: {
      200: 'list of { id, code, status, feePaymentStatus, deliveryMethod, kiosk { name, outletCategory }, items [{ qty, itemName }], deliveryFee, total, deliveryPin, longHaul, deliveryParcel, agent }',
      403: NOT_A_CUSTOMER,
    },
    handle(ctx) {
      const rows = ownOrders(ctx, 'kiosk').map((o) => outletOrderView(ctx.services, o));
      return page(rows, pageRequest(ctx.query, 30));
    },
  },
  {
    method: 'DELETE',
    path: '/orders/:id',
    access: 'user',
    summary:
      'Remove a finished outlet order from the customer’s list; the outlet and Tawindo keep it.',
    answers: { 204: 'removed', 403: NOT_A_CUSTOMER, 404: NO_SUCH_ORDER, 409: 'not finished' },
    handle(ctx) {
      const order = ownOrder(ctx, 'kiosk');
      if (!FINISHED_OUTLET.has(outletOrderView(ctx.services, order).status))
        throw Problem.conflict('Only a finished order can be removed from your list.');
      ctx.services.db
        .prepare('UPDATE consumer_orders SET hidden_for_consumer = 1 WHERE id = ?')
        .run(order.id);
      return { status: 204 };
    },
  },
  {
    method: 'GET',
    path: '/orders/:id/receipt',
    access: 'user',
    summary: "An outlet order's receipt as a text file.",
    answers: { 200: 'text/plain', 403: NOT_A_CUSTOMER, 404: NO_SUCH_ORDER },
    handle(ctx) {
      const order = ownOrder(ctx, 'kiosk');
      const view = outletOrderView(ctx.services, order);
      const money = (n: number) => `KES ${n.toFixed(2)}`;
      const lines = [
        'Tawindo',
        `Receipt for order ${order.code}`,
        view.kiosk?.name ?? '',
        new Date(order.created_at).toISOString().slice(0, 16).replace('T', ' '),
        '',
        ...itemsOf(order).map((i) => `${i.qty} x ${i.name}  ${money(i.qty * i.unitPrice)}`),
        '',
        `Items      ${money(order.items_total)}`,
        `Delivery   ${money(order.delivery_fee)}`,
        `Fees       ${money(order.transaction_fee)}`,
        `Total      ${money(order.total)}`,
        `Status     ${view.status}`,
      ];
      return {
        file: {
          contentType: 'text/plain; charset=utf-8',
          bytes: Buffer.from(lines.join('\n') + '\n'),
        },
        headers: {
          'Content-Disposition': `attachment; filename="receipt-${order.code}.txt"`,
        },
      };
    },
  },
  {
    method: 'GET',
    path: '/orders/:id/track',
    access: 'user',
    summary: 'Where an outlet order is, with its rider and their last reported position.',
    answers: {
      200: '{ code, dealTitle, status, stage, liveTracking, rider, outlet, dest, lastHandover, network }',
      403: NOT_A_CUSTOMER,
      404: NO_SUCH_ORDER,
    },
    handle(ctx) {
      const order = ownOrder(ctx, 'kiosk');
      const { status } = outletOrderView(ctx.services, order);
      const counter = counterOrder(ctx.services, order.id);
      const agentUserId = counter?.agent_user_id ?? null;
      const live =
        order.long_haul !== 1 &&
        ((status === 'ready' && agentUserId !== null) || status === 'dispatched');
      return ok(
        trackView(ctx.services, order, status, { agentUserId, code: counter?.agent_code, live }),
      );
    },
  },
  {
    method: 'GET',
    path: '/consumer/hq-orders',
    access: 'user',
    summary: "The customer's warehouse orders, newest first (a plain list).",
    answers: {
      200: 'array of { id, code, status, deliveryType, kiosk, destNeighborhood, deliveryAddress, items [{ qty, price, inventory { name } }], deliveryFee, handlingFee, transactionFee, deliveryPin, agent }',
      403: NOT_A_CUSTOMER,
    },
    handle(ctx) {
      return ok(ownOrders(ctx, 'hq').map((o) => warehouseOrderView(ctx.services, o)));
    },
  },
  {
    method: 'GET',
    path: '/consumer/hq-orders/:id/track',
    access: 'user',
    summary: 'Where a warehouse order is.',
    answers: {
      200: '{ code, dealTitle, status, stage, liveTracking, rider, outlet, dest, lastHandover, network }',
      403: NOT_A_CUSTOMER,
      404: NO_SUCH_ORDER,
    },
    handle(ctx) {
      const order = ownOrder(ctx, 'hq');
      const status = warehouseStatus(order);
      const live = status === 'dispatched' && order.agent_user_id !== null;
      return ok(trackView(ctx.services, order, status, { agentUserId: order.agent_user_id, live }));
    },
  },
];

export const consumerOrderListsArea: Area = { name: 'consumer-order-lists', routes: listRoutes };

export const consumerOrderListsControlsArea: Area = {
  name: 'consumer-order-lists-controls',
  controls: true,
  routes: [
    {
      method: 'POST',
      path: '/_sandbox/hq-orders/:id/progress',
      access: 'public',
      summary:
        'Move a paid warehouse order on: dispatched, at_kiosk, delivered or completed; a rider (an agent user id) may be handed it.',
      accepts: 'status, agentUserId?',
      answers: {
        200: '{ id, status }',
        404: 'no such paid warehouse order',
        422: 'unknown status',
      },
      handle(ctx) {
        const status = (ctx.body as { status?: unknown } | undefined)?.status;
        if (
          typeof status !== 'string' ||
          !['dispatched', 'at_kiosk', 'delivered', 'completed'].includes(status)
        )
          throw Problem.validation([
            'status must be dispatched, at_kiosk, delivered or completed.',
          ]);
        const agent = (ctx.body as { agentUserId?: unknown }).agentUserId;
        if (agent !== undefined && (typeof agent !== 'string' || !riderRow(ctx.services, agent)))
          throw Problem.validation(['agentUserId must name a user.']);
        const changed = ctx.services.db
          .prepare(
            `UPDATE consumer_orders SET hq_progress = ?, agent_user_id = COALESCE(?, agent_user_id)
             WHERE id = ? AND kind = 'hq' AND status = 'paid'`,
          )
          .run(status, agent ?? null, ctx.params.id).changes;
        if (changed === 0) throw Problem.notFound('There is no such paid warehouse order.');
        return ok({ id: ctx.params.id, status });
      },
    },
  ],
};
