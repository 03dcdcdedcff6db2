import { randomInt } from 'node:crypto';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { ok, page, type Area, type RouteContext } from '../http/router';
import { BodyReader, pageRequest } from '../http/validate';
import type { Services } from '../services';
import {
  agentCaller,
  handoverPin,
  JOB_NOT_FOUND,
  mayReceiveOffers,
  passedBy,
  recordEarning,
  recordPass,
  type AgentCaller,
} from './agent-access';
import { parcelStops } from './agent-assignments';
import { isoNow, moveWallet } from './outlet-access';
import { takeDealRun } from './outlet-orders';

// The runs an agent is offered beside parcels: counters' customer orders (outlet runs), deal
// orders of partner branches (deal runs) and headquarters deliveries (partner deliveries).

export const WRONG_CUSTOMER_PIN = 'That PIN is not right — ask the customer to read it again.';
export const WRONG_SUPPLIER_PIN = 'That PIN is not right — confirm it with the supplier.';

function fourDigits(): string {
  return String(randomInt(10000)).padStart(4, '0');
}

interface OutletPlace {
  name: string;
  outletCategory: { id: number; code: string; name: string; icon: string } | null;
  neighborhood: { name: string } | null;
  lat: number | null;
  lng: number | null;
}

function outletPlace(db: Db, orgId: string | null): OutletPlace | null {
  if (!orgId) return null;
  const row = db
    .prepare(
      `SELECT o.name, c.lat, c.lng, n.name AS area, k.id AS cat_id, k.code, k.name AS cat_name, k.icon
       FROM organisations o LEFT JOIN consumer_outlets c ON c.org_id = o.id
       LEFT JOIN neighborhoods n ON n.id = c.neighborhood_id
       LEFT JOIN outlet_categories k ON k.code = c.category_code WHERE o.id = ?`,
    )
    .get(orgId) as
    | {
        name: string;
        lat: number | null;
        lng: number | null;
        area: string | null;
        cat_id: number | null;
        code: string | null;
        cat_name: string | null;
        icon: string | null;
      }
    | undefined;
  if (!row) return null;
  return {
    name: row.name,
    outletCategory:
      row.cat_id !== null
        ? { id: row.cat_id, code: row.code!, name: row.cat_name!, icon: row.icon! }
        : null,
    neighborhood: row.area ? { name: row.area } : null,
    lat: row.lat,
    lng: row.lng,
  };
}

function areaName(db: Db, id: string | null): { name: string } | null {
  if (!id) return null;
  const row = db.prepare('SELECT name FROM neighborhoods WHERE id = ?').get(id) as
    { name: string } | undefined;
  return row ? { name: row.name } : null;
}

// ---- deal runs (deal orders of partner branches) ----

interface DealRunRow {
  id: string;
  code: string;
  org_id: string;
  deal_title: string;
  consumer_name: string | null;
  consumer_phone: string;
  dest_area: string | null;
  delivery_address: string | null;
  delivery_fee: number;
  status: string;
  agent_user_id: string | null;
  pickup_pin: string | null;
  delivery_pin: string | null;
  origin_lat: number | null;
  origin_lng: number | null;
  dest_lat: number | null;
  dest_lng: number | null;
}

function dealRunView(db: Db, row: DealRunRow, mine: boolean) {
  const outlet = outletPlace(db, row.org_id);
  return {
    id: row.id,
    status: row.status,
    earning: row.delivery_fee,
    code: row.code,
    deal: { title: row.deal_title },
    outlet: outlet
      ? {
          ...outlet,
          lat: row.origin_lat ?? outlet.lat,
          lng: row.origin_lng ?? outlet.lng,
        }
      : null,
    consumer: { fullName: row.consumer_name, phone: mine ? row.consumer_phone : null },
    destNeighborhood: row.dest_area ? { name: row.dest_area } : null,
    deliveryAddress: row.delivery_address,
    destLat: row.dest_lat,
    destLng: row.dest_lng,
    pickupPin: mine && row.status === 'ready' ? row.pickup_pin : null,
  };
}

