import { formatDate, type DateInput, toDate } from '../formats/date-time';
import type { Profile } from '../session/session-types';

// The rules of the settings screen that do not need a view: names, usernames, pictures,
// device ages and the "Finish your account" prompt.

/** The profile's name is missing: shorter than 2 characters, or just the phone number again. */
export function nameMissing(profile: Pick<Profile, 'fullName' | 'phone'> | null): boolean {
  const name = (profile?.fullName ?? '').trim();
  return name.length < 2 || name === (profile?.phone ?? '').trim();
}

/** A typed name as it is saved: trimmed, every run of white space one blank. */
export function tidyName(text: string): string {
  return text.trim().replace(/\s+/g, ' ');
}

export const NAME_TOO_SHORT = 'Enter your name as you would like people to see it.';

export const USERNAME_MAX = 30;

/** What the username field keeps of a typed text: lower-case letters and digits, at most 30. */
export function usernameInput(text: string): string {
  return text
    .toLowerCase()
    .replace(/[^a-z0-9]/g, '')
    .slice(0, USERNAME_MAX);
}

export function canSaveUsername(text: string, current: string | null | undefined): boolean {
  return text.length >= 3 && text !== (current ?? '');
}

export const PICTURE_MAX_BYTES = 12 * 1024 * 1024;

/** Why a chosen file cannot become the profile picture, or null when it can be tried. */
export function pictureProblem(file: { type: string; size: number }): string | null {
  if (!file.type.startsWith('image/')) return 'Pick a photo — PNG, JPEG or WebP.';
  if (file.size > PICTURE_MAX_BYTES) {
    const mb = (file.size / (1024 * 1024)).toFixed(1);
    return `That picture is ${mb} MB. Pick one under 12 MB.`;
  }
  return null;
}

export const AVATAR_SIDE = 512;

/** The centred square of a picture and the side it is drawn at: 512, or less for small ones. */
export function avatarCrop(width: number, height: number) {
  const side = Math.min(width, height);
  return {
    sx: Math.floor((width - side) / 2),
    sy: Math.floor((height - side) / 2),
    side,
    out: Math.min(side, AVATAR_SIDE),
  };
}

/** "just now", "5 minutes ago", "2 hours ago", "yesterday", "3 days ago", else the date. */
export function lastActiveAge(value: DateInput, now = Date.now()): string {
  const date = toDate(value);
  if (!date) return '';
  const minutes = Math.round(Math.max(0, now - date.getTime()) / 60_000);
  if (minutes < 2) return 'just now';
  if (minutes < 60) return `${minutes} minutes ago`;
  const hours = Math.round(minutes / 60);
  if (hours < 24) return hours === 1 ? '1 hour ago' : `${hours} hours ago`;
  const days = Math.round(hours / 24);
  if (days === 1) return 'yesterday';
  if (days < 30) return `${days} days ago`;
  return formatDate(date);
}

/** What the device's own biometric unlock is called, judged from the user-agent text. */
export function biometricName(userAgent: string): string {
  if (/iPad|iPhone|iPod|Macintosh/.test(userAgent)) return 'Face ID or Touch ID';
  if (/Android/.test(userAgent)) return 'fingerprint or face unlock';
  return 'device unlock';
}

export function signOutOthersLabel(count: number): string {
  return count === 1 ? 'Sign out of 1 other device' : `Sign out of ${count} other devices`;
}

// ---- the "Finish your account" prompt ----

export type PromptStep = 'name' | 'address';

export interface PromptState {
  step: PromptStep;
  /** The step's number, 1-based. */
  index: number;
  count: number;
}

/**
 * The prompt's step for a profile: the name first; for customers with a name, a home address
 * once the address list is known to be empty. `hasAddress` is undefined until it is known.
 */
export function promptStep(
  profile: Pick<Profile, 'fullName' | 'phone'> | null,
  role: string | null,
  hasAddress: boolean | undefined,
): PromptState | null {
  if (!profile) return null;
  const count = role === 'consumer' ? 2 : 1;
  if (nameMissing(profile)) return { step: 'name', index: 1, count };
  if (role === 'consumer' && hasAddress === false) return { step: 'address', index: count, count };
  return null;
}

/** Today's calendar date in UTC, as the snooze stores it. */
export function utcDay(now = Date.now()): string {
  return new Date(now).toISOString().slice(0, 10);
}
