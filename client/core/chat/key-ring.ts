import { readText, removeKey, writeText } from '../startup/stores';
import {
  fingerprintOf,
  fromBase64,
  generateEntry,
  isUsableEntry,
  toBase64,
  decryptBytes,
  encryptBytes,
  type EcJwk,
  type KeyPairEntry,
} from './chat-crypto';

// The chat key ring on this device: private keys, so never stored as plain text. The stored value
// is a small envelope whose contents only the vault can open: the desktop's secret store when the
// host offers one, else a wrapping key of the web view's cryptography that cannot be exported and
// so never leaves the web view's key store.

export const ringKey = (userId: string) => `tw_chat_ring_${userId}`;
export const legacyPairKey = (userId: string) => `tw_chat_kp_${userId}`;
export const salvageKey = (userId: string, at: number) => `tw_chat_ring_salvage_${userId}_${at}`;
export const UNREADABLE_WARNING =
  '[chat] key ring unreadable — archived before generating a new one';

/** Keeps a text unreadable at rest; `open` gives null for what it cannot open. */
export interface RingVault {
  seal(name: string, text: string): Promise<string>;
  open(name: string, stored: string): Promise<string | null>;
}

interface Envelope {
  tawindoProtected: 1;
  iv: string;
  data: string;
}

function envelopeOf(value: unknown): Envelope | null {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const env = value as Partial<Envelope>;
  return env.tawindoProtected === 1 && typeof env.iv === 'string' && typeof env.data === 'string'
    ? (env as Envelope)
    : null;
}

/** A vault over one AES-GCM key the caller keeps (non-extractable in use). */
export function aesVault(wrappingKey: () => Promise<CryptoKey>): RingVault {
  return {
    async seal(_name, text) {
      const { data, nonce } = await encryptBytes(
        await wrappingKey(),
        new TextEncoder().encode(text),
      );
      const env: Envelope = { tawindoProtected: 1, iv: toBase64(nonce), data: toBase64(data) };
      return JSON.stringify(env);
    },
    async open(_name, stored) {
      let env: Envelope | null;
      try {
        env = envelopeOf(JSON.parse(stored));
      } catch {
        return null;
      }
      if (!env) return null;
      try {
        const plain = await decryptBytes(
          await wrappingKey(),
          fromBase64(env.data),
          fromBase64(env.iv),
        );
        return plain ? new TextDecoder().decode(plain) : null;
      } catch {
        return null;
      }
    },
  };
}

const KEY_DB = 'tawindo-keys';
const KEY_STORE = 'wrapping';
const KEY_ID = 'chat-ring';

function request<T>(req: IDBRequest<T>): Promise<T> {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error ?? new Error('key store failed'));
  });
}

/**
 * The web view's wrapping key: AES-256-GCM, made non-extractable and kept in IndexedDB (which
 * stores the key object itself, never its bytes). Made once per data folder.
 */
async function storedWrappingKey(): Promise<CryptoKey> {
  const open = indexedDB.open(KEY_DB, 1);
  open.onupgradeneeded = () => open.result.createObjectStore(KEY_STORE);
  const db = await request(open);
  try {
    const found = await request(db.transaction(KEY_STORE).objectStore(KEY_STORE).get(KEY_ID));
    if (found instanceof CryptoKey) return found;
    const key = await crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, [
      'encrypt',
      'decrypt',
    ]);
    const tx = db.transaction(KEY_STORE, 'readwrite');
    // add() refuses when another window stored one first; then that one is the key.
    tx.objectStore(KEY_STORE).add(key, KEY_ID);
    try {
      await new Promise<void>((resolve, reject) => {
        tx.oncomplete = () => resolve();
        tx.onerror = () => reject(tx.error ?? new Error('key store failed'));
      });
      return key;
    } catch {
      const again = await request(db.transaction(KEY_STORE).objectStore(KEY_STORE).get(KEY_ID));
      if (again instanceof CryptoKey) return again;
      throw new Error('the wrapping key could not be kept');
    }
  } finally {
    db.close();
  }
}

let wrappingKey: Promise<CryptoKey> | null = null;
function webWrappingKey(): Promise<CryptoKey> {
  wrappingKey ??= storedWrappingKey().catch((error: unknown) => {
    wrappingKey = null;
    throw error;
  });
  return wrappingKey;
}