/**
 * Jobs of one kind no rider has taken, offered while the agent may take jobs, without the ones this
 * agent passed on.
 */
function openJobs<Row extends { id: string }, View>(
  services: Services,
  caller: AgentCaller,
  kind: string,
  sql: string,
  view: (row: Row) => View,
): View[] {
  if (!mayReceiveOffers(services, caller.userId)) return [];
  const passed = passedBy(services.db, caller.userId, kind);
  const rows = services.db.prepare(sql).all() as Row[];
  return rows.filter((r) => !passed.has(r.id)).map(view);
}

function dealRunsAvailable(services: Services, caller: AgentCaller) {
  return openJobs<DealRunRow, ReturnType<typeof dealRunView>>(
    services,
    caller,
    'deal_run',
    "SELECT * FROM deal_orders WHERE status = 'ready' AND agent_user_id IS NULL ORDER BY sequence",
    (r) => dealRunView(services.db, r, false),
  );
}

function myDealRun(db: Db, caller: AgentCaller, id: string): DealRunRow {
  const row = db
    .prepare('SELECT * FROM deal_orders WHERE id = ? AND agent_user_id = ?')
    .get(id, caller.userId) as DealRunRow | undefined;
  if (!row) throw Problem.notFound(JOB_NOT_FOUND);
  return row;
}

// ---- outlet runs (counters' customer orders) ----

interface ShopRunRow {
  id: string;
  kiosk_org_id: string;
  status: 'open' | 'ready' | 'delivering' | 'completed';
  earning: number;
  items: string;
  consumer_name: string | null;
  consumer_phone: string | null;
  dest_neighborhood_id: string | null;
  delivery_address: string | null;
  dest_lat: number | null;
  dest_lng: number | null;
  agent_user_id: string | null;
  pickup_pin: string | null;
  delivery_pin: string;
}

function shopRunView(db: Db, row: ShopRunRow, mine: boolean) {
  return {
    id: row.id,
    status: row.status === 'open' ? 'ready' : row.status,
    earning: row.earning,
    items: JSON.parse(row.items) as unknown,
    kiosk: outletPlace(db, row.kiosk_org_id),
    consumer: { fullName: row.consumer_name, phone: mine ? row.consumer_phone : null },
    destNeighborhood: areaName(db, row.dest_neighborhood_id),
    deliveryAddress: row.delivery_address,
    destLat: row.dest_lat,
    destLng: row.dest_lng,
    pickupPin: mine && row.status === 'ready' ? row.pickup_pin : null,
  };
}

function myShopRun(db: Db, caller: AgentCaller, id: string): ShopRunRow {
  const row = db
    .prepare('SELECT * FROM agent_shop_runs WHERE id = ? AND agent_user_id = ?')
    .get(id, caller.userId) as ShopRunRow | undefined;
  if (!row) throw Problem.notFound(JOB_NOT_FOUND);
  return row;
}

// ---- partner deliveries (headquarters) ----

interface HqRow {
  id: string;
  delivery_type: 'agent_delivery' | 'kiosk_pickup';
  status: 'open' | 'accepted' | 'delivered';
  earning: number;
  kiosk_org_id: string | null;
  customer_name: string | null;
  customer_phone: string | null;
  dest_neighborhood_id: string | null;
  delivery_address: string | null;
  delivery_lat: number | null;
  delivery_lng: number | null;
  agent_user_id: string | null;
  picked_up_at: number | null;
  delivery_pin: string | null;
}

interface HqItemRow {
  id: string;
  qty: number;
  name: string;
  warehouse_name: string;
  warehouse_address: string | null;
  warehouse_lat: number | null;
  warehouse_lng: number | null;
  buyer_requirement_ids: string;
}

