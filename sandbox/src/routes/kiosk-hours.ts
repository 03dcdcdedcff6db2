import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { ok, type Area } from '../http/router';
import { NOT_A_COUNTER, kioskCaller } from './kiosk-access';

const DAY_NAMES = ['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'];
const SHORT = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];
/** Kenya keeps East Africa Time all year. */
const NAIROBI_OFFSET_MS = 3 * 60 * 60_000;
const HHMM = /^([01]\d|2[0-3]):[0-5]\d$/;
export const LEGACY_OPENS = '08:00';
export const LEGACY_CLOSES = '20:00';
export const OWNER_ONLY_HOURS = 'Only the retailer owner can change opening hours.';

interface HoursRow {
  weekday: number;
  closed: number;
  opens: string | null;
  closes: string | null;
}

export interface DayEntry {
  weekday: number;
  day: string;
  closed: boolean;
  opens: string | null;
  closes: string | null;
  allDay: boolean;
  overnight: boolean;
}

function minutes(hhmm: string): number {
  const [h, m] = hhmm.split(':').map(Number);
  return (h ?? 0) * 60 + (m ?? 0);
}

function entry(weekday: number, closed: boolean, opens: string | null, closes: string | null) {
  const open = !closed && opens !== null && closes !== null;
  return {
    weekday,
    day: DAY_NAMES[weekday] ?? '',
    closed: !open,
    opens: open ? opens : null,
    closes: open ? closes : null,
    allDay: open && opens === closes,
    overnight: open && opens !== closes && minutes(closes) < minutes(opens),
  } satisfies DayEntry;
}

/** Is the outlet open at `minute` of `weekday`, counting yesterday's hours that ran past midnight? */
function openAt(days: DayEntry[], weekday: number, minute: number): DayEntry | null {
  const today = days[weekday];
  if (today && !today.closed) {
    if (today.allDay) return today;
    const o = minutes(today.opens ?? '00:00');
    const c = minutes(today.closes ?? '00:00');
    if (today.overnight ? minute >= o : minute >= o && minute < c) return today;
  }
  const yesterday = days[(weekday + 6) % 7];
  if (yesterday && yesterday.overnight && minute < minutes(yesterday.closes ?? '00:00')) {
    return yesterday;
  }
  return null;
}

/** The next opening after now, within a week: "Opens 08:00" today, else "Opens Mon 08:00". */
function nextOpening(days: DayEntry[], weekday: number, minute: number): string | null {
  for (let ahead = 0; ahead < 7; ahead += 1) {
    const day = days[(weekday + ahead) % 7];
    if (!day || day.closed) continue;
    if (ahead === 0 && (day.allDay || minutes(day.opens ?? '00:00') <= minute)) continue;
    return ahead === 0 ? `Opens ${day.opens}` : `Opens ${SHORT[day.weekday]} ${day.opens}`;
  }
  return null;
}

/** The outlet's week as consumers and the counter read it, judged at `now`. */
export function outletWeek(db: Db, orgId: string, now: number) {
  const rows = db
    .prepare('SELECT weekday, closed, opens, closes FROM kiosk_opening_hours WHERE org_id = ?')
    .all(orgId) as HoursRow[];
  const legacy = rows.length === 0;
  const byDay = new Map(rows.map((row) => [row.weekday, row]));
  const days = DAY_NAMES.map((_, weekday) => {
    if (legacy) return entry(weekday, false, LEGACY_OPENS, LEGACY_CLOSES);
    const row = byDay.get(weekday);
    return row
      ? entry(weekday, row.closed === 1, row.opens, row.closes)
      : entry(weekday, true, null, null);
  });
  const local = new Date(now + NAIROBI_OFFSET_MS);
  const weekday = local.getUTCDay();
  const minute = local.getUTCHours() * 60 + local.getUTCMinutes();
  const open = openAt(days, weekday, minute);
  let hoursLine: string;
  if (open) {
    hoursLine = open.allDay ? 'Open 24 hours' : `Open · closes ${open.closes}`;
  } else {
    const next = nextOpening(days, weekday, minute);
    hoursLine = next ? `Closed · ${next}` : 'Closed';
  }
  return {
    days,
    openNow: days.some((d) => !d.closed) ? open !== null : null,
    hoursLine,
    source: legacy ? 'legacy' : 'week',
  };
}

