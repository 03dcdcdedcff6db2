import { jwtPayload, type TokenPair } from '../api/api-client';
import type { Profile } from './session-types';

export const TOKENS_KEY = 'tawindo.tokens';
export const PROFILE_KEY = 'tawindo.profile';

// The persistent store can refuse access (private mode, full disk); an unreadable or
// unwritable value counts as absent rather than stopping the client.
function readJson(key: string): unknown {
  try {
    const text = localStorage.getItem(key);
    return text === null ? undefined : JSON.parse(text);
  } catch {
    return undefined;
  }
}

function writeJson(key: string, value: unknown): void {
  try {
    localStorage.setItem(key, JSON.stringify(value));
  } catch {
    // The session still works for this run.
  }
}

function remove(key: string): void {
  try {
    localStorage.removeItem(key);
  } catch {
    // Nothing to clear when the store cannot be reached.
  }
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

export function readStoredTokens(): TokenPair | null {
  const value = readJson(TOKENS_KEY);
  if (!isObject(value)) return null;
  const { accessToken, refreshToken } = value;
  if (typeof accessToken !== 'string' || typeof refreshToken !== 'string') return null;
  return { accessToken, refreshToken };
}

export function writeStoredTokens(tokens: TokenPair): void {
  writeJson(TOKENS_KEY, { accessToken: tokens.accessToken, refreshToken: tokens.refreshToken });
}

/** The cached profile, only when it was stored for the given user-and-role id. */
export function readCachedProfile(userRoleId: string | undefined): Profile | null {
  if (!userRoleId) return null;
  const value = readJson(PROFILE_KEY);
  if (!isObject(value) || value.userRoleId !== userRoleId || !isObject(value.profile)) return null;
  return value.profile as Profile;
}

export function writeCachedProfile(userRoleId: string, profile: Profile): void {
  writeJson(PROFILE_KEY, { userRoleId, profile });
}

export function removeCachedProfile(): void {
  remove(PROFILE_KEY);
}

export function removeStoredSession(): void {
  remove(TOKENS_KEY);
  remove(PROFILE_KEY);
}

/**
 * The `userRoleId` claim of an access token. The signature is not checked: the claim only
 * tells which role a cached profile belongs to, and the API checks every token itself.
 */
export function userRoleIdOf(accessToken: string | undefined | null): string | undefined {
  const id = accessToken ? jwtPayload(accessToken)?.userRoleId : undefined;
  if (typeof id === 'string' && id !== '') return id;
  if (typeof id === 'number' && Number.isFinite(id)) return String(id);
  return undefined;
}
