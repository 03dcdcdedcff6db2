import type { HostBridge } from '../startup/platform';
import { decryptBytes, encryptBytes, fromBase64, toBase64 } from './chat-crypto';

// What keeps the chat key ring unreadable at rest. The stored value is a small envelope whose
// contents only a vault can open: the desktop's secret store when the host offers one, else a
// wrapping key of the web view's cryptography that cannot be exported and so never leaves the
// web view's key store.

/** Keeps a user's text unreadable at rest; `open` gives null for what it cannot open. */
export interface RingVault {
  seal(userId: string, text: string): Promise<string>;
  open(userId: string, stored: string): Promise<string | null>;
  /** A value this vault opens but would now seal another way (it is sealed again). */
  outdated?(stored: string): boolean;
}

interface Envelope {
  tawindoProtected: 1;
  /** "system": sealed by a key the operating system's secret store keeps. */
  store?: 'system';
  iv: string;
  data: string;
}

function envelopeOf(stored: string): Envelope | null {
  let value: unknown;
  try {
    value = JSON.parse(stored);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const env = value as Partial<Envelope>;
  return env.tawindoProtected === 1 && typeof env.iv === 'string' && typeof env.data === 'string'
    ? (env as Envelope)
    : null;
}

async function sealWith(key: CryptoKey, text: string, store?: 'system'): Promise<string> {
  const { data, nonce } = await encryptBytes(key, new TextEncoder().encode(text));
  const env: Envelope = {
    tawindoProtected: 1,
    ...(store ? { store } : {}),
    iv: toBase64(nonce),
    data: toBase64(data),
  };
  return JSON.stringify(env);
}

async function openWith(key: CryptoKey, env: Envelope): Promise<string | null> {
  try {
    const plain = await decryptBytes(key, fromBase64(env.data), fromBase64(env.iv));
    return plain ? new TextDecoder().decode(plain) : null;
  } catch {
    return null;
  }
}

/** A vault over one AES-GCM key the caller keeps (non-extractable in use). */
export function aesVault(wrappingKey: () => Promise<CryptoKey>): RingVault {
  return {
    async seal(_userId, text) {
      return sealWith(await wrappingKey(), text);
    },
    async open(_userId, stored) {
      const env = envelopeOf(stored);
      return env && !env.store ? openWith(await wrappingKey(), env) : null;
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

/** The web view's own protection: where there is no desktop secret store. */
export const webRingVault: RingVault = aesVault(webWrappingKey);

// The host's answer when the computer has no secret store it can use; an older host that lacks
// the commands answers the bridge's "no command" text, which means the same here.
const NO_SECRET_STORE = 'no secret store is available on this computer';
const NO_SUCH_COMMAND = 'the host has no command named';
const UNAVAILABLE = Symbol('no secret store');

function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  return error instanceof Error ? error.message : String(error);
}

function isUnavailable(error: unknown): boolean {
  const text = errorText(error);
  return text === NO_SECRET_STORE || text.startsWith(NO_SUCH_COMMAND);
}

async function importSecret(bytes: Uint8Array<ArrayBuffer>): Promise<CryptoKey> {
  try {
    return await crypto.subtle.importKey('raw', bytes, 'AES-GCM', false, ['encrypt', 'decrypt']);
  } finally {
    bytes.fill(0);
  }
}

/**
 * The desktop host's secret store keeps one random 256-bit key per user; the ring is sealed with
 * it, imported as a non-extractable key. Where the host has no secret store, `fallback` seals
 * instead. A ring sealed by the secret store is never opened another way: when the store cannot
 * be reached, opening fails (the load is tried again later) rather than replacing the keys.
 */
export function secretStoreVault(bridge: HostBridge, fallback: RingVault): RingVault {
  const known = new Map<string, CryptoKey>();
  const turns = new Map<string, Promise<unknown>>();

  // One secret-store exchange per user at a time, so two first seals never make two keys.
  function inTurn<T>(userId: string, run: () => Promise<T>): Promise<T> {
    const next = (turns.get(userId) ?? Promise.resolve()).then(run, run);
    turns.set(
      userId,
      next.catch(() => {}),
    );
    return next;
  }

  async function invoke(command: string, args: Record<string, unknown>) {
    try {
      return await bridge.invoke<unknown>(command, args);
    } catch (error) {
      if (isUnavailable(error)) return UNAVAILABLE;
      throw new Error(errorText(error), { cause: error });
    }
  }

  function keyFor(userId: string, create: boolean) {
    return inTurn(userId, async (): Promise<CryptoKey | null | typeof UNAVAILABLE> => {
      const cached = known.get(userId);
      if (cached) return cached;
      const secret = await invoke('chat_secret_read', { userId });
      if (secret === UNAVAILABLE) return UNAVAILABLE;
      let bytes: Uint8Array<ArrayBuffer> | null = null;
      try {
        bytes = typeof secret === 'string' ? fromBase64(secret) : null;
      } catch {
        bytes = null;
      }
      if (bytes?.length !== 32) {
        bytes?.fill(0);
        if (!create) return null;
        bytes = crypto.getRandomValues(new Uint8Array(32));
        const saved = await invoke('chat_secret_save', { userId, secret: toBase64(bytes) }).catch(
          (error: unknown) => {
            bytes?.fill(0);
            throw error;
          },
        );
        if (saved === UNAVAILABLE) {
          bytes.fill(0);
          return UNAVAILABLE;
        }
      }
      const key = await importSecret(bytes);
      known.set(userId, key);
      return key;
    });
  }

  return {
    async seal(userId, text) {
      const key = await keyFor(userId, true);
      if (key === UNAVAILABLE) return fallback.seal(userId, text);
      if (key === null) throw new Error('the secret store kept no key');
      return sealWith(key, text, 'system');
    },
    async open(userId, stored) {
      const env = envelopeOf(stored);
      if (env?.store !== 'system') return fallback.open(userId, stored);
      const key = await keyFor(userId, false);
      if (key === UNAVAILABLE) {
        throw new Error('The secret store that keeps your chat keys cannot be reached');
      }
      return key ? openWith(key, env) : null;
    },
    outdated(stored) {
      return envelopeOf(stored)?.store !== 'system';
    },
  };
}