function hqView(db: Db, row: HqRow, mine: boolean) {
  const items = db
    .prepare('SELECT * FROM agent_hq_delivery_items WHERE delivery_id = ? ORDER BY position')
    .all(row.id) as HqItemRow[];
  const supplierOrders = db
    .prepare(
      'SELECT id, code, supplier_name, status FROM agent_supplier_orders WHERE delivery_id = ? ORDER BY code',
    )
    .all(row.id) as Array<{
    id: string;
    code: string;
    supplier_name: string | null;
    status: string;
  }>;
  return {
    id: row.id,
    deliveryType: row.delivery_type,
    earning: row.earning,
    pickedUpAt: row.picked_up_at ? new Date(row.picked_up_at).toISOString() : null,
    items: items.map((i) => ({
      id: i.id,
      qty: i.qty,
      inventory: {
        name: i.name,
        warehouse: {
          name: i.warehouse_name,
          address: i.warehouse_address,
          lat: i.warehouse_lat,
          lng: i.warehouse_lng,
        },
        buyerRequirementIds: JSON.parse(i.buyer_requirement_ids) as unknown,
      },
    })),
    kiosk: outletPlace(db, row.kiosk_org_id),
    customer: row.customer_name
      ? { fullName: row.customer_name, phone: mine ? row.customer_phone : null }
      : null,
    destNeighborhood: areaName(db, row.dest_neighborhood_id),
    deliveryAddress: row.delivery_address,
    deliveryLat: row.delivery_lat,
    deliveryLng: row.delivery_lng,
    supplierOrders: supplierOrders.map((s) => ({
      id: s.id,
      code: s.code,
      status: s.status,
      supplier: s.supplier_name ? { name: s.supplier_name } : null,
    })),
  };
}

function myHqDelivery(db: Db, caller: AgentCaller, id: string): HqRow {
  const row = db
    .prepare('SELECT * FROM agent_hq_deliveries WHERE id = ? AND agent_user_id = ?')
    .get(id, caller.userId) as HqRow | undefined;
  if (!row) throw Problem.notFound(JOB_NOT_FOUND);
  return row;
}

/** Handover requirements of a partner delivery's items that ask for an age. */
function minimumAge(db: Db, deliveryId: string): number {
  const items = db
    .prepare('SELECT buyer_requirement_ids FROM agent_hq_delivery_items WHERE delivery_id = ?')
    .all(deliveryId) as Array<{ buyer_requirement_ids: string }>;
  const ids = items.flatMap((i) => JSON.parse(i.buyer_requirement_ids) as string[]);
  if (ids.length === 0) return 0;
  const rows = db
    .prepare(
      `SELECT minimum_age FROM buyer_requirements WHERE stage = 'handover' AND id IN (${ids.map(() => '?').join(', ')})`,
    )
    .all(...ids) as Array<{ minimum_age: number | null }>;
  return Math.max(0, ...rows.map((r) => r.minimum_age ?? 0));
}

function finish(services: Services, caller: AgentCaller, kind: string, id: string, amount: number) {
  recordEarning(services, { userId: caller.userId, kind, referenceId: id, amount });
  moveWallet(services, {
    ownerId: caller.userId,
    type: 'delivery_earning',
    direction: 'credit',
    amount,
  });
}

function claim(ctx: RouteContext, table: string, kind: string, nextStatus: string) {
  const caller = agentCaller(ctx);
  const services = ctx.services;
  if (!mayReceiveOffers(services, caller.userId))
    throw Problem.conflict('Go on duty, accept the agreement and verify your ID to take jobs.');
  if (passedBy(services.db, caller.userId, kind).has(ctx.params.id))
    throw Problem.notFound(JOB_NOT_FOUND);
  const changed = services.db
    .prepare(
      `UPDATE ${table} SET agent_user_id = ?, status = ?${kind === 'shop_run' ? ', pickup_pin = ?' : ''}
       WHERE id = ? AND status = 'open' AND agent_user_id IS NULL`,
    )
    .run(
      ...(kind === 'shop_run'
        ? [caller.userId, nextStatus, fourDigits(), ctx.params.id]
        : [caller.userId, nextStatus, ctx.params.id]),
    );
  if (changed.changes === 0) throw Problem.notFound(JOB_NOT_FOUND);
  return caller;
}

