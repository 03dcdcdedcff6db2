import { randomUUID } from 'node:crypto';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { created, ok, type Area, type Route, type RouteContext } from '../http/router';
import { BodyReader } from '../http/validate';
import { NOT_A_COUNTER, amountOf, kioskCaller, round2, type KioskCaller } from './kiosk-access';
import { normaliseTag } from './kiosk-inventory';

// A counter's bookable services: the application to offer them, the list with photos and tags,
// how it works, closures, and the diary of bookings with their actions.

const MIN_DEPOSIT = 30;
const MAX_TAGS = 12;
const ONLY_OWNER = 'Only the owner can change the services.';

interface SettingsRow {
  enabled: number;
  message: string | null;
  note: string | null;
  capacity: number;
  buffer_minutes: number;
  lead_minutes: number;
  request_status: string | null;
  request_intent: string | null;
  requested_at: string | null;
}

interface ServiceRow {
  id: string;
  name: string;
  description: string | null;
  duration_minutes: number;
  price: number;
  deposit_percent: number;
  status: string;
  category_id: string | null;
  image_url: string | null;
  images: string;
  tags: string;
}

interface CategoryRow {
  id: string;
  name: string;
  icon: string;
  requires_license: number;
  license_name: string | null;
  paused_message: string | null;
  licensed: number;
}

function settingsOf(db: Db, orgId: string): SettingsRow | undefined {
  return db.prepare('SELECT * FROM kiosk_services_settings WHERE org_id = ?').get(orgId) as
    SettingsRow | undefined;
}

function categoriesOf(db: Db, orgId: string, now: string) {
  const rows = db
    .prepare(
      `SELECT c.*, EXISTS (SELECT 1 FROM kiosk_trade_licences l WHERE l.org_id = ? AND l.category_id = c.id AND l.valid_until > ?) AS licensed
       FROM service_categories c ORDER BY c.position, c.name`,
    )
    .all(orgId, now) as CategoryRow[];
  return rows.map((c) => {
    const allowed = c.requires_license === 0 || c.licensed === 1;
    return {
      id: c.id,
      name: c.name,
      icon: c.icon,
      allowed,
      requiresLicense: c.requires_license === 1,
      blockedReason: allowed
        ? null
        : `Upload your ${c.license_name ?? 'licence'} under “Licences & compliance” first — we check it with the authority that issued it.`,
      pausedMessage: c.paused_message,
    };
  });
}

export function servicePack(db: Db, orgId: string, now: string) {
  const settings = settingsOf(db, orgId);
  const categories = categoriesOf(db, orgId, now);
  const services = db
    .prepare('SELECT * FROM kiosk_services WHERE org_id = ? ORDER BY position, name')
    .all(orgId) as ServiceRow[];
  const closures = db
    .prepare(
      'SELECT * FROM kiosk_service_closures WHERE org_id = ? AND ends_at > ? ORDER BY starts_at',
    )
    .all(orgId, now) as Array<{
    id: string;
    starts_at: string;
    ends_at: string;
    reason: string | null;
  }>;
  const enabled = settings?.enabled === 1;
  const used = new Set(services.map((s) => s.category_id));
  return {
    enabled,
    message:
      settings?.message ??
      (enabled ? null : 'Bookable services are not switched on for this outlet.'),
    note: settings?.note ?? null,
    request: enabled
      ? null
      : {
          status: settings?.request_status ?? null,
          canRequest: settings?.request_status !== 'pending',
          intent: settings?.request_intent ?? null,
          requestedAt: settings?.requested_at ?? null,
        },
    services: services.map((s) => {
      const category = categories.find((c) => c.id === s.category_id);
      return {
        id: s.id,
        name: s.name,
        description: s.description,
        durationMinutes: s.duration_minutes,
        price: s.price,
        depositPercent: s.deposit_percent,
        category: category ? { id: category.id, name: category.name, icon: category.icon } : null,
        imageUrl: s.image_url,
        images: JSON.parse(s.images) as string[],
        tags: JSON.parse(s.tags) as string[],
        status: s.status,
      };
    }),
    categories: categories.map(({ pausedMessage: _paused, ...c }) => c),
    blockedCategories: categories
      .filter((c) => c.pausedMessage && used.has(c.id))
      .map((c) => ({ categoryId: c.id, name: c.name, message: c.pausedMessage })),
    closures: closures.map((c) => ({
      id: c.id,
      startsAt: c.starts_at,
      endsAt: c.ends_at,
      reason: c.reason,
    })),
    capacity: settings?.capacity ?? 1,
    bufferMinutes: settings?.buffer_minutes ?? 0,
    leadMinutes: settings?.lead_minutes ?? 60,
  };
}

