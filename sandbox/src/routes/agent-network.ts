import { randomUUID } from 'node:crypto';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { created, ok, page, type Area, type RouteContext } from '../http/router';
import { BodyReader, pageRequest } from '../http/validate';
import type { Services } from '../services';
import { agentCaller, agentFunctions, agentProfile, type AgentCaller } from './agent-access';
import { runningCampaigns } from './kiosk-home';

// The field agent's vehicles, earnings and team, and growing the network: retailer sign-ups
// (each a pending counter at once), distributors and their campaign products, the campaigns to
// pitch and the stock polls.

const WEEK = 7 * 24 * 60 * 60 * 1000;
const BICYCLE = { silhouette: '🚲', description: null, typeName: 'Bicycle', registration: null };

interface VehicleRow {
  id: string;
  user_id: string;
  vehicle_type_id: string;
  status: string;
  is_active: number;
  color: string | null;
  registration: string | null;
  model_other: string | null;
  rejection_reason: string | null;
  type_name: string;
  silhouette: string;
  brand_name: string | null;
  model_label: string | null;
}

function vehicles(db: Db, userId: string): VehicleRow[] {
  return db
    .prepare(
      `SELECT v.*, t.name AS type_name, t.silhouette, b.name AS brand_name, m.label AS model_label
       FROM agent_vehicles v JOIN vehicle_types t ON t.id = v.vehicle_type_id
       LEFT JOIN vehicle_brands b ON b.id = v.brand_id LEFT JOIN vehicle_models m ON m.id = v.model_id
       WHERE v.user_id = ? ORDER BY v.created_at`,
    )
    .all(userId) as VehicleRow[];
}

function vehicleDescription(v: VehicleRow): string | null {
  const text = [v.color, v.brand_name, v.model_label ?? v.model_other]
    .filter((p) => p && p.trim() !== '')
    .join(' ');
  return text === '' ? null : text;
}

/** What customers are shown: the active approved vehicle, else the bicycle. */
function currentVehicle(db: Db, userId: string) {
  const active = vehicles(db, userId).find((v) => v.is_active === 1 && v.status === 'verified');
  if (!active) return { ...BICYCLE, verified: false };
  return {
    silhouette: active.silhouette,
    description: vehicleDescription(active),
    typeName: active.type_name,
    registration: active.registration,
    verified: true,
  };
}

/** Keeps the agent profile's vehicle line (riders and customers read it) in step. */
function syncProfileVehicle(db: Db, userId: string): void {
  const current = currentVehicle(db, userId);
  db.prepare(
    `UPDATE agent_profiles SET vehicle_type_name = ?, vehicle_description = ?, vehicle_registration = ?,
       vehicle_silhouette = ?, max_weight_kg = COALESCE(
         (SELECT t.max_weight_kg FROM agent_vehicles v JOIN vehicle_types t ON t.id = v.vehicle_type_id
           WHERE v.user_id = ? AND v.is_active = 1 AND v.status = 'verified'), max_weight_kg)
     WHERE user_id = ?`,
  ).run(
    current.typeName,
    current.description,
    current.registration,
    current.silhouette,
    userId,
    userId,
  );
}

function vehicleOf(db: Db, caller: AgentCaller, id: string): VehicleRow {
  const row = vehicles(db, caller.userId).find((v) => v.id === id);
  if (!row) throw Problem.notFound('That vehicle is not registered to you.');
  return row;
}

/** Changes the caller's vehicles and answers the list as it now stands. */
function changeVehicles(ctx: RouteContext, change: (db: Db, caller: AgentCaller) => void) {
  const caller = agentCaller(ctx);
  const { db } = ctx.services;
  change(db, caller);
  syncProfileVehicle(db, caller.userId);
  return ok(vehiclesAnswer(db, caller.userId));
}

const approved = (vehicle: VehicleRow) => vehicle.status === 'verified';
const neverApproved = (vehicle: VehicleRow) =>
  vehicle.status !== 'verified' && vehicle.status !== 'retired';

