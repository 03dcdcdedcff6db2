import { formatMoney, toAmount, type Amount } from '../../core/formats/money';

/** A ticket class as the platform lists it. */
export interface TicketClass {
  id: string;
  name: string;
  description?: string | null;
  price: Amount;
  capacity: number;
  sold: number;
  pointsOffer?: { points: number; expiresAt?: string | null } | null;
}

/** Seats left in one class. */
export function classLeft(c: Pick<TicketClass, 'capacity' | 'sold'>): number {
  return Math.max(0, (c.capacity ?? 0) - (c.sold ?? 0));
}

/** Seats left over every class. */
export function seatsLeft(classes: ReadonlyArray<Pick<TicketClass, 'capacity' | 'sold'>>): number {
  return classes.reduce((sum, c) => sum + classLeft(c), 0);
}

/** Whether an experience is sold out: it has classes and nothing remains. */
export function isSoldOut(classes: ReadonlyArray<Pick<TicketClass, 'capacity' | 'sold'>>): boolean {
  return classes.length > 0 && seatsLeft(classes) === 0;
}

/** The availability line of an experience row. */
export function availabilityText(
  classes: ReadonlyArray<Pick<TicketClass, 'capacity' | 'sold'>>,
): string | null {
  if (classes.length === 0) return null;
  const n = seatsLeft(classes);
  if (n === 0) return 'Sold out';
  if (n <= 20) return `Only ${n} left`;
  return `${n} available`;
}

/** "{n} left" beside a class name when few remain. */
export function fewLeftText(c: Pick<TicketClass, 'capacity' | 'sold'>): string | null {
  const n = classLeft(c);
  return n >= 1 && n <= 8 ? `${n} left` : null;
}

/** The price before the discount, or null when there is none. */
export function preDiscountPrice(price: Amount, discountPercent: Amount): number | null {
  const d = toAmount(discountPercent);
  const p = toAmount(price);
  if (!(d > 0 && d < 100) || !(p > 0)) return null;
  return Math.round(p / (1 - d / 100));
}

/** The lowest ticket price above 0, or null. */
export function lowestPrice(prices: readonly Amount[]): number | null {
  const positive = prices.map(toAmount).filter((p) => Number.isFinite(p) && p > 0);
  return positive.length > 0 ? Math.min(...positive) : null;
}

/** The smallest first payment when paying in bits or as a group. */
export function minimumFirstPayment(total: number, minFirstPercent?: number | null): number {
  return Math.min(total, Math.ceil((total * (minFirstPercent || 30)) / 100));
}

/** What is paid now: never below the minimum. */
export function firstPayment(min: number, typed: number): number {
  return Math.max(min, Math.round(Number.isFinite(typed) ? typed : 0));
}

/**
 * Adds a buyer to a group: a leading "@" is dropped, blanks and repeats are ignored, and
 * nobody is added once the buyers (counting me) reach the limit.
 */
export function addGroupMember(
  members: readonly string[],
  typed: string,
  maxMembers?: number | null,
): string[] {
  const name = typed.trim().replace(/^@/, '').trim();
  if (!name || members.includes(name)) return [...members];
  if (maxMembers && members.length + 1 >= maxMembers) return [...members];
  return [...members, name];
}

/** A group member as the platform takes it: a phone number or a username. */
export function memberBody(member: string): { phone: string } | { username: string } {
  return /^[+\d]/.test(member) ? { phone: member } : { username: member };
}

/** "Book · {amount}" with the points part, as the deal order writes it. */
export function payButtonText(
  prefix: string,
  input: { total: number; payWith: string; cash: number; pointsUsed?: number },
  price: (amount: number) => string,
): string {
  const amount = price(input.payWith === 'mpesa' ? input.total : input.cash);
  if (input.payWith === 'points') return `${prefix} · ${amount} (points)`;
  if ((input.pointsUsed ?? 0) > 0) return `${prefix} · ${amount} + ${input.pointsUsed} pts`;
  return `${prefix} · ${amount}`;
}

/** Whole days between two calendar dates (YYYY-MM-DD); 0 when not positive or missing. */
export function nightsBetween(checkIn: string, checkOut: string): number {
  if (!checkIn || !checkOut) return 0;
  const a = Date.parse(`${checkIn}T00:00:00Z`);
  const b = Date.parse(`${checkOut}T00:00:00Z`);
  if (!Number.isFinite(a) || !Number.isFinite(b)) return 0;
  const n = Math.round((b - a) / 86_400_000);
  return n > 0 ? n : 0;
}

/** Why the nights do not fit the stay's limits, or null. */
export function nightsProblem(
  nights: number,
  minNights?: number | null,
  maxNights?: number | null,
): string | null {
  const min = minNights || 1;
  if (nights > 0 && nights < min) return `Minimum stay is ${min} night${min === 1 ? '' : 's'}.`;
  if (maxNights && nights > maxNights) return `Maximum stay is ${maxNights} nights.`;
  return null;
}

