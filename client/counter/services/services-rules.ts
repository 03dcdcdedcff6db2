// Rules of the services view: money and durations as it writes them, the deposit texts, what
// may be saved, Nairobi times, and how the diary groups and labels bookings.

export const MIN_DEPOSIT = 30;
export const MAX_DEPOSIT = 100;
export const NAIROBI = 'Africa/Nairobi';
/** Nairobi keeps East Africa Time all year: UTC+3, no daylight saving. */
const NAIROBI_OFFSET = '+03:00';

const GROUPED = new Intl.NumberFormat('en-KE', { maximumFractionDigits: 0 });
const GROUPED_CENTS = new Intl.NumberFormat('en-KE', {
  minimumFractionDigits: 2,
  maximumFractionDigits: 2,
});

/** "KES 1,050"; "KES 12.50" when not whole. */
export function kes(amount: number): string {
  const cents = Math.round(amount * 100);
  return cents % 100 === 0
    ? `KES ${GROUPED.format(cents / 100)}`
    : `KES ${GROUPED_CENTS.format(cents / 100)}`;
}

/** "45 min", "1 hr", "2 hrs", "1 hr 30 min". */
export function formatDuration(minutes: number): string {
  if (minutes < 60) return `${minutes} min`;
  const h = Math.floor(minutes / 60);
  const m = minutes % 60;
  const hours = `${h} ${h === 1 ? 'hr' : 'hrs'}`;
  return m === 0 ? hours : `${h} hr ${m} min`;
}

/** The line under the deposit field. */
export function depositText(price: number | null, deposit: number | null): string {
  if (price !== null && price > 0 && deposit !== null && deposit >= MIN_DEPOSIT) {
    const hold = (price * Math.min(deposit, MAX_DEPOSIT)) / 100;
    return `${kes(hold)} to hold the slot, ${kes(price - hold)} at the shop.`;
  }
  return 'At least 30% — a deposit small enough to walk away from is not a deposit.';
}

export interface ServiceForm {
  name: string;
  duration: string;
  price: string;
  deposit: string;
  categoryId: string | null;
  description: string;
  photos: string[];
  tags: string[];
}

function numberOf(text: string): number | null {
  if (text.trim() === '') return null;
  const n = Number(text);
  return Number.isFinite(n) ? n : null;
}

export function depositValue(form: ServiceForm): number | null {
  return numberOf(form.deposit);
}

/** A name, a duration, a price above 0 and a deposit from 30 to 100 %. */
export function canSaveService(form: ServiceForm): boolean {
  const duration = numberOf(form.duration);
  const price = numberOf(form.price);
  const deposit = numberOf(form.deposit);
  return (
    form.name.trim() !== '' &&
    duration !== null &&
    duration > 0 &&
    price !== null &&
    price > 0 &&
    deposit !== null &&
    deposit >= MIN_DEPOSIT &&
    deposit <= MAX_DEPOSIT
  );
}

export function serviceBody(form: ServiceForm): Record<string, unknown> {
  const body: Record<string, unknown> = { name: form.name.trim() };
  if (form.description.trim()) body.description = form.description.trim();
  if (form.categoryId) body.categoryId = form.categoryId;
  Object.assign(body, {
    durationMinutes: numberOf(form.duration),
    price: numberOf(form.price),
    depositPercent: numberOf(form.deposit),
    imageUrl: form.photos[0] ?? null,
    images: form.photos.slice(1),
    tags: form.tags,
  });
  return body;
}

/** A "datetime-local" text read as Nairobi time, as ISO 8601; null when not a time. */
export function nairobiInputToIso(text: string): string | null {
  if (!/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2})?$/.test(text)) return null;
  const withSeconds = text.length === 16 ? `${text}:00` : text;
  const ms = Date.parse(`${withSeconds}${NAIROBI_OFFSET}`);
  return Number.isFinite(ms) ? new Date(ms).toISOString() : null;
}

/** Both times given and "Until" after "From". */
export function closureProblem(from: string, until: string): string | null {
  const start = nairobiInputToIso(from);
  const end = nairobiInputToIso(until);
  if (!start || !end) return null;
  return Date.parse(end) <= Date.parse(start) ? '“Until” must be after “From”.' : null;
}

const TIME = new Intl.DateTimeFormat('en-GB', {
  timeZone: NAIROBI,
  hour: '2-digit',
  minute: '2-digit',
  hourCycle: 'h23',
});
const SHORT_DAY = new Intl.DateTimeFormat('en-GB', {
  timeZone: NAIROBI,
  weekday: 'short',
  day: 'numeric',
  month: 'short',
});
const LONG_DAY = new Intl.DateTimeFormat('en-GB', {
  timeZone: NAIROBI,
  weekday: 'long',
  day: 'numeric',
  month: 'short',
});
const DAY_KEY = new Intl.DateTimeFormat('en-CA', { timeZone: NAIROBI });

export function nairobiTime(iso: string): string {
  return TIME.format(new Date(iso));
}

/** "Sat 21 Mar, 09:00 – 13:00". */
export function closureLabel(startsAt: string, endsAt: string): string {
  return `${SHORT_DAY.format(new Date(startsAt))}, ${nairobiTime(startsAt)} – ${nairobiTime(endsAt)}`;
}

export interface DiaryBooking {
  id: string;
  startsAt: string;
  [member: string]: unknown;
}

/** Bookings grouped by their Nairobi day, in order, with the day's heading. */
export function groupByDay<B extends DiaryBooking>(
  bookings: readonly B[],
): Array<{ key: string; heading: string; bookings: B[] }> {
  const groups: Array<{ key: string; heading: string; bookings: B[] }> = [];
  for (const booking of [...bookings].sort((a, b) => a.startsAt.localeCompare(b.startsAt))) {
    const date = new Date(booking.startsAt);
    const key = DAY_KEY.format(date);
    const last = groups[groups.length - 1];
    if (last?.key === key) last.bookings.push(booking);
    else groups.push({ key, heading: LONG_DAY.format(date), bookings: [booking] });
  }
  return groups;
}

const STATUS_LABELS: Record<string, string> = {
  held: 'Awaiting deposit',
  confirmed: 'Confirmed',
  completed: 'Done',
  cancelled: 'Cancelled',
  no_show: 'No-show',
  rebooked: 'Rebooked',
};

export function bookingStatusLabel(status: string): string {
  return STATUS_LABELS[status] ?? status;
}

/** "No-show" is offered once a confirmed booking's start has passed. */
export function canMarkNoShow(status: string, startsAt: string, now: Date): boolean {
  return status === 'confirmed' && Date.parse(startsAt) <= now.getTime();
}

/** The view's footer about how customers are offered slots. */
export function capacityText(capacity: number, buffer: number, lead: number): string {
  const atOnce = capacity === 1 ? 'one appointment' : `${capacity} appointments`;
  return `Customers are offered ${atOnce} at a time, inside your opening hours, with ${buffer} min turnaround and ${formatDuration(lead)} notice.`;
}

export function plural(n: number, word: string): string {
  return `${n} ${word}${n === 1 ? '' : 's'}`;
}
