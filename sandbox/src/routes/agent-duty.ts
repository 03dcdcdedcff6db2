import { Problem } from '../http/problem';
import { ok, type Area } from '../http/router';
import { BodyReader } from '../http/validate';
import {
  agentCaller,
  agentFunctions,
  agentIdentity,
  agentProfile,
  agreementState,
} from './agent-access';
import { readPosition } from './consumer-home';

// The field agent's own record: profile, duty, the trip weight limit, the agreement and ID
// gates, and the positions reported while on duty.

const MAX_TRIP_KG = 500;

export const agentDutyArea: Area = {
  name: 'agent',
  routes: [
    {
      method: 'GET',
      path: '/agent/profile',
      access: 'user',
      summary: "The agent's profile: code, functions, duty, region, rating, weight and vehicle.",
      answers: {
        200: '{ code, status, functions, isOnDuty, region, rating, maxWeightKg, currentLoadKg, vehicle, lead }',
        403: 'the caller is not a field agent',
      },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const row = agentProfile(db, caller.userId)!;
        const lead = row.lead_user_id
          ? (db
              .prepare(
                'SELECT u.full_name, p.code FROM users u LEFT JOIN agent_profiles p ON p.user_id = u.id WHERE u.id = ?',
              )
              .get(row.lead_user_id) as { full_name: string; code: string | null } | undefined)
          : undefined;
        return ok({
          code: row.code,
          status: row.status,
          functions: agentFunctions(row),
          isOnDuty: row.is_on_duty === 1,
          region: row.region_name ? { name: row.region_name } : null,
          rating: row.rating,
          maxWeightKg: row.max_weight_kg,
          currentLoadKg: currentLoadKg(ctx.services.db, caller.userId),
          vehicle:
            row.vehicle_type_name || row.vehicle_description
              ? {
                  typeName: row.vehicle_type_name,
                  description: row.vehicle_description,
                  registration: row.vehicle_registration,
                  silhouette: row.vehicle_silhouette,
                }
              : null,
          lead: lead ? { user: { fullName: lead.full_name }, code: lead.code } : null,
        });
      },
    },
    {
      method: 'PATCH',
      path: '/agent/duty',
      access: 'user',
      summary: 'Go on or off duty; off duty no new jobs are offered.',
      accepts: 'isOnDuty (boolean), isOnline (boolean, the same value)',
      answers: { 200: '{ isOnDuty }', 403: 'not a field agent', 422: 'isOnDuty not a boolean' },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const body = new BodyReader(ctx.body);
        const value = body.raw('isOnDuty');
        if (typeof value !== 'boolean') body.fail('isOnDuty must be true or false.');
        body.done();
        // Hubs dispatch last-mile parcels only to agents on duty.
        ctx.services.db
          .prepare('UPDATE agent_profiles SET is_on_duty = ? WHERE user_id = ?')
          .run(value ? 1 : 0, caller.userId);
        return ok({ isOnDuty: value });
      },
    },
    {
      method: 'PATCH',
      path: '/agent/weight-limit',
      access: 'user',
      summary: 'The most weight the agent will carry per trip; heavier parcels are not offered.',
      accepts: 'maxWeightKg (number above 0, at most 500)',
      answers: { 200: '{ maxWeightKg }', 403: 'not a field agent', 422: 'not a weight' },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const body = new BodyReader(ctx.body);
        const value = body.raw('maxWeightKg');
        if (typeof value !== 'number' || !Number.isFinite(value) || value <= 0)
          body.fail('Enter the weight in kilograms.');
        else if (value > MAX_TRIP_KG) body.fail(`A trip can carry at most ${MAX_TRIP_KG} kg.`);
        body.done();
        ctx.services.db
          .prepare('UPDATE agent_profiles SET max_weight_kg = ? WHERE user_id = ?')
          .run(value, caller.userId);
        return ok({ maxWeightKg: value });
      },
    },
    {
      method: 'GET',
      path: '/agent/agreement',
      access: 'user',
      summary: 'The agent agreement in force and whether the agent accepted it.',
      answers: {
        200: '{ summary, sections [{ title, items }], version, accepted, acceptedAt, acceptedVersion }',
        403: 'not a field agent',
        404: 'no agreement is published',
      },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const state = agreementState(ctx.services.db, caller.userId);
        if (!state) throw Problem.notFound('No agent agreement is published.');
        return ok(state);
      },
    },
    {
      method: 'POST',
      path: '/agent/agreement/accept',
      access: 'user',
      summary: 'Accept the agreement version the agent read.',
      accepts: 'version',
      answers: {
        200: 'the agreement state',
        403: 'not a field agent',
        409: 'a newer version was published since it was read',
        422: 'version missing',
      },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const version = body.text('version', { missing: 'Say which version you accept.' });
        body.done();
        const state = agreementState(db, caller.userId);
        if (!state || state.version !== version)
          throw Problem.conflict('The agreement has changed since you opened it — read it again.');
        db.prepare(
          'INSERT OR IGNORE INTO agent_agreement_acceptances (user_id, version, accepted_at) VALUES (?, ?, ?)',
        ).run(caller.userId, version, ctx.services.now());
        return ok(agreementState(db, caller.userId));
      },
    },
    {
      method: 'GET',
      path: '/agent/identity',
      access: 'user',
      summary: "Whether the agent's ID is checked, and when offers stop unless it is.",
      answers: { 200: '{ verified, blocked, dueAt }', 403: 'not a field agent' },
      handle(ctx) {
        const caller = agentCaller(ctx);
        return ok(agentIdentity(ctx.services, caller.userId));
      },
    },
    {
      method: 'GET',
      path: '/agent/tracking-status',
      access: 'user',
      summary: 'Whether the platform wants positions from the agent now (on duty and tracked).',
      answers: { 200: '{ active }', 403: 'not a field agent' },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const row = agentProfile(ctx.services.db, caller.userId)!;
        return ok({ active: row.is_on_duty === 1 && row.tracking_active === 1 });
      },
    },
    {
      method: 'POST',
      path: '/agent/position',
      access: 'user',
      summary:
        "Report the agent's position. It is kept, and shown on the tracking map of every delivery the agent carries.",
      accepts: 'lat, lng (degrees)',
      answers: {
        200: '{ lat, lng, at }',
        403: 'not a field agent',
        409: 'the agent is off duty',
        422: 'not a position',
      },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const point = readPosition(body.raw('lat'), body.raw('lng'));
        if (point === null || point === 'invalid')
          body.fail('lat must be between -90 and 90 and lng between -180 and 180.');
        body.done();
        const { lat, lng } = point as { lat: number; lng: number };
        if (agentProfile(db, caller.userId)?.is_on_duty !== 1)
          throw Problem.conflict('Go on duty to share your position.');
        const now = ctx.services.now();
        const at = new Date(now).toISOString();
        db.transaction(() => {
          db.prepare('INSERT INTO agent_positions (user_id, lat, lng, at) VALUES (?, ?, ?, ?)').run(
            caller.userId,
            lat,
            lng,
            now,
          );
          // The customers' tracking maps read the rider's last position per order.
          db.prepare(
            `INSERT INTO delivery_positions (order_id, lat, lng, at)
             SELECT id, ?, ?, ? FROM deal_orders
             WHERE agent_user_id = ? AND status IN ('ready', 'dispatched')
             ON CONFLICT (order_id) DO UPDATE SET lat = excluded.lat, lng = excluded.lng, at = excluded.at`,
          ).run(lat, lng, at, caller.userId);
        })();
        return ok({ lat, lng, at });
      },
    },
  ],
};

/** The weight of the parcels the agent carries now. */
function currentLoadKg(db: import('../db/database').Db, userId: string): number {
  const row = db
    .prepare(
      `SELECT COALESCE(SUM(p.weight), 0) AS kg FROM parcels p
       WHERE p.carrier_agent_id = ? AND p.status IN ('in_transit', 'out_for_delivery')`,
    )
    .get(userId) as { kg: number };
  return Math.round(row.kg * 10) / 10;
}