/** "Only {n} left" (1 to 3), "{n} rooms available" or none for the chosen dates. */
export function roomAvailabilityText(available: number): string {
  if (available <= 0) return 'No rooms for these dates';
  if (available <= 3) return `Only ${available} left`;
  return `${available} rooms available`;
}

export const PRICE_BANDS: ReadonlyArray<{ min: number | null; max: number | null }> = [
  { min: null, max: 10_000 },
  { min: 10_000, max: 20_000 },
  { min: 20_000, max: 35_000 },
  { min: 35_000, max: null },
];

/** A band's value in the display currency: thousands written with "K". */
function bandValue(kes: number, rate: number): string {
  const value = Math.round(kes / (rate || 1));
  if (value >= 1000) {
    const k = Math.round((value / 1000) * 10) / 10;
    return `${k}K`;
  }
  return String(value);
}

/** "Under {x}", "{a} – {b}" or "{x}+", in the display currency whose unit is worth `rate` KES. */
export function priceBandLabel(band: { min: number | null; max: number | null }, rate: number) {
  if (band.min === null && band.max !== null) return `Under ${bandValue(band.max, rate)}`;
  if (band.max === null && band.min !== null) return `${bandValue(band.min, rate)}+`;
  return `${bandValue(band.min ?? 0, rate)} – ${bandValue(band.max ?? 0, rate)}`;
}

/** "KES 1,500" or "KES 13.50": two decimals only when not whole. */
export function serviceMoney(amount: Amount): string {
  const value = toAmount(amount);
  if (!Number.isFinite(value)) return 'KES 0';
  if (Number.isInteger(value)) return formatMoney(value);
  return `KES ${value.toLocaleString('en-KE', { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`;
}

const NAIROBI = 'Africa/Nairobi';

function nairobiParts(iso: string) {
  const date = new Date(iso);
  const parts = new Intl.DateTimeFormat('en-GB', {
    timeZone: NAIROBI,
    weekday: 'short',
    day: 'numeric',
    month: 'short',
    hour: '2-digit',
    minute: '2-digit',
    hourCycle: 'h23',
  }).formatToParts(date);
  const get = (type: string) => parts.find((p) => p.type === type)?.value ?? '';
  return {
    weekday: get('weekday'),
    day: get('day'),
    month: get('month'),
    time: `${get('hour')}:${get('minute')}`,
  };
}

/** "Wed 12 Mar 14:30" in Nairobi time. */
export function slotText(iso: string): string {
  if (!Number.isFinite(Date.parse(iso))) return '';
  const p = nairobiParts(iso);
  return `${p.weekday} ${p.day} ${p.month} ${p.time}`;
}

/** "14:30" in Nairobi time. */
export function slotEnd(iso: string): string {
  if (!Number.isFinite(Date.parse(iso))) return '';
  return nairobiParts(iso).time;
}

/** "Wed 12" for a day chip, from a calendar date. */
export function dayChipText(date: string): string {
  const at = Date.parse(`${date}T12:00:00Z`);
  if (!Number.isFinite(at)) return date;
  const p = nairobiParts(new Date(at).toISOString());
  return `${p.weekday} ${p.day}`;
}

/** The first day with a free slot, or 0. */
export function firstDayWithSlots(days: ReadonlyArray<{ slots?: readonly unknown[] }>): number {
  const i = days.findIndex((d) => (d.slots?.length ?? 0) > 0);
  return i < 0 ? 0 : i;
}

/** The reference printed on tickets and vouchers. */
export function bookingReference(id: string): string {
  return id.slice(0, 8).toUpperCase();
}

/** Only web addresses leave the program; anything else (javascript:, file:) is refused. */
export function safeWebAddress(value: string | null | undefined): string | null {
  if (!value) return null;
  try {
    const url = new URL(value.trim());
    return url.protocol === 'http:' || url.protocol === 'https:' ? url.toString() : null;
  } catch {
    return null;
  }
}

/** Driving directions to a point in an outside maps service. */
export function directionsAddress(lat: number, lng: number): string {
  return `https://www.openstreetmap.org/directions?engine=fossgis_osrm_car&route=%3B${lat}%2C${lng}`;
}

