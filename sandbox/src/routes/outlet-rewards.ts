import { randomUUID } from 'node:crypto';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { ok, type Area, type Route } from '../http/router';
import { BodyReader, normalisePhone } from '../http/validate';
import type { Services } from '../services';
import { notify } from './notifications';
import {
  NOT_AN_OUTLET,
  addPoints,
  isoNow,
  moveWallet,
  outletCaller,
  sendCustomerCode,
  spendCustomerCode,
  type OutletCaller,
} from './outlet-access';

const DAY_MS = 24 * 60 * 60 * 1000;
/** How long after a hand-over the same person may have the reward again. */
const WAIT_MS: Record<string, number> = {
  daily: DAY_MS,
  weekly: 7 * DAY_MS,
  monthly: 30 * DAY_MS,
};
const NO_REWARDS = 'No partner rewards for that number.';

interface RewardRow {
  id: string;
  title: string;
  frequency: string;
  benefit_points: number;
  benefit_product: string | null;
  benefit_product_qty: number;
  product_credit: number;
  total_points: number;
  points_used: number;
}

interface MatchRow extends RewardRow {
  beneficiary_id: string;
  phone: string;
  name: string | null;
}

function activeRewards(db: Db, caller: OutletCaller): RewardRow[] {
  return db
    .prepare(
      "SELECT * FROM partner_rewards WHERE partner_id = ? AND status = 'active' ORDER BY position, id",
    )
    .all(caller.partnerId) as RewardRow[];
}

function matchesFor(db: Db, caller: OutletCaller, phone: string): MatchRow[] {
  return db
    .prepare(
      `SELECT r.*, b.id AS beneficiary_id, b.phone, b.name FROM partner_reward_beneficiaries b
       JOIN partner_rewards r ON r.id = b.reward_id
       WHERE b.phone = ? AND r.partner_id = ? AND r.status = 'active' ORDER BY r.position, r.id`,
    )
    .all(phone, caller.partnerId) as MatchRow[];
}

function accountOf(db: Db, phone: string) {
  return db
    .prepare(
      `SELECT u.id, u.full_name FROM users u
       WHERE u.phone = ? AND EXISTS (SELECT 1 FROM user_roles r WHERE r.user_id = u.id AND r.role = 'consumer')`,
    )
    .get(phone) as { id: string; full_name: string } | undefined;
}

function pastRedemptions(db: Db, beneficiaryId: string) {
  return db
    .prepare(
      'SELECT id, at, where_text, product_qty, points_awarded FROM partner_reward_redemptions WHERE beneficiary_id = ? ORDER BY at DESC',
    )
    .all(beneficiaryId) as Array<{
    id: string;
    at: string;
    where_text: string;
    product_qty: number;
    points_awarded: number;
  }>;
}

/** Why the person cannot have the reward again now, or null when they can. */
function notYet(services: Services, match: MatchRow): string | null {
  const last = pastRedemptions(services.db, match.beneficiary_id)[0];
  if (!last) return null;
  if (match.frequency === 'one_time') return `${match.title} was already handed over.`;
  const wait = WAIT_MS[match.frequency] ?? 0;
  if (Date.parse(last.at) + wait > services.now()) {
    return `${match.title} was handed over recently; it can be given again after ${new Date(
      Date.parse(last.at) + wait,
    )
      .toISOString()
      .slice(0, 10)}.`;
  }
  return null;
}

function readPhone(body: BodyReader): string {
  const raw = body.raw('phone');
  if (typeof raw !== 'string' || raw.trim() === '') {
    body.fail("Enter the customer's phone number.");
    return '';
  }
  return normalisePhone(raw);
}