function nowIso(ctx: RouteContext): string {
  return new Date(ctx.services.now()).toISOString();
}

function owner(ctx: RouteContext): KioskCaller {
  const caller = kioskCaller(ctx);
  if (caller.role !== 'kiosk_owner') throw Problem.forbidden(ONLY_OWNER);
  return caller;
}

function switchedOn(db: Db, orgId: string): void {
  if (settingsOf(db, orgId)?.enabled !== 1) {
    throw Problem.forbidden('Bookable services are not switched on for this outlet.');
  }
}

/** Reads the service fields; `partial` lets a PATCH leave members out. */
function readService(db: Db, orgId: string, body: BodyReader, now: string, partial: boolean) {
  const set: Record<string, unknown> = {};
  const wants = (name: string) => !partial || body.has(name);
  if (wants('name')) set.name = body.text('name', { missing: 'Name the service.', max: 80 });
  if (body.has('description'))
    set.description =
      body.optionalText('description', 1000, 'The description can have at most 1000 characters.') ??
      null;
  if (wants('durationMinutes'))
    set.duration_minutes = body.wholeIn(
      'durationMinutes',
      5,
      24 * 60,
      'A service takes from 5 minutes to a day.',
    );
  if (wants('price')) {
    const price = amountOf(body.raw('price'));
    if (price === undefined || price <= 0) body.fail('The price must be above 0.');
    set.price = round2(price ?? 0);
  }
  if (wants('depositPercent')) {
    // Above 100 % the customer would owe less than nothing at the shop.
    set.deposit_percent = body.wholeIn(
      'depositPercent',
      MIN_DEPOSIT,
      100,
      'The deposit must be from 30 to 100 %.',
    );
  }
  if (body.has('categoryId')) {
    const id = body.raw('categoryId');
    if (id === null) set.category_id = null;
    else {
      const category = categoriesOf(db, orgId, now).find((c) => c.id === id);
      if (!category) body.fail('That kind of service is not open to your outlet.');
      else if (!category.allowed) body.fail(category.blockedReason!);
      set.category_id = category?.id ?? null;
    }
  }
  if (body.has('imageUrl')) {
    const url = body.raw('imageUrl');
    set.image_url = typeof url === 'string' && url ? url : null;
  }
  if (body.has('images')) {
    const raw = body.raw('images');
    const list = Array.isArray(raw) ? raw.filter((u): u is string => typeof u === 'string') : [];
    if (list.length > 5) body.fail('A service has at most 6 photos.');
    set.images = JSON.stringify(list);
  }
  if (body.has('tags')) {
    const raw = body.raw('tags');
    const tags: string[] = [];
    for (const text of Array.isArray(raw) ? raw : []) {
      if (typeof text !== 'string') continue;
      const tag = normaliseTag(text);
      if (tag && /[a-z0-9]/.test(tag) && !tags.includes(tag)) tags.push(tag);
    }
    if (tags.length > MAX_TAGS) body.fail(`A service carries at most ${MAX_TAGS} search tags.`);
    set.tags = JSON.stringify(tags);
  }
  return set;
}

interface BookingRow {
  id: string;
  org_id: string;
  status: string;
  starts_at: string;
  deposit_amount: number;
}

function ownBooking(db: Db, caller: KioskCaller, id: string): BookingRow {
  const row = db
    .prepare('SELECT * FROM kiosk_bookings WHERE id = ? AND org_id = ?')
    .get(id, caller.orgId) as BookingRow | undefined;
  if (!row) throw Problem.notFound('There is no such booking in your diary.');
  return row;
}