/** Changes the vehicle of the path when its approval allows it, else refuses with `refusal`. */
function onOwnVehicle(
  ctx: RouteContext,
  allowed: (vehicle: VehicleRow) => boolean,
  refusal: string,
  change: (db: Db, vehicle: VehicleRow, userId: string) => void,
) {
  return changeVehicles(ctx, (db, caller) => {
    const vehicle = vehicleOf(db, caller, ctx.params.id);
    if (!allowed(vehicle)) throw Problem.conflict(refusal);
    change(db, vehicle, caller.userId);
  });
}

function vehiclesAnswer(db: Db, userId: string) {
  return {
    current: currentVehicle(db, userId),
    vehicles: vehicles(db, userId).map((v) => ({
      id: v.id,
      status: v.status,
      isActive: v.is_active === 1,
      vehicleType: { name: v.type_name, silhouette: v.silhouette },
      brand: v.brand_name ? { name: v.brand_name } : null,
      model: v.model_label ? { name: v.model_label } : null,
      modelOther: v.model_other,
      color: v.color,
      registration: v.registration,
      rejectionReason: v.rejection_reason,
    })),
  };
}

function textList(body: BodyReader, name: string, max: number, message: string): string[] {
  const value = body.raw(name);
  if (value === undefined || value === null) return [];
  if (!Array.isArray(value) || value.some((v) => typeof v !== 'string') || value.length > max) {
    body.fail(message);
    return [];
  }
  return value as string[];
}

function isLead(db: Db, caller: AgentCaller): boolean {
  const profile = agentProfile(db, caller.userId);
  return !!profile && agentFunctions(profile).includes('lead');
}

function requireLead(db: Db, caller: AgentCaller): void {
  if (!isLead(db, caller)) throw Problem.forbidden('Only team leads have a team.');
}

function activeCampaignProducts(db: Db, services: Services): Set<string> {
  const today = new Date(services.now()).toISOString().slice(0, 10);
  const rows = db
    .prepare(
      'SELECT p.id FROM campaign_products p JOIN campaigns c ON c.id = p.campaign_id WHERE c.end_date >= ?',
    )
    .all(today) as Array<{ id: string }>;
  return new Set(rows.map((r) => r.id));
}

function readProductIds(body: BodyReader, active: Set<string>): string[] {
  const ids = body.raw('productIds');
  if (ids === undefined) return [];
  if (!Array.isArray(ids) || ids.some((id) => typeof id !== 'string' || !active.has(id))) {
    body.fail('Pick products of an active campaign.');
    return [];
  }
  return [...new Set(ids as string[])];
}

function wholesalerView(db: Db, row: Record<string, unknown>) {
  const area = row.neighborhood_id
    ? (db.prepare('SELECT name FROM neighborhoods WHERE id = ?').get(row.neighborhood_id) as
        { name: string } | undefined)
    : undefined;
  const products = db
    .prepare(
      `SELECT p.id, p.name, w.status FROM agent_wholesaler_products w JOIN campaign_products p
         ON p.id = w.campaign_product_id WHERE w.wholesaler_id = ? ORDER BY p.name`,
    )
    .all(row.id) as Array<{ id: string; name: string; status: string }>;
  return {
    id: row.id,
    name: row.name,
    neighborhood: area ?? null,
    contactPhone: row.contact_phone,
    approvalStatus: row.approval_status,
    rejectionReason: row.rejection_reason,
    products: products.map((p) => ({ product: { id: p.id, name: p.name }, status: p.status })),
  };
}

function readPlace(body: BodyReader, required: boolean): { lat: number; lng: number } | null {
  const lat = body.raw('lat');
  const lng = body.raw('lng');
  if (lat === undefined && lng === undefined && !required) return null;
  if (
    typeof lat !== 'number' ||
    typeof lng !== 'number' ||
    Math.abs(lat) > 90 ||
    Math.abs(lng) > 180
  ) {
    body.fail('Capture the GPS location of the place.');
    return null;
  }
  return { lat, lng };
}

