import { randomUUID } from 'node:crypto';
import { findUserByPhone } from '../auth/accounts';
import { Problem } from '../http/problem';
import { created, ok, page, type Area, type RouteContext } from '../http/router';
import { BodyReader, normalisePhone, pageRequest } from '../http/validate';
import type { Services } from '../services';
import { customerCaller, distanceKm, NOT_A_CUSTOMER, POINT_VALUE_KES } from './consumer-home';
import { addPoints, isoNow } from './outlet-access';

// Loyalty around the points balance: manufacturer tokens, the referral code, sponsored rewards
// from partners (the outlet console hands out the branch ones), partner-only points and the
// customer's phone book for sending points.

/** What the person who referred a new customer earns once that customer completes signup. */
export const REFERRAL_POINTS = 100;

const TOKEN_UNKNOWN = 'This token code is not valid. Check it and try again.';
const TOKEN_USED = 'This token has already been claimed.';
const DAY_MS = 24 * 60 * 60 * 1000;

/** The customer earns half of the retailer's cashback, in points. */
export function tokenPoints(cashbackKes: number): number {
  return Math.max(1, Math.floor((cashbackKes * 0.5) / POINT_VALUE_KES));
}

function tokenAnswer(row: {
  code: string;
  product_name: string;
  points: number;
  claimed_at: string;
}) {
  return {
    id: row.code,
    token: { product: { name: row.product_name } },
    points: row.points,
    at: row.claimed_at,
  };
}

function phoneOf(services: Services, userId: string): string {
  const row = services.db.prepare('SELECT phone FROM users WHERE id = ?').get(userId) as {
    phone: string;
  };
  return row.phone;
}

interface RewardRow {
  beneficiary_id: string;
  id: string;
  partner_id: string;
  title: string;
  frequency: string;
  description: string | null;
  restriction_note: string | null;
  benefit_points: number;
  benefit_product: string | null;
  benefit_product_qty: number;
  redeem_in_app: number;
  partner_name: string | null;
}

function rewardsOf(services: Services, phone: string): RewardRow[] {
  return services.db
    .prepare(
      `SELECT b.id AS beneficiary_id, r.id, r.partner_id, r.title, r.frequency, r.description,
              r.restriction_note, r.benefit_points, r.benefit_product, r.benefit_product_qty,
              r.redeem_in_app,
              (SELECT partner_name FROM outlet_branches WHERE partner_id = r.partner_id LIMIT 1) AS partner_name
       FROM partner_reward_beneficiaries b JOIN partner_rewards r ON r.id = b.reward_id
       WHERE b.phone = ? AND r.status = 'active' ORDER BY r.position, r.title`,
    )
    .all(phone) as RewardRow[];
}

const PERIOD_DAYS: Record<string, number> = { daily: 1, weekly: 7, monthly: 30 };

/** Whether a reward was already taken (at a branch or in the app) in its current period. */
function takenThisPeriod(services: Services, reward: RewardRow): boolean {
  const days = PERIOD_DAYS[reward.frequency];
  const since = days === undefined ? '' : new Date(services.now() - days * DAY_MS).toISOString();
  const row = services.db
    .prepare(
      `SELECT (SELECT COUNT(*) FROM partner_reward_redemptions WHERE beneficiary_id = ? AND at >= ?)
            + (SELECT COUNT(*) FROM partner_reward_app_redemptions WHERE beneficiary_id = ? AND at >= ?) AS n`,
    )
    .get(reward.beneficiary_id, since, reward.beneficiary_id, since) as { n: number };
  return row.n > 0;
}

function position(ctx: RouteContext): { lat: number; lng: number } | null {
  const lat = Number(ctx.query.get('lat'));
  const lng = Number(ctx.query.get('lng'));
  return ctx.query.has('lat') && Number.isFinite(lat) && Number.isFinite(lng) ? { lat, lng } : null;
}

