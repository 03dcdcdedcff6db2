import { readText, removeKey, writeText } from '../startup/stores';
import { hostBridge } from '../startup/platform';
import {
  fingerprintOf,
  generateEntry,
  isUsableEntry,
  type EcJwk,
  type KeyPairEntry,
} from './chat-crypto';
import { secretStoreVault, webRingVault, type RingVault } from './ring-vault';

// The chat key ring on this device: private keys, so never stored as plain text; the vault
// (ring-vault.ts) seals the stored value.

export const ringKey = (userId: string) => `tw_chat_ring_${userId}`;
export const legacyPairKey = (userId: string) => `tw_chat_kp_${userId}`;
export const salvageKey = (userId: string, at: number) => `tw_chat_ring_salvage_${userId}_${at}`;
export const UNREADABLE_WARNING =
  '[chat] key ring unreadable — archived before generating a new one';

export { aesVault, type RingVault } from './ring-vault';

let vault: RingVault | null = null;

/** Replaces the vault in use (tests, or a host with another store). */
export function setRingVault(next: RingVault): void {
  vault = next;
  loads.clear();
}

/** The vault in use: the desktop's secret store inside the host, else the web view's key. */
export function ringVault(): RingVault {
  if (!vault) {
    const bridge = hostBridge();
    vault = bridge ? secretStoreVault(bridge, webRingVault) : webRingVault;
  }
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
  writeText('persistent', ringKey(userId), await ringVault().seal(userId, JSON.stringify(ring)));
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
    const vault = ringVault();
    if (!plain) {
      const opened = await vault.open(userId, stored);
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
      // A ring found in the plain form of older versions, or sealed by the web view's key on a
      // computer that has a secret store now, is stored the current way (replacing the old).
      if (plain || vault.outdated?.(stored)) await storeRing(userId, ring);
      return ring;
    }
    // Keep what was there, protected, before anything replaces it.
    writeText('persistent', salvageKey(userId, Date.now()), await vault.seal(userId, stored));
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
