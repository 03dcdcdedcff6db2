import { randomUUID } from 'node:crypto';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { created, ok, page, type Area, type RouteContext } from '../http/router';
import { BodyReader, amountOf, pageRequest } from '../http/validate';
import type { Services } from '../services';
import { agentCaller, type AgentCaller } from './agent-access';

// The field agent's campaign work (tasks, shops, visits, prospects, visits sent later from the
// device) and the Tasks tab's counterpart writes.

export const OUTCOMES = [
  'order_placed',
  'bought_van_sale',
  'interested',
  'already_stocked',
  'revisit_required',
  'follow_up_required',
  'declined',
  'not_interested',
  'retailer_unavailable',
  'other',
] as const;
const TASK_NOT_FOUND = 'That campaign task is not assigned to you.';
const VISIT_NOT_FOUND = 'That visit is not yours.';

interface TaskRow {
  id: string;
  agent_user_id: string;
  campaign_id: string;
  manufacturer_logo_url: string | null;
  town_name: string;
  zone_ids: string;
  starts_at: number;
  ends_at: number;
  grace_ms: number;
  target_retailer_count: number;
  pay_fixed: number | null;
  pay_per_visit: number | null;
  pay_per_km: number | null;
  pay_target_bonus: number | null;
  can_sell: number;
  supplier_name: string | null;
  briefing: string | null;
  require_photo: number;
  require_retailer_pin: number;
  require_retailer_confirmation: number;
  verification_level: string;
}

interface VisitRow {
  id: string;
  task_id: string;
  agent_user_id: string;
  client_key: string;
  kiosk_org_id: string | null;
  prospect_id: string | null;
  status: string;
  verification: string | null;
  started_at: string;
  outcome: string | null;
  start_fix: string | null;
  sync_key: string | null;
}

function jsonList(text: string | null): unknown[] {
  try {
    const value = JSON.parse(text ?? '[]') as unknown;
    return Array.isArray(value) ? value : [];
  } catch {
    return [];
  }
}

function taskOf(db: Db, caller: AgentCaller, id: unknown): TaskRow {
  const row =
    typeof id === 'string'
      ? (db
          .prepare('SELECT * FROM campaign_tasks WHERE id = ? AND agent_user_id = ?')
          .get(id, caller.userId) as TaskRow | undefined)
      : undefined;
  if (!row) throw Problem.notFound(TASK_NOT_FOUND);
  return row;
}

function visitOf(db: Db, caller: AgentCaller, id: string): VisitRow {
  const row = db
    .prepare('SELECT * FROM field_visits WHERE id = ? AND agent_user_id = ?')
    .get(id, caller.userId) as VisitRow | undefined;
  if (!row) throw Problem.notFound(VISIT_NOT_FOUND);
  return row;
}

function recordingOpen(task: TaskRow, now: number): boolean {
  return task.starts_at <= now && now <= task.ends_at + task.grace_ms;
}

const COUNTED = "('verified', 'low_confidence')";

function taskProgress(db: Db, task: TaskRow) {
  const visits = db
    .prepare(
      `SELECT COUNT(DISTINCT COALESCE(kiosk_org_id, prospect_id)) AS shops,
         SUM(CASE WHEN verification IN ${COUNTED} THEN 1 ELSE 0 END) AS counted,
         SUM(CASE WHEN verification IN ('pending_review', 'unverified', 'disputed') THEN 1 ELSE 0 END) AS checking
       FROM field_visits WHERE task_id = ? AND status = 'completed' AND verification != 'rejected'`,
    )
    .get(task.id) as { shops: number; counted: number | null; checking: number | null };
  const unique = visits.shops;
  const reached = unique >= task.target_retailer_count;
  const earned =
    (visits.counted ?? 0) * (task.pay_per_visit ?? 0) +
    (reached ? (task.pay_target_bonus ?? 0) + (task.pay_fixed ?? 0) : 0);
  return {
    targetRetailerCount: task.target_retailer_count,
    uniqueRetailers: unique,
    remaining: Math.max(0, task.target_retailer_count - unique),
    progressPercent: Math.min(100, Math.round((unique / task.target_retailer_count) * 100)),
    visitsPendingReview: visits.checking ?? 0,
    earnedAmount: earned,
    reached,
  };
}

