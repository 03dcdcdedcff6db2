import { randomUUID } from 'node:crypto';
import { checkAccountPin } from '../auth/account-pin';
import { isUsername, userUsername } from '../auth/usernames';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { ok, type Area, type RouteContext } from '../http/router';
import { BodyReader } from '../http/validate';
import type { Services } from '../services';
import { NOT_A_COUNTER, kioskCaller, type KioskCaller } from './kiosk-access';
import { moveWallet, walletBalance } from './outlet-access';

export const NAIROBI_TOWN = 'town-nairobi';
export const OWNER_ONLY_ACCOUNT = 'Only the retailer owner can change this.';
export const FREE_LIMITS = { storage: 50, team: 3, territory: 0 } as const;
export const SERVE_RADIUS_KM = 5;
export const SEATS_FULL = 'Every sub-admin seat is taken — subscribe for more seats first.';
export const TOWNS_FULL = 'Every town slot is taken — subscribe for more towns first.';

type Kind = keyof typeof FREE_LIMITS;

function owner(ctx: RouteContext): KioskCaller {
  const caller = kioskCaller(ctx);
  if (caller.role !== 'kiosk_owner') throw Problem.forbidden(OWNER_ONLY_ACCOUNT);
  return caller;
}

function townOf(
  db: Db,
  neighborhoodId: string | null,
): { id: string; name: string; regionId: string } | null {
  if (!neighborhoodId) return null;
  const row = db
    .prepare(
      `SELECT t.id, t.name, t.region_id AS regionId FROM towns t
       WHERE t.id = COALESCE((SELECT town_id FROM neighborhood_towns WHERE neighborhood_id = ?), ?)`,
    )
    .get(neighborhoodId, NAIROBI_TOWN) as
    { id: string; name: string; regionId: string } | undefined;
  return row ?? null;
}

function currentNeighborhood(db: Db, orgId: string): string | null {
  const row = db
    .prepare(
      `SELECT COALESCE(l.neighborhood_id, o.neighborhood_id) AS id FROM organisations g
       LEFT JOIN kiosk_locations l ON l.org_id = g.id
       LEFT JOIN consumer_outlets o ON o.org_id = g.id WHERE g.id = ?`,
    )
    .get(orgId) as { id: string | null } | undefined;
  return row?.id ?? null;
}

/** The members of GET /kiosk/me about where the counter stands. */
export function kioskLocation(db: Db, orgId: string) {
  const id = currentNeighborhood(db, orgId);
  const pending = db
    .prepare(
      `SELECT n.id, n.name, n.label FROM kiosk_locations l JOIN neighborhoods n
       ON n.id = l.pending_neighborhood_id WHERE l.org_id = ?`,
    )
    .get(orgId) as { id: string; name: string; label: string } | undefined;
  const name = id
    ? ((db.prepare('SELECT name, label FROM neighborhoods WHERE id = ?').get(id) as
        { name: string; label: string } | undefined) ?? null)
    : null;
  return {
    neighborhood: id && name ? { id, name: name.name, label: name.label } : null,
    pendingNeighborhood: pending
      ? { id: pending.id, name: pending.name, town: { name: townOf(db, pending.id)?.name ?? '' } }
      : null,
  };
}

/**
 * Moves the counter: straight away within its town; into another town the move waits for an
 * admin and the counter stays where it is.
 */
export function moveNeighborhood(db: Db, orgId: string, neighborhoodId: string): void {
  const target = db.prepare('SELECT id FROM neighborhoods WHERE id = ?').get(neighborhoodId);
  if (!target) throw Problem.validation(['Choose a neighbourhood from the list.']);
  const current = currentNeighborhood(db, orgId);
  const sameTown = !current || townOf(db, current)?.id === townOf(db, neighborhoodId)?.id;
  db.prepare(
    `INSERT INTO kiosk_locations (org_id, neighborhood_id, pending_neighborhood_id) VALUES (?, ?, NULL)
     ON CONFLICT (org_id) DO NOTHING`,
  ).run(orgId, current);
  if (sameTown) {
    db.prepare(
      'UPDATE kiosk_locations SET neighborhood_id = ?, pending_neighborhood_id = NULL WHERE org_id = ?',
    ).run(neighborhoodId, orgId);
    db.prepare('UPDATE consumer_outlets SET neighborhood_id = ? WHERE org_id = ?').run(
      neighborhoodId,
      orgId,
    );
  } else {
    db.prepare('UPDATE kiosk_locations SET pending_neighborhood_id = ? WHERE org_id = ?').run(
      neighborhoodId,
      orgId,
    );
  }
}

