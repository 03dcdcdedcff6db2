import { randomUUID } from 'node:crypto';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { created, ok, type Area, type Route, type RouteContext } from '../http/router';
import { BodyReader, normalisePhone } from '../http/validate';
import { notify } from './notifications';
import {
  NOT_AN_OUTLET,
  addPoints,
  isoNow,
  moveWallet,
  outletCaller,
  pointsBalance,
  sendCustomerCode,
  spendCustomerCode,
  type OutletCaller,
} from './outlet-access';

/** What one point is worth when spent at a branch; the branch is reimbursed this much. */
export const KES_PER_REDEEMED_POINT = 1;
const MAX_POINTS = 1_000_000;
const NO_CUSTOMER = 'No customer found for that number.';

interface Consumer {
  id: string;
  full_name: string;
  phone: string;
}

/** The consumer a typed phone number names, if any. */
function consumerByRef(db: Db, ref: unknown): Consumer | undefined {
  if (typeof ref !== 'string' || ref.trim() === '') return undefined;
  return db
    .prepare(
      `SELECT u.id, u.full_name, u.phone FROM users u
       WHERE u.phone = ? AND EXISTS (SELECT 1 FROM user_roles r WHERE r.user_id = u.id AND r.role = 'consumer')`,
    )
    .get(normalisePhone(ref)) as Consumer | undefined;
}

function claimedDeals(db: Db, caller: OutletCaller, userId: string) {
  return db
    .prepare(
      `SELECT DISTINCT d.id, d.title FROM partner_deal_claims c JOIN partner_deals d ON d.id = c.deal_id
       WHERE c.consumer_user_id = ? AND d.org_id = ? AND c.status = 'claimed' ORDER BY d.position, d.id`,
    )
    .all(userId, caller.orgId) as Array<{ id: string; title: string }>;
}

function readPoints(body: BodyReader): number {
  const points = body.raw('points');
  if (typeof points !== 'number' || !Number.isInteger(points) || points <= 0) {
    body.fail('Points must be a whole number above 0.');
    return 0;
  }
  if (points > MAX_POINTS) body.fail('That is more points than one entry can take.');
  return points;
}

function readConsumer(ctx: RouteContext, body: BodyReader): Consumer | undefined {
  const consumer = consumerByRef(ctx.services.db, body.raw('consumerRef'));
  if (!consumer) body.fail(NO_CUSTOMER);
  return consumer;
}

interface RedemptionRow {
  id: string;
  org_id: string;
  consumer_user_id: string;
  consumer_phone: string;
  points: number;
  kes_value: number;
  status: 'initiated' | 'completed' | 'cancelled';
  created_at: string;
  completed_at: string | null;
}

function redemptionView(row: RedemptionRow, consumerName: string) {
  return {
    id: row.id,
    status: row.status,
    points: row.points,
    kesValue: row.kes_value,
    consumer: { fullName: consumerName, phone: row.consumer_phone },
    createdAt: row.created_at,
    completedAt: row.completed_at,
  };
}

function findRedemption(ctx: RouteContext, caller: OutletCaller, id: string) {
  const row = ctx.services.db
    .prepare(
      `SELECT r.*, u.full_name FROM outlet_redemptions r JOIN users u ON u.id = r.consumer_user_id
       WHERE r.id = ? AND r.org_id = ?`,
    )
    .get(id, caller.orgId) as (RedemptionRow & { full_name: string }) | undefined;
  if (!row) throw Problem.notFound('That redemption does not exist at this branch.');
  return row;
}

const NOT_ENOUGH = (balance: number) =>
  `The customer has only ${balance.toLocaleString('en-KE')} points.`;