function taskView(db: Db, task: TaskRow, now: number) {
  const campaign = db
    .prepare('SELECT name, manufacturer_name FROM campaigns WHERE id = ?')
    .get(task.campaign_id) as { name: string; manufacturer_name: string | null };
  const zoneIds = jsonList(task.zone_ids).filter((z): z is string => typeof z === 'string');
  const zones = zoneIds
    .map((id) => db.prepare('SELECT id, name FROM neighborhoods WHERE id = ?').get(id))
    .filter(Boolean)
    .map((neighborhood) => ({ neighborhood }));
  const products = (
    db
      .prepare(
        `SELECT tp.id, tp.unit_price, cp.id AS cp_id, cp.name, cp.sku, cp.image_url, cp.retailer_cashback_per_batch
         FROM campaign_task_products tp JOIN campaign_products cp ON cp.id = tp.campaign_product_id
         WHERE tp.task_id = ? ORDER BY tp.position`,
      )
      .all(task.id) as Array<{
      id: string;
      unit_price: number | null;
      cp_id: string;
      name: string;
      sku: string | null;
      image_url: string | null;
      retailer_cashback_per_batch: number;
    }>
  ).map((p) => ({
    id: p.id,
    unitPrice: p.unit_price,
    campaignProduct: {
      id: p.cp_id,
      product: {
        name: p.name,
        sku: p.sku,
        imageUrl: p.image_url,
        kioskCashbackPerBatch: p.retailer_cashback_per_batch || null,
      },
    },
  }));
  const { reached, ...progress } = taskProgress(db, task);
  const open = recordingOpen(task, now);
  const bucket =
    now < task.starts_at
      ? 'upcoming'
      : reached
        ? 'completed'
        : now > task.ends_at + task.grace_ms
          ? 'expired'
          : 'active';
  const compensation: Record<string, number> = {};
  if (task.pay_fixed !== null) compensation.fixed = task.pay_fixed;
  if (task.pay_per_visit !== null) compensation.perVisit = task.pay_per_visit;
  if (task.pay_per_km !== null) compensation.perKm = task.pay_per_km;
  if (task.pay_target_bonus !== null) compensation.targetBonus = task.pay_target_bonus;
  return {
    id: task.id,
    bucket,
    campaign: {
      name: campaign.name,
      manufacturer: campaign.manufacturer_name
        ? { name: campaign.manufacturer_name, logoUrl: task.manufacturer_logo_url }
        : null,
    },
    town: { name: task.town_name },
    zones,
    startsAt: new Date(task.starts_at).toISOString(),
    endsAt: new Date(task.ends_at).toISOString(),
    overdue: now > task.ends_at && open,
    recordingOpen: open,
    ...progress,
    compensation,
    canSell: task.can_sell === 1,
    supplier: task.supplier_name ? { name: task.supplier_name } : null,
    products,
    briefing: task.briefing,
    evidence: {
      requirePhoto: task.require_photo === 1,
      requireRetailerPin: task.require_retailer_pin === 1,
      requireRetailerConfirmation: task.require_retailer_confirmation === 1,
      verificationLevel: task.verification_level,
    },
  };
}

function visitView(db: Db, row: VisitRow) {
  const kiosk = row.kiosk_org_id
    ? db.prepare('SELECT id, name FROM organisations WHERE id = ?').get(row.kiosk_org_id)
    : null;
  const prospect = row.prospect_id
    ? db.prepare('SELECT id, name FROM campaign_prospects WHERE id = ?').get(row.prospect_id)
    : null;
  return {
    id: row.id,
    status: row.status,
    verification: row.verification,
    kiosk: kiosk ?? null,
    prospect: prospect ?? null,
    startedAt: row.started_at,
    outcome: row.outcome,
  };
}

interface Fix {
  lat: number;
  lng: number;
  accuracyM?: number;
}