interface PlanRow {
  id: string;
  kind: Kind;
  name: string;
  units: number;
  price: number;
  billing_period: string;
}

function activeSubscription(db: Db, orgId: string, kind: Kind, now: number) {
  const rows = db
    .prepare(
      `SELECT p.name, p.units, s.expires_at FROM kiosk_subscriptions s
       JOIN subscription_plans p ON p.id = s.plan_id
       WHERE s.org_id = ? AND p.kind = ? AND s.expires_at > ? ORDER BY s.expires_at`,
    )
    .all(orgId, kind, new Date(now).toISOString()) as Array<{
    name: string;
    units: number;
    expires_at: string;
  }>;
  if (rows.length === 0) return null;
  return {
    plan: { name: rows[rows.length - 1]!.name, units: rows.reduce((sum, r) => sum + r.units, 0) },
    expiresAt: rows[0]!.expires_at,
  };
}

function used(db: Db, orgId: string, kind: Kind): number {
  const sql = {
    storage: "SELECT COUNT(*) AS n FROM local_products WHERE org_id = ? AND status = 'active'",
    team: "SELECT COUNT(*) AS n FROM user_roles WHERE org_id = ? AND role = 'kiosk_staff'",
    territory: 'SELECT COUNT(*) AS n FROM kiosk_territory_towns WHERE org_id = ?',
  }[kind];
  return (db.prepare(sql).get(orgId) as { n: number }).n;
}

function meter(db: Db, orgId: string, kind: Kind, now: number) {
  const subscription = activeSubscription(db, orgId, kind, now);
  return {
    used: used(db, orgId, kind),
    limit: FREE_LIMITS[kind] + (subscription?.plan.units ?? 0),
    freeLimit: FREE_LIMITS[kind],
    subscription,
  };
}

function subscriptionState(services: Services, orgId: string) {
  const { db } = services;
  const now = services.now();
  const town = townOf(db, currentNeighborhood(db, orgId)) ?? townOf(db, 'none');
  const region = db.prepare('SELECT id, name FROM regions WHERE id = ?').get(town?.regionId) as
    { id: string; name: string } | undefined;
  const townCount = (
    db.prepare('SELECT COUNT(*) AS n FROM towns WHERE region_id = ?').get(region?.id) as {
      n: number;
    }
  ).n;
  const plans = db.prepare('SELECT * FROM subscription_plans ORDER BY position').all() as PlanRow[];
  return {
    storage: meter(db, orgId, 'storage', now),
    team: meter(db, orgId, 'team', now),
    territory: {
      ...meter(db, orgId, 'territory', now),
      county: { id: region?.id ?? '', name: region?.name ?? '', townCount },
      towns: db
        .prepare(
          `SELECT t.id, t.name FROM kiosk_territory_towns k JOIN towns t ON t.id = k.town_id
           WHERE k.org_id = ? ORDER BY k.added_at, t.name`,
        )
        .all(orgId),
      serveRadiusKm: SERVE_RADIUS_KM,
    },
    walletBalance: walletBalance(services, orgId),
    plans: plans.map((p) => ({
      id: p.id,
      kind: p.kind,
      name: p.name,
      units: p.units,
      price: p.price,
      billingPeriod: p.billing_period,
    })),
  };
}

