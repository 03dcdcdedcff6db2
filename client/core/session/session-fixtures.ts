import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import type { TokenPair } from '../api/api-client';
import type { Profile } from './session-types';
import { PROFILE_KEY, TOKENS_KEY } from './stored-session';

// Shared by the session's tests: tokens, profiles and a stored session.

const base64url = (text: string) =>
  btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');

/** An unsigned access token with the claims the client reads. */
export function accessToken(userRoleId: string, expiresInSeconds = 3600): string {
  const exp = Math.floor(Date.now() / 1000) + expiresInSeconds;
  return `${base64url('{"alg":"HS256"}')}.${base64url(JSON.stringify({ userRoleId, exp }))}.sig`;
}

export function tokenPair(userRoleId: string, expiresInSeconds?: number, tag = 'r1'): TokenPair {
  return {
    accessToken: accessToken(userRoleId, expiresInSeconds),
    refreshToken: `${tag}-${userRoleId}`,
  };
}

export function profileFor(role: string, extra: Partial<Profile> = {}): Profile {
  return {
    id: 'user-1',
    fullName: 'Amina Wanjiru',
    phone: '+254700000001',
    activeRole: { role },
    pinChangeRequired: false,
    ...extra,
  };
}

export function storeSession(tokens: TokenPair, cached?: { userRoleId: string; profile: Profile }) {
  localStorage.setItem(TOKENS_KEY, JSON.stringify(tokens));
  if (cached) localStorage.setItem(PROFILE_KEY, JSON.stringify(cached));
}

export const stored = (key: string): unknown => {
  const text = localStorage.getItem(key);
  return text === null ? null : JSON.parse(text);
};

/** Answers GET /me with the profile (or a status) and records each call. */
export function serveMe(answer: Profile | number, calls: string[] = []) {
  server.use(
    http.get(`${TEST_API_BASE}/me`, ({ request }) => {
      calls.push(`me ${request.headers.get('Authorization') ?? ''}`);
      return typeof answer === 'number'
        ? HttpResponse.json(
            { type: 'about:blank', title: 'Refused', status: answer },
            { status: answer },
          )
        : HttpResponse.json({ data: answer });
    }),
  );
  return calls;
}