function pass(ctx: RouteContext, table: string, kind: string) {
  const caller = agentCaller(ctx);
  const open = ctx.services.db
    .prepare(`SELECT 1 FROM ${table} WHERE id = ? AND agent_user_id IS NULL`)
    .get(ctx.params.id);
  if (!open) throw Problem.notFound(JOB_NOT_FOUND);
  recordPass(ctx.services, caller.userId, kind, ctx.params.id);
  return ok({ passed: true });
}

/** The agent's stops, next first: what to collect, then what to deliver. */
export function agentStops(db: Db, userId: string) {
  const stops: Array<{
    kind: 'pickup' | 'delivery';
    locationName: string;
    lat: number | null;
    lng: number | null;
    trackingCode: string | null;
    parcels: number;
    trackingCodes: string[];
  }> = parcelStops(db, userId).map((s) => ({
    ...s,
    parcels: 1,
    trackingCodes: [s.trackingCode],
  }));
  const deals = db
    .prepare(
      "SELECT * FROM deal_orders WHERE agent_user_id = ? AND status IN ('ready', 'dispatched') ORDER BY sequence",
    )
    .all(userId) as DealRunRow[];
  for (const d of deals) {
    const view = dealRunView(db, d, true);
    stops.push(
      d.status === 'ready'
        ? {
            kind: 'pickup',
            locationName: view.outlet?.name ?? 'Branch',
            lat: view.outlet?.lat ?? null,
            lng: view.outlet?.lng ?? null,
            trackingCode: d.code,
            parcels: 1,
            trackingCodes: [d.code],
          }
        : {
            kind: 'delivery',
            locationName:
              [d.dest_area, d.delivery_address].filter(Boolean).join(' — ') || 'Customer',
            lat: d.dest_lat,
            lng: d.dest_lng,
            trackingCode: d.code,
            parcels: 1,
            trackingCodes: [d.code],
          },
    );
  }
  const runs = db
    .prepare(
      "SELECT * FROM agent_shop_runs WHERE agent_user_id = ? AND status IN ('ready', 'delivering') ORDER BY created_at",
    )
    .all(userId) as ShopRunRow[];
  for (const r of runs) {
    const kiosk = outletPlace(db, r.kiosk_org_id);
    stops.push(
      r.status === 'ready'
        ? {
            kind: 'pickup',
            locationName: kiosk?.name ?? 'Outlet',
            lat: kiosk?.lat ?? null,
            lng: kiosk?.lng ?? null,
            trackingCode: null,
            parcels: 1,
            trackingCodes: [],
          }
        : {
            kind: 'delivery',
            locationName: r.delivery_address ?? r.consumer_name ?? 'Customer',
            lat: r.dest_lat,
            lng: r.dest_lng,
            trackingCode: null,
            parcels: 1,
            trackingCodes: [],
          },
    );
  }
  // Collections first: nothing can be delivered before it is collected.
  return [
    ...stops.filter((s) => s.kind === 'pickup'),
    ...stops.filter((s) => s.kind === 'delivery'),
  ];
}