export const kioskAccountArea: Area = {
  name: 'kiosk-account',
  routes: [
    {
      method: 'GET',
      path: '/kiosk/subscription',
      access: 'user',
      summary:
        "The counter's paid capacity: local products, sub-admin seats and towns beyond its county.",
      answers: {
        200: '{ storage, team, territory { used, limit, freeLimit, subscription, county, towns, serveRadiusKm }, walletBalance, plans [{ id, kind, name, units, price, billingPeriod }] }',
        403: NOT_A_COUNTER,
      },
      handle(ctx) {
        const caller = kioskCaller(ctx);
        return ok(subscriptionState(ctx.services, caller.orgId));
      },
    },
    {
      method: 'POST',
      path: '/kiosk/subscription',
      access: 'user',
      summary:
        'Subscribe to a plan, paid upfront from the counter wallet or by an M-Pesa prompt (simulated: paid at once).',
      accepts: 'planId, payVia ("mpesa" | "wallet")',
      answers: {
        200: '{ instructions, simulated }',
        403: `${NOT_A_COUNTER}, or ${OWNER_ONLY_ACCOUNT}`,
        422: 'an unknown plan or payment choice, or a wallet that does not hold the price',
      },
      handle(ctx) {
        const caller = owner(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const planId = body.text('planId', { missing: 'Choose a plan.' });
        const payVia = body.text('payVia', { missing: 'Choose how to pay.' });
        if (payVia && payVia !== 'mpesa' && payVia !== 'wallet')
          body.fail('Pay with M-Pesa or the wallet.');
        body.done();
        const plan = db.prepare('SELECT * FROM subscription_plans WHERE id = ?').get(planId) as
          PlanRow | undefined;
        if (!plan) throw Problem.validation(['That plan is not offered.']);
        const now = ctx.services.now();
        const days = plan.billing_period === 'year' ? 365 : 30;
        db.transaction(() => {
          if (payVia === 'wallet') {
            moveWallet(ctx.services, {
              ownerId: caller.orgId,
              type: 'subscription',
              direction: 'debit',
              amount: plan.price,
            });
          }
          db.prepare(
            `INSERT INTO kiosk_subscriptions (id, org_id, plan_id, pay_via, expires_at, created_at)
             VALUES (?, ?, ?, ?, ?, ?)`,
          ).run(
            `sub-${randomUUID()}`,
            caller.orgId,
            plan.id,
            payVia,
            new Date(now + days * 86_400_000).toISOString(),
            new Date(now).toISOString(),
          );
        })();
        return ok(
          payVia === 'wallet'
            ? {
                instructions: `Paid KES ${plan.price} from your wallet — ${plan.name} is active.`,
                simulated: false,
              }
            : {
                instructions: `Check your phone and enter your M-Pesa PIN to pay KES ${plan.price} for ${plan.name}.`,
                simulated: true,
              },
        );
      },
    },
    {
      method: 'POST',
      path: '/kiosk/subscription/territory',
      access: 'user',
      summary: 'Add a town outside the county, using a town slot.',
      accepts: 'townId',
      answers: {
        200: 'the subscription state',
        403: `${NOT_A_COUNTER}, or ${OWNER_ONLY_ACCOUNT}`,
        422: 'an unknown town, a town of the own county, or no free town slot',
      },
      handle(ctx) {
        const caller = owner(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const townId = body.text('townId', { missing: 'Choose a town.' });
        body.done();
        const town = db.prepare('SELECT id, region_id FROM towns WHERE id = ?').get(townId) as
          { id: string; region_id: string } | undefined;
        if (!town) throw Problem.validation(['Choose a town from the list.']);
        const state = subscriptionState(ctx.services, caller.orgId);
        if (town.region_id === state.territory.county.id) {
          throw Problem.validation(['That town is in your own county — you sell there already.']);
        }
        const already = db
          .prepare('SELECT 1 FROM kiosk_territory_towns WHERE org_id = ? AND town_id = ?')
          .get(caller.orgId, townId);
        if (!already) {
          if (state.territory.used >= state.territory.limit) throw Problem.validation([TOWNS_FULL]);
          db.prepare(
            'INSERT INTO kiosk_territory_towns (org_id, town_id, added_at) VALUES (?, ?, ?)',
          ).run(caller.orgId, townId, new Date(ctx.services.now()).toISOString());
        }
        return ok(subscriptionState(ctx.services, caller.orgId));
      },
    },
    {
      method: 'DELETE',
      path: '/kiosk/subscription/territory/:townId',
      access: 'user',
      summary: 'Stop selling into an added town; its slot is free again.',
      answers: { 200: 'the subscription state', 403: `${NOT_A_COUNTER}, or ${OWNER_ONLY_ACCOUNT}` },
      handle(ctx) {
        const caller = owner(ctx);
        ctx.services.db
          .prepare('DELETE FROM kiosk_territory_towns WHERE org_id = ? AND town_id = ?')
          .run(caller.orgId, ctx.params.townId);
        return ok(subscriptionState(ctx.services, caller.orgId));
      },
    },
    {
      method: 'POST',
      path: '/kiosk/team',
      access: 'user',
      summary:
        "Make a Tawindo user a sub-admin of the counter; the owner's own PIN confirms it. A free seat is needed.",
      accepts: 'username, pin (the owner’s account PIN)',
      answers: {
        200: '{ userRoleId, userId, name, username, role }',
        403: `${NOT_A_COUNTER}, or ${OWNER_ONLY_ACCOUNT}`,
        404: 'no user with that username',
        409: 'already on the team',
        422: 'a bad username, a wrong PIN, or no free seat',
        429: 'too many wrong PINs',
      },
      async handle(ctx) {
        const caller = owner(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const username = body.text('username', { missing: 'Enter their username.' }).toLowerCase();
        if (username && !isUsername(username))
          body.fail('A username has 3 to 30 lower-case letters and digits.');
        body.done();
        await checkAccountPin(ctx.services, caller.userId, body.raw('pin'));
        const user = db
          .prepare(
            'SELECT u.id, u.full_name FROM usernames n JOIN users u ON u.id = n.user_id WHERE n.username = ?',
          )
          .get(username) as { id: string; full_name: string } | undefined;
        if (!user) throw Problem.notFound(`Nobody on Tawindo has the username ${username}.`);
        const member = db
          .prepare(
            "SELECT 1 FROM user_roles WHERE user_id = ? AND org_id = ? AND role IN ('kiosk_owner', 'kiosk_staff')",
          )
          .get(user.id, caller.orgId);
        if (member) throw Problem.conflict(`${user.full_name} is already on your team.`);
        const team = meter(db, caller.orgId, 'team', ctx.services.now());
        if (team.used >= team.limit) throw Problem.validation([SEATS_FULL]);
        const id = `role-${randomUUID()}`;
        db.prepare(
          `INSERT INTO user_roles (id, user_id, role, org_id, activated, is_default, position, created_at)
           VALUES (?, ?, 'kiosk_staff', ?, 1, 0, (SELECT COALESCE(MAX(position), 0) + 1 FROM user_roles WHERE user_id = ?), ?)`,
        ).run(id, user.id, caller.orgId, user.id, new Date(ctx.services.now()).toISOString());
        return ok({
          userRoleId: id,
          userId: user.id,
          name: user.full_name,
          username: userUsername(db, user.id),
          role: 'sub-admin',
        });
      },
    },
    {
      method: 'DELETE',
      path: '/kiosk/team/:userRoleId',
      access: 'user',
      summary:
        "Remove a sub-admin from the counter; their sessions for it end. The owner can't be removed.",
      answers: {
        200: '{ removed: true }',
        403: `${NOT_A_COUNTER}, or ${OWNER_ONLY_ACCOUNT}`,
        404: 'no such sub-admin on this counter',
      },
      handle(ctx) {
        const caller = owner(ctx);
        const { db } = ctx.services;
        const row = db
          .prepare("SELECT id FROM user_roles WHERE id = ? AND org_id = ? AND role = 'kiosk_staff'")
          .get(ctx.params.userRoleId, caller.orgId);
        if (!row) throw Problem.notFound('There is no such sub-admin on your team.');
        db.transaction(() => {
          // Their sign-ins for this counter end with the role.
          db.prepare('DELETE FROM sessions WHERE user_role_id = ?').run(ctx.params.userRoleId);
          db.prepare('DELETE FROM user_roles WHERE id = ?').run(ctx.params.userRoleId);
        })();
        return ok({ removed: true });
      },
    },
  ],
};
