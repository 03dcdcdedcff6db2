// Pure rules of the chat views: payload kinds, previews, file checks, sizes and timers.

export interface TextPayload {
  t: 'text';
  text: string;
}
export interface MediaPayload {
  t: 'media';
  mediaId: string;
  iv: string;
  mime: string;
  name: string;
  size: number;
}
export interface ProductPayload {
  t: 'product';
  productId: string;
  name: string;
  price: number;
  imageUrl?: string | null;
  kioskId: string;
  kioskName: string;
  outletCategory?: string | null;
}
export interface ExperiencePayload {
  t: 'experience';
  kind: 'event' | 'stay';
  itemId: string;
  name: string;
  price: number;
  imageUrl?: string | null;
  where?: string | null;
  when?: string | null;
}
export type ChatPayload = TextPayload | MediaPayload | ProductPayload | ExperiencePayload;

/** What the share-into-chats sheet sends: a product or an experience or stay. */
export type ShareItem = Omit<ProductPayload, 't'> | Omit<ExperiencePayload, 't'>;

export function payloadOfShare(item: ShareItem): ProductPayload | ExperiencePayload {
  return 'productId' in item ? { t: 'product', ...item } : { t: 'experience', ...item };
}

const str = (v: unknown): string | null => (typeof v === 'string' ? v : null);
const num = (v: unknown): number => {
  const n = typeof v === 'string' ? Number(v) : v;
  return typeof n === 'number' && Number.isFinite(n) ? n : 0;
};

/** A decrypted value checked member by member: peers' clients may send anything. */
export function asPayload(value: unknown): ChatPayload | null {
  if (typeof value !== 'object' || value === null) return null;
  const r = value as Record<string, unknown>;
  switch (r.t) {
    case 'text':
      return typeof r.text === 'string' ? { t: 'text', text: r.text } : null;
    case 'media': {
      const mediaId = str(r.mediaId);
      const iv = str(r.iv);
      if (!mediaId || !iv) return null;
      return {
        t: 'media',
        mediaId,
        iv,
        mime: str(r.mime) || 'application/octet-stream',
        name: str(r.name) ?? 'file',
        size: num(r.size),
      };
    }
    case 'product': {
      const productId = str(r.productId);
      if (!productId) return null;
      return {
        t: 'product',
        productId,
        name: str(r.name) ?? '',
        price: num(r.price),
        imageUrl: str(r.imageUrl),
        kioskId: str(r.kioskId) ?? '',
        kioskName: str(r.kioskName) ?? 'Tawindo',
        outletCategory: str(r.outletCategory),
      };
    }
    case 'experience': {
      const itemId = str(r.itemId);
      if (!itemId) return null;
      return {
        t: 'experience',
        kind: r.kind === 'stay' ? 'stay' : 'event',
        itemId,
        name: str(r.name) ?? '',
        price: num(r.price),
        imageUrl: str(r.imageUrl),
        where: str(r.where),
        when: str(r.when),
      };
    }
    default:
      return null;
  }
}

/** The list preview of a payload. */
export function listPreview(payload: ChatPayload): string {
  if (payload.t === 'text') return payload.text;
  if (payload.t === 'product') return `📦 ${payload.name}`;
  return `📎 ${payload.t === 'media' ? payload.name : payload.name}`;
}

/** The preview inside a reply quote. */
export function quotePreview(payload: ChatPayload | null, deleted: boolean): string {
  if (deleted) return 'Deleted message';
  if (!payload) return 'Message unavailable';
  if (payload.t === 'text') return payload.text;
  if (payload.t === 'product') return `📦 ${payload.name}`;
  if (payload.t === 'experience') return `${payload.kind === 'stay' ? '🏨' : '🎟'} ${payload.name}`;
  return `📎 ${payload.name}`;
}

const BLOCKED = new Set(
  (
    'exe msi msix appx com scr pif cpl bat cmd ps1 psm1 vbs vbe js jse wsf wsh hta lnk jar apk ' +
    'aab ipa app dmg pkg deb rpm sh bash zsh run bin elf dll so dylib sys drv gadget reg'
  ).split(' '),
);

/** Whether a file name ends in a blocked (executable) extension, in any case. */
export function isBlockedName(name: string): boolean {
  const trimmed = name.trim().replace(/[.\s]+$/, '');
  const dot = trimmed.lastIndexOf('.');
  return dot >= 0 && BLOCKED.has(trimmed.slice(dot + 1).toLowerCase());
}

/**
 * The name a received file is saved under: no folders, no control or reserved characters, no
 * leading dots, and never an executable ending (".download" is added), whatever the sender sent.
 */
