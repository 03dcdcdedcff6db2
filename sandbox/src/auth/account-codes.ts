import { randomInt, randomUUID } from 'node:crypto';
import { Problem } from '../http/problem';
import type { Services } from '../services';
import { CODE_EXPIRED, WRONG_CODE } from './messages';
import { sha256 } from './secrets';

/** What a signed-in user confirms with a code sent to the registered number. */
export type AccountCodePurpose = 'change_pin' | 'change_phone';

export const ASK_FOR_A_CODE = 'Ask for a verification code first.';

function codeHash(id: string, code: string): string {
  return sha256(`${id}:${code}`);
}

function lastDigits(phone: string): string {
  return phone.slice(-3);
}

/**
 * "Sends" a six-digit code to the user's registered number: printed on the console and kept
 * for the test control, like every sandbox SMS. A new code voids the earlier ones.
 */
export function sendAccountCode(
  services: Services,
  userId: string,
  phone: string,
  purpose: AccountCodePurpose,
): string {
  const { db } = services;
  const now = services.now();
  const id = randomUUID();
  const code = String(randomInt(0, 1_000_000)).padStart(6, '0');
  db.transaction(() => {
    db.prepare(
      'UPDATE account_codes SET consumed_at = ? WHERE user_id = ? AND purpose = ? AND consumed_at IS NULL',
    ).run(now, userId, purpose);
    db.prepare(
      `INSERT INTO account_codes (id, user_id, purpose, phone, code_hash, created_at, expires_at)
       VALUES (?, ?, ?, ?, ?, ?, ?)`,
    ).run(
      id,
      userId,
      purpose,
      phone,
      codeHash(id, code),
      now,
      now + services.settings.otpTtlSeconds * 1000,
    );
  })();
  const minutes = Math.round(services.settings.otpTtlSeconds / 60);
  const action = purpose === 'change_pin' ? 'change your PIN' : 'change your phone number';
  const text = `Your Tawindo code to ${action} is ${code}. It expires in ${minutes} minutes. Never share it.`;
  services.sms.push({ phone, purpose, code, text, sentAt: now });
  services.log(`[sms] to ${phone}: ${text}`);
  return purpose === 'change_pin'
    ? `We sent a verification code to your phone ending in ${lastDigits(phone)}.`
    : `We sent a verification code to your current number ending in ${lastDigits(phone)}.`;
}

interface CodeRow {
  id: string;
  phone: string;
  code_hash: string;
  attempts: number;
  expires_at: number;
}

/**
 * Checks the latest code of a purpose. A wrong guess is counted and refused; the right one is
 * handed back unspent, so the caller spends it with `spendAccountCode` only once the change
 * itself is accepted (a refused new number does not cost the user a fresh code).
 */
export function checkAccountCode(
  services: Services,
  userId: string,
  purpose: AccountCodePurpose,
  code: string,
): { id: string; phone: string } {
  const { db, settings } = services;
  const row = db
    .prepare(
      `SELECT id, phone, code_hash, attempts, expires_at FROM account_codes
       WHERE user_id = ? AND purpose = ? AND consumed_at IS NULL
       ORDER BY created_at DESC LIMIT 1`,
    )
    .get(userId, purpose) as CodeRow | undefined;
  if (!row) throw Problem.validation([ASK_FOR_A_CODE]);
  if (row.expires_at <= services.now() || row.attempts >= settings.otpMaxAttempts) {
    throw Problem.validation([CODE_EXPIRED]);
  }
  if (codeHash(row.id, code) !== row.code_hash) {
    db.prepare('UPDATE account_codes SET attempts = attempts + 1 WHERE id = ?').run(row.id);
    throw Problem.validation([WRONG_CODE]);
  }
  return { id: row.id, phone: row.phone };
}

/** Spends a checked code; a code spent meanwhile (two tries at once) is refused. */
export function spendAccountCode(services: Services, id: string): void {
  const { changes } = services.db
    .prepare('UPDATE account_codes SET consumed_at = ? WHERE id = ? AND consumed_at IS NULL')
    .run(services.now(), id);
  if (changes === 0) throw Problem.validation([ASK_FOR_A_CODE]);
}
