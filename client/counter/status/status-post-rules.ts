// Rules of the counter's status posts: the platform's limits with their defaults, time left,
// clip lengths and cover times, and how a product reads in the picker.

export const DEFAULT_LIMITS = { maxVideoSeconds: 10, maxPerProduct: 2, ttlDays: 7 };
/** A clip may run this much over the limit: phones round their lengths. */
export const CLIP_GRACE_S = 0.5;
export const COVER_STEP_S = 0.05;

export interface Limits {
  maxLive: number | null;
  maxVideoSeconds: number;
  maxPerProduct: number;
  ttlDays: number;
}

const positive = (value: unknown, fallback: number) =>
  typeof value === 'number' && value > 0 ? value : fallback;

export function limitsOf(list: {
  maxLive?: number | null;
  maxVideoSeconds?: number | null;
  maxPerProduct?: number | null;
  ttlDays?: number | null;
}): Limits {
  return {
    maxLive: typeof list.maxLive === 'number' ? list.maxLive : null,
    maxVideoSeconds: positive(list.maxVideoSeconds, DEFAULT_LIMITS.maxVideoSeconds),
    maxPerProduct: positive(list.maxPerProduct, DEFAULT_LIMITS.maxPerProduct),
    ttlDays: positive(list.ttlDays, DEFAULT_LIMITS.ttlDays),
  };
}

/** "gone", "{h}h left" under a day (at least 1), else "{d}d left". */
export function timeLeft(expiresAt: string, now: Date): string {
  const ms = Date.parse(expiresAt) - now.getTime();
  if (!Number.isFinite(ms) || ms <= 0) return 'gone';
  const hours = ms / 3_600_000;
  if (hours < 24) return `${Math.max(1, Math.floor(hours))}h left`;
  return `${Math.floor(hours / 24)}d left`;
}

export function clipAllowed(lengthS: number | null, maxSeconds: number): boolean {
  return lengthS === null || lengthS <= maxSeconds + CLIP_GRACE_S;
}

/** 0.1 s when the length is unknown, else the smaller of 0.3 s and a quarter of it. */
export function defaultCoverTime(lengthS: number | null): number {
  if (lengthS === null || !(lengthS > 0)) return 0.1;
  return Math.min(0.3, lengthS / 4);
}

/** Between 0 and the length less a step, so the frame exists. */
export function clampCoverTime(t: number, lengthS: number | null): number {
  const top = lengthS !== null && lengthS > 0 ? Math.max(0, lengthS - COVER_STEP_S) : t;
  return Math.min(Math.max(0, t), top);
}

/** The clip-length label: whole seconds, at least 1, as m:ss. */
export function clipLabel(durationMs: number): string {
  const seconds = Math.max(1, Math.round(durationMs / 1000));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

export interface PostableProduct {
  id: string;
  name: string;
  price?: number | string | null;
  stock?: number | null;
  statusCount?: number | null;
  maxPerProduct?: number | null;
}

export function productFull(product: PostableProduct, fallbackMax: number): boolean {
  return (product.statusCount ?? 0) >= (product.maxPerProduct ?? fallbackMax);
}

export function productLabel(product: PostableProduct, price: string, fallbackMax: number): string {
  const max = product.maxPerProduct ?? fallbackMax;
  const count = product.statusCount ?? 0;
  let label = `${product.name} · ${price}`;
  if ((product.stock ?? 0) === 0) label += ' · out of stock';
  if (count >= max) label += ` · ${count}/${max} posts up`;
  else if (count > 0) label += ` · ${count}/${max} posts`;
  return label;
}

export function plural(n: number, word: string): string {
  return `${n} ${word}${n === 1 ? '' : 's'}`;
}