function readDays(
  body: unknown,
): Array<{ weekday: number; closed: boolean; opens: string | null; closes: string | null }> {
  const days = (body as { days?: unknown } | null)?.days;
  if (!Array.isArray(days)) throw Problem.validation(['Send the week as days.']);
  const errors: string[] = [];
  const seen = new Map<
    number,
    { weekday: number; closed: boolean; opens: string | null; closes: string | null }
  >();
  for (const raw of days) {
    const d = (raw ?? {}) as Record<string, unknown>;
    const weekday = d.weekday;
    if (typeof weekday !== 'number' || !Number.isInteger(weekday) || weekday < 0 || weekday > 6) {
      errors.push('Each day needs a weekday from 0 (Sunday) to 6 (Saturday).');
      continue;
    }
    if (seen.has(weekday)) {
      errors.push(`${DAY_NAMES[weekday]} is given twice.`);
      continue;
    }
    if (d.closed === true) {
      seen.set(weekday, { weekday, closed: true, opens: null, closes: null });
      continue;
    }
    if (
      typeof d.opens !== 'string' ||
      !HHMM.test(d.opens) ||
      typeof d.closes !== 'string' ||
      !HHMM.test(d.closes)
    ) {
      errors.push(`${DAY_NAMES[weekday]}: times must be HH:MM.`);
      continue;
    }
    seen.set(weekday, { weekday, closed: false, opens: d.opens, closes: d.closes });
  }
  if (errors.length) throw Problem.validation(errors);
  if (![...seen.values()].some((d) => !d.closed)) {
    throw Problem.validation(['Mark at least one day open.']);
  }
  return [...seen.values()];
}

export const kioskHoursArea: Area = {
  name: 'kiosk-hours',
  routes: [
    {
      method: 'GET',
      path: '/kiosk/opening-hours',
      access: 'user',
      summary: "The counter's week of opening hours, and whether it is open now (Nairobi time).",
      answers: {
        200: '{ days [{ weekday, day, closed, opens, closes, allDay, overnight }], openNow, hoursLine, source ("week" | "legacy") }',
        403: NOT_A_COUNTER,
      },
      handle(ctx) {
        const caller = kioskCaller(ctx);
        return ok(outletWeek(ctx.services.db, caller.orgId, ctx.services.now()));
      },
    },
    {
      method: 'PUT',
      path: '/kiosk/opening-hours',
      access: 'user',
      summary: 'Replace the week (the owner only); a weekday left out is closed.',
      accepts: 'days [{ weekday, closed: true } | { weekday, opens, closes }] (HH:MM)',
      answers: {
        200: 'the week, as GET answers it',
        403: `${NOT_A_COUNTER}, or ${OWNER_ONLY_HOURS}`,
        422: 'a bad weekday or time, a day given twice, or no open day',
      },
      handle(ctx) {
        const caller = kioskCaller(ctx);
        if (caller.role !== 'kiosk_owner') throw Problem.forbidden(OWNER_ONLY_HOURS);
        const days = readDays(ctx.body);
        const { db } = ctx.services;
        db.transaction(() => {
          db.prepare('DELETE FROM kiosk_opening_hours WHERE org_id = ?').run(caller.orgId);
          const insert = db.prepare(
            'INSERT INTO kiosk_opening_hours (org_id, weekday, closed, opens, closes) VALUES (?, ?, ?, ?, ?)',
          );
          for (let weekday = 0; weekday < 7; weekday += 1) {
            const day = days.find((d) => d.weekday === weekday);
            insert.run(
              caller.orgId,
              weekday,
              day && !day.closed ? 0 : 1,
              day?.opens ?? null,
              day?.closes ?? null,
            );
          }
        })();
        return ok(outletWeek(db, caller.orgId, ctx.services.now()));
      },
    },
  ],
};