function pollView(db: Db, services: Services, caller: AgentCaller, row: Record<string, unknown>) {
  const campaign = db.prepare('SELECT name FROM campaigns WHERE id = ?').get(row.campaign_id) as {
    name: string;
  };
  const products = db
    .prepare('SELECT name FROM campaign_products WHERE campaign_id = ? ORDER BY position')
    .all(row.campaign_id) as Array<{ name: string }>;
  const agentRef = (userId: unknown) => {
    if (typeof userId !== 'string') return null;
    const profile = agentProfile(db, userId);
    const user = db.prepare('SELECT full_name FROM users WHERE id = ?').get(userId) as
      { full_name: string } | undefined;
    return profile
      ? {
          id: userId,
          code: profile.code,
          functions: agentFunctions(profile),
          user: { fullName: user?.full_name ?? null },
        }
      : null;
  };
  const assigned = agentRef(row.assigned_user_id);
  const answeredBy = agentRef(row.answered_by_user_id);
  const remindAt = typeof row.remind_at === 'number' ? row.remind_at : null;
  return {
    id: row.id,
    wholesaler: {
      name: row.wholesaler_name,
      neighborhood: row.neighborhood_name ? { name: row.neighborhood_name } : null,
    },
    campaign: { name: campaign.name, products },
    answer: row.answer ?? null,
    dueAgain: row.answer === 'no' && remindAt !== null && remindAt <= services.now(),
    remindAt: remindAt === null ? null : new Date(remindAt).toISOString(),
    lockedForMe: lockedFor(row, caller),
    assignedAgent: assigned ? { id: assigned.id, code: assigned.code, user: assigned.user } : null,
    answeredByAgent: answeredBy
      ? { id: answeredBy.id, code: answeredBy.code, functions: answeredBy.functions }
      : null,
  };
}

/** Answered by the lead: only the lead may change it. */
function lockedFor(row: Record<string, unknown>, caller: AgentCaller): boolean {
  return (
    row.answered_by_user_id !== null &&
    row.answered_by_user_id === row.lead_user_id &&
    caller.userId !== row.lead_user_id
  );
}