export const consumerLoyaltyArea: Area = {
  name: 'consumer-loyalty',
  routes: [
    {
      method: 'GET',
      path: '/consumer/token-claims',
      access: 'user',
      summary: "The customer's claimed manufacturer tokens, newest first.",
      accepts: 'page, limit',
      answers: {
        200: 'list of { id, token { product { name } }, points, at }',
        403: NOT_A_CUSTOMER,
      },
      handle(ctx) {
        const customer = customerCaller(ctx);
        const rows = ctx.services.db
          .prepare(
            `SELECT code, product_name, points, claimed_at FROM manufacturer_tokens
             WHERE claimed_by = ? ORDER BY claimed_at DESC, code`,
          )
          .all(customer.userId) as Parameters<typeof tokenAnswer>[0][];
        return page(rows.map(tokenAnswer), pageRequest(ctx.query, 30));
      },
    },
    {
      method: 'POST',
      path: '/consumer/token-claims',
      access: 'user',
      summary:
        "Claim a manufacturer token by its code (case and spaces do not matter); earns points worth half the retailer's cashback. Each token works once.",
      accepts: 'code',
      answers: {
        201: '{ id, points, product, kesValue }',
        403: NOT_A_CUSTOMER,
        422: 'no code, an unknown code or a token already claimed',
      },
      handle(ctx) {
        const customer = customerCaller(ctx);
        const { services } = ctx;
        const body = new BodyReader(ctx.body);
        const code = body
          .text('code', { missing: 'Enter the token code.', max: 64, tooLong: TOKEN_UNKNOWN })
          .replace(/\s+/g, '')
          .toUpperCase();
        body.done();
        const token = services.db
          .prepare('SELECT * FROM manufacturer_tokens WHERE code = ?')
          .get(code) as
          | { code: string; product_name: string; cashback_kes: number; claimed_by: string | null }
          | undefined;
        if (!token) throw Problem.validation([TOKEN_UNKNOWN]);
        if (token.claimed_by) throw Problem.validation([TOKEN_USED]);
        const points = tokenPoints(token.cashback_kes);
        const at = isoNow(services);
        services.db.transaction(() => {
          // The claimed_by check in the update keeps two claims at once from both winning.
          const changed = services.db
            .prepare(
              'UPDATE manufacturer_tokens SET claimed_by = ?, claimed_at = ?, points = ? WHERE code = ? AND claimed_by IS NULL',
            )
            .run(customer.userId, at, points, code).changes;
          if (changed === 0) throw Problem.validation([TOKEN_USED]);
          addPoints(services, {
            userId: customer.userId,
            delta: points,
            kind: 'token_claim',
            orgId: null,
            referenceId: code,
          });
        })();
        return created({
          id: code,
          points,
          product: token.product_name,
          kesValue: Math.round(points * POINT_VALUE_KES * 100) / 100,
        });
      },
    },
    {
      method: 'GET',
      path: '/consumer/referral',
      access: 'user',
      summary: "The customer's referral code, how many joined with it and the points it earned.",
      answers: { 200: '{ code, referredCount, pointsEarned }', 403: NOT_A_CUSTOMER },
      handle(ctx) {
        const customer = customerCaller(ctx);
        const { db } = ctx.services;
        const user = db
          .prepare('SELECT referral_code FROM users WHERE id = ?')
          .get(customer.userId) as {
          referral_code: string;
        };
        const count = db
          .prepare('SELECT COUNT(*) AS n FROM users WHERE referred_by = ?')
          .get(customer.userId) as { n: number };
        const earned = db
          .prepare(
            "SELECT COALESCE(SUM(delta), 0) AS n FROM points_ledger WHERE user_id = ? AND kind = 'referral'",
          )
          .get(customer.userId) as { n: number };
        return ok({ code: user.referral_code, referredCount: count.n, pointsEarned: earned.n });
      },
    },
    {
      method: 'GET',
      path: '/consumer/partner-points',
      access: 'user',
      summary: 'Points a partner gave that are spent only at its branches.',
      answers: { 200: 'list of { partnerId, partnerName, balance }', 403: NOT_A_CUSTOMER },
      handle(ctx) {
        const customer = customerCaller(ctx);
        const rows = ctx.services.db
          .prepare(
            'SELECT partner_id, partner_name, balance FROM partner_points WHERE user_id = ? AND balance > 0 ORDER BY partner_name',
          )
          .all(customer.userId) as Array<{
          partner_id: string;
          partner_name: string;
          balance: number;
        }>;
        return ok(
          rows.map((r) => ({
            partnerId: r.partner_id,
            partnerName: r.partner_name,
            balance: r.balance,
          })),
        );
      },
    },
    {
      method: 'GET',
      path: '/consumer/client-rewards',
      access: 'user',
      summary:
        "Partners' rewards the customer is enrolled in (by phone number). Points-only rewards may be taken in the app; the rest are collected at the partner's branches.",
      answers: {
        200: 'array of { beneficiaryId, rewardId, title, sponsor, frequency, description, benefitPoints, benefitProduct, benefitProductQty, restrictionNote, partner { name } | null, redeemInApp }',
        403: NOT_A_CUSTOMER,
      },
      handle(ctx) {
        const customer = customerCaller(ctx);
        const phone = phoneOf(ctx.services, customer.userId);
        return ok(
          rewardsOf(ctx.services, phone).map((r) => ({
            beneficiaryId: r.beneficiary_id,
            rewardId: r.id,
            title: r.title,
            sponsor: r.partner_name ?? 'Tawindo',
            frequency: r.frequency,
            description: r.description,
            benefitPoints: r.benefit_points,
            benefitProduct: r.benefit_product,
            benefitProductQty: r.benefit_product_qty,
            restrictionNote: r.restriction_note,
            partner: r.redeem_in_app || !r.partner_name ? null : { name: r.partner_name },
            redeemInApp: r.redeem_in_app === 1,
          })),
        );
      },
    },
    {
      method: 'POST',
      path: '/consumer/client-rewards/redeem',
      access: 'user',
      summary:
        'Take a points-only sponsored reward in the app; once per period of its frequency (once ever for one-time rewards).',
      accepts: 'rewardId',
      answers: {
        201: '{ points }',
        403: NOT_A_CUSTOMER,
        404: 'not enrolled in that reward',
        422: 'collected at branches only, or already taken this period',
      },
      handle(ctx) {
        const customer = customerCaller(ctx);
        const { services } = ctx;
        const body = new BodyReader(ctx.body);
        const rewardId = body.text('rewardId', { missing: 'Choose a reward.', max: 80 });
        body.done();
        const reward = rewardsOf(services, phoneOf(services, customer.userId)).find(
          (r) => r.id === rewardId,
        );
        if (!reward) throw Problem.notFound('You are not enrolled in that reward.');
        if (reward.redeem_in_app !== 1)
          throw Problem.validation(['Collect this reward at one of the partner’s branches.']);
        if (takenThisPeriod(services, reward))
          throw Problem.validation(
            reward.frequency === 'one_time'
              ? ['You have already received this reward.']
              : ['You have already received this reward for now — try again next time.'],
          );
        services.db.transaction(() => {
          services.db
            .prepare(
              'INSERT INTO partner_reward_app_redemptions (id, beneficiary_id, points_awarded, at) VALUES (?, ?, ?, ?)',
            )
            .run(randomUUID(), reward.beneficiary_id, reward.benefit_points, isoNow(services));
          services.db
            .prepare('UPDATE partner_rewards SET points_used = points_used + ? WHERE id = ?')
            .run(reward.benefit_points, reward.id);
          addPoints(services, {
            userId: customer.userId,
            delta: reward.benefit_points,
            kind: 'sponsored_reward',
            orgId: null,
            referenceId: reward.id,
          });
        })();
        return created({ points: reward.benefit_points });
      },
    },
    {
      method: 'GET',
      path: '/consumer/client-rewards/:rewardId/outlets',
      access: 'user',
      summary: "The branches of the reward's partner, nearest first when a position is given.",
      accepts: 'lat, lng',
      answers: {
        200: 'list of { id, name, neighborhood, code, distanceKm }',
        403: NOT_A_CUSTOMER,
        404: 'not enrolled in that reward',
      },
      handle(ctx) {
        const customer = customerCaller(ctx);
        const { services } = ctx;
        const reward = rewardsOf(services, phoneOf(services, customer.userId)).find(
          (r) => r.id === ctx.params.rewardId,
        );
        if (!reward) throw Problem.notFound('You are not enrolled in that reward.');
        const from = position(ctx);
        const rows = services.db
          .prepare(
            `SELECT o.id, o.name, n.name AS neighborhood, c.lat, c.lng
             FROM outlet_branches b JOIN organisations o ON o.id = b.org_id
             LEFT JOIN consumer_outlets c ON c.org_id = o.id
             LEFT JOIN neighborhoods n ON n.id = c.neighborhood_id
             WHERE b.partner_id = ? ORDER BY o.name`,
          )
          .all(reward.partner_id) as Array<{
          id: string;
          name: string;
          neighborhood: string | null;
          lat: number | null;
          lng: number | null;
        }>;
        const list = rows
          .map((r) => ({
            id: r.id,
            name: r.name,
            neighborhood: r.neighborhood,
            code: r.id.replace(/^org-/, '').toUpperCase(),
            distanceKm:
              from && r.lat !== null && r.lng !== null
                ? Math.round(distanceKm(from, { lat: r.lat, lng: r.lng }) * 10) / 10
                : null,
          }))
          .sort((a, b) => (a.distanceKm ?? Infinity) - (b.distanceKm ?? Infinity));
        return page(list, pageRequest(ctx.query, 50));
      },
    },
    {
      method: 'GET',
      path: '/me/contacts',
      access: 'user',
      summary:
        "The caller's saved contacts; `linkedUserId` is the Tawindo account with that number, if any.",
      accepts: 'page, limit',
      answers: { 200: 'list of { id, name, phone, linkedUserId }' },
      handle(ctx) {
        const { services } = ctx;
        const rows = services.db
          .prepare('SELECT id, name, phone FROM contacts WHERE owner_id = ? ORDER BY name')
          .all(ctx.user().userId) as Array<{ id: string; name: string; phone: string }>;
        return page(
          rows.map((r) => ({
            ...r,
            linkedUserId: findUserByPhone(services, normalisePhone(r.phone))?.id ?? null,
          })),
          pageRequest(ctx.query, 100),
        );
      },
    },
  ],
};

/** Checked by the points transfer: a contact id must be the caller's own saved contact. */
export function contactPhone(
  services: Services,
  ownerId: string,
  contactId: string,
): string | null {
  const row = services.db
    .prepare('SELECT phone FROM contacts WHERE id = ? AND owner_id = ?')
    .get(contactId, ownerId) as { phone: string } | undefined;
  return row?.phone ?? null;
}
