import { randomUUID } from 'node:crypto';
import { findUserByPhone } from '../auth/accounts';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { created, ok, type Area, type Route, type RouteContext } from '../http/router';
import { BodyReader, normalisePhone } from '../http/validate';
import type { Services } from '../services';
import { customerCaller, NOT_A_CUSTOMER } from './consumer-home';
import { amountOf, round2 } from './kiosk-access';
import { isoNow } from './outlet-access';

// Instalment ("Ruvasi") plans: the booker, and for a group plan its members, pay the total off
// by M-Pesa before the deadline; a payment is pending until its prompt is approved.

const DAY = 24 * 60 * 60 * 1000;
/** What receiving and refunding the money costs, withheld from a refund. */
export function refundFee(paid: number): number {
  return paid > 0 ? round2(Math.min(paid, 30 + paid * 0.01)) : 0;
}

interface PlanRow {
  id: string;
  reference_code: string;
  label: string;
  booker_id: string;
  total: number;
  min_next_amount: number;
  status: string;
  is_group: number;
  due_at: string;
  refund_amount: number | null;
  refund_fee: number | null;
}

function paidOf(db: Db, planId: string, userId?: string): number {
  const row = db
    .prepare(
      `SELECT COALESCE(SUM(amount), 0) AS n FROM installment_payments
       WHERE plan_id = ? AND status = 'completed' ${userId ? 'AND user_id = ?' : ''}`,
    )
    .get(...(userId ? [planId, userId] : [planId])) as { n: number };
  return round2(row.n);
}

function planView(services: Services, plan: PlanRow, viewer: string) {
  const { db } = services;
  const now = services.now();
  const paid = paidOf(db, plan.id);
  const outstanding = round2(Math.max(0, plan.total - paid));
  const due = Date.parse(plan.due_at);
  const members = db
    .prepare(
      `SELECT m.user_id, u.full_name FROM installment_members m JOIN users u ON u.id = m.user_id
       WHERE m.plan_id = ? ORDER BY m.added_at`,
    )
    .all(plan.id) as Array<{ user_id: string; full_name: string }>;
  const booker = db.prepare('SELECT full_name FROM users WHERE id = ?').get(plan.booker_id) as {
    full_name: string;
  };
  const people = [{ user_id: plan.booker_id, full_name: booker.full_name }, ...members];
  const payments = db
    .prepare('SELECT * FROM installment_payments WHERE plan_id = ? ORDER BY at DESC, rowid DESC')
    .all(plan.id) as Array<{
    id: string;
    user_id: string;
    amount: number;
    status: string;
    at: string;
  }>;
  return {
    id: plan.id,
    referenceCode: plan.reference_code,
    label: plan.label,
    status: plan.status,
    paid,
    total: plan.total,
    outstanding,
    percent: Math.round((paid / plan.total) * 100),
    minNextAmount: Math.min(plan.min_next_amount, outstanding),
    dueAt: plan.due_at,
    daysLeft: Math.max(0, Math.ceil((due - now) / DAY)),
    overdue: plan.status === 'active' && now > due,
    refundAmount: plan.refund_amount,
    refundFee: plan.refund_fee,
    isGroup: plan.is_group === 1,
    isBooker: plan.booker_id === viewer,
    members: people.map((p) => ({
      userId: p.user_id,
      name: p.full_name,
      isBooker: p.user_id === plan.booker_id,
      isYou: p.user_id === viewer,
      contributed: paidOf(db, plan.id, p.user_id),
    })),
    payments: payments.map((p) => ({
      id: p.id,
      at: p.at,
      amount: p.amount,
      status: p.status,
      byYou: p.user_id === viewer,
    })),
  };
}

/** A plan the caller books or belongs to; 404 otherwise. */
function planFor(ctx: RouteContext, userId: string): PlanRow {
  const plan = ctx.services.db
    .prepare(
      `SELECT p.* FROM installment_plans p WHERE p.id = ? AND (p.booker_id = ? OR EXISTS
         (SELECT 1 FROM installment_members m WHERE m.plan_id = p.id AND m.user_id = ?))`,
    )
    .get(ctx.params.id, userId, userId) as PlanRow | undefined;
  if (!plan) throw Problem.notFound('There is no such plan.');
  return plan;
}

function activeBookerPlan(ctx: RouteContext, userId: string): PlanRow {
  const plan = planFor(ctx, userId);
  if (plan.booker_id !== userId) throw Problem.forbidden('Only the person who booked can do this.');
  if (plan.status !== 'active') throw Problem.conflict('This plan is no longer active.');
  return plan;
}