export const agentNetworkArea: Area = {
  name: 'agent-network',
  routes: [
    {
      method: 'GET',
      path: '/agent/vehicles',
      access: 'user',
      summary: "What customers are shown of the agent's vehicle, and every registered vehicle.",
      answers: { 200: '{ current, vehicles }', 403: 'not a field agent' },
      handle(ctx) {
        const caller = agentCaller(ctx);
        return ok(vehiclesAnswer(ctx.services.db, caller.userId));
      },
    },
    {
      method: 'GET',
      path: '/vehicle-catalog',
      access: 'user',
      summary: 'Vehicle types (with their weight caps and paperwork), makes and models.',
      answers: { 200: '{ types, brands, models }' },
      handle(ctx) {
        const { db } = ctx.services;
        const types = (
          db.prepare('SELECT * FROM vehicle_types ORDER BY position').all() as Array<{
            id: string;
            name: string;
            silhouette: string;
            max_weight_kg: number | null;
            requires_registration: number;
            requires_logbook: number;
          }>
        ).map((t) => ({
          id: t.id,
          name: t.name,
          silhouette: t.silhouette,
          maxWeightKg: t.max_weight_kg,
          requiresRegistration: t.requires_registration === 1,
          requiresLogbook: t.requires_logbook === 1,
        }));
        const brands = db.prepare('SELECT id, name FROM vehicle_brands ORDER BY name').all();
        const models = db
          .prepare(
            'SELECT id, label, brand_id AS brandId, vehicle_type_id AS vehicleTypeId FROM vehicle_models ORDER BY label',
          )
          .all();
        return ok({ types, brands, models });
      },
    },
    {
      method: 'POST',
      path: '/agent/vehicles',
      access: 'user',
      summary: 'Register a vehicle for Operations to check.',
      accepts:
        'vehicleTypeId, brandId?, modelId?, modelOther?, color?, registration?, vehicleImages, plateImageUrl?, logbookImages?, logbookNumber?, registeredOwnerName?, isRegisteredOwner?',
      answers: { 201: '{ current, vehicles }', 403: 'not a field agent', 422: 'invalid vehicle' },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const type = db
          .prepare('SELECT * FROM vehicle_types WHERE id = ?')
          .get(body.raw('vehicleTypeId')) as
          { id: string; requires_registration: number; requires_logbook: number } | undefined;
        if (!type) body.fail('Choose what you deliver on.');
        const brandId = body.raw('brandId');
        if (
          brandId !== undefined &&
          !db.prepare('SELECT 1 FROM vehicle_brands WHERE id = ?').get(brandId)
        )
          body.fail('Choose a make from the list.');
        const modelId = body.raw('modelId');
        if (
          modelId !== undefined &&
          !db.prepare('SELECT 1 FROM vehicle_models WHERE id = ?').get(modelId)
        )
          body.fail('Choose a model from the list.');
        const modelOther = body.optionalText('modelOther', 60, 'The model name is too long.');
        const color = body.optionalText('color', 30, 'The colour is too long.');
        const registration = body
          .optionalText('registration', 12, 'A number plate has at most 12 characters.')
          ?.toUpperCase();
        const images = textList(body, 'vehicleImages', 4, 'Add up to 4 photos of the vehicle.');
        if (images.length === 0) body.fail('Add a photo of the vehicle.');
        const plate = body.raw('plateImageUrl');
        const logbook = textList(body, 'logbookImages', 4, 'Add up to 4 photos of the logbook.');
        const logbookNumber = body.optionalText(
          'logbookNumber',
          30,
          'The logbook number is too long.',
        );
        const owner = body.optionalText(
          'registeredOwnerName',
          120,
          'The owner’s name is too long.',
        );
        const isOwner = body.raw('isRegisteredOwner');
        if (type?.requires_registration === 1) {
          if (!registration || registration.length < 4) body.fail('Type the number plate.');
          if (typeof plate !== 'string' || plate === '')
            body.fail('Take a photo of the number plate.');
        }
        if (type?.requires_logbook === 1) {
          if (logbook.length === 0) body.fail('Add a photo of the logbook.');
          if (!owner || owner.length < 2) body.fail('Write the registered owner’s name.');
        }
        body.done();
        db.prepare(
          `INSERT INTO agent_vehicles (id, user_id, vehicle_type_id, brand_id, model_id, model_other, color,
             registration, status, vehicle_images, plate_image_url, logbook_images, logbook_number,
             registered_owner_name, is_registered_owner, created_at)
           VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'pending', ?, ?, ?, ?, ?, ?, ?)`,
        ).run(
          `veh-${randomUUID()}`,
          caller.userId,
          type!.id,
          (brandId as string | undefined) ?? null,
          (modelId as string | undefined) ?? null,
          modelOther ?? null,
          color ?? null,
          registration ?? null,
          JSON.stringify(images),
          typeof plate === 'string' ? plate : null,
          JSON.stringify(logbook),
          logbookNumber ?? null,
          owner ?? null,
          isOwner === false ? 0 : 1,
          ctx.services.now(),
        );
        return created(vehiclesAnswer(db, caller.userId));
      },
    },
    {
      method: 'POST',
      path: '/agent/vehicles/use-bicycle',
      access: 'user',
      summary: 'Deliver on the bicycle today: no registered vehicle is active.',
      answers: { 200: '{ current, vehicles }', 403: 'not a field agent' },
      handle(ctx) {
        return changeVehicles(ctx, (db, caller) =>
          db
            .prepare('UPDATE agent_vehicles SET is_active = 0 WHERE user_id = ?')
            .run(caller.userId),
        );
      },
    },
    {
      method: 'POST',
      path: '/agent/vehicles/:id/use',
      access: 'user',
      summary: 'Deliver on an approved vehicle.',
      answers: {
        200: '{ current, vehicles }',
        403: 'not a field agent',
        404: 'not your vehicle',
        409: 'the vehicle is not approved',
      },
      handle(ctx) {
        return onOwnVehicle(
          ctx,
          approved,
          'Operations has not approved this vehicle yet.',
          (db, vehicle, userId) =>
            db
              .prepare('UPDATE agent_vehicles SET is_active = (id = ?) WHERE user_id = ?')
              .run(vehicle.id, userId),
        );
      },
    },
    {
      method: 'POST',
      path: '/agent/vehicles/:id/retire',
      access: 'user',
      summary: 'The agent no longer has an approved vehicle.',
      answers: {
        200: '{ current, vehicles }',
        403: 'not a field agent',
        404: 'not your vehicle',
        409: 'only an approved vehicle is retired',
      },
      handle(ctx) {
        return onOwnVehicle(
          ctx,
          approved,
          'Withdraw a vehicle that is not approved instead.',
          (db, vehicle) =>
            db
              .prepare("UPDATE agent_vehicles SET status = 'retired', is_active = 0 WHERE id = ?")
              .run(vehicle.id),
        );
      },
    },
    {
      method: 'DELETE',
      path: '/agent/vehicles/:id',
      access: 'user',
      summary: 'Withdraw a vehicle that is not approved.',
      answers: {
        200: '{ current, vehicles }',
        403: 'not a field agent',
        404: 'not your vehicle',
        409: 'an approved vehicle is retired, not withdrawn',
      },
      handle(ctx) {
        // A vehicle never approved was never the current one, so the profile stays as it is.
        return onOwnVehicle(
          ctx,
          neverApproved,
          'An approved vehicle is retired, not withdrawn.',
          (db, vehicle) => db.prepare('DELETE FROM agent_vehicles WHERE id = ?').run(vehicle.id),
        );
      },
    },
    {
      method: 'GET',
      path: '/agent/earnings',
      access: 'user',
      summary: 'Parcel earnings and, for sales and lead agents, field team commissions.',
      answers: { 200: '{ summary, lines, fieldTeam }', 403: 'not a field agent' },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const rows = db
          .prepare('SELECT * FROM agent_earnings WHERE user_id = ? ORDER BY at DESC')
          .all(caller.userId) as Array<{
          id: number;
          kind: string;
          reference_id: string;
          amount: number;
        }>;
        const lines = rows.map((r) => {
          const parcel = db
            .prepare(
              `SELECT p.tracking_code FROM parcels p WHERE p.id = ? OR p.tracking_code = ?
                 OR p.id = (SELECT parcel_id FROM parcel_legs WHERE id = ?)`,
            )
            .get(r.reference_id, r.reference_id, r.reference_id) as
            { tracking_code: string } | undefined;
          return {
            id: String(r.id),
            feeType: r.kind,
            amount: r.amount,
            parcel: parcel ? { trackingCode: parcel.tracking_code } : null,
          };
        });
        const commissions = db
          .prepare('SELECT * FROM agent_field_commissions WHERE user_id = ? ORDER BY at DESC')
          .all(caller.userId) as Array<{
          id: string;
          kind: string;
          amount: number;
          kiosk_name: string | null;
          product_name: string | null;
        }>;
        const profile = agentProfile(db, caller.userId);
        const fieldAgent =
          !!profile && agentFunctions(profile).some((f) => f === 'sales' || f === 'lead');
        const sum = (kind: string) =>
          commissions.filter((c) => c.kind === kind).reduce((t, c) => t + c.amount, 0);
        return ok({
          summary: { total: rows.reduce((t, r) => t + r.amount, 0) },
          lines,
          fieldTeam:
            fieldAgent || commissions.length > 0
              ? {
                  commissionTotal: sum('commission'),
                  overrideTotal: sum('lead'),
                  lines: commissions.map((c) => ({
                    id: c.id,
                    kind: c.kind,
                    amount: c.amount,
                    kiosk: c.kiosk_name ? { name: c.kiosk_name } : null,
                    product: c.product_name ? { name: c.product_name } : null,
                  })),
                }
              : null,
        });
      },
    },
    {
      method: 'GET',
      path: '/agent/team',
      access: 'user',
      summary: "A lead's team with their results.",
      answers: { 200: '{ summary, members }', 403: 'not a team lead' },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        requireLead(db, caller);
        const members = db
          .prepare('SELECT * FROM agent_team_members WHERE lead_user_id = ? ORDER BY created_at')
          .all(caller.userId) as Array<{
          id: string;
          full_name: string;
          code: string;
          functions: string;
          status: string;
          kiosks_onboarded: number;
          redemption_volume: number;
          my_override: number;
        }>;
        const totals = db
          .prepare(
            `SELECT COALESCE(SUM(CASE WHEN kind = 'lead' THEN amount END), 0) AS override,
               COALESCE(SUM(CASE WHEN kind = 'commission' THEN amount END), 0) AS own
             FROM agent_field_commissions WHERE user_id = ?`,
          )
          .get(caller.userId) as { override: number; own: number };
        return ok({
          summary: {
            overrideEarned: totals.override,
            ownCommission: totals.own,
            teamSize: members.length,
            teamKiosksOnboarded: members.reduce((t, m) => t + m.kiosks_onboarded, 0),
          },
          members: members.map((m) => ({
            id: m.id,
            name: m.full_name,
            code: m.code,
            functions: JSON.parse(m.functions) as unknown,
            status: m.status,
            kiosksOnboarded: m.kiosks_onboarded,
            redemptionVolume: m.redemption_volume,
            myOverride: m.my_override,
          })),
        });
      },
    },
    {
      method: 'POST',
      path: '/agent/team',
      access: 'user',
      summary: 'Onboard a new agent to the lead’s team, for platform approval.',
      accepts: 'phone, fullName, regionId, functions (from "delivery", "sales")',
      answers: {
        201: 'the member',
        403: 'not a team lead',
        409: 'that phone is already on the team',
        422: 'invalid member',
      },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        requireLead(db, caller);
        const body = new BodyReader(ctx.body);
        const phone = body.phone('phone');
        const name = body.text('fullName', { missing: 'Write the agent’s full name.', max: 120 });
        const region = body.raw('regionId');
        if (!db.prepare('SELECT 1 FROM regions WHERE id = ?').get(region))
          body.fail('Choose a region.');
        const functions = body.raw('functions');
        const valid =
          Array.isArray(functions) &&
          functions.length > 0 &&
          functions.every((f) => f === 'delivery' || f === 'sales');
        if (!valid) body.fail('Choose what the agent will do: delivery, sales or both.');
        body.done();
        if (
          db
            .prepare('SELECT 1 FROM agent_team_members WHERE lead_user_id = ? AND phone = ?')
            .get(caller.userId, phone)
        )
          throw Problem.conflict('That phone number is already on your team.');
        const id = `tm-${randomUUID()}`;
        const code = `AG-${id.slice(-3).toUpperCase()}`;
        db.prepare(
          `INSERT INTO agent_team_members (id, lead_user_id, full_name, phone, region_id, code, functions, status, created_at)
           VALUES (?, ?, ?, ?, ?, ?, ?, 'pending', ?)`,
        ).run(
          id,
          caller.userId,
          name,
          phone,
          region,
          code,
          JSON.stringify([...new Set(functions as string[])]),
          ctx.services.now(),
        );
        return created({ id, name, code, status: 'pending' });
      },
    },
    {
      method: 'GET',
      path: '/geo/regions',
      access: 'public',
      summary: 'The regions (counties) agents work in.',
      answers: { 200: 'array of { id, name }' },
      handle(ctx) {
        return ok(ctx.services.db.prepare('SELECT id, name FROM regions ORDER BY name').all());
      },
    },
    {
      method: 'GET',
      path: '/agent/onboardings',
      access: 'user',
      summary: 'The retailers the agent signed up, newest first.',
      accepts: 'page, limit (query)',
      answers: { 200: 'page of onboardings', 403: 'not a field agent' },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const rows = ctx.services.db
          .prepare(
            'SELECT * FROM agent_onboardings WHERE agent_user_id = ? ORDER BY created_at DESC, id',
          )
          .all(caller.userId) as Array<Record<string, unknown>>;
        return page(
          rows.map((r) => ({
            id: r.id,
            kiosk: { name: r.kiosk_name },
            kioskName: r.kiosk_name,
            status: r.status,
            feeStatus: r.fee_status,
            rejectionReason: r.rejection_reason,
          })),
          pageRequest(ctx.query, 30),
        );
      },
    },
    {
      method: 'POST',
      path: '/agent/onboardings',
      access: 'user',
      summary: 'Sign up a retailer: the counter is created at once, pending review.',
      accepts:
        'kioskName, ownerName, ownerPhone, idNumber?, kioskPhone, outletCategoryId, neighborhoodId, lat, lng, images (none or two), mpesaTillNumber?',
      answers: { 201: 'the onboarding', 403: 'not a field agent', 422: 'invalid sign-up' },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const name = body.text('kioskName', { missing: 'Write the retailer’s name.', max: 120 });
        const owner = body.text('ownerName', { missing: 'Write the owner’s name.', max: 120 });
        const ownerPhone = body.phone('ownerPhone');
        const idNumber = body.optionalText('idNumber', 20, 'The ID number is too long.');
        const kioskPhone = body.phone('kioskPhone');
        const category = body.raw('outletCategoryId');
        if (!db.prepare('SELECT 1 FROM outlet_categories WHERE id = ?').get(category))
          body.fail('Choose the outlet category.');
        const area = body.raw('neighborhoodId');
        if (!db.prepare('SELECT 1 FROM neighborhoods WHERE id = ?').get(area))
          body.fail('Choose the neighbourhood.');
        const place = readPlace(body, true);
        const images = textList(body, 'images', 2, 'Send both photos or neither.');
        if (images.length === 1) body.fail('Send both photos or neither.');
        const till = body.optionalText(
          'mpesaTillNumber',
          12,
          'A till number has at most 12 digits.',
        );
        if (till && !/^\d{5,12}$/.test(till)) body.fail('A till number is digits only.');
        body.done();
        const orgId = `org-${randomUUID()}`;
        const id = `onb-${randomUUID()}`;
        db.prepare("INSERT INTO organisations (id, kind, name) VALUES (?, 'kiosk', ?)").run(
          orgId,
          name,
        );
        db.prepare('INSERT INTO kiosk_locations (org_id, neighborhood_id) VALUES (?, ?)').run(
          orgId,
          area,
        );
        db.prepare(
          `INSERT INTO agent_onboardings (id, agent_user_id, org_id, kiosk_name, owner_name, owner_phone, id_number,
             kiosk_phone, outlet_category_id, neighborhood_id, lat, lng, images, mpesa_till_number, status,
             fee_status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'pending', 'unpaid', ?)`,
        ).run(
          id,
          caller.userId,
          orgId,
          name,
          owner,
          ownerPhone,
          idNumber ?? null,
          kioskPhone,
          category,
          area,
          place!.lat,
          place!.lng,
          JSON.stringify(images),
          till ?? null,
          ctx.services.now(),
        );
        return created({ id, kiosk: { id: orgId, name }, kioskName: name, status: 'pending' });
      },
    },
    {
      method: 'GET',
      path: '/agent/wholesalers',
      access: 'user',
      summary: 'The distributors the agent signed up, with the campaign products they stock.',
      answers: { 200: 'array of distributors', 403: 'not a field agent' },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const rows = db
          .prepare(
            'SELECT * FROM agent_wholesalers WHERE agent_user_id = ? ORDER BY created_at DESC, id',
          )
          .all(caller.userId) as Array<Record<string, unknown>>;
        return ok(rows.map((r) => wholesalerView(db, r)));
      },
    },
    {
      method: 'POST',
      path: '/agent/wholesalers',
      access: 'user',
      summary: 'Sign up a distributor for platform review.',
      accepts: 'name, contactPhone, neighborhoodId, lat?, lng?, productIds?',
      answers: { 201: 'the distributor', 403: 'not a field agent', 422: 'invalid distributor' },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const name = body.text('name', { missing: 'Write the distributor’s name.', max: 120 });
        const phone = body.phone('contactPhone');
        const area = body.raw('neighborhoodId');
        if (!db.prepare('SELECT 1 FROM neighborhoods WHERE id = ?').get(area))
          body.fail('Choose the neighbourhood.');
        const place = readPlace(body, false);
        const products = readProductIds(body, activeCampaignProducts(db, ctx.services));
        body.done();
        const id = `whs-${randomUUID()}`;
        db.prepare(
          `INSERT INTO agent_wholesalers (id, agent_user_id, name, neighborhood_id, contact_phone, lat, lng,
             approval_status, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, 'pending', ?)`,
        ).run(
          id,
          caller.userId,
          name,
          area,
          phone,
          place?.lat ?? null,
          place?.lng ?? null,
          ctx.services.now(),
        );
        const add = db.prepare(
          "INSERT INTO agent_wholesaler_products (wholesaler_id, campaign_product_id, status) VALUES (?, ?, 'pending')",
        );
        for (const product of products) add.run(id, product);
        const row = db.prepare('SELECT * FROM agent_wholesalers WHERE id = ?').get(id) as Record<
          string,
          unknown
        >;
        return created(wholesalerView(db, row));
      },
    },
    {
      method: 'POST',
      path: '/agent/wholesalers/:id/products',
      access: 'user',
      summary: 'Propose more campaign products an approved distributor stocks.',
      accepts: 'productIds',
      answers: {
        200: 'the distributor',
        403: 'not a field agent',
        404: 'not your distributor',
        409: 'the distributor is not approved, or already has every product named',
        422: 'no products',
      },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const row = db
          .prepare('SELECT * FROM agent_wholesalers WHERE id = ? AND agent_user_id = ?')
          .get(ctx.params.id, caller.userId) as Record<string, unknown> | undefined;
        if (!row) throw Problem.notFound('That distributor is not one you signed up.');
        const body = new BodyReader(ctx.body);
        const products = readProductIds(body, activeCampaignProducts(db, ctx.services));
        if (products.length === 0) body.fail('Pick at least one product.');
        body.done();
        if (row.approval_status !== 'approved')
          throw Problem.conflict('Products are proposed once the distributor is approved.');
        const add = db.prepare(
          "INSERT OR IGNORE INTO agent_wholesaler_products (wholesaler_id, campaign_product_id, status) VALUES (?, ?, 'pending')",
        );
        const added = products.reduce((n, p) => n + add.run(row.id, p).changes, 0);
        if (added === 0) throw Problem.conflict('The distributor already has those products.');
        return ok(wholesalerView(db, row));
      },
    },
    {
      method: 'GET',
      path: '/agent/campaigns',
      access: 'user',
      summary: 'The manufacturer campaigns running now, to pitch.',
      answers: { 200: 'array of campaigns', 403: 'not a field agent' },
      handle(ctx) {
        agentCaller(ctx);
        // The agent's pitch list leaves out the counter's shelf details of each product.
        return ok(
          runningCampaigns(ctx.services.db, ctx.services.now()).map((c) => ({
            ...c,
            products: c.products.map(
              ({ imageUrl: _image, category: _category, description: _description, ...p }) => p,
            ),
          })),
        );
      },
    },
    {
      method: 'GET',
      path: '/agent/polls',
      access: 'user',
      summary: "Stock polls assigned to the agent, and for a lead those of the lead's team.",
      answers: { 200: 'array of polls', 403: 'not a field agent' },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const rows = db
          .prepare(
            'SELECT * FROM campaign_polls WHERE assigned_user_id = ? OR lead_user_id = ? ORDER BY id',
          )
          .all(caller.userId, caller.userId) as Array<Record<string, unknown>>;
        return ok(rows.map((r) => pollView(db, ctx.services, caller, r)));
      },
    },
    {
      method: 'POST',
      path: '/agent/polls/:id/answer',
      access: 'user',
      summary:
        'Whether the distributor stocks the campaign products; "no" is asked again in a week.',
      accepts: 'answer ("yes" or "no")',
      answers: {
        200: 'the poll',
        403: 'answered by the lead (only a lead may change it), or not a field agent',
        404: 'not a poll of yours',
        422: 'no answer',
      },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const row = db
          .prepare(
            'SELECT * FROM campaign_polls WHERE id = ? AND (assigned_user_id = ? OR lead_user_id = ?)',
          )
          .get(ctx.params.id, caller.userId, caller.userId) as Record<string, unknown> | undefined;
        if (!row) throw Problem.notFound('That stock poll is not yours.');
        const body = new BodyReader(ctx.body);
        const answer = body.raw('answer');
        if (answer !== 'yes' && answer !== 'no') body.fail('Answer yes or no.');
        body.done();
        if (lockedFor(row, caller))
          throw Problem.forbidden('Your lead answered — only a lead can update this one.');
        const now = ctx.services.now();
        db.prepare(
          'UPDATE campaign_polls SET answer = ?, answered_by_user_id = ?, answered_at = ?, remind_at = ? WHERE id = ?',
        ).run(answer, caller.userId, now, answer === 'no' ? now + WEEK : null, row.id);
        const fresh = db.prepare('SELECT * FROM campaign_polls WHERE id = ?').get(row.id) as Record<
          string,
          unknown
        >;
        return ok(pollView(db, ctx.services, caller, fresh));
      },
    },
  ],
};
