import { randomInt, randomUUID } from 'node:crypto';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { ok, page, type Area, type Route, type RouteContext } from '../http/router';
import { BodyReader, normalisePhone, pageRequest } from '../http/validate';
import type { Services } from '../services';
import { notify } from './notifications';
import {
  NOT_AN_OUTLET,
  isoNow,
  moveWallet,
  outletCaller,
  walletBalance,
  type OutletCaller,
} from './outlet-access';

export type DealOrderStatus =
  'paid' | 'accepted' | 'ready' | 'dispatched' | 'delivered' | 'declined' | 'cancelled';

interface OrderRow {
  id: string;
  code: string;
  org_id: string;
  deal_id: string;
  deal_title: string;
  consumer_user_id: string | null;
  consumer_name: string | null;
  consumer_phone: string;
  dest_area: string | null;
  delivery_address: string | null;
  deal_price: number;
  delivery_fee: number;
  total: number;
  status: DealOrderStatus;
  decline_reason: string | null;
  agent_user_id: string | null;
  agent_code: string | null;
  agent_name: string | null;
  created_at: string;
  updated_at: string;
}

const ORDER_SELECT = `SELECT d.*, a.full_name AS agent_name FROM deal_orders d
  LEFT JOIN users a ON a.id = d.agent_user_id`;

const MAX_REASON = 300;
const WRONG_PICKUP_PIN =
  'That pickup PIN is not right. Ask the rider to read it from their screen.';

function orderView(row: OrderRow) {
  return {
    id: row.id,
    code: row.code,
    status: row.status,
    deal: { id: row.deal_id, title: row.deal_title },
    consumer: { fullName: row.consumer_name, phone: row.consumer_phone },
    destNeighborhood: row.dest_area ? { name: row.dest_area } : null,
    deliveryAddress: row.delivery_address,
    dealPrice: row.deal_price,
    deliveryFee: row.delivery_fee,
    total: row.total,
    declineReason: row.decline_reason,
    agent: row.agent_user_id ? { code: row.agent_code, user: { fullName: row.agent_name } } : null,
    createdAt: row.created_at,
    updatedAt: row.updated_at,
  };
}

function fourDigits(): string {
  return String(randomInt(0, 10_000)).padStart(4, '0');
}

export interface NewDealOrder {
  orgId: string;
  dealId: string;
  consumerUserId: string | null;
  consumerName: string | null;
  consumerPhone: string;
  destArea?: string | null;
  deliveryAddress?: string | null;
  deliveryFee: number;
  status?: DealOrderStatus;
  createdAt: string;
  id?: string;
  code?: string;
}

/**
 * Records a paid deal order for delivery from the deal's branch. The consumer's deal checkout
 * calls this once the payment settles; the seed calls it for the demo orders.
 */
