import { toDate, type DateInput } from './date-time';

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/** Milliseconds since `value` (never negative), or undefined when it is not a date. */
function ageOf(value: DateInput, now: number): number | undefined {
  const date = toDate(value);
  return date ? Math.max(0, now - date.getTime()) : undefined;
}

/** "now", "5m", "3h", "2d". */
export function shortAge(value: DateInput, now = Date.now(), fallback = ''): string {
  const age = ageOf(value, now);
  if (age === undefined) return fallback;
  if (age < MINUTE) return 'now';
  if (age < HOUR) return `${Math.floor(age / MINUTE)}m`;
  if (age < DAY) return `${Math.floor(age / HOUR)}h`;
  return `${Math.floor(age / DAY)}d`;
}

/** "1m ago" (also for the first minute), "3h ago", "2d ago". */
export function postedAgo(value: DateInput, now = Date.now(), fallback = ''): string {
  const age = ageOf(value, now);
  if (age === undefined) return fallback;
  const minutes = Math.floor(age / MINUTE);
  if (minutes < 60) return `${Math.max(1, minutes)}m ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours}h ago`;
  return `${Math.floor(hours / 24)}d ago`;
}

/** Until an expiry: "Gone", "12 min left", "5h left", "3 days left". */
export function timeLeft(expiry: DateInput, now = Date.now(), fallback = ''): string {
  const date = toDate(expiry);
  if (!date) return fallback;
  const left = date.getTime() - now;
  if (left <= 0) return 'Gone';
  if (left < HOUR) return `${Math.max(1, Math.floor(left / MINUTE))} min left`;
  if (left < 48 * HOUR) return `${Math.floor(left / HOUR)}h left`;
  return `${Math.floor(left / DAY)} days left`;
}

/** A clip's length as "m:ss", or undefined when it is not known. */
export function clipLength(milliseconds: number | null | undefined): string | undefined {
  if (typeof milliseconds !== 'number' || !(milliseconds > 0) || !Number.isFinite(milliseconds)) {
    return undefined;
  }
  const seconds = Math.max(1, Math.round(milliseconds / 1000));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}