const routes: Route[] = [
  {
    method: 'GET',
    path: '/outlet/checkout-context',
    access: 'user',
    summary: 'A customer looked up by phone, with the deals they claimed at this branch.',
    accepts: 'consumerRef (the phone number as typed)',
    answers: {
      200: '{ consumer { id, fullName, phone } | null, claimedDeals [{ id, title }] }',
      403: NOT_AN_OUTLET,
    },
    handle(ctx) {
      const caller = outletCaller(ctx);
      const consumer = consumerByRef(ctx.services.db, ctx.query.get('consumerRef'));
      if (!consumer) return ok({ consumer: null, claimedDeals: [] });
      return ok({
        consumer: { id: consumer.id, fullName: consumer.full_name, phone: consumer.phone },
        claimedDeals: claimedDeals(ctx.services.db, caller, consumer.id),
      });
    },
  },
  {
    method: 'POST',
    path: '/outlet/awards',
    access: 'user',
    summary:
      "Award points to a customer from the branch's allocation, optionally against a deal they claimed here.",
    accepts: 'consumerRef, points (whole number), dealId?; header Idempotency-Key',
    answers: {
      201: '{ id, points, dealId, allocationRemaining }',
      403: NOT_AN_OUTLET,
      422: 'no such customer, bad points, a deal the customer did not claim here, or not enough allocation',
    },
    handle(ctx) {
      const caller = outletCaller(ctx);
      const { db } = ctx.services;
      const body = new BodyReader(ctx.body);
      const consumer = readConsumer(ctx, body);
      const points = readPoints(body);
      const dealId = body.raw('dealId');
      if (dealId !== undefined && dealId !== null) {
        const claimed =
          consumer && typeof dealId === 'string'
            ? claimedDeals(db, caller, consumer.id).some((d) => d.id === dealId)
            : false;
        if (!claimed) body.fail('The customer has not claimed that deal at this branch.');
      }
      body.done();
      const branch = db
        .prepare('SELECT allocation_remaining FROM outlet_branches WHERE org_id = ?')
        .get(caller.orgId) as { allocation_remaining: number };
      if (points > branch.allocation_remaining) {
        throw Problem.validation([
          `The branch has only ${branch.allocation_remaining.toLocaleString('en-KE')} points left to award.`,
        ]);
      }
      const id = `awd-${randomUUID()}`;
      db.transaction(() => {
        db.prepare(
          'UPDATE outlet_branches SET allocation_remaining = allocation_remaining - ? WHERE org_id = ?',
        ).run(points, caller.orgId);
        db.prepare(
          'INSERT INTO outlet_awards (id, org_id, consumer_user_id, points, deal_id, awarded_by, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)',
        ).run(
          id,
          caller.orgId,
          consumer!.id,
          points,
          typeof dealId === 'string' ? dealId : null,
          caller.userId,
          isoNow(ctx.services),
        );
        addPoints(ctx.services, {
          userId: consumer!.id,
          delta: points,
          kind: 'outlet_award',
          orgId: caller.orgId,
          referenceId: id,
        });
      })();
      notify(ctx.services, {
        userId: consumer!.id,
        title: `You earned ${points} points`,
        body: `Awarded by ${caller.orgName}.`,
        type: 'points',
      });
      return created({
        id,
        points,
        dealId: typeof dealId === 'string' ? dealId : null,
        allocationRemaining: branch.allocation_remaining - points,
      });
    },
  },
  {
    method: 'POST',
    path: '/outlet/redemptions/initiate',
    access: 'user',
    summary:
      "Start spending a customer's points at the branch: nothing is taken yet; a code is texted to the customer, and only that code completes the spend.",
    accepts: 'consumerRef, points (whole number); header Idempotency-Key',
    answers: {
      201: '{ id, status "initiated", points, kesValue, consumer { fullName, phone }, createdAt, completedAt null }',
      403: NOT_AN_OUTLET,
      422: 'no such customer, bad points, or not enough points',
    },
    handle(ctx) {
      const caller = outletCaller(ctx);
      const { db } = ctx.services;
      const body = new BodyReader(ctx.body);
      const consumer = readConsumer(ctx, body);
      const points = readPoints(body);
      body.done();
      const balance = pointsBalance(ctx.services, consumer!.id);
      if (points > balance) throw Problem.validation([NOT_ENOUGH(balance)]);
      const id = `red-${randomUUID()}`;
      db.prepare(
        `INSERT INTO outlet_redemptions (id, org_id, consumer_user_id, consumer_phone, points, kes_value, initiated_by, created_at)
         VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
      ).run(
        id,
        caller.orgId,
        consumer!.id,
        consumer!.phone,
        points,
        points * KES_PER_REDEEMED_POINT,
        caller.userId,
        isoNow(ctx.services),
      );
      sendCustomerCode(ctx.services, caller, consumer!.phone, 'redemption', id);
      return created(redemptionView(findRedemption(ctx, caller, id), consumer!.full_name));
    },
  },
  {
    method: 'POST',
    path: '/outlet/redemptions/:id/complete-direct',
    access: 'user',
    summary:
      "Complete an initiated redemption with the code texted to the customer: the points leave the customer's balance and the branch is reimbursed. Completing a completed one answers it again.",
    accepts: 'code (the code the customer read out)',
    answers: {
      200: 'the redemption, status "completed"',
      403: NOT_AN_OUTLET,
      404: 'no such redemption at this branch',
      409: 'the redemption was cancelled',
      422: 'no code, a wrong or expired code, or the customer no longer has the points',
    },
    handle(ctx) {
      const caller = outletCaller(ctx);
      const { db } = ctx.services;
      const body = new BodyReader(ctx.body);
      const code = body.raw('code');
      if (typeof code !== 'string' || code.trim() === '') {
        body.fail('Enter the code texted to the customer.');
      }
      body.done();
      const row = findRedemption(ctx, caller, ctx.params.id);
      if (row.status === 'completed') return ok(redemptionView(row, row.full_name));
      if (row.status === 'cancelled') throw Problem.conflict('This redemption was cancelled.');
      const balance = pointsBalance(ctx.services, row.consumer_user_id);
      if (row.points > balance) throw Problem.validation([NOT_ENOUGH(balance)]);
      // Spent outside the transaction below, so a wrong guess is counted.
      spendCustomerCode(
        ctx.services,
        caller,
        row.consumer_phone,
        'redemption',
        row.id,
        (code as string).trim(),
      );
      db.transaction(() => {
        db.prepare(
          "UPDATE outlet_redemptions SET status = 'completed', completed_at = ? WHERE id = ?",
        ).run(isoNow(ctx.services), row.id);
        addPoints(ctx.services, {
          userId: row.consumer_user_id,
          delta: -row.points,
          kind: 'outlet_redemption',
          orgId: caller.orgId,
          referenceId: row.id,
        });
        moveWallet(ctx.services, {
          ownerId: caller.orgId,
          type: 'redemption_reimbursement',
          direction: 'credit',
          amount: row.kes_value,
        });
      })();
      notify(ctx.services, {
        userId: row.consumer_user_id,
        title: `You spent ${row.points} points`,
        body: `At ${caller.orgName}.`,
        type: 'points',
      });
      return ok(redemptionView(findRedemption(ctx, caller, row.id), row.full_name));
    },
  },
  {
    method: 'POST',
    path: '/outlet/redemptions/:id/code',
    access: 'user',
    summary: 'Text the customer a new code for an initiated redemption.',
    answers: {
      200: '{ sent true }',
      403: NOT_AN_OUTLET,
      404: 'no such redemption at this branch',
      409: 'the redemption is no longer waiting for its code',
    },
    handle(ctx) {
      const caller = outletCaller(ctx);
      const row = findRedemption(ctx, caller, ctx.params.id);
      if (row.status !== 'initiated') {
        throw Problem.conflict(`This redemption is already ${row.status}.`);
      }
      sendCustomerCode(ctx.services, caller, row.consumer_phone, 'redemption', row.id);
      return ok({ sent: true });
    },
  },
  {
    method: 'POST',
    path: '/outlet/redemptions/:id/cancel',
    access: 'user',
    summary:
      'Cancel an initiated redemption; nothing was taken. Cancelling a cancelled one answers it again.',
    answers: {
      200: 'the redemption, status "cancelled"',
      403: NOT_AN_OUTLET,
      404: 'no such redemption at this branch',
      409: 'the redemption was completed',
    },
    handle(ctx) {
      const caller = outletCaller(ctx);
      const { db } = ctx.services;
      const row = findRedemption(ctx, caller, ctx.params.id);
      if (row.status === 'completed') {
        throw Problem.conflict('This redemption was completed; the points were spent.');
      }
      if (row.status === 'initiated') {
        db.transaction(() => {
          db.prepare("UPDATE outlet_redemptions SET status = 'cancelled' WHERE id = ?").run(row.id);
          db.prepare(
            'UPDATE outlet_customer_codes SET consumed_at = ? WHERE reference_id = ? AND consumed_at IS NULL',
          ).run(ctx.services.now(), row.id);
        })();
      }
      return ok(redemptionView(findRedemption(ctx, caller, row.id), row.full_name));
    },
  },
];

export const outletPointsArea: Area = { name: 'outlet', routes };