let vault: RingVault = aesVault(webWrappingKey);

/** The vault in use: the desktop's secret store registers itself here at start-up. */
export function setRingVault(next: RingVault): void {
  vault = next;
  loads.clear();
}

export function ringVault(): RingVault {
  return vault;
}

function usableEntries(value: unknown): KeyPairEntry[] {
  const list = Array.isArray(value) ? value : value ? [value] : [];
  return list.filter(isUsableEntry);
}

function isPlainRing(value: unknown): boolean {
  return (
    Array.isArray(value) || (typeof value === 'object' && value !== null && 'publicKeyJwk' in value)
  );
}

export async function storeRing(userId: string, ring: readonly KeyPairEntry[]): Promise<void> {
  writeText('persistent', ringKey(userId), await vault.seal(ringKey(userId), JSON.stringify(ring)));
}

async function readRing(userId: string): Promise<KeyPairEntry[]> {
  const stored = readText('persistent', ringKey(userId));
  if (stored !== null) {
    let value: unknown = undefined;
    let plain = false;
    try {
      const parsed: unknown = JSON.parse(stored);
      if (isPlainRing(parsed)) {
        value = parsed;
        plain = true;
      }
    } catch {
      // Not JSON at all: unreadable.
    }
    if (!plain) {
      const opened = await vault.open(ringKey(userId), stored);
      if (opened !== null) {
        try {
          value = JSON.parse(opened);
        } catch {
          value = undefined;
        }
      }
    }
    const ring = usableEntries(value);
    if (ring.length > 0) {
      // A ring found in the plain form of older versions is protected now.
      if (plain) await storeRing(userId, ring);
      return ring;
    }
    // Keep what was there, protected, before anything replaces it.
    writeText(
      'persistent',
      salvageKey(userId, Date.now()),
      await vault.seal(ringKey(userId), stored),
    );
    removeKey('persistent', ringKey(userId));
    console.warn(UNREADABLE_WARNING);
  }
  const legacy = readLegacyPair(userId);
  if (legacy) {
    const entry: KeyPairEntry = {
      ...legacy,
      fingerprint: await fingerprintOf(legacy.publicKeyJwk),
    };
    await storeRing(userId, [entry]);
    removeKey('persistent', legacyPairKey(userId));
    return [entry];
  }
  const entry = await generateEntry();
  await storeRing(userId, [entry]);
  return [entry];
}

function readLegacyPair(userId: string): { publicKeyJwk: EcJwk; privateKeyJwk: EcJwk } | null {
  const text = readText('persistent', legacyPairKey(userId));
  if (text === null) return null;
  try {
    const value = JSON.parse(text) as { publicKeyJwk?: EcJwk; privateKeyJwk?: EcJwk };
    if (typeof value.publicKeyJwk?.x === 'string' && typeof value.privateKeyJwk?.d === 'string') {
      return { publicKeyJwk: value.publicKeyJwk, privateKeyJwk: value.privateKeyJwk };
    }
  } catch {
    // An unreadable legacy record counts as absent.
  }
  return null;
}

const loads = new Map<string, Promise<KeyPairEntry[]>>();

/** My ring, loaded once per user and run; concurrent callers share one load, a failure retries. */
export function loadRing(userId: string): Promise<KeyPairEntry[]> {
  let load = loads.get(userId);
  if (!load) {
    load = readRing(userId).catch((error: unknown) => {
      loads.delete(userId);
      throw error;
    });
    loads.set(userId, load);
  }
  return load;
}

/** Makes an older entry current: it goes first, the rest follow without a duplicate. */
export async function makeCurrent(userId: string, fingerprint: string): Promise<KeyPairEntry[]> {
  const ring = await loadRing(userId);
  const entry = ring.find((k) => k.fingerprint === fingerprint);
  if (!entry || ring[0] === entry) return ring;
  const next = [entry, ...ring.filter((k) => k.fingerprint !== fingerprint)];
  await storeRing(userId, next);
  loads.set(userId, Promise.resolve(next));
  return next;
}

/** Tests only: forget the loads of this run. */
export function forgetRingsForTesting(): void {
  loads.clear();
}