function diaryOf(db: Db, orgId: string) {
  const rows = db
    .prepare(
      `SELECT b.*, s.name AS service_name FROM kiosk_bookings b
       JOIN kiosk_services s ON s.id = b.service_id
       JOIN kiosk_services_settings o ON o.org_id = b.org_id AND o.enabled = 1
       WHERE b.org_id = ? ORDER BY b.starts_at`,
    )
    .all(orgId) as Array<{
    id: string;
    code: string;
    service_name: string;
    starts_at: string;
    ends_at: string;
    status: string;
    customer_name: string;
    customer_phone: string;
    customer_note: string | null;
    deposit_amount: number;
    balance_due: number;
    hold_expires_at: string | null;
    penalty_amount: number | null;
  }>;
  return {
    bookings: rows.map((b) => ({
      id: b.id,
      code: b.code,
      serviceName: b.service_name,
      startsAt: b.starts_at,
      endsAt: b.ends_at,
      status: b.status,
      customer: { fullName: b.customer_name, phone: b.customer_phone },
      customerNote: b.customer_note,
      depositAmount: b.deposit_amount,
      balanceDue: b.balance_due,
      holdExpiresAt: b.hold_expires_at,
      penaltyAmount: b.penalty_amount,
    })),
  };
}

function bookingAction(
  path: string,
  summary: string,
  next: string,
  check: (row: BookingRow, now: number) => string | null,
): Route {
  return {
    method: 'POST',
    path: `/kiosk/services/bookings/:id/${path}`,
    access: 'user',
    summary,
    answers: {
      200: 'the diary',
      403: NOT_A_COUNTER,
      404: 'no such booking',
      409: 'the booking cannot take this step now',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const row = ownBooking(db, caller, ctx.params.id);
      const refusal = check(row, ctx.services.now());
      if (refusal) throw Problem.conflict(refusal);
      db.prepare(
        'UPDATE kiosk_bookings SET status = ?, penalty_amount = ?, hold_expires_at = NULL WHERE id = ?',
      ).run(next, next === 'no_show' ? round2(row.deposit_amount * 0.5) : null, row.id);
      return ok(diaryOf(db, caller.orgId));
    },
  };
}