/** A picture address the gallery can load: web or root-relative. */
export function isPictureAddress(value: string | null | undefined): value is string {
  return !!value && (/^https?:\/\//i.test(value) || value.startsWith('/'));
}

/** Voucher rows as shareable text. */
export function voucherText(voucher: Voucher): string {
  return [
    `Tawindo · ${voucher.kind}`,
    voucher.title,
    `Ref: ${voucher.reference}`,
    '',
    ...voucher.rows.map(([label, value]) => `${label}: ${value}`),
  ].join('\n');
}

export interface Voucher {
  kind: string;
  title: string;
  reference: string;
  rows: Array<[string, string]>;
  qrSvg?: string | null;
}

const escapeHtml = (text: string) =>
  text.replace(
    /[&<>"']/g,
    (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]!,
  );

/** A self-contained page of the voucher; every value is escaped, the QR goes in as an image. */
export function voucherHtml(voucher: Voucher): string {
  const rows = voucher.rows
    .map(([label, value]) => `<tr><th>${escapeHtml(label)}</th><td>${escapeHtml(value)}</td></tr>`)
    .join('');
  const qr = voucher.qrSvg
    ? `<p><img alt="QR code" width="180" height="180" src="data:image/svg+xml;base64,${btoa(
        unescape(encodeURIComponent(voucher.qrSvg)),
      )}"></p><p>Scan this at the gate</p>`
    : '';
  return `<!doctype html><html><head><meta charset="utf-8"><title>${escapeHtml(voucher.title)}</title>
<style>body{font-family:system-ui,sans-serif;margin:2em}header{background:#047857;color:#fff;padding:1em}th{text-align:left;padding-right:1em}</style></head>
<body><header><div>Tawindo · ${escapeHtml(voucher.kind)}</div><h1>${escapeHtml(voucher.title)}</h1></header>
<table>${rows}</table>${qr}<p><strong>${escapeHtml(voucher.reference)}</strong></p><p>Present this reference on arrival</p></body></html>`;
}

/** "tawindo-{reference}.html", or the kind in lower case when there is no reference. */
export function voucherFileName(voucher: Pick<Voucher, 'kind' | 'reference'>): string {
  const stem = voucher.reference || voucher.kind.toLowerCase().replace(/\s+/g, '-');
  return `tawindo-${stem}.html`;
}

export interface TicketTheme {
  name: string;
  patternUrl?: string | null;
  background: string;
  plate: string;
  ink: string;
  muted: string;
  accent: string;
  accentInk: string;
  dark?: boolean;
  typeTreatment: 'modern' | 'classic' | 'display' | 'mono';
  markPlacement: 'header_left' | 'header_right' | 'stub' | 'footer';
}

export const DEFAULT_THEME: TicketTheme = {
  name: 'Tawindo',
  patternUrl: null,
  background: '#0f172a',
  plate: '#111a2e',
  ink: '#ffffff',
  muted: '#94a3b8',
  accent: '#10b981',
  accentInk: '#022c22',
  dark: true,
  typeTreatment: 'modern',
  markPlacement: 'header_left',
};

export const TYPE_FONTS: Record<TicketTheme['typeTreatment'], string> = {
  modern: "'Inter', Helvetica, Arial, system-ui, sans-serif",
  classic: "Palatino, Georgia, 'Times New Roman', serif",
  display: "'Arial Narrow', Impact, sans-serif",
  mono: "ui-monospace, 'Courier New', monospace",
};

const COLOUR = /^#[0-9a-f]{3,8}$/i;

/** The booking's theme over the default; colours that are not plain hex codes are ignored. */
export function ticketTheme(theme: Partial<TicketTheme> | null | undefined): TicketTheme {
  const out: TicketTheme = { ...DEFAULT_THEME };
  if (!theme) return out;
  for (const key of ['background', 'plate', 'ink', 'muted', 'accent', 'accentInk'] as const) {
    const value = theme[key];
    if (typeof value === 'string' && COLOUR.test(value)) out[key] = value;
  }
  if (theme.typeTreatment && theme.typeTreatment in TYPE_FONTS)
    out.typeTreatment = theme.typeTreatment;
  if (
    theme.markPlacement &&
    ['header_left', 'header_right', 'stub', 'footer'].includes(theme.markPlacement)
  ) {
    out.markPlacement = theme.markPlacement;
  }
  if (typeof theme.name === 'string') out.name = theme.name;
  out.patternUrl = safeWebAddress(theme.patternUrl ?? null);
  return out;
}

/** Where stays are searched: a town, a neighbourhood with its town, or anywhere (both empty). */
export interface PlaceFilter {
  townId: string;
  neighborhoodId: string;
  label: string;
}

interface Town {
  id: string;
  label: string;
}
interface Area {
  id: string;
  label: string;
  townId?: string | null;
}

/** The picker's options: anywhere, each town, each neighbourhood. */
export function placeOptions(towns: readonly Town[], areas: readonly Area[]) {
  return [
    { value: '', label: '🌍 Anywhere' },
    ...towns.map((t) => ({ value: `town:${t.id}`, label: `🏙️ ${t.label}` })),
    ...areas.map((a) => ({ value: `nb:${a.id}`, label: `📍 ${a.label}` })),
  ];
}

/** The filter of a chosen option; a neighbourhood also sets its town. */
export function placeFilter(
  value: string,
  towns: readonly Town[],
  areas: readonly Area[],
): PlaceFilter {
  const none = { townId: '', neighborhoodId: '', label: '' };
  if (value.startsWith('town:')) {
    const town = towns.find((t) => t.id === value.slice(5));
    return town ? { townId: town.id, neighborhoodId: '', label: town.label } : none;
  }
  if (value.startsWith('nb:')) {
    const area = areas.find((a) => a.id === value.slice(3));
    return area ? { townId: area.townId ?? '', neighborhoodId: area.id, label: area.label } : none;
  }
  return none;
}
