import { randomUUID } from 'node:crypto';
import type { AuthInfo, DeviceInfo } from '../http/router';
import { Problem } from '../http/problem';
import type { Services } from '../services';
import { signAccessToken, verifyAccessToken } from './jwt';
import { newOpaqueToken, sha256 } from './secrets';

export interface TokenPair {
  accessToken: string;
  refreshToken: string;
}

interface SessionRow {
  id: string;
  user_id: string;
  user_role_id: string;
  device_id: string | null;
  device_label: string | null;
  device_platform: string | null;
  device_version: string | null;
  created_at: number;
  last_seen_at: number;
  expires_at: number;
  revoked_at: number | null;
}

export const SESSION_EXPIRED = 'Your session has ended. Please sign in again.';

function accessToken(
  services: Services,
  session: { id: string; user_id: string; user_role_id: string },
): string {
  const now = Math.floor(services.now() / 1000);
  return signAccessToken(
    {
      sub: session.user_id,
      userRoleId: session.user_role_id,
      sid: session.id,
      iat: now,
      exp: now + services.settings.accessTokenTtlSeconds,
    },
    services.signingKey,
  );
}

function issueRefreshToken(services: Services, sessionId: string): string {
  const { token, hash } = newOpaqueToken();
  const now = services.now();
  services.db
    .prepare(
      'INSERT INTO refresh_tokens (token_hash, session_id, issued_at, expires_at) VALUES (?, ?, ?, ?)',
    )
    .run(hash, sessionId, now, now + services.settings.refreshTokenTtlSeconds * 1000);
  return token;
}

/**
 * Starts a session for one device. A device signing in again replaces its earlier
 * session, so the device list shows each device once.
 */