const serviceRoutes: Route[] = [
  {
    method: 'GET',
    path: '/kiosk/services',
    access: 'user',
    summary: "The counter's bookable services, whether they are switched on, trades and closures.",
    answers: {
      200: '{ enabled, message, note, request { status, canRequest, intent, requestedAt } | null, services [...], categories [{ id, name, icon, allowed, requiresLicense, blockedReason }], blockedCategories [{ categoryId, name, message }], closures [{ id, startsAt, endsAt, reason }], capacity, bufferMinutes, leadMinutes }',
      403: NOT_A_COUNTER,
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      return ok(servicePack(ctx.services.db, caller.orgId, nowIso(ctx)));
    },
  },
  {
    method: 'GET',
    path: '/kiosk/services/diary',
    access: 'user',
    summary: "The counter's bookings, soonest first (empty while services are off).",
    answers: {
      200: '{ bookings [{ id, code, serviceName, startsAt, endsAt, status, customer { fullName, phone }, customerNote, depositAmount, balanceDue, holdExpiresAt, penaltyAmount }] }',
      403: NOT_A_COUNTER,
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      return ok(diaryOf(ctx.services.db, caller.orgId));
    },
  },
  {
    method: 'POST',
    path: '/kiosk/services/request',
    access: 'user',
    summary: 'Apply to offer bookable services; a platform admin switches them on.',
    accepts: 'intent (at least 10 characters)',
    answers: {
      200: 'the service pack',
      403: `${NOT_A_COUNTER} Also: only the owner applies.`,
      409: 'services are already on, or an application is pending',
      422: 'intent too short',
    },
    handle(ctx) {
      const caller = owner(ctx);
      const { db } = ctx.services;
      const body = new BodyReader(ctx.body);
      const intent = body.text('intent', { missing: 'Tell us what you would offer.', max: 1000 });
      if (intent && intent.length < 10)
        body.fail('Tell us a little more — at least 10 characters.');
      body.done();
      const settings = settingsOf(db, caller.orgId);
      if (settings?.enabled === 1) throw Problem.conflict('Services are already switched on.');
      if (settings?.request_status === 'pending')
        throw Problem.conflict('Your application is already with us.');
      db.prepare(
        `INSERT INTO kiosk_services_settings (org_id, enabled, request_status, request_intent, requested_at)
         VALUES (?, 0, 'pending', ?, ?)
         ON CONFLICT (org_id) DO UPDATE SET request_status = 'pending', request_intent = excluded.request_intent,
           requested_at = excluded.requested_at`,
      ).run(caller.orgId, intent, nowIso(ctx));
      return ok(servicePack(db, caller.orgId, nowIso(ctx)));
    },
  },
  {
    method: 'PATCH',
    path: '/kiosk/services/settings',
    access: 'user',
    summary: 'How the counter works: customers at once, turnaround and notice.',
    accepts:
      'serviceCapacity (1 to 50), serviceBufferMinutes (0 to 240), serviceLeadMinutes (0 to 10080)',
    answers: {
      200: 'the service pack',
      403: `${NOT_A_COUNTER} Also: only the owner, and only while services are on.`,
      422: 'a number out of range',
    },
    handle(ctx) {
      const caller = owner(ctx);
      const { db } = ctx.services;
      switchedOn(db, caller.orgId);
      const body = new BodyReader(ctx.body);
      const capacity = body.wholeIn('serviceCapacity', 1, 50, 'Serve from 1 to 50 at once.');
      const buffer = body.wholeIn(
        'serviceBufferMinutes',
        0,
        240,
        'The turnaround is from 0 to 240 minutes.',
      );
      const lead = body.wholeIn(
        'serviceLeadMinutes',
        0,
        7 * 24 * 60,
        'The notice is from 0 minutes to a week.',
      );
      body.done();
      db.prepare(
        'UPDATE kiosk_services_settings SET capacity = ?, buffer_minutes = ?, lead_minutes = ? WHERE org_id = ?',
      ).run(capacity, buffer, lead, caller.orgId);
      return ok(servicePack(db, caller.orgId, nowIso(ctx)));
    },
  },
  {
    method: 'POST',
    path: '/kiosk/services/closures',
    access: 'user',
    summary:
      'Block time off the calendar. Bookings inside it are NOT cancelled; the answer counts them.',
    accepts: 'startsAt, endsAt (ISO 8601, endsAt after startsAt), reason?',
    answers: {
      201: '{ closure { id, startsAt, endsAt, reason }, clashingBookings }',
      403: `${NOT_A_COUNTER} Also: only the owner, and only while services are on.`,
      422: 'a bad time, or "Until" not after "From"',
    },
    handle(ctx) {
      const caller = owner(ctx);
      const { db } = ctx.services;
      switchedOn(db, caller.orgId);
      const body = new BodyReader(ctx.body);
      const time = (name: string, label: string) => {
        const raw = body.raw(name);
        const ms = typeof raw === 'string' ? Date.parse(raw) : NaN;
        if (!Number.isFinite(ms)) body.fail(`Give the time ${label}.`);
        return ms;
      };
      const start = time('startsAt', 'it starts');
      const end = time('endsAt', 'it ends');
      if (Number.isFinite(start) && Number.isFinite(end) && end <= start)
        body.fail('“Until” must be after “From”.');
      const reason = body.optionalText(
        'reason',
        200,
        'The reason can have at most 200 characters.',
      );
      body.done();
      const id = `closure-${randomUUID()}`;
      const startsAt = new Date(start).toISOString();
      const endsAt = new Date(end).toISOString();
      db.prepare(
        'INSERT INTO kiosk_service_closures (id, org_id, starts_at, ends_at, reason) VALUES (?, ?, ?, ?, ?)',
      ).run(id, caller.orgId, startsAt, endsAt, reason ?? null);
      const clashing = (
        db
          .prepare(
            `SELECT COUNT(*) AS n FROM kiosk_bookings WHERE org_id = ? AND status IN ('held', 'confirmed')
             AND starts_at < ? AND ends_at > ?`,
          )
          .get(caller.orgId, endsAt, startsAt) as { n: number }
      ).n;
      return created({
        closure: { id, startsAt, endsAt, reason: reason ?? null },
        clashingBookings: clashing,
      });
    },
  },
  {
    method: 'DELETE',
    path: '/kiosk/services/closures/:id',
    access: 'user',
    summary: 'Give blocked time back to the calendar.',
    answers: {
      204: 'removed',
      403: `${NOT_A_COUNTER} Also: only the owner.`,
      404: 'no such closure',
    },
    handle(ctx) {
      const caller = owner(ctx);
      const result = ctx.services.db
        .prepare('DELETE FROM kiosk_service_closures WHERE id = ? AND org_id = ?')
        .run(ctx.params.id, caller.orgId);
      if (result.changes === 0) throw Problem.notFound('There is no such closure.');
      return { status: 204 };
    },
  },
  {
    method: 'POST',
    path: '/kiosk/services',
    access: 'user',
    summary: 'List a service customers can book.',
    accepts:
      'name, description?, categoryId?, durationMinutes (5 to 1440), price (> 0), depositPercent (30 to 100), imageUrl?, images?, tags?',
    answers: {
      201: 'the service pack',
      403: `${NOT_A_COUNTER} Also: only the owner, and only while services are on.`,
      422: 'a bad field, or a trade the outlet is not licensed for',
    },
    handle(ctx) {
      const caller = owner(ctx);
      const { db } = ctx.services;
      switchedOn(db, caller.orgId);
      const body = new BodyReader(ctx.body);
      const set = readService(db, caller.orgId, body, nowIso(ctx), false);
      body.done();
      const position = (
        db
          .prepare('SELECT COUNT(*) AS n FROM kiosk_services WHERE org_id = ?')
          .get(caller.orgId) as {
          n: number;
        }
      ).n;
      const row = { id: `svc-${randomUUID()}`, org_id: caller.orgId, position, ...set };
      const columns = Object.keys(row);
      db.prepare(
        `INSERT INTO kiosk_services (${columns.join(', ')}) VALUES (${columns.map(() => '?').join(', ')})`,
      ).run(...columns.map((c) => (row as Record<string, unknown>)[c]));
      return created(servicePack(db, caller.orgId, nowIso(ctx)));
    },
  },
  {
    method: 'PATCH',
    path: '/kiosk/services/:id',
    access: 'user',
    summary: 'Change a service.',
    accepts: 'any of the service fields',
    answers: {
      200: 'the service pack',
      403: `${NOT_A_COUNTER} Also: only the owner.`,
      404: 'no such service',
      422: 'a bad field',
    },
    handle(ctx) {
      const caller = owner(ctx);
      const { db } = ctx.services;
      const found = db
        .prepare('SELECT id FROM kiosk_services WHERE id = ? AND org_id = ?')
        .get(ctx.params.id, caller.orgId);
      if (!found) throw Problem.notFound('There is no such service.');
      const body = new BodyReader(ctx.body);
      const set = readService(db, caller.orgId, body, nowIso(ctx), true);
      body.done();
      const columns = Object.keys(set);
      if (columns.length > 0)
        db.prepare(
          `UPDATE kiosk_services SET ${columns.map((c) => `${c} = ?`).join(', ')} WHERE id = ?`,
        ).run(...columns.map((c) => set[c]), ctx.params.id);
      return ok(servicePack(db, caller.orgId, nowIso(ctx)));
    },
  },
  {
    method: 'DELETE',
    path: '/kiosk/services/:id',
    access: 'user',
    summary:
      'Take a service off the list. One with bookings is retired (status "inactive") so the diary keeps them.',
    answers: {
      204: 'removed or retired',
      403: `${NOT_A_COUNTER} Also: only the owner.`,
      404: 'no such service',
    },
    handle(ctx) {
      const caller = owner(ctx);
      const { db } = ctx.services;
      const found = db
        .prepare('SELECT id FROM kiosk_services WHERE id = ? AND org_id = ?')
        .get(ctx.params.id, caller.orgId);
      if (!found) throw Problem.notFound('There is no such service.');
      const booked = db
        .prepare('SELECT 1 FROM kiosk_bookings WHERE service_id = ?')
        .get(ctx.params.id);
      if (booked)
        db.prepare("UPDATE kiosk_services SET status = 'inactive' WHERE id = ?").run(ctx.params.id);
      else db.prepare('DELETE FROM kiosk_services WHERE id = ?').run(ctx.params.id);
      return { status: 204 };
    },
  },
  bookingAction('complete', 'Mark a confirmed appointment done.', 'completed', (row) =>
    row.status === 'confirmed' ? null : 'Only a confirmed booking can be marked done.',
  ),
  bookingAction(
    'no-show',
    'Mark a confirmed appointment whose start has passed as a no-show; half the deposit stays with the counter.',
    'no_show',
    (row, now) =>
      row.status !== 'confirmed'
        ? 'Only a confirmed booking can be a no-show.'
        : Date.parse(row.starts_at) > now
          ? 'The appointment has not started yet.'
          : null,
  ),
  bookingAction(
    'cancel',
    'Call off a held or confirmed booking; the deposit goes back to the customer.',
    'cancelled',
    (row) =>
      row.status === 'held' || row.status === 'confirmed'
        ? null
        : 'Only a held or confirmed booking can be cancelled.',
  ),
];

export const kioskServicesArea: Area = { name: 'kiosk-services', routes: serviceRoutes };
