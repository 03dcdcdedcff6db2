/** A date-time as views hold it: a Date, epoch milliseconds or an ISO 8601 text. */
export type DateInput = Date | number | string | null | undefined;

/** The moment, or undefined when the value is absent, empty or not a date. */
export function toDate(value: DateInput): Date | undefined {
  if (value === null || value === undefined || value === '') return undefined;
  const date = value instanceof Date ? new Date(value.getTime()) : new Date(value);
  return Number.isNaN(date.getTime()) ? undefined : date;
}

const DATE_TIME = new Intl.DateTimeFormat('en-KE', { dateStyle: 'medium', timeStyle: 'short' });

/** "12 Mar 2025, 14:05" in the device's time zone; "—" when there is no date. */
export function formatDateTime(value: DateInput): string {
  const date = toDate(value);
  return date ? DATE_TIME.format(date) : '—';
}

/** Two-digit hour and minute in the device's locale. */
export function formatTime(value: DateInput, fallback = ''): string {
  const date = toDate(value);
  return date
    ? date.toLocaleTimeString(undefined, { hour: '2-digit', minute: '2-digit' })
    : fallback;
}

/** The device locale's short date. */
export function formatDate(value: DateInput, fallback = ''): string {
  const date = toDate(value);
  return date ? date.toLocaleDateString(undefined, { dateStyle: 'short' }) : fallback;
}

const DAY_KEY = /^(\d{4})-(\d{2})-(\d{2})/;

/**
 * The calendar date as YYYY-MM-DD: a text that begins with one keeps it as written, anything
 * else is taken in UTC.
 */
export function dayKey(value: DateInput, fallback = ''): string {
  if (typeof value === 'string' && DAY_KEY.test(value)) return value.slice(0, 10);
  const date = toDate(value);
  return date ? date.toISOString().slice(0, 10) : fallback;
}

/** A day key read as a local date; undefined for impossible dates such as 2025-02-30. */
function localDay(key: string): Date | undefined {
  const match = DAY_KEY.exec(key);
  if (!match) return undefined;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const date = new Date(year, month - 1, day);
  const same =
    date.getFullYear() === year && date.getMonth() === month - 1 && date.getDate() === day;
  return same ? date : undefined;
}

function dayName(value: DateInput, weekday: 'long' | 'short', fallback: string): string {
  const key = dayKey(value);
  const date = key ? localDay(key) : undefined;
  return date
    ? date.toLocaleDateString(undefined, { weekday, day: 'numeric', month: 'short' })
    : fallback;
}

/** "Wednesday 12 Mar" in the device's locale. */
export function formatLongDay(value: DateInput, fallback = ''): string {
  return dayName(value, 'long', fallback);
}

/** "Wed 12 Mar" in the device's locale. */
export function formatShortDay(value: DateInput, fallback = ''): string {
  return dayName(value, 'short', fallback);
}