export const agentRunsArea: Area = {
  name: 'agent',
  routes: [
    {
      method: 'GET',
      path: '/agent/dashboard',
      access: 'user',
      summary: "Today's earnings, pickups and deliveries, and the agent's stops with the next one.",
      answers: {
        200: '{ today { earnings, pickups, deliveries }, nextStop, stops }',
        403: 'not a field agent',
      },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const now = ctx.services.now();
        const since = now - (now % 86_400_000);
        const today = db
          .prepare(
            `SELECT COALESCE(SUM(amount), 0) AS earnings,
               COALESCE(SUM(kind = 'pickup'), 0) AS pickups,
               COALESCE(SUM(kind != 'pickup'), 0) AS deliveries
             FROM agent_earnings WHERE user_id = ? AND at >= ?`,
          )
          .get(caller.userId, since) as { earnings: number; pickups: number; deliveries: number };
        const stops = agentStops(db, caller.userId);
        const next = stops[0];
        return ok({
          today,
          nextStop: next
            ? {
                kind: next.kind,
                locationName: next.locationName,
                trackingCode: next.trackingCode,
                parcels: next.parcels,
              }
            : null,
          stops: stops.map((s) => ({
            locationName: s.locationName,
            lat: s.lat,
            lng: s.lng,
            kind: s.kind,
            parcels: s.parcels,
            trackingCodes: s.trackingCodes,
          })),
        });
      },
    },
    // ---- deal runs ----
    {
      method: 'GET',
      path: '/agent/deal-deliveries/available',
      access: 'user',
      summary: 'Ready deal orders no rider has taken, offered while the agent may take jobs.',
      answers: { 200: 'page of deal runs', 403: 'not a field agent' },
      handle(ctx) {
        const caller = agentCaller(ctx);
        return page(dealRunsAvailable(ctx.services, caller), pageRequest(ctx.query));
      },
    },
    {
      method: 'GET',
      path: '/agent/deal-deliveries',
      access: 'user',
      summary: "The deal runs the agent took, newest first; 'ready' ones carry the pickup PIN.",
      answers: { 200: 'page of deal runs', 403: 'not a field agent' },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const rows = db
          .prepare(
            "SELECT * FROM deal_orders WHERE agent_user_id = ? AND status IN ('ready', 'dispatched', 'delivered') ORDER BY sequence DESC",
          )
          .all(caller.userId) as DealRunRow[];
        return page(
          rows.map((r) => dealRunView(db, r, true)),
          pageRequest(ctx.query),
        );
      },
    },
    {
      method: 'POST',
      path: '/agent/deal-deliveries/:id/claim',
      access: 'user',
      summary: 'Take a ready deal run; the answer carries the pickup PIN to read to the branch.',
      answers: {
        200: 'the deal run',
        403: 'not a field agent',
        404: 'not offered to the agent',
        409: 'taken by another rider, or the agent may not take jobs now',
      },
      handle(ctx) {
        const caller = agentCaller(ctx);
        if (!mayReceiveOffers(ctx.services, caller.userId))
          throw Problem.conflict(
            'Go on duty, accept the agreement and verify your ID to take jobs.',
          );
        if (passedBy(ctx.services.db, caller.userId, 'deal_run').has(ctx.params.id))
          throw Problem.notFound(JOB_NOT_FOUND);
        takeDealRun(ctx.services, ctx.params.id, caller);
        return ok(
          dealRunView(ctx.services.db, myDealRun(ctx.services.db, caller, ctx.params.id), true),
        );
      },
    },
    {
      method: 'POST',
      path: '/agent/deal-deliveries/:id/pass',
      access: 'user',
      summary: 'Pass on a deal run; it is not offered to this agent again.',
      answers: { 200: '{ passed }', 403: 'not a field agent', 404: 'not open' },
      handle(ctx) {
        return pass(ctx, 'deal_orders', 'deal_run');
      },
    },
    {
      method: 'POST',
      path: '/agent/deal-deliveries/:id/deliver',
      access: 'user',
      summary: "Hand a collected deal order to its customer against the customer's PIN.",
      accepts: 'pin (4 digits)',
      answers: {
        200: 'the deal run, delivered',
        403: 'not a field agent',
        404: 'not the agent’s run',
        409: 'not collected from the branch yet',
        422: 'the PIN is missing or wrong',
      },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const pin = handoverPin(ctx.body);
        const row = myDealRun(db, caller, ctx.params.id);
        if (row.status !== 'dispatched')
          throw Problem.conflict('Collect the order at the branch first.');
        if (row.delivery_pin !== pin) throw Problem.validation([WRONG_CUSTOMER_PIN]);
        db.transaction(() => {
          db.prepare(
            "UPDATE deal_orders SET status = 'delivered', updated_at = ? WHERE id = ?",
          ).run(isoNow(ctx.services), row.id);
          finish(ctx.services, caller, 'deal_run', row.id, row.delivery_fee);
        })();
        return ok(dealRunView(db, myDealRun(db, caller, row.id), true));
      },
    },
    // ---- outlet runs ----
    {
      method: 'GET',
      path: '/agent/shop-runs/available',
      access: 'user',
      summary: "Counters' customer orders waiting for a rider, while the agent may take jobs.",
      answers: { 200: 'page of outlet runs', 403: 'not a field agent' },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const jobs = openJobs<ShopRunRow, ReturnType<typeof shopRunView>>(
          ctx.services,
          caller,
          'shop_run',
          "SELECT * FROM agent_shop_runs WHERE status = 'open' AND agent_user_id IS NULL ORDER BY created_at",
          (r) => shopRunView(ctx.services.db, r, false),
        );
        return page(jobs, pageRequest(ctx.query));
      },
    },
    {
      method: 'GET',
      path: '/agent/shop-runs',
      access: 'user',
      summary: 'The outlet runs the agent took, newest first.',
      answers: { 200: 'page of outlet runs', 403: 'not a field agent' },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const rows = db
          .prepare('SELECT * FROM agent_shop_runs WHERE agent_user_id = ? ORDER BY created_at DESC')
          .all(caller.userId) as ShopRunRow[];
        return page(
          rows.map((r) => shopRunView(db, r, true)),
          pageRequest(ctx.query),
        );
      },
    },
    {
      method: 'POST',
      path: '/agent/shop-runs/:id/claim',
      access: 'user',
      summary: 'Take an outlet run; the answer carries the pickup PIN to read to the counter.',
      answers: {
        200: 'the outlet run',
        403: 'not a field agent',
        404: 'not offered to the agent',
        409: 'the agent may not take jobs now',
      },
      handle(ctx) {
        const caller = claim(ctx, 'agent_shop_runs', 'shop_run', 'ready');
        return ok(
          shopRunView(ctx.services.db, myShopRun(ctx.services.db, caller, ctx.params.id), true),
        );
      },
    },
    {
      method: 'POST',
      path: '/agent/shop-runs/:id/pass',
      access: 'user',
      summary: 'Pass on an outlet run; it is not offered to this agent again.',
      answers: { 200: '{ passed }', 403: 'not a field agent', 404: 'not open' },
      handle(ctx) {
        return pass(ctx, 'agent_shop_runs', 'shop_run');
      },
    },
    {
      method: 'POST',
      path: '/agent/shop-runs/:id/deliver',
      access: 'user',
      summary: "Hand a collected outlet run to its customer against the customer's PIN.",
      accepts: 'pin (4 digits)',
      answers: {
        200: 'the outlet run, completed',
        403: 'not a field agent',
        404: 'not the agent’s run',
        409: 'not collected yet',
        422: 'the PIN is missing or wrong',
      },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const pin = handoverPin(ctx.body);
        const row = myShopRun(db, caller, ctx.params.id);
        if (row.status !== 'delivering') throw Problem.conflict('Collect the order first.');
        if (row.delivery_pin !== pin) throw Problem.validation([WRONG_CUSTOMER_PIN]);
        db.transaction(() => {
          db.prepare("UPDATE agent_shop_runs SET status = 'completed' WHERE id = ?").run(row.id);
          finish(ctx.services, caller, 'shop_run', row.id, row.earning);
        })();
        return ok(shopRunView(db, myShopRun(db, caller, row.id), true));
      },
    },
    // ---- partner deliveries ----
    {
      method: 'GET',
      path: '/agent/hq-deliveries/available',
      access: 'user',
      summary: 'Headquarters deliveries waiting for an agent, while the agent may take jobs.',
      answers: { 200: 'page of partner deliveries', 403: 'not a field agent' },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const jobs = openJobs<HqRow, ReturnType<typeof hqView>>(
          ctx.services,
          caller,
          'partner',
          "SELECT * FROM agent_hq_deliveries WHERE status = 'open' AND agent_user_id IS NULL ORDER BY created_at",
          (r) => hqView(ctx.services.db, r, false),
        );
        return page(jobs, pageRequest(ctx.query));
      },
    },
    {
      method: 'GET',
      path: '/agent/hq-deliveries',
      access: 'user',
      summary: 'The partner deliveries the agent carries (not yet delivered).',
      answers: { 200: 'page of partner deliveries', 403: 'not a field agent' },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const rows = db
          .prepare(
            "SELECT * FROM agent_hq_deliveries WHERE agent_user_id = ? AND status = 'accepted' ORDER BY created_at",
          )
          .all(caller.userId) as HqRow[];
        return page(
          rows.map((r) => hqView(db, r, true)),
          pageRequest(ctx.query),
        );
      },
    },
    {
      method: 'POST',
      path: '/agent/hq-deliveries/:id/accept',
      access: 'user',
      summary: 'Take a partner delivery.',
      answers: {
        200: 'the partner delivery',
        403: 'not a field agent',
        404: 'not offered to the agent',
        409: 'the agent may not take jobs now',
      },
      handle(ctx) {
        const caller = claim(ctx, 'agent_hq_deliveries', 'partner', 'accepted');
        return ok(
          hqView(ctx.services.db, myHqDelivery(ctx.services.db, caller, ctx.params.id), true),
        );
      },
    },
    {
      method: 'POST',
      path: '/agent/hq-deliveries/:id/pass',
      access: 'user',
      summary: 'Pass on a partner delivery; it is not offered to this agent again.',
      answers: { 200: '{ passed }', 403: 'not a field agent', 404: 'not open' },
      handle(ctx) {
        return pass(ctx, 'agent_hq_deliveries', 'partner');
      },
    },
    {
      method: 'POST',
      path: '/agent/supplier-orders/consume',
      access: 'user',
      summary:
        "Take custody of a supplier's goods for a partner delivery, against the supplier's PIN.",
      accepts: 'pickupCode (4 digits), supplierOrderId',
      answers: {
        200: '{ id, status "collected" }',
        403: 'not a field agent',
        404: 'not a supplier order of the agent’s deliveries',
        409: 'already collected',
        422: 'the PIN is missing or wrong',
      },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const id = body.text('supplierOrderId', { missing: 'Say which supplier order.' });
        body.done();
        const code = handoverPin(ctx.body, 'pickupCode');
        const row = db
          .prepare(
            `SELECT s.id, s.status, s.handover_pin FROM agent_supplier_orders s
             JOIN agent_hq_deliveries d ON d.id = s.delivery_id
             WHERE s.id = ? AND d.agent_user_id = ? AND d.status = 'accepted'`,
          )
          .get(id, caller.userId) as
          { id: string; status: string; handover_pin: string } | undefined;
        if (!row) throw Problem.notFound(JOB_NOT_FOUND);
        if (row.status !== 'pending') throw Problem.conflict('That order is already collected.');
        if (row.handover_pin !== code) throw Problem.validation([WRONG_SUPPLIER_PIN]);
        db.prepare("UPDATE agent_supplier_orders SET status = 'collected' WHERE id = ?").run(id);
        return ok({ id, status: 'collected' });
      },
    },
    {
      method: 'POST',
      path: '/agent/hq-deliveries/:id/pickup',
      access: 'user',
      summary:
        'Confirm the goods of a partner delivery are collected (every supplier order first).',
      answers: {
        200: 'the partner delivery',
        403: 'not a field agent',
        404: 'not the agent’s delivery',
        409: 'already picked up, or a supplier order is still pending',
      },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const row = myHqDelivery(db, caller, ctx.params.id);
        if (row.status !== 'accepted' || row.picked_up_at !== null)
          throw Problem.conflict('This delivery is already picked up.');
        const pending = db
          .prepare(
            "SELECT 1 FROM agent_supplier_orders WHERE delivery_id = ? AND status = 'pending'",
          )
          .get(row.id);
        if (pending) throw Problem.conflict("Collect every supplier's goods first.");
        db.prepare('UPDATE agent_hq_deliveries SET picked_up_at = ? WHERE id = ?').run(
          ctx.services.now(),
          row.id,
        );
        return ok(hqView(db, myHqDelivery(db, caller, row.id), true));
      },
    },
    {
      method: 'POST',
      path: '/agent/hq-deliveries/:id/dropoff',
      access: 'user',
      summary:
        'Drop a picked-up partner delivery: at the retailer, or with the customer against their PIN (and the age answer for age-restricted goods).',
      accepts:
        'pin (4 digits; for a customer), recipientIsAdult (when the goods have an age limit)',
      answers: {
        200: 'the partner delivery, delivered',
        403: 'not a field agent',
        404: 'not the agent’s delivery',
        409: 'not picked up yet',
        422: 'the PIN is missing or wrong, or the recipient was not confirmed of age',
      },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const row = myHqDelivery(db, caller, ctx.params.id);
        if (row.status !== 'accepted' || row.picked_up_at === null)
          throw Problem.conflict('Pick the goods up first.');
        let adult: boolean | null = null;
        if (row.delivery_type === 'agent_delivery') {
          const pin = handoverPin(ctx.body);
          if (pin !== row.delivery_pin) throw Problem.validation([WRONG_CUSTOMER_PIN]);
          const age = minimumAge(db, row.id);
          if (age > 0) {
            const answer = (ctx.body as Record<string, unknown> | null)?.recipientIsAdult;
            if (answer !== true)
              throw Problem.validation([
                `Confirm the person collecting it is ${age} or over before handing it over.`,
              ]);
            adult = true;
          }
        }
        db.transaction(() => {
          db.prepare(
            "UPDATE agent_hq_deliveries SET status = 'delivered', recipient_is_adult = ? WHERE id = ?",
          ).run(adult === null ? null : 1, row.id);
          finish(ctx.services, caller, 'partner', row.id, row.earning);
        })();
        return ok({ id: row.id, status: 'delivered' });
      },
    },
  ],
};

export const agentRunControlsArea: Area = {
  name: 'sandbox',
  controls: true,
  routes: [
    {
      method: 'POST',
      path: '/_sandbox/shop-runs/:id/hand-over',
      access: 'public',
      summary:
        "The counter hands a claimed outlet run to its rider against the rider's pickup PIN (what the counter does).",
      accepts: 'pin',
      answers: {
        200: '{ id, status "delivering" }',
        404: 'no such run',
        409: 'not waiting for collection',
        422: 'wrong PIN',
      },
      handle(ctx) {
        const { db } = ctx.services;
        const pin = handoverPin(ctx.body);
        const row = db.prepare('SELECT * FROM agent_shop_runs WHERE id = ?').get(ctx.params.id) as
          ShopRunRow | undefined;
        if (!row) throw Problem.notFound('There is no such run.');
        if (row.status !== 'ready' || !row.agent_user_id)
          throw Problem.conflict('This run is not waiting for its rider.');
        if (row.pickup_pin !== pin) throw Problem.validation(['That is not the rider’s PIN.']);
        db.prepare("UPDATE agent_shop_runs SET status = 'delivering' WHERE id = ?").run(row.id);
        return ok({ id: row.id, status: 'delivering' });
      },
    },
  ],
};
