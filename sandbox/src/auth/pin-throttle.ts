import { Problem } from '../http/problem';
import type { Services } from '../services';
import { pinLockedMessage } from './messages';

interface AttemptRow {
  failures: number;
  locked_until: number | null;
}

/**
 * Counts a PIN attempt for a phone number before the (slow) check runs, so parallel
 * guesses cannot slip past the limit. Throws 429 while the number is locked.
 * Call `pinAttemptSucceeded` when the PIN was right.
 */
export function beginPinAttempt(services: Services, phone: string): void {
  const { db, settings } = services;
  const now = services.now();
  const row = db
    .prepare('SELECT failures, locked_until FROM pin_attempts WHERE phone = ?')
    .get(phone) as AttemptRow | undefined;
  let failures = row?.failures ?? 0;
  if (row?.locked_until != null) {
    if (row.locked_until > now) {
      const seconds = (row.locked_until - now) / 1000;
      throw Problem.tooManyRequests(pinLockedMessage(seconds), seconds);
    }
    failures = 0;
  }
  failures += 1;
  const lockedUntil =
    failures >= settings.pinMaxFailures ? now + settings.pinLockSeconds * 1000 : null;
  db.prepare(
    `INSERT INTO pin_attempts (phone, failures, locked_until) VALUES (?, ?, ?)
     ON CONFLICT (phone) DO UPDATE SET failures = excluded.failures, locked_until = excluded.locked_until`,
  ).run(phone, failures, lockedUntil);
}

export function pinAttemptSucceeded(services: Services, phone: string): void {
  services.db.prepare('DELETE FROM pin_attempts WHERE phone = ?').run(phone);
}

/**
 * After a wrong PIN: the 429 answer when that attempt used up the allowance, so the
 * person learns of the lock at once; otherwise the route's own refusal.
 */
export function pinAttemptFailed(services: Services, phone: string, refusal: Problem): Problem {
  const row = services.db
    .prepare('SELECT locked_until FROM pin_attempts WHERE phone = ?')
    .get(phone) as { locked_until: number | null } | undefined;
  if (row?.locked_until != null && row.locked_until > services.now()) {
    const seconds = (row.locked_until - services.now()) / 1000;
    return Problem.tooManyRequests(pinLockedMessage(seconds), seconds);
  }
  return refusal;
}
