import { createHash, createHmac, randomBytes } from 'node:crypto';
import { getMeta, setMeta, type Db } from '../db/database';

export const JWT_SECRET_ENV = 'TAWINDO_SANDBOX_JWT_SECRET';

/**
 * The access-token signing key: the environment setting when given, else a random key
 * made on first start and kept in the database, so tokens outlive a restart.
 */
export function signingKey(db: Db, fromEnv = process.env[JWT_SECRET_ENV]): Buffer {
  if (fromEnv && fromEnv.length > 0) return Buffer.from(fromEnv, 'utf8');
  let stored = getMeta(db, 'jwt_secret');
  if (!stored) {
    stored = randomBytes(32).toString('base64url');
    setMeta(db, 'jwt_secret', stored);
  }
  return Buffer.from(stored, 'base64url');
}

/** An opaque random token for the client, and the digest kept in its place. */
export function newOpaqueToken(): { token: string; hash: string } {
  const token = randomBytes(32).toString('base64url');
  return { token, hash: sha256(token) };
}

export function sha256(text: string): string {
  return createHash('sha256').update(text).digest('hex');
}

/**
 * The digest a replayed write is recognised by. Bodies can carry PINs, and a plain digest of a
 * short PIN is undone by trying every PIN, so the digest is keyed with a random key kept in the
 * database (it must outlive a restart, or a retry after one would look like a new request).
 */
export function requestFingerprint(db: Db, text: string): string {
  let stored = getMeta(db, 'fingerprint_key');
  if (!stored) {
    stored = randomBytes(32).toString('base64url');
    setMeta(db, 'fingerprint_key', stored);
  }
  return createHmac('sha256', Buffer.from(stored, 'base64url')).update(text).digest('hex');
}