export function startSession(
  services: Services,
  userId: string,
  userRoleId: string,
  device: DeviceInfo,
): { sessionId: string; tokens: TokenPair } {
  const { db } = services;
  const now = services.now();
  const id = randomUUID();
  return db.transaction(() => {
    if (device.id) {
      db.prepare(
        'UPDATE sessions SET revoked_at = ? WHERE user_id = ? AND device_id = ? AND revoked_at IS NULL',
      ).run(now, userId, device.id);
    }
    db.prepare(
      `INSERT INTO sessions (id, user_id, user_role_id, device_id, device_label, device_platform,
         device_version, created_at, last_seen_at, expires_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    ).run(
      id,
      userId,
      userRoleId,
      device.id ?? null,
      device.label ?? null,
      device.platform ?? null,
      device.version ?? null,
      now,
      now,
      now + services.settings.refreshTokenTtlSeconds * 1000,
    );
    const session = { id, user_id: userId, user_role_id: userRoleId };
    return {
      sessionId: id,
      tokens: {
        accessToken: accessToken(services, session),
        refreshToken: issueRefreshToken(services, id),
      },
    };
  })();
}

/** A session that may still be used: not ended, not expired, and of an account not frozen. */
function liveSession(services: Services, sessionId: string): SessionRow | undefined {
  const row = services.db
    .prepare(
      `SELECT s.* FROM sessions s JOIN users u ON u.id = s.user_id
       WHERE s.id = ? AND u.status = 'active'`,
    )
    .get(sessionId) as SessionRow | undefined;
  if (!row || row.revoked_at !== null || row.expires_at <= services.now()) return undefined;
  return row;
}

/**
 * Trades a refresh token for a new pair. The presented token is spent, so presenting it
 * again (or any unknown, expired or signed-out one) is refused with 401.
 */
export function rotateRefreshToken(
  services: Services,
  refreshToken: string,
  device: DeviceInfo,
  userRoleId?: string,
): { session: SessionRow; tokens: TokenPair } {
  const { db } = services;
  const now = services.now();
  return db.transaction(() => {
    const token = db
      .prepare('SELECT session_id, expires_at, used_at FROM refresh_tokens WHERE token_hash = ?')
      .get(sha256(refreshToken)) as
      { session_id: string; expires_at: number; used_at: number | null } | undefined;
    if (!token || token.used_at !== null || token.expires_at <= now) {
      throw Problem.unauthorized(SESSION_EXPIRED);
    }
    const session = liveSession(services, token.session_id);
    if (!session) throw Problem.unauthorized(SESSION_EXPIRED);
    db.prepare('UPDATE refresh_tokens SET used_at = ? WHERE token_hash = ?').run(
      now,
      sha256(refreshToken),
    );
    session.user_role_id = userRoleId ?? session.user_role_id;
    session.last_seen_at = now;
    session.expires_at = now + services.settings.refreshTokenTtlSeconds * 1000;
    db.prepare(
      `UPDATE sessions SET user_role_id = ?, last_seen_at = ?, expires_at = ?,
         device_label = COALESCE(?, device_label), device_version = COALESCE(?, device_version)
       WHERE id = ?`,
    ).run(
      session.user_role_id,
      now,
      session.expires_at,
      device.label ?? null,
      device.version ?? null,
      session.id,
    );
    return {
      session,
      tokens: {
        accessToken: accessToken(services, session),
        refreshToken: issueRefreshToken(services, session.id),
      },
    };
  })();
}

/** Ends the session a refresh token belongs to; unknown tokens are ignored. */
export function endSessionByRefreshToken(services: Services, refreshToken: string): boolean {
  const token = services.db
    .prepare('SELECT session_id FROM refresh_tokens WHERE token_hash = ?')
    .get(sha256(refreshToken)) as { session_id: string } | undefined;
  if (!token) return false;
  return endSessions(services, 'id = ?', [token.session_id]) > 0;
}

/** Revokes the live sessions matching a condition on the sessions table; returns how many. */
export function endSessions(services: Services, where: string, params: unknown[]): number {
  return services.db
    .prepare(`UPDATE sessions SET revoked_at = ? WHERE revoked_at IS NULL AND (${where})`)
    .run(services.now(), ...params).changes;
}

/** The caller behind a bearer token, when it is well signed, unexpired and its session live. */
export function authenticate(
  services: Services,
  authorization: string | undefined,
): AuthInfo | null {
  if (!authorization) return null;
  const match = /^Bearer\s+(\S+)$/i.exec(authorization);
  if (!match) return null;
  const claims = verifyAccessToken(
    match[1],
    services.signingKey,
    Math.floor(services.now() / 1000),
  );
  if (!claims) return null;
  const session = liveSession(services, claims.sid);
  if (!session || session.user_id !== claims.sub) return null;
  const now = services.now();
  // Last-seen times only need minute precision; skip the write otherwise.
  if (now - session.last_seen_at > 60_000) {
    services.db.prepare('UPDATE sessions SET last_seen_at = ? WHERE id = ?').run(now, session.id);
  }
  return { userId: claims.sub, userRoleId: claims.userRoleId, sessionId: claims.sid };
}

export interface DeviceRecord {
  id: string;
  label: string;
  platform: string | null;
  appVersion: string | null;
  current: boolean;
  lastSeenAt: string;
  signedInAt: string;
  biometric: boolean;
}

/** The user's signed-in devices, the current one first, then the most recently seen. */
export function listDevices(
  services: Services,
  userId: string,
  currentSessionId: string,
): DeviceRecord[] {
  const rows = services.db
    .prepare(
      'SELECT * FROM sessions WHERE user_id = ? AND revoked_at IS NULL AND expires_at > ? ORDER BY last_seen_at DESC',
    )
    .all(userId, services.now()) as SessionRow[];
  return rows
    .map((row) => ({
      id: row.id,
      label: row.device_label ?? 'Unknown device',
      platform: row.device_platform,
      appVersion: row.device_version,
      current: row.id === currentSessionId,
      lastSeenAt: new Date(row.last_seen_at).toISOString(),
      signedInAt: new Date(row.created_at).toISOString(),
      biometric: false,
    }))
    .sort((a, b) => Number(b.current) - Number(a.current));
}

/** How many other devices hold a live session for the user (sessions without a device id count one each). */
export function countOtherDevices(services: Services, userId: string, sessionId: string): number {
  const current = liveSession(services, sessionId);
  const rows = services.db
    .prepare(
      'SELECT id, device_id FROM sessions WHERE user_id = ? AND revoked_at IS NULL AND expires_at > ? AND id != ?',
    )
    .all(userId, services.now(), sessionId) as { id: string; device_id: string | null }[];
  const devices = new Set(
    rows
      .filter((row) => row.device_id === null || row.device_id !== current?.device_id)
      .map((row) => row.device_id ?? `session:${row.id}`),
  );
  return devices.size;
}