const PLAN_SHAPE =
  '{ id, referenceCode, label, status, paid, total, outstanding, percent, minNextAmount, dueAt, daysLeft, overdue, refundAmount, refundFee, isGroup, isBooker, members [...], payments [...] }';

const routes: Route[] = [
  {
    method: 'GET',
    path: '/consumers/installments',
    access: 'user',
    summary: 'The plans the customer books or pays into, newest first.',
    answers: { 200: `array of ${PLAN_SHAPE}`, 403: NOT_A_CUSTOMER },
    handle(ctx) {
      const customer = customerCaller(ctx);
      const rows = ctx.services.db
        .prepare(
          `SELECT p.* FROM installment_plans p WHERE p.booker_id = ? OR EXISTS
             (SELECT 1 FROM installment_members m WHERE m.plan_id = p.id AND m.user_id = ?)
           ORDER BY p.created_at DESC`,
        )
        .all(customer.userId, customer.userId) as PlanRow[];
      return ok(rows.map((p) => planView(ctx.services, p, customer.userId)));
    },
  },
  {
    method: 'POST',
    path: '/consumers/installments/:id/pay',
    access: 'user',
    summary:
      'Pay into an active plan by M-Pesa: sends the prompt and records a pending payment (the control settles it).',
    accepts: 'amount; header Idempotency-Key',
    answers: {
      201: '{ id, amount, status "pending", plan }',
      403: NOT_A_CUSTOMER,
      404: 'no such plan of yours',
      409: 'the plan is not active',
      422: 'an amount not above 0, below the minimum or above what is left',
    },
    handle(ctx) {
      const customer = customerCaller(ctx);
      const { services } = ctx;
      const plan = planFor(ctx, customer.userId);
      if (plan.status !== 'active') throw Problem.conflict('This plan is no longer active.');
      const body = new BodyReader(ctx.body);
      const amount = amountOf(body.raw('amount'));
      body.done();
      const outstanding = round2(plan.total - paidOf(services.db, plan.id));
      const minimum = Math.min(plan.min_next_amount, outstanding);
      if (amount === undefined || amount <= 0)
        throw Problem.validation(['Enter an amount above 0.']);
      if (amount > outstanding)
        throw Problem.validation([
          `Only KES ${outstanding.toLocaleString('en-KE')} is left to pay.`,
        ]);
      if (amount < minimum)
        throw Problem.validation([`Pay at least KES ${minimum.toLocaleString('en-KE')}.`]);
      const id = `ipy-${randomUUID()}`;
      services.db
        .prepare(
          "INSERT INTO installment_payments (id, plan_id, user_id, amount, status, at) VALUES (?, ?, ?, ?, 'pending', ?)",
        )
        .run(id, plan.id, customer.userId, round2(amount), isoNow(services));
      return created({
        id,
        amount: round2(amount),
        status: 'pending',
        plan: planView(services, plan, customer.userId),
      });
    },
  },
  {
    method: 'POST',
    path: '/consumers/installments/:id/members',
    access: 'user',
    summary: 'The booker adds a co-buyer to an active group plan by phone or username.',
    accepts: 'phone | username',
    answers: {
      201: PLAN_SHAPE,
      403: 'not a customer, or not the booker',
      404: 'no such plan of yours',
      409: 'the plan is not active, or the person is in it already',
      422: 'no Tawindo account for that phone or username',
    },
    handle(ctx) {
      const customer = customerCaller(ctx);
      const { services } = ctx;
      const { db } = services;
      const plan = activeBookerPlan(ctx, customer.userId);
      const body = new BodyReader(ctx.body);
      const phone = body.raw('phone');
      const username = body.raw('username');
      body.done();
      let userId: string | undefined;
      if (typeof phone === 'string' && phone.trim()) {
        userId = findUserByPhone(services, normalisePhone(phone))?.id;
      } else if (typeof username === 'string' && username.trim()) {
        const row = db
          .prepare('SELECT user_id FROM usernames WHERE username = ?')
          .get(username.trim().replace(/^@/, '').toLowerCase()) as
          { user_id: string | null } | undefined;
        userId = row?.user_id ?? undefined;
      }
      if (!userId) throw Problem.validation(['There is no Tawindo account for that.']);
      const already =
        userId === plan.booker_id ||
        db
          .prepare('SELECT 1 FROM installment_members WHERE plan_id = ? AND user_id = ?')
          .get(plan.id, userId);
      if (already) throw Problem.conflict('They are already buying this with you.');
      db.transaction(() => {
        db.prepare(
          'INSERT INTO installment_members (plan_id, user_id, added_at) VALUES (?, ?, ?)',
        ).run(plan.id, userId, isoNow(services));
        db.prepare('UPDATE installment_plans SET is_group = 1 WHERE id = ?').run(plan.id);
      })();
      const fresh = db
        .prepare('SELECT * FROM installment_plans WHERE id = ?')
        .get(plan.id) as PlanRow;
      return created(planView(services, fresh, customer.userId));
    },
  },
  {
    method: 'DELETE',
    path: '/consumers/installments/:id/members/:userId',
    access: 'user',
    summary: 'The booker removes a co-buyer who has paid nothing in.',
    answers: {
      200: PLAN_SHAPE,
      403: 'not a customer, or not the booker',
      404: 'no such plan or member',
      409: 'the plan is not active, or the member has paid in',
    },
    handle(ctx) {
      const customer = customerCaller(ctx);
      const { services } = ctx;
      const { db } = services;
      const plan = activeBookerPlan(ctx, customer.userId);
      const member = db
        .prepare('SELECT 1 FROM installment_members WHERE plan_id = ? AND user_id = ?')
        .get(plan.id, ctx.params.userId);
      if (!member) throw Problem.notFound('They are not in this plan.');
      const any = db
        .prepare(
          "SELECT 1 FROM installment_payments WHERE plan_id = ? AND user_id = ? AND status != 'failed'",
        )
        .get(plan.id, ctx.params.userId);
      if (any) throw Problem.conflict('They have paid in, so they stay in the plan.');
      db.prepare('DELETE FROM installment_members WHERE plan_id = ? AND user_id = ?').run(
        plan.id,
        ctx.params.userId,
      );
      return ok(planView(services, plan, customer.userId));
    },
  },
  {
    method: 'POST',
    path: '/consumers/installments/:id/cancel',
    access: 'user',
    summary:
      'The booker cancels an active plan; what was paid comes back less the transaction fees.',
    answers: {
      200: PLAN_SHAPE,
      403: 'not a customer, or not the booker',
      404: 'no such plan of yours',
      409: 'the plan is not active',
    },
    handle(ctx) {
      const customer = customerCaller(ctx);
      const { services } = ctx;
      const plan = activeBookerPlan(ctx, customer.userId);
      const paid = paidOf(services.db, plan.id);
      const fee = refundFee(paid);
      services.db
        .prepare(
          "UPDATE installment_plans SET status = 'cancelled', refund_amount = ?, refund_fee = ? WHERE id = ?",
        )
        .run(round2(paid - fee), fee, plan.id);
      const fresh = services.db
        .prepare('SELECT * FROM installment_plans WHERE id = ?')
        .get(plan.id) as PlanRow;
      return ok(planView(services, fresh, customer.userId));
    },
  },
];