export function insertDealOrder(db: Db, order: NewDealOrder): string {
  const deal = db
    .prepare('SELECT id, title, deal_price FROM partner_deals WHERE id = ? AND org_id = ?')
    .get(order.dealId, order.orgId) as
    { id: string; title: string; deal_price: number } | undefined;
  if (!deal) throw new Error(`deal ${order.dealId} is not sold at ${order.orgId}`);
  const id = order.id ?? `dor-${randomUUID()}`;
  const sequence =
    ((db.prepare('SELECT MAX(sequence) AS n FROM deal_orders').get() as { n: number | null }).n ??
      0) + 1;
  const code = order.code ?? `DO-${String(1000 + sequence)}`;
  db.prepare(
    `INSERT INTO deal_orders (id, code, org_id, deal_id, deal_title, consumer_user_id, consumer_name,
       consumer_phone, dest_area, delivery_address, deal_price, delivery_fee, total, status,
       created_at, updated_at, sequence)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    id,
    code,
    order.orgId,
    deal.id,
    deal.title,
    order.consumerUserId,
    order.consumerName,
    order.consumerPhone,
    order.destArea ?? null,
    order.deliveryAddress ?? null,
    deal.deal_price,
    order.deliveryFee,
    Math.round((deal.deal_price + order.deliveryFee) * 100) / 100,
    order.status ?? 'paid',
    order.createdAt,
    order.createdAt,
    sequence,
  );
  return id;
}

/**
 * A rider takes the run of a ready order: the order carries the rider and a fresh pickup PIN
 * that the rider reads to the branch. The agent app calls this; so does the sandbox control.
 */
export function takeDealRun(
  services: Services,
  orderId: string,
  agent: { userId: string; code: string },
): string {
  const { db } = services;
  const row = db
    .prepare('SELECT status, agent_user_id FROM deal_orders WHERE id = ?')
    .get(orderId) as { status: string; agent_user_id: string | null } | undefined;
  if (!row) throw Problem.notFound('That deal order does not exist.');
  if (row.status !== 'ready') throw Problem.conflict('Only a ready order can be collected.');
  if (row.agent_user_id && row.agent_user_id !== agent.userId) {
    throw Problem.conflict('Another rider has taken this run.');
  }
  const pin = fourDigits();
  db.prepare(
    'UPDATE deal_orders SET agent_user_id = ?, agent_code = ?, pickup_pin = ?, updated_at = ? WHERE id = ?',
  ).run(agent.userId, agent.code, pin, isoNow(services), orderId);
  return pin;
}

function findOrder(db: Db, caller: OutletCaller, id: string): OrderRow {
  const row = db
    .prepare(`${ORDER_SELECT} WHERE d.id = ? AND d.org_id = ?`)
    .get(id, caller.orgId) as OrderRow | undefined;
  if (!row) throw Problem.notFound('That deal order does not exist at this branch.');
  return row;
}

const CANNOT: Record<string, string> = {
  accept: 'Only a paid order can be accepted.',
  decline: 'Only an order that has not left the branch can be declined.',
  ready: 'Only an accepted order can be marked ready.',
  handover: 'Only a ready order can be handed to a rider.',
};

function requireStatus(row: OrderRow, action: string, allowed: DealOrderStatus[]): void {
  if (!allowed.includes(row.status)) {
    throw Problem.conflict(`${CANNOT[action]} This one is ${row.status}.`);
  }
}

function setStatus(
  ctx: RouteContext,
  row: OrderRow,
  status: DealOrderStatus,
  extra: Record<string, string | null> = {},
) {
  const columns = Object.keys(extra);
  ctx.services.db
    .prepare(
      `UPDATE deal_orders SET status = ?, updated_at = ?${columns.map((c) => `, ${c} = ?`).join('')} WHERE id = ?`,
    )
    .run(status, isoNow(ctx.services), ...columns.map((c) => extra[c]), row.id);
}

function tellConsumer(ctx: RouteContext, row: OrderRow, title: string, body: string) {
  if (!row.consumer_user_id) return;
  notify(ctx.services, {
    userId: row.consumer_user_id,
    title,
    body,
    type: 'order',
    referenceType: 'deal_order',
    referenceId: row.id,
  });
}

function reread(ctx: RouteContext, caller: OutletCaller, id: string) {
  return ok(orderView(findOrder(ctx.services.db, caller, id)));
}

const ORDER_ANSWERS = {
  200: 'the order as listed',
  403: NOT_AN_OUTLET,
  404: 'no such order at this branch',
  409: 'the order is not in a state that allows this',
};

const routes: Route[] = [
  {
    method: 'GET',
    path: '/outlet/dashboard',
    access: 'user',
    summary: "The branch's figures for the console's home.",
    answers: {
      200: '{ earnedBalance, allocationRemaining, activeDeals, openOrders }',
      403: NOT_AN_OUTLET,
    },
    handle(ctx) {
      const caller = outletCaller(ctx);
      const { db } = ctx.services;
      const branch = db
        .prepare('SELECT allocation_remaining FROM outlet_branches WHERE org_id = ?')
        .get(caller.orgId) as { allocation_remaining: number };
      const deals = db
        .prepare("SELECT COUNT(*) AS n FROM partner_deals WHERE org_id = ? AND status = 'active'")
        .get(caller.orgId) as { n: number };
      const open = db
        .prepare(
          "SELECT COUNT(*) AS n FROM deal_orders WHERE org_id = ? AND status IN ('paid', 'accepted', 'ready')",
        )
        .get(caller.orgId) as { n: number };
      return ok({
        earnedBalance: walletBalance(ctx.services, caller.orgId),
        allocationRemaining: branch.allocation_remaining,
        activeDeals: deals.n,
        openOrders: open.n,
      });
    },
  },
  {
    method: 'GET',
    path: '/outlet/deal-orders',
    access: 'user',
    summary: "The branch's deal orders for delivery, newest first.",
    accepts: 'page, limit',
    answers: {
      200: 'list of { id, code, status, deal { id, title }, consumer { fullName, phone }, destNeighborhood { name } | null, deliveryAddress, dealPrice, deliveryFee, total, declineReason, agent { code, user { fullName } } | null }',
      403: NOT_AN_OUTLET,
    },
    handle(ctx) {
      const caller = outletCaller(ctx);
      const rows = ctx.services.db
        .prepare(`${ORDER_SELECT} WHERE d.org_id = ? ORDER BY d.sequence DESC`)
        .all(caller.orgId) as OrderRow[];
      return page(rows.map(orderView), pageRequest(ctx.query, 30));
    },
  },
  {
    method: 'POST',
    path: '/outlet/deal-orders/:id/accept',
    access: 'user',
    summary: 'Accept a paid order: the branch will prepare it.',
    answers: ORDER_ANSWERS,
    handle(ctx) {
      const caller = outletCaller(ctx);
      const row = findOrder(ctx.services.db, caller, ctx.params.id);
      requireStatus(row, 'accept', ['paid']);
      setStatus(ctx, row, 'accepted');
      tellConsumer(ctx, row, 'Order accepted', `${caller.orgName} is preparing ${row.deal_title}.`);
      return reread(ctx, caller, row.id);
    },
  },
  {
    method: 'POST',
    path: '/outlet/deal-orders/:id/decline',
    access: 'user',
    summary: 'Decline a paid or accepted order; the customer sees the reason and is refunded.',
    accepts: 'reason (text, at most 300 characters)',
    answers: { ...ORDER_ANSWERS, 422: 'no reason, or too long' },
    handle(ctx) {
      const caller = outletCaller(ctx);
      const body = new BodyReader(ctx.body);
      const reason = body.text('reason', {
        missing: 'Say why the order is declined.',
        max: MAX_REASON,
        tooLong: `Keep the reason under ${MAX_REASON} characters.`,
      });
      body.done();
      const row = findOrder(ctx.services.db, caller, ctx.params.id);
      requireStatus(row, 'decline', ['paid', 'accepted']);
      setStatus(ctx, row, 'declined', { decline_reason: reason });
      tellConsumer(
        ctx,
        row,
        'Order declined',
        `${caller.orgName} declined ${row.deal_title}: ${reason}. Your payment is refunded.`,
      );
      return reread(ctx, caller, row.id);
    },
  },
  {
    method: 'POST',
    path: '/outlet/deal-orders/:id/ready',
    access: 'user',
    summary:
      'Mark an accepted order ready and call a rider; the customer gets the delivery PIN in a notification.',
    answers: ORDER_ANSWERS,
    handle(ctx) {
      const caller = outletCaller(ctx);
      const row = findOrder(ctx.services.db, caller, ctx.params.id);
      requireStatus(row, 'ready', ['accepted']);
      const deliveryPin = fourDigits();
      setStatus(ctx, row, 'ready', { delivery_pin: deliveryPin });
      tellConsumer(
        ctx,
        row,
        'Your order is ready',
        `A rider will bring ${row.deal_title}. Give the rider your delivery PIN ${deliveryPin} when it arrives.`,
      );
      return reread(ctx, caller, row.id);
    },
  },
  {
    method: 'POST',
    path: '/outlet/deal-orders/:id/handover',
    access: 'user',
    summary:
      "Hand a ready order to the rider who took the run, against the rider's pickup PIN; the deal price is credited to the branch's wallet.",
    accepts: 'pin (4 digits)',
    answers: {
      ...ORDER_ANSWERS,
      409: 'the order is not ready, or no rider has taken the run',
      422: 'a missing or wrong pickup PIN',
    },
    handle(ctx) {
      const caller = outletCaller(ctx);
      const body = new BodyReader(ctx.body);
      const pin = body.raw('pin');
      if (typeof pin !== 'string' || !/^\d{4}$/.test(pin)) {
        body.fail("Enter the rider's 4-digit pickup PIN.");
      }
      body.done();
      const { db } = ctx.services;
      const row = findOrder(db, caller, ctx.params.id);
      requireStatus(row, 'handover', ['ready']);
      if (!row.agent_user_id) throw Problem.conflict('No rider has taken this run yet.');
      const stored = db.prepare('SELECT pickup_pin FROM deal_orders WHERE id = ?').get(row.id) as {
        pickup_pin: string | null;
      };
      if (stored.pickup_pin !== pin) throw Problem.validation([WRONG_PICKUP_PIN]);
      db.transaction(() => {
        setStatus(ctx, row, 'dispatched');
        moveWallet(ctx.services, {
          ownerId: caller.orgId,
          type: 'deal_sale',
          direction: 'credit',
          amount: row.deal_price,
        });
      })();
      tellConsumer(
        ctx,
        row,
        'Your order is on the way',
        `${row.agent_name ?? 'Your rider'} collected ${row.deal_title} from ${caller.orgName}.`,
      );
      return reread(ctx, caller, row.id);
    },
  },
  {
    method: 'GET',
    path: '/outlet/deals',
    access: 'user',
    summary: 'The deals allocated to the branch.',
    accepts: 'page, limit',
    answers: {
      200: 'list of { id, title, category { name } | null, dealPrice, originalPrice, status }',
      403: NOT_AN_OUTLET,
    },
    handle(ctx) {
      const caller = outletCaller(ctx);
      const rows = ctx.services.db
        .prepare(
          "SELECT * FROM partner_deals WHERE org_id = ? AND status = 'active' ORDER BY position, id",
        )
        .all(caller.orgId) as Array<{
        id: string;
        title: string;
        category_name: string | null;
        deal_price: number;
        original_price: number | null;
        status: string;
      }>;
      return page(
        rows.map((r) => ({
          id: r.id,
          title: r.title,
          category: r.category_name ? { name: r.category_name } : null,
          dealPrice: r.deal_price,
          originalPrice: r.original_price,
          status: r.status,
        })),
        pageRequest(ctx.query, 30),
      );
    },
  },
];

export const outletOrdersArea: Area = { name: 'outlet', routes };

export const outletOrderControlsArea: Area = {
  name: 'sandbox',
  controls: true,
  routes: [
    {
      method: 'POST',
      path: '/_sandbox/deal-orders/:id/take-run',
      access: 'public',
      summary:
        "A rider takes the run of a ready deal order (what the agent app does); answers the rider's pickup PIN.",
      accepts: 'agentPhone? (a ground agent; the demo agent when left out)',
      answers: {
        200: '{ pickupPin, agent { code, fullName } }',
        404: 'no such order, or no such agent',
        409: 'the order is not ready or another rider has it',
      },
      handle(ctx) {
        const body = new BodyReader(ctx.body);
        const raw = body.raw('agentPhone');
        const phone = typeof raw === 'string' ? normalisePhone(raw) : '+254700000004';
        const agent = ctx.services.db
          .prepare(
            `SELECT u.id, u.full_name, u.referral_code FROM users u JOIN user_roles r ON r.user_id = u.id
             WHERE u.phone = ? AND r.role = 'ground_agent'`,
          )
          .get(phone) as { id: string; full_name: string; referral_code: string } | undefined;
        if (!agent) throw Problem.notFound(`No field agent has the number ${phone}.`);
        const code = agentCode(agent.referral_code);
        const pin = takeDealRun(ctx.services, ctx.params.id, { userId: agent.id, code });
        return ok({ pickupPin: pin, agent: { code, fullName: agent.full_name } });
      },
    },
  ],
};

/** An agent's code as riders show it. */
export function agentCode(referralCode: string): string {
  return `AG-${referralCode.slice(-3)}`;
}