function readFix(body: BodyReader, name = 'fix'): Fix | null {
  const value = body.raw(name);
  if (value === undefined || value === null) return null;
  const fix = value as Record<string, unknown>;
  const lat = fix.lat;
  const lng = fix.lng;
  if (
    typeof lat !== 'number' ||
    typeof lng !== 'number' ||
    Math.abs(lat) > 90 ||
    Math.abs(lng) > 180
  ) {
    body.fail('The location fix is not a position.');
    return null;
  }
  const accuracy = typeof fix.accuracyM === 'number' ? Math.round(fix.accuracyM) : undefined;
  return accuracy === undefined ? { lat, lng } : { lat, lng, accuracyM: accuracy };
}

function readTime(body: BodyReader, name: string, missing: string): string {
  const value = body.raw(name);
  if (typeof value !== 'string' || Number.isNaN(Date.parse(value))) {
    body.fail(missing);
    return '';
  }
  return new Date(value).toISOString();
}

/** Which shop a visit is at: a listed shop of the task's area, or a prospect of the task. */
function readShop(db: Db, body: BodyReader, task: TaskRow) {
  const kioskId = body.raw('kioskId');
  const prospectId = body.raw('prospectId');
  if (typeof kioskId === 'string') {
    const listed = db
      .prepare('SELECT 1 FROM campaign_task_shops WHERE task_id = ? AND org_id = ?')
      .get(task.id, kioskId);
    if (!listed) throw Problem.notFound('That shop is not in your area for this task.');
    return { kioskId, prospectId: null };
  }
  if (typeof prospectId === 'string') {
    const known = db
      .prepare('SELECT 1 FROM campaign_prospects WHERE task_id = ? AND id = ?')
      .get(task.id, prospectId);
    if (!known) throw Problem.notFound('That new shop was not recorded on this task.');
    return { kioskId: null, prospectId };
  }
  throw Problem.validation(['Say which shop the visit is at.']);
}

interface Completion {
  outcome: string;
  feedback?: string;
  revisitRequired: boolean;
  orderValue?: number;
  sale?: Array<{ taskProductId: string; qty: number }>;
  endedAt: string;
  fix: Fix | null;
  photoUrls: string[];
  retailerPin?: string;
}

function readCompletion(db: Db, body: BodyReader, task: TaskRow): Completion {
  const outcome = body.raw('outcome');
  if (typeof outcome !== 'string' || !(OUTCOMES as readonly string[]).includes(outcome))
    body.fail('Pick what came of the visit.');
  const feedback = body.optionalText(
    'feedback',
    2000,
    'Keep what they said under 2000 characters.',
  );
  const revisit = body.raw('revisitRequired');
  const orderValue = body.has('orderValue') ? amountOf(body.raw('orderValue')) : undefined;
  if (body.has('orderValue') && (orderValue === undefined || orderValue < 0))
    body.fail('The value of the order must be an amount.');
  let sale: Completion['sale'];
  if (body.has('sale')) {
    const lines = body.raw('sale');
    if (!Array.isArray(lines) || lines.length === 0) body.fail('Add what they bought.');
    else {
      sale = [];
      for (const line of lines as Array<Record<string, unknown>>) {
        const priced = db
          .prepare(
            'SELECT 1 FROM campaign_task_products WHERE id = ? AND task_id = ? AND unit_price IS NOT NULL',
          )
          .get(line?.taskProductId, task.id);
        if (!priced || !Number.isInteger(line.qty) || (line.qty as number) <= 0) {
          body.fail('A van sale line names a priced product of this task and a count above 0.');
          break;
        }
        sale.push({ taskProductId: line.taskProductId as string, qty: line.qty as number });
      }
    }
  }
  const endedAt = readTime(body, 'endedAt', 'Say when the visit ended.');
  const fix = readFix(body);
  const photos = body.raw('photoUrls');
  const photoUrls = Array.isArray(photos)
    ? photos.filter((p): p is string => typeof p === 'string')
    : [];
  const pin = body.optionalText('retailerPin', 6, 'The shop’s PIN has at most 6 digits.');
  return {
    outcome: outcome as string,
    feedback,
    revisitRequired: revisit === true || outcome === 'revisit_required',
    orderValue,
    sale,
    endedAt,
    fix,
    photoUrls,
    retailerPin: pin,
  };
}