const routes: Route[] = [
  {
    method: 'GET',
    path: '/outlet/rewards',
    access: 'user',
    summary: "The partner's active reward programmes.",
    answers: {
      200: 'list of { id, title, frequency, _count { beneficiaries }, benefitPoints, benefitProduct { name } | null, benefitProductQty, pointsUsed, totalPoints }',
      403: NOT_AN_OUTLET,
    },
    handle(ctx) {
      const caller = outletCaller(ctx);
      const { db } = ctx.services;
      const count = db.prepare(
        'SELECT COUNT(*) AS n FROM partner_reward_beneficiaries WHERE reward_id = ?',
      );
      return ok(
        activeRewards(db, caller).map((r) => ({
          id: r.id,
          title: r.title,
          frequency: r.frequency,
          _count: { beneficiaries: (count.get(r.id) as { n: number }).n },
          benefitPoints: r.benefit_points,
          benefitProduct: r.benefit_product ? { name: r.benefit_product } : null,
          benefitProductQty: r.benefit_product_qty,
          pointsUsed: r.points_used,
          totalPoints: r.total_points,
        })),
      );
    },
  },
  {
    method: 'GET',
    path: '/outlet/rewards/search',
    access: 'user',
    summary: "The partner's rewards a phone number is enrolled in, with their past hand-overs.",
    accepts: 'phone',
    answers: {
      200: 'list of { beneficiaryId, rewardId, title, name, phone, hasAccount, frequency, benefitPoints, benefitProduct, benefitProductQty, redemptions [{ id, at, where, productQty, pointsAwarded }] }',
      403: NOT_AN_OUTLET,
    },
    handle(ctx) {
      const caller = outletCaller(ctx);
      const { db } = ctx.services;
      const raw = ctx.query.get('phone') ?? '';
      if (raw.trim() === '') return ok([]);
      const phone = normalisePhone(raw);
      const account = accountOf(db, phone);
      return ok(
        matchesFor(db, caller, phone).map((m) => ({
          beneficiaryId: m.beneficiary_id,
          rewardId: m.id,
          title: m.title,
          name: m.name ?? account?.full_name ?? null,
          phone: m.phone,
          hasAccount: account !== undefined,
          frequency: m.frequency,
          benefitPoints: m.benefit_points,
          benefitProduct: m.benefit_product,
          benefitProductQty: m.benefit_product_qty,
          redemptions: pastRedemptions(db, m.beneficiary_id).map((r) => ({
            id: r.id,
            at: r.at,
            where: r.where_text,
            productQty: r.product_qty,
            pointsAwarded: r.points_awarded,
          })),
        })),
      );
    },
  },
  {
    method: 'POST',
    path: '/outlet/rewards/otp',
    access: 'user',
    summary: 'Text the customer the code that confirms they received a reward.',
    accepts: 'phone',
    answers: {
      200: '{ sent true }',
      403: NOT_AN_OUTLET,
      404: 'the number has no partner rewards',
      422: 'no phone',
    },
    handle(ctx) {
      const caller = outletCaller(ctx);
      const body = new BodyReader(ctx.body);
      const phone = readPhone(body);
      body.done();
      if (matchesFor(ctx.services.db, caller, phone).length === 0) {
        throw Problem.notFound(NO_REWARDS);
      }
      sendCustomerCode(ctx.services, caller, phone, 'reward', null);
      return ok({ sent: true });
    },
  },
  {
    method: 'POST',
    path: '/outlet/rewards/confirm',
    access: 'user',
    summary:
      "Hand a reward over against the code texted to the customer: the product is credited to the branch, the points go to the customer's account.",
    accepts: 'rewardId, phone, code',
    answers: {
      200: '{ product, productQty, outletCredit, pointsAwarded, note }',
      403: NOT_AN_OUTLET,
      404: 'the number is not enrolled in that reward',
      409: 'the reward was handed over too recently, or its points pool is spent',
      422: 'missing members, or a wrong or expired code',
    },
    handle(ctx) {
      const caller = outletCaller(ctx);
      const { db } = ctx.services;
      const body = new BodyReader(ctx.body);
      const rewardId = body.raw('rewardId');
      if (typeof rewardId !== 'string' || rewardId === '') body.fail('Choose the reward.');
      const phone = readPhone(body);
      const code = body.raw('code');
      if (typeof code !== 'string' || code.trim() === '') {
        body.fail('Enter the code texted to the customer.');
      }
      body.done();
      const match = matchesFor(db, caller, phone).find((m) => m.id === rewardId);
      if (!match) throw Problem.notFound('That number is not enrolled in this reward.');
      const refusal = notYet(ctx.services, match);
      if (refusal) throw Problem.conflict(refusal);
      const account = accountOf(db, phone);
      const points = account ? match.benefit_points : 0;
      if (match.points_used + points > match.total_points) {
        throw Problem.conflict(`The points pool of ${match.title} is spent.`);
      }
      spendCustomerCode(ctx.services, caller, phone, 'reward', null, (code as string).trim());
      const qty = match.benefit_product ? match.benefit_product_qty : 0;
      const credit = Math.round(qty * match.product_credit * 100) / 100;
      const id = `rrd-${randomUUID()}`;
      db.transaction(() => {
        db.prepare(
          `INSERT INTO partner_reward_redemptions (id, beneficiary_id, org_id, where_text, product_qty, points_awarded, outlet_credit, at)
           VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
        ).run(
          id,
          match.beneficiary_id,
          caller.orgId,
          caller.orgName,
          qty,
          points,
          credit,
          isoNow(ctx.services),
        );
        db.prepare('UPDATE partner_rewards SET points_used = points_used + ? WHERE id = ?').run(
          points,
          match.id,
        );
        if (account && points > 0) {
          addPoints(ctx.services, {
            userId: account.id,
            delta: points,
            kind: 'partner_reward',
            orgId: caller.orgId,
            referenceId: id,
          });
        }
        if (credit > 0) {
          moveWallet(ctx.services, {
            ownerId: caller.orgId,
            type: 'reward_credit',
            direction: 'credit',
            amount: credit,
          });
        }
      })();
      if (account) {
        notify(ctx.services, {
          userId: account.id,
          title: `Thank you for collecting ${match.title}`,
          body:
            points > 0
              ? `${points} points from ${caller.partnerName} are in your account.`
              : `Handed over at ${caller.orgName}.`,
          type: 'points',
        });
      }
      return ok({
        product: qty > 0 ? match.benefit_product : null,
        productQty: qty,
        outletCredit: credit,
        pointsAwarded: points,
        note:
          !account && match.benefit_points > 0
            ? 'No points were given: the customer has no Tawindo account yet.'
            : null,
      });
    },
  },
];

export const outletRewardsArea: Area = { name: 'outlet', routes };
