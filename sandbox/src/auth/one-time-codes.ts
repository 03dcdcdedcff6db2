import { randomInt, randomUUID } from 'node:crypto';
import { Problem } from '../http/problem';
import type { Services } from '../services';
import { CODE_EXPIRED, VERIFICATION_EXPIRED, WRONG_CODE } from './messages';
import { newOpaqueToken, sha256 } from './secrets';

export type CodePurpose = 'register' | 'reset_pin';
export const CODE_PURPOSES: readonly CodePurpose[] = ['register', 'reset_pin'];

function codeHash(id: string, code: string): string {
  return sha256(`${id}:${code}`);
}

/**
 * "Sends" a six-digit code: the sandbox prints it on its console and keeps it for the
 * test control. A new code voids the earlier ones for the same phone and purpose.
 */
export function sendCode(services: Services, phone: string, purpose: CodePurpose): void {
  const { db } = services;
  const now = services.now();
  const id = randomUUID();
  const code = String(randomInt(0, 1_000_000)).padStart(6, '0');
  db.transaction(() => {
    db.prepare(
      'UPDATE otp_codes SET consumed_at = ? WHERE phone = ? AND purpose = ? AND consumed_at IS NULL',
    ).run(now, phone, purpose);
    db.prepare(
      'INSERT INTO otp_codes (id, phone, purpose, code_hash, created_at, expires_at) VALUES (?, ?, ?, ?, ?, ?)',
    ).run(
      id,
      phone,
      purpose,
      codeHash(id, code),
      now,
      now + services.settings.otpTtlSeconds * 1000,
    );
  })();
  const minutes = Math.round(services.settings.otpTtlSeconds / 60);
  const text =
    purpose === 'register'
      ? `Your Tawindo verification code is ${code}. It expires in ${minutes} minutes.`
      : `Your Tawindo PIN reset code is ${code}. It expires in ${minutes} minutes.`;
  services.sms.push({ phone, purpose, code, text, sentAt: now });
  services.log(`[sms] to ${phone}: ${text}`);
}

interface CodeRow {
  id: string;
  code_hash: string;
  attempts: number;
  expires_at: number;
}

/**
 * Checks the latest code for a phone and purpose and, when right, hands out a
 * verification token that the PIN step spends once.
 */
export function verifyCode(
  services: Services,
  phone: string,
  purpose: CodePurpose,
  code: string,
): { verificationToken: string; expiresIn: number } {
  const { db, settings } = services;
  const now = services.now();
  return (
    db.transaction(() => {
      const row = db
        .prepare(
          `SELECT id, code_hash, attempts, expires_at FROM otp_codes
         WHERE phone = ? AND purpose = ? AND consumed_at IS NULL
         ORDER BY created_at DESC LIMIT 1`,
        )
        .get(phone, purpose) as CodeRow | undefined;
      if (!row) throw Problem.validation([WRONG_CODE]);
      if (row.expires_at <= now || row.attempts >= settings.otpMaxAttempts) {
        throw Problem.validation([CODE_EXPIRED]);
      }
      if (codeHash(row.id, code) !== row.code_hash) {
        db.prepare('UPDATE otp_codes SET attempts = attempts + 1 WHERE id = ?').run(row.id);
        // Storing the attempt must survive the refusal, so it is not thrown inside this transaction.
        return null;
      }
      db.prepare('UPDATE otp_codes SET consumed_at = ? WHERE id = ?').run(now, row.id);
      const { token, hash } = newOpaqueToken();
      db.prepare(
        'INSERT INTO verification_tokens (token_hash, phone, purpose, expires_at) VALUES (?, ?, ?, ?)',
      ).run(hash, phone, purpose, now + settings.verificationTtlSeconds * 1000);
      return { verificationToken: token, expiresIn: settings.verificationTtlSeconds };
    })() ?? fail()
  );
}

function fail(): never {
  throw Problem.validation([WRONG_CODE]);
}

/** Spends a verification token; refuses unknown, used and expired ones. */
export function spendVerification(
  services: Services,
  token: string,
): { phone: string; purpose: CodePurpose } {
  const { db } = services;
  const now = services.now();
  const hash = sha256(token);
  const row = db
    .prepare(
      'SELECT phone, purpose, expires_at, used_at FROM verification_tokens WHERE token_hash = ?',
    )
    .get(hash) as
    { phone: string; purpose: CodePurpose; expires_at: number; used_at: number | null } | undefined;
  if (!row || row.used_at !== null || row.expires_at <= now) {
    throw Problem.validation([VERIFICATION_EXPIRED]);
  }
  db.prepare('UPDATE verification_tokens SET used_at = ? WHERE token_hash = ?').run(now, hash);
  return { phone: row.phone, purpose: row.purpose };
}
