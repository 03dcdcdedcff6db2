import { readJson, readWord, removeKey, writeJson, writeText } from '../core/startup/stores';
import type { ConsumerProfile, ResolvedPlace } from './consumer-api';

// A position measured on Home before the profile has a place waits in the persistent store
// until the profile loads, then fills in the profile once.

export const GUEST_LOCATION_KEY = 'tw_guest_location';
export const GUEST_LOCATION_ASKED_KEY = 'tw_guest_location_asked';
export const NEAR_ME_KEY = 'tw_near_me';
export const FIRST_FIX_TIMEOUT_MS = 10_000;

export interface PendingLocation {
  neighborhoodId: string | null;
  name: string | null;
  label: string | null;
  lat?: number;
  lng?: number;
}

let cached: PendingLocation | null | undefined;

function textOrNull(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

export function readPendingLocation(): PendingLocation | null {
  if (cached !== undefined) return cached;
  const record = readJson('persistent', GUEST_LOCATION_KEY);
  if (typeof record !== 'object' || record === null) {
    cached = null;
    return null;
  }
  const r = record as Record<string, unknown>;
  const pending: PendingLocation = {
    neighborhoodId: textOrNull(r.neighborhoodId),
    name: textOrNull(r.name),
    label: textOrNull(r.label),
  };
  if (typeof r.lat === 'number' && Number.isFinite(r.lat)) pending.lat = r.lat;
  if (typeof r.lng === 'number' && Number.isFinite(r.lng)) pending.lng = r.lng;
  cached = pending;
  return pending;
}

export function writePendingLocation(pending: PendingLocation): void {
  writeJson('persistent', GUEST_LOCATION_KEY, pending);
  cached = pending;
}

export function clearPendingLocation(): void {
  removeKey('persistent', GUEST_LOCATION_KEY);
  removeKey('persistent', GUEST_LOCATION_ASKED_KEY);
  cached = null;
}

/** Forgets the in-memory copy (tests change the store underneath). */
export function forgetCachedLocation(): void {
  cached = undefined;
}

export function wasLocationAsked(): boolean {
  return readWord('persistent', GUEST_LOCATION_ASKED_KEY) === '1';
}

export function markLocationAsked(): void {
  writeText('persistent', GUEST_LOCATION_ASKED_KEY, '1');
}

/** What a first fix stores: the resolved place with the position, or the position alone. */
export function pendingFromFix(
  position: { lat: number; lng: number },
  resolved: ResolvedPlace | null,
): PendingLocation {
  return {
    neighborhoodId: resolved?.neighborhoodId ?? null,
    name: resolved?.name ?? null,
    label: resolved?.label ?? null,
    lat: position.lat,
    lng: position.lng,
  };
}

/**
 * The PATCH that copies a pending location into a profile: none when the profile already has a
 * place or the record has nothing to give.
 */
export function locationPatch(
  profile: ConsumerProfile,
  pending: PendingLocation,
): { neighborhoodId: string } | { lat: number; lng: number } | null {
  if (profile.neighborhood?.id || profile.locationLabel) return null;
  if (pending.neighborhoodId) return { neighborhoodId: pending.neighborhoodId };
  if (pending.lat !== undefined && pending.lng !== undefined)
    return { lat: pending.lat, lng: pending.lng };
  return null;
}

/** The chip's place name: the area, else the pin's label; null when there is none. */
export function placeName(profile: ConsumerProfile | null | undefined): string | null {
  return profile?.neighborhood?.name || profile?.locationLabel || null;
}

function finite(value: number | string | null | undefined): number | null {
  if (value === null || value === undefined || value === '') return null;
  const n = Number(value);
  return Number.isFinite(n) ? n : null;
}

export type Zone = { neighborhoodId: string } | { lat: number; lng: number } | null;

/** The status feed's zone: the area, else the pin; a non-finite coordinate counts as none. */
export function feedZone(profile: ConsumerProfile | null | undefined): Zone {
  if (profile?.neighborhood?.id) return { neighborhoodId: profile.neighborhood.id };
  const lat = finite(profile?.lat);
  const lng = finite(profile?.lng);
  if (lat !== null && lng !== null) return { lat, lng };
  return null;
}

/** The feed's cache key part: the area id, "{lat},{lng}" or "anywhere". */
export function zoneKey(zone: Zone): string {
  if (!zone) return 'anywhere';
  if ('neighborhoodId' in zone) return zone.neighborhoodId;
  return `${zone.lat},${zone.lng}`;
}

export function nearMeOn(): boolean {
  return readWord('persistent', NEAR_ME_KEY) !== 'off';
}

export function setNearMe(on: boolean): void {
  writeText('persistent', NEAR_ME_KEY, on ? 'on' : 'off');
}

/** One position from the device, or null when refused, timed out or not offered. */
export function currentPosition(
  timeout: number,
  highAccuracy = false,
): Promise<{ lat: number; lng: number } | null> {
  const geo = typeof navigator !== 'undefined' ? navigator.geolocation : undefined;
  if (!geo) return Promise.resolve(null);
  return new Promise((resolve) => {
    geo.getCurrentPosition(
      (p) => resolve({ lat: p.coords.latitude, lng: p.coords.longitude }),
      () => resolve(null),
      { timeout, enableHighAccuracy: highAccuracy, maximumAge: 60_000 },
    );
  });
}

export function hasGeolocation(): boolean {
  return typeof navigator !== 'undefined' && !!navigator.geolocation;
}
