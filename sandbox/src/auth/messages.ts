// Texts the sign-in views show as they are; browser tests look for them.

/** Unknown phone numbers and wrong PINs get the same answer, so accounts cannot be discovered. */
export const WRONG_CREDENTIALS = 'Wrong phone number or PIN.';

export function pinLockedMessage(retryAfterSeconds: number): string {
  const minutes = Math.max(1, Math.ceil(retryAfterSeconds / 60));
  return `Too many wrong PIN attempts. Try again in ${minutes} minute${minutes === 1 ? '' : 's'}.`;
}

export const ACCOUNT_FROZEN = 'This account is frozen. Contact Tawindo support to reactivate it.';
export const SIGN_IN_REQUIRED = 'Sign in to continue.';
export const WRONG_CODE = 'That code is not right. Check the SMS and try again.';
export const CODE_EXPIRED = 'That code has expired. Ask for a new one.';
export const VERIFICATION_EXPIRED = 'Your verification has expired. Please start again.';
export const WRONG_CURRENT_PIN = 'Your current PIN is not right.';
