import { readJson, writeJson } from './stores';

/** The platform's answer to "is there a newer version of this program?". */
export interface AppVersionCheck {
  updateRequired: boolean;
  updateAvailable: boolean;
  latestVersion: string;
  installedVersion: string;
  storeUrl: string;
  storeName?: string;
  releaseNotes?: string;
}

export const SNOOZE_KEY = 'tw.app-update.snoozed';
export const SNOOZE_MS = 24 * 60 * 60 * 1000;
/** A resume re-checks only when the last successful check is at least this old. */
export const RECHECK_AFTER_MS = 60 * 60 * 1000;

export function isUpdateRequired(check: AppVersionCheck | null, continuedAnyway: boolean): boolean {
  return Boolean(check?.updateRequired && check.storeUrl) && !continuedAnyway;
}

export function isUpdateAvailable(
  check: AppVersionCheck | null,
  snoozedVersion: string | null,
): boolean {
  return Boolean(
    check?.updateAvailable &&
    check.storeUrl &&
    !check.updateRequired &&
    check.latestVersion !== snoozedVersion,
  );
}

/** The version the user said "Not now" to, while that still holds. */
export function readSnoozedVersion(now: number = Date.now()): string | null {
  const record = readJson('persistent', SNOOZE_KEY);
  if (typeof record !== 'object' || record === null) return null;
  const { version, until } = record as Record<string, unknown>;
  return typeof version === 'string' && typeof until === 'number' && until > now ? version : null;
}

export function snoozeVersion(version: string, now: number = Date.now()): void {
  writeJson('persistent', SNOOZE_KEY, { version, until: now + SNOOZE_MS });
}

/** Whether a resume should ask again; a first check that failed is retried at once. */
export function isRecheckDue(lastSuccessAt: number | null, now: number = Date.now()): boolean {
  return lastSuccessAt === null || now - lastSuccessAt >= RECHECK_AFTER_MS;
}

/** The store named in the texts: the answer's own name, else a generic one. */
export function storeNameOf(check: AppVersionCheck): string {
  return check.storeName?.trim() || 'your app store';
}
