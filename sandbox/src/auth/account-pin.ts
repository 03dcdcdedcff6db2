import { Problem } from '../http/problem';
import { WRONG_ACCOUNT_PIN } from '../routes/account-settings';
import type { Services } from '../services';
import { verifyPin } from './pin-hash';
import { beginPinAttempt, pinAttemptFailed, pinAttemptSucceeded } from './pin-throttle';

/**
 * Checks the account PIN a write carries (points spends, card changes, cash-outs), counted
 * against the same lock as sign-in so a PIN cannot be guessed through these routes.
 */
export async function checkAccountPin(
  services: Services,
  userId: string,
  pin: unknown,
): Promise<void> {
  if (typeof pin !== 'string' || pin === '') throw Problem.validation(['Enter your PIN.']);
  const user = services.db.prepare('SELECT phone, pin_hash FROM users WHERE id = ?').get(userId) as
    { phone: string; pin_hash: string } | undefined;
  if (!user) throw Problem.unauthorized('Sign in again.');
  beginPinAttempt(services, user.phone);
  if (!(await verifyPin(pin, user.pin_hash))) {
    throw pinAttemptFailed(services, user.phone, Problem.validation([WRONG_ACCOUNT_PIN]));
  }
  pinAttemptSucceeded(services, user.phone);
}