const controls: Route[] = [
  {
    method: 'POST',
    path: '/_sandbox/installments/payments/:id/settle',
    access: 'public',
    summary:
      'Test control: the M-Pesa prompt of an instalment payment was approved ("completed") or not ("failed"); a plan paid in full becomes completed.',
    accepts: 'status',
    answers: {
      200: '{ id, status, planStatus }',
      404: 'no such payment',
      409: 'already settled',
      422: 'unknown status',
    },
    handle(ctx) {
      const { db } = ctx.services;
      const body = new BodyReader(ctx.body);
      const status = body.raw('status');
      if (status !== 'completed' && status !== 'failed')
        body.fail('The status must be completed or failed.');
      body.done();
      const payment = db
        .prepare('SELECT * FROM installment_payments WHERE id = ?')
        .get(ctx.params.id) as { id: string; plan_id: string; status: string } | undefined;
      if (!payment) throw Problem.notFound('There is no such payment.');
      if (payment.status !== 'pending') throw Problem.conflict('That payment is settled already.');
      db.prepare('UPDATE installment_payments SET status = ? WHERE id = ?').run(status, payment.id);
      const plan = db
        .prepare('SELECT * FROM installment_plans WHERE id = ?')
        .get(payment.plan_id) as PlanRow;
      if (plan.status === 'active' && paidOf(db, plan.id) >= plan.total) {
        db.prepare("UPDATE installment_plans SET status = 'completed' WHERE id = ?").run(plan.id);
      }
      const after = db
        .prepare('SELECT status FROM installment_plans WHERE id = ?')
        .get(plan.id) as { status: string };
      return ok({ id: payment.id, status, planStatus: after.status });
    },
  },
];

export const consumerInstallmentsArea: Area = { name: 'consumer', routes };
export const consumerInstallmentsControlsArea: Area = {
  name: 'consumer',
  controls: true,
  routes: controls,
};