/** Counted straight away only with both places and the evidence the campaign asks for. */
function verificationOf(
  db: Db,
  task: TaskRow,
  kioskId: string | null,
  startFix: unknown,
  c: Completion,
): string {
  if (!startFix || !c.fix) return 'unverified';
  if (task.require_photo === 1 && c.photoUrls.length === 0) return 'pending_review';
  if (task.require_retailer_pin === 1) {
    const expected = kioskId
      ? (db
          .prepare('SELECT pin FROM campaign_shop_pins WHERE task_id = ? AND org_id = ?')
          .get(task.id, kioskId) as { pin: string } | undefined)
      : undefined;
    if (!c.retailerPin || !expected) return 'pending_review';
    if (expected.pin !== c.retailerPin) return 'disputed';
  }
  return 'verified';
}

function writeCompletion(
  services: Services,
  visitId: string,
  task: TaskRow,
  kioskId: string | null,
  startFix: unknown,
  c: Completion,
  device: unknown,
  syncKey: string | null,
) {
  services.db
    .prepare(
      `UPDATE field_visits SET status = 'completed', verification = ?, ended_at = ?, outcome = ?,
         feedback = ?, revisit_required = ?, order_value = ?, sale = ?, end_fix = ?, photo_urls = ?,
         retailer_pin_ok = ?, device = COALESCE(?, device), sync_key = ?, recorded_at = ?
       WHERE id = ?`,
    )
    .run(
      verificationOf(services.db, task, kioskId, startFix, c),
      c.endedAt,
      c.outcome,
      c.feedback ?? null,
      c.revisitRequired ? 1 : 0,
      c.orderValue ?? null,
      c.sale ? JSON.stringify(c.sale) : null,
      c.fix ? JSON.stringify(c.fix) : null,
      JSON.stringify(c.photoUrls),
      c.retailerPin === undefined ? null : 1,
      device === undefined ? null : JSON.stringify(device),
      syncKey,
      services.now(),
      visitId,
    );
}

function inProgress(db: Db, caller: AgentCaller, taskId: string): VisitRow | undefined {
  return db
    .prepare(
      "SELECT * FROM field_visits WHERE task_id = ? AND agent_user_id = ? AND status = 'in_progress'",
    )
    .get(taskId, caller.userId) as VisitRow | undefined;
}

/** Metres between two positions, the flat approximation good for a few hundred metres. */
function metresBetween(a: Fix, b: { lat: number; lng: number }): number {
  const north = (a.lat - b.lat) * 111_320;
  const east = (a.lng - b.lng) * 111_320 * Math.cos((a.lat * Math.PI) / 180);
  return Math.sqrt(north * north + east * east);
}

function requireSyncKey(ctx: RouteContext): string {
  const key = ctx.headers['idempotency-key'];
  if (typeof key !== 'string' || key === '')
    throw Problem.badRequest('A visit sent later carries its Idempotency-Key.');
  return key;
}

