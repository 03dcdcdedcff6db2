import { readJson, readText, removeKey, writeJson, writeText } from './stores';

// Platform and shared links carry their target in the query. What a link brings is kept in the
// per-run store until the view that needs it takes it, so a link that arrives before that view
// opens is not lost.

export const SHARED_KINDS = ['deal', 'stay', 'event', 'outlet', 'cause', 'product'] as const;
export type SharedKind = (typeof SHARED_KINDS)[number];

export interface SharedLink {
  kind: SharedKind;
  id: string;
}

export interface PendingPurchase {
  itemId: string;
  source: 'hq' | 'local';
  name: string;
  kioskId: string | null;
}

export const SHARED_LINK_KEY = 'tw_shared_link';
export const SHARED_STATUS_KEY = 'tw_shared_status';
export const SHARED_REF_KEY = 'tw_shared_ref';
export const BUY_LINK_KEY = 'tw_buy_link';

const ID_PATTERN = /^[A-Za-z0-9-]{6,64}$/;
const STATUS_PAGE_PATTERN = /\/public\/status\/([A-Za-z0-9-]{6,64})\/page\/?$/;

/** Ids in shared links, status ids and referral codes share one shape. */
export function isValidId(value: unknown): value is string {
  return typeof value === 'string' && ID_PATTERN.test(value);
}

function isSharedKind(value: unknown): value is SharedKind {
  return typeof value === 'string' && (SHARED_KINDS as readonly string[]).includes(value);
}

/** Stores the shared link, status id and referral code of a query; removes what it read. */
export function captureSharedLinks(params: URLSearchParams): boolean {
  let stored = false;
  for (const kind of SHARED_KINDS) {
    const value = params.get(kind);
    if (value === null) continue;
    params.delete(kind);
    if (isValidId(value)) {
      writeJson('per-run', SHARED_LINK_KEY, { kind, id: value });
      stored = true;
      break;
    }
  }
  const status = params.get('status');
  if (status !== null) {
    params.delete('status');
    if (isValidId(status)) {
      writeText('per-run', SHARED_STATUS_KEY, status);
      stored = true;
    }
  }
  const ref = params.get('ref');
  if (ref !== null) {
    params.delete('ref');
    if (isValidId(ref)) {
      writeText('per-run', SHARED_REF_KEY, ref.toUpperCase());
      stored = true;
    }
  }
  return stored;
}

/** Stores a purchase asked for by a link (an item from headquarters or from a local outlet). */
export function capturePendingPurchase(params: URLSearchParams): boolean {
  const itemId = params.get('itemId');
  const source = params.get('itemSource');
  if (!itemId || (source !== 'hq' && source !== 'local')) return false;
  const purchase: PendingPurchase = {
    itemId,
    source,
    name: (params.get('itemName') ?? '').trim(),
    kioskId: params.get('kioskId'),
  };
  writeJson('per-run', BUY_LINK_KEY, purchase);
  return true;
}

/**
 * Captures what the start page's own address carries and cleans the address, so a reload does
 * not capture the same link again.
 */
export function captureStartPageLinks(loc: Location = window.location): void {
  const params = new URLSearchParams(loc.search);
  if (!params.toString()) return;
  if (captureSharedLinks(params)) {
    const rest = params.toString();
    window.history.replaceState(window.history.state, '', loc.pathname + (rest ? `?${rest}` : ''));
  }
  if (capturePendingPurchase(params)) {
    window.history.replaceState(window.history.state, '', loc.pathname);
  }
}

const arrivalListeners = new Set<() => void>();

/** Called after every routed link, so an open view can take what was captured. */
export function onLinkArrived(callback: () => void): () => void {
  arrivalListeners.add(callback);
  return () => {
    arrivalListeners.delete(callback);
  };
}

/** Handles one platform link (a `tawindo:` URL or a shared web address). */
export function routeLink(url: string): void {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return;
  }
  const params = new URLSearchParams(parsed.search);
  const statusPage = STATUS_PAGE_PATTERN.exec(parsed.pathname);
  if (statusPage) params.set('status', statusPage[1]);
  if (!params.toString()) return;
  captureSharedLinks(params);
  capturePendingPurchase(params);
  for (const callback of [...arrivalListeners]) callback();
}

export function takeSharedLink(): SharedLink | null {
  const record = readJson('per-run', SHARED_LINK_KEY);
  removeKey('per-run', SHARED_LINK_KEY);
  if (typeof record !== 'object' || record === null) return null;
  const { kind, id } = record as Record<string, unknown>;
  return isSharedKind(kind) && isValidId(id) ? { kind, id } : null;
}

export function takeSharedStatus(): string | null {
  const status = readText('per-run', SHARED_STATUS_KEY);
  removeKey('per-run', SHARED_STATUS_KEY);
  return isValidId(status) ? status : null;
}

export function peekReferralCode(): string | null {
  const code = readText('per-run', SHARED_REF_KEY);
  return isValidId(code) ? code : null;
}

export function clearReferralCode(): void {
  removeKey('per-run', SHARED_REF_KEY);
}

function readPendingPurchase(): PendingPurchase | null {
  const record = readJson('per-run', BUY_LINK_KEY);
  if (typeof record !== 'object' || record === null) return null;
  const { itemId, source, name, kioskId } = record as Record<string, unknown>;
  if (typeof itemId !== 'string' || !itemId || (source !== 'hq' && source !== 'local')) return null;
  return {
    itemId,
    source,
    name: typeof name === 'string' ? name : '',
    kioskId: typeof kioskId === 'string' ? kioskId : null,
  };
}

export function peekPendingPurchase(): PendingPurchase | null {
  return readPendingPurchase();
}

export function takePendingPurchase(): PendingPurchase | null {
  const purchase = readPendingPurchase();
  removeKey('per-run', BUY_LINK_KEY);
  return purchase;
}