export function safeFileName(name: string): string {
  const last = name.split(/[\\/]/).pop() ?? '';
  let clean = last
    // eslint-disable-next-line no-control-regex
    .replace(/[\u0000-\u001f\u007f<>:"|?*]/g, '_')
    .replace(/^[.\s]+/, '')
    .replace(/[.\s]+$/, '')
    .slice(0, 120);
  if (!clean) clean = 'file';
  return isBlockedName(clean) ? `${clean}.download` : clean;
}

/** Bytes in MB: one decimal below 10 MB, none from 10 MB up. */
export function megabytes(bytes: number): string {
  const mb = bytes / 1_048_576;
  return mb < 10 ? mb.toFixed(1) : String(Math.round(mb));
}

export const TIMER_OPTIONS: readonly { hours: number; label: string }[] = [
  { hours: 0, label: 'Off — messages stay' },
  { hours: 1, label: 'After 1 hour' },
  { hours: 6, label: 'After 6 hours' },
  { hours: 12, label: 'After 12 hours' },
  { hours: 24, label: 'After 1 day' },
  { hours: 168, label: 'After 1 week' },
  { hours: 720, label: 'After 1 month' },
];

export function timerShortLabel(hours: number): string {
  const option = TIMER_OPTIONS.find((o) => o.hours === hours);
  return option ? option.label.replace(/^After /, '') : `${hours}h`;
}

/** Storage bar percentage, capped at 100; a warning from 90. */
export function storageBar(used: number, limit: number): { percent: number; warning: boolean } {
  const percent = limit > 0 ? Math.min(100, Math.round((used / limit) * 100)) : 100;
  return { percent, warning: percent >= 90 };
}

/** The refusal of a file before upload, or null when it may go. */
export function fileRefusal(
  file: { name: string; size: number },
  status:
    | {
        mediaMaxMb: number;
        mediaMaxBytes: number;
        mediaMaxMbSubscribed: number;
        subscribed: boolean;
      }
    | undefined,
): string | null {
  if (isBlockedName(file.name)) return 'Executable files are not allowed.';
  const maxBytes = status?.mediaMaxBytes ?? 10 * 1_048_576;
  const maxMb = status?.mediaMaxMb ?? 10;
  if (file.size > maxBytes) {
    return status?.subscribed
      ? `Files can be up to ${maxMb} MB.`
      : `Files can be up to ${maxMb} MB (${status?.mediaMaxMbSubscribed ?? maxMb} MB with a chat subscription).`;
  }
  return null;
}

/** "now", "{m}m", "{h}h", else the date. */
export function relativeTime(
  iso: string | null | undefined,
  now: number,
  date: (d: Date) => string,
) {
  if (!iso) return '';
  const at = Date.parse(iso);
  if (!Number.isFinite(at)) return '';
  const seconds = Math.max(0, (now - at) / 1000);
  if (seconds < 60) return 'now';
  if (seconds < 3600) return `${Math.floor(seconds / 60)}m`;
  if (seconds < 86_400) return `${Math.floor(seconds / 3600)}h`;
  return date(new Date(at));
}

export function firstName(fullName: string): string {
  return fullName.trim().split(/\s+/)[0] || fullName;
}

/** Experience-picker item from an event record of `/events`. */
export function eventShare(raw: Record<string, unknown>): Omit<ExperiencePayload, 't'> {
  const prices = (Array.isArray(raw.ticketClasses) ? raw.ticketClasses : [])
    .map((c) => num((c as { price?: unknown }).price))
    .filter((p) => p > 0);
  return {
    kind: 'event',
    itemId: String(raw.id ?? ''),
    name: str(raw.name) ?? str(raw.title) ?? '',
    price: prices.length ? Math.min(...prices) : 0,
    imageUrl: imageOf(raw),
    where: str(raw.venue),
    when: str(raw.startDate),
  };
}

/** Experience-picker item from a stay record of `/hotels`. */
export function stayShare(raw: Record<string, unknown>): Omit<ExperiencePayload, 't'> {
  const prices = (Array.isArray(raw.roomTypes) ? raw.roomTypes : [])
    .map((c) => num((c as { pricePerNight?: unknown }).pricePerNight))
    .filter((p) => p > 0);
  return {
    kind: 'stay',
    itemId: String(raw.id ?? ''),
    name: str(raw.name) ?? '',
    price: prices.length ? Math.min(...prices) : 0,
    imageUrl: imageOf(raw),
    where: str(raw.address),
    when: null,
  };
}

function imageOf(raw: Record<string, unknown>): string | null {
  const images = Array.isArray(raw.images) ? raw.images : [];
  const first = images.find((i): i is string => typeof i === 'string' && i !== '');
  if (first) return first;
  const image = str(raw.image);
  return image && (/^https?:\/\//.test(image) || image.startsWith('/')) ? image : null;
}

/** The share of a product as the product sheet shows it; a catalogue product names Tawindo. */
export function productShare(product: {
  id: string;
  name: string;
  price: number;
  imageUrl: string | null;
  kioskId: string | null;
  kioskName: string | null;
  outletCategory: string | null;
}): Omit<ProductPayload, 't'> {
  return {
    productId: product.id,
    name: product.name,
    price: product.price,
    imageUrl: product.imageUrl,
    kioskId: product.kioskId ?? '',
    kioskName: product.kioskName ?? 'Tawindo',
    outletCategory: product.outletCategory,
  };
}
