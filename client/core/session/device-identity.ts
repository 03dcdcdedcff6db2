import type { DeviceIdentity } from '../api/api-client';
import { isDesktopHost } from '../startup/platform';

export const DEVICE_ID_KEY = 'tw.device.id';

const DEVICE_ID = /^[0-9a-f]{32}$/;

let cachedDeviceId: string | undefined;

function freshDeviceId(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

/** The id in a stored value: bare, or in the JSON quotes earlier versions wrote. */
function storedDeviceId(stored: string | null): { id: string; bare: boolean } | undefined {
  if (stored === null) return undefined;
  if (DEVICE_ID.test(stored)) return { id: stored, bare: true };
  const quoted = /^"([0-9a-f]{32})"$/.exec(stored);
  return quoted ? { id: quoted[1], bare: false } : undefined;
}

/**
 * This installation's id: kept bare under "tw.device.id" so the platform can tell devices apart
 * across runs. Without a usable store the id lives for this run only.
 */
export function deviceId(): string {
  if (cachedDeviceId) return cachedDeviceId;
  let found: { id: string; bare: boolean } | undefined;
  try {
    found = storedDeviceId(localStorage.getItem(DEVICE_ID_KEY));
  } catch {
    // An unreadable store counts as empty.
  }
  const id = found?.id ?? freshDeviceId();
  if (!found?.bare) {
    try {
      localStorage.setItem(DEVICE_ID_KEY, id);
    } catch {
      // Kept in memory for this run.
    }
  }
  cachedDeviceId = id;
  return id;
}

/** Forgets the in-memory id so tests can start from the store again. */
export function forgetDeviceIdForTesting(): void {
  cachedDeviceId = undefined;
}

export function deviceLabel(userAgent: string, inDesktopHost: boolean): string {
  const suffix = inDesktopHost ? ' (app)' : '';
  if (userAgent.includes('Macintosh')) return `Mac${suffix}`;
  if (userAgent.includes('Windows')) return `Windows PC${suffix}`;
  if (userAgent.includes('Linux')) return `Linux computer${suffix}`;
  return 'This device';
}

export function buildDeviceIdentity(appVersion?: string): DeviceIdentity {
  const identity: DeviceIdentity = {
    deviceId: deviceId(),
    label: deviceLabel(typeof navigator === 'undefined' ? '' : navigator.userAgent, isDesktopHost),
    platform: 'desktop',
  };
  if (appVersion) identity.appVersion = appVersion;
  return identity;
}