export const agentCampaignArea: Area = {
  name: 'agent-campaign',
  routes: [
    {
      method: 'GET',
      path: '/agent/campaign/tasks',
      access: 'user',
      summary: "The agent's campaign tasks with their progress, pay, products and evidence.",
      answers: { 200: 'page of campaign tasks', 403: 'not a field agent' },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const now = ctx.services.now();
        const rows = db
          .prepare('SELECT * FROM campaign_tasks WHERE agent_user_id = ? ORDER BY starts_at')
          .all(caller.userId) as TaskRow[];
        return page(
          rows.map((t) => taskView(db, t, now)),
          pageRequest(ctx.query, 50),
        );
      },
    },
    {
      method: 'GET',
      path: '/agent/campaign/visits',
      access: 'user',
      summary: "The agent's visits on one task, newest first.",
      accepts: 'taskId (query)',
      answers: { 200: 'page of visits', 403: 'not a field agent', 404: TASK_NOT_FOUND },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const task = taskOf(db, caller, ctx.query.get('taskId'));
        const rows = db
          .prepare(
            "SELECT * FROM field_visits WHERE task_id = ? AND agent_user_id = ? AND status != 'cancelled' ORDER BY started_at DESC",
          )
          .all(task.id, caller.userId) as VisitRow[];
        return page(
          rows.map((r) => visitView(db, r)),
          pageRequest(ctx.query, 50),
        );
      },
    },
    {
      method: 'GET',
      path: '/agent/campaign/tasks/:id/retailers',
      access: 'user',
      summary: "The shops of a task's area; `unvisited` hides those already visited on it.",
      accepts: 'page, limit, search, unvisited ("true") (query)',
      answers: { 200: 'page of shops', 403: 'not a field agent', 404: TASK_NOT_FOUND },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const task = taskOf(db, caller, ctx.params.id);
        const search = (ctx.query.get('search') ?? '').trim().toLowerCase();
        const rows = db
          .prepare(
            `SELECT s.org_id, o.name, s.code, s.username, c.icon, c.name AS category, n.name AS area,
               (SELECT COUNT(*) FROM field_visits v JOIN campaign_tasks t ON t.id = v.task_id
                 WHERE v.kiosk_org_id = s.org_id AND t.campaign_id = ? AND v.status = 'completed') AS seen,
               (SELECT COUNT(*) FROM field_visits v WHERE v.kiosk_org_id = s.org_id AND v.task_id = s.task_id
                 AND v.status = 'completed') AS here
             FROM campaign_task_shops s JOIN organisations o ON o.id = s.org_id
             LEFT JOIN outlet_categories c ON c.id = s.outlet_category_id
             LEFT JOIN neighborhoods n ON n.id = s.neighborhood_id
             WHERE s.task_id = ? ORDER BY s.position, o.name`,
          )
          .all(task.campaign_id, task.id) as Array<{
          org_id: string;
          name: string;
          code: string;
          username: string;
          icon: string | null;
          category: string | null;
          area: string | null;
          seen: number;
          here: number;
        }>;
        const hideVisited = ctx.query.get('unvisited') === 'true';
        const listed = rows.filter(
          (r) =>
            (!hideVisited || r.here === 0) &&
            (search === '' ||
              `${r.name} ${r.code} ${r.username} ${r.area ?? ''}`.toLowerCase().includes(search)),
        );
        return page(
          listed.map((r) => ({
            id: r.org_id,
            name: r.name,
            code: r.code,
            username: r.username,
            outletCategory: r.icon ? { icon: r.icon, name: r.category } : null,
            neighborhood: r.area ? { name: r.area } : null,
            visitedOnCampaign: r.seen,
          })),
          pageRequest(ctx.query, 50),
        );
      },
    },
    {
      method: 'POST',
      path: '/agent/campaign/visits/start',
      access: 'user',
      summary: 'Start a visit at a listed shop or a prospect, with the place it started.',
      accepts: 'taskId, clientKey, kioskId | prospectId, startedAt, fix?, device?',
      answers: {
        201: 'the visit',
        403: 'not a field agent',
        404: 'task or shop not found',
        409: 'recording is closed, or another visit is in progress',
        422: 'missing members',
      },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const task = taskOf(db, caller, body.raw('taskId'));
        const clientKey = body.text('clientKey', { missing: 'The visit needs its key.', max: 100 });
        const startedAt = readTime(body, 'startedAt', 'Say when the visit started.');
        const fix = readFix(body);
        const shop = readShop(db, body, task);
        body.done();
        const again = db
          .prepare('SELECT * FROM field_visits WHERE client_key = ? AND agent_user_id = ?')
          .get(clientKey, caller.userId) as VisitRow | undefined;
        if (again) return created(visitView(db, again));
        if (!recordingOpen(task, ctx.services.now()))
          throw Problem.conflict('Visits cannot be recorded on this task now.');
        if (inProgress(db, caller, task.id))
          throw Problem.conflict('Finish or cancel the visit in progress first.');
        const id = `vis-${randomUUID()}`;
        db.prepare(
          `INSERT INTO field_visits (id, task_id, agent_user_id, client_key, kiosk_org_id, prospect_id, status,
             started_at, start_fix, device, recorded_at) VALUES (?, ?, ?, ?, ?, ?, 'in_progress', ?, ?, ?, ?)`,
        ).run(
          id,
          task.id,
          caller.userId,
          clientKey,
          shop.kioskId,
          shop.prospectId,
          startedAt,
          fix ? JSON.stringify(fix) : null,
          body.has('device') ? JSON.stringify(body.raw('device')) : null,
          ctx.services.now(),
        );
        return created(visitView(db, visitOf(db, caller, id)));
      },
    },
    {
      method: 'POST',
      path: '/agent/campaign/visits/:id/cancel',
      access: 'user',
      summary: 'Cancel a visit in progress (the shop was shut).',
      answers: {
        200: 'the visit',
        403: 'not a field agent',
        404: VISIT_NOT_FOUND,
        409: 'the visit is not in progress',
      },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const visit = visitOf(db, caller, ctx.params.id);
        if (visit.status !== 'in_progress')
          throw Problem.conflict('This visit is no longer in progress.');
        db.prepare("UPDATE field_visits SET status = 'cancelled' WHERE id = ?").run(visit.id);
        return ok(visitView(db, visitOf(db, caller, visit.id)));
      },
    },
    {
      method: 'POST',
      path: '/agent/campaign/visits/:id/complete',
      access: 'user',
      summary: 'Record the outcome of a visit in progress with its evidence.',
      accepts:
        'outcome, feedback?, revisitRequired, orderValue?, sale?, endedAt, fix?, photoUrls?, retailerPin?',
      answers: {
        200: 'the visit',
        403: 'not a field agent',
        404: VISIT_NOT_FOUND,
        409: 'the visit is not in progress',
        422: 'invalid completion',
      },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const visit = visitOf(db, caller, ctx.params.id);
        const task = taskOf(db, caller, visit.task_id);
        const body = new BodyReader(ctx.body);
        const completion = readCompletion(db, body, task);
        body.done();
        if (visit.status !== 'in_progress')
          throw Problem.conflict('This visit was already recorded or cancelled.');
        writeCompletion(
          ctx.services,
          visit.id,
          task,
          visit.kiosk_org_id,
          visit.start_fix,
          completion,
          undefined,
          null,
        );
        return ok(visitView(db, visitOf(db, caller, visit.id)));
      },
    },
    {
      method: 'POST',
      path: '/agent/campaign/visits/sync',
      access: 'user',
      summary:
        'A finished visit sent later from the device, with the times and places of the visit itself; closes the started visit when `visitId` names it.',
      accepts:
        'Idempotency-Key (header); the completion members, taskId, kioskId | prospectId, startedAt, visitId?, fix?, device.now',
      answers: {
        201: 'the recorded visit',
        400: 'no Idempotency-Key',
        403: 'not a field agent',
        404: 'task, shop or visit not found',
        409: 'the started visit was already recorded by another sending',
        422: 'invalid visit',
      },
      // The time of sending differs on every attempt; the same visit is the same request.
      fingerprint(body) {
        if (!body || typeof body !== 'object' || Array.isArray(body)) return body;
        const { device, ...rest } = body as Record<string, unknown>;
        const kept =
          device && typeof device === 'object' && !Array.isArray(device)
            ? Object.fromEntries(Object.entries(device).filter(([k]) => k !== 'now'))
            : device;
        return { ...rest, device: kept };
      },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const key = requireSyncKey(ctx);
        const body = new BodyReader(ctx.body);
        const task = taskOf(db, caller, body.raw('taskId'));
        const shop = readShop(db, body, task);
        const startedAt = readTime(body, 'startedAt', 'Say when the visit started.');
        const completion = readCompletion(db, body, task);
        const visitId = body.raw('visitId');
        body.done();
        const known = db
          .prepare('SELECT * FROM field_visits WHERE sync_key = ? AND agent_user_id = ?')
          .get(key, caller.userId) as VisitRow | undefined;
        if (known) return created(visitView(db, known));
        let id: string;
        let startFix: unknown;
        if (typeof visitId === 'string') {
          const started = visitOf(db, caller, visitId);
          if (started.task_id !== task.id) throw Problem.notFound(VISIT_NOT_FOUND);
          if (started.status !== 'in_progress')
            throw Problem.conflict('This visit was already recorded or cancelled.');
          id = started.id;
          startFix = started.start_fix;
        } else {
          // Started offline too: the first place known is where it ended.
          id = `vis-${randomUUID()}`;
          startFix = completion.fix;
          db.prepare(
            `INSERT INTO field_visits (id, task_id, agent_user_id, client_key, kiosk_org_id, prospect_id, status,
               started_at, start_fix, recorded_at) VALUES (?, ?, ?, ?, ?, ?, 'in_progress', ?, ?, ?)`,
          ).run(
            id,
            task.id,
            caller.userId,
            `sync:${key}`,
            shop.kioskId,
            shop.prospectId,
            startedAt,
            completion.fix ? JSON.stringify(completion.fix) : null,
            ctx.services.now(),
          );
        }
        writeCompletion(
          ctx.services,
          id,
          task,
          shop.kioskId,
          startFix,
          completion,
          body.raw('device'),
          key,
        );
        return created(visitView(db, visitOf(db, caller, id)));
      },
    },
    {
      method: 'POST',
      path: '/agent/campaign/prospects',
      access: 'user',
      summary: 'Record a shop that is not on the platform, for a visit on a task.',
      accepts:
        'taskId, name, contactName?, phone?, outletCategoryId?, neighborhoodId?, locationNote?, fix?',
      answers: {
        201: '{ id, possibleDuplicates [{ name, metres }] }',
        403: 'not a field agent',
        404: TASK_NOT_FOUND,
        422: 'no name, or a malformed member',
      },
      handle(ctx) {
        const caller = agentCaller(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const task = taskOf(db, caller, body.raw('taskId'));
        const name = body.text('name', { missing: 'What is the shop called?', max: 120 });
        const contact = body.optionalText('contactName', 120, 'The contact name is too long.');
        const phone = body.has('phone') ? body.phone('phone') : undefined;
        const category = body.raw('outletCategoryId');
        if (
          category !== undefined &&
          !db.prepare('SELECT 1 FROM outlet_categories WHERE id = ?').get(category)
        )
          body.fail('Choose a kind of shop from the list.');
        const area = body.raw('neighborhoodId');
        if (area !== undefined && !db.prepare('SELECT 1 FROM neighborhoods WHERE id = ?').get(area))
          body.fail('Choose a zone from the list.');
        const note = body.optionalText('locationNote', 300, 'Keep the directions short.');
        const fix = readFix(body);
        body.done();
        const near = fix
          ? (
              db
                .prepare(
                  'SELECT name, lat, lng FROM campaign_prospects WHERE task_id = ? AND lat IS NOT NULL',
                )
                .all(task.id) as Array<{ name: string; lat: number; lng: number }>
            )
              .map((p) => ({ name: p.name, metres: Math.round(metresBetween(fix, p)) }))
              .filter((p) => p.metres <= 100)
          : [];
        const id = `pro-${randomUUID()}`;
        db.prepare(
          `INSERT INTO campaign_prospects (id, task_id, agent_user_id, name, contact_name, phone, outlet_category_id,
             neighborhood_id, location_note, lat, lng, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
        ).run(
          id,
          task.id,
          caller.userId,
          name,
          contact ?? null,
          phone ?? null,
          (category as number | undefined) ?? null,
          (area as string | undefined) ?? null,
          note ?? null,
          fix?.lat ?? null,
          fix?.lng ?? null,
          ctx.services.now(),
        );
        return created({ id, possibleDuplicates: near });
      },
    },
  ],
};
