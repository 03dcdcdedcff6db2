import { randomUUID } from 'node:crypto';
import { REFERRAL_POINTS } from './consumer-loyalty';
import { addPoints } from './outlet-access';
import { defaultRoleId, findUserByPhone, newReferralCode, type UserRow } from '../auth/accounts';
import { ACCOUNT_FROZEN, WRONG_CREDENTIALS, WRONG_CURRENT_PIN } from '../auth/messages';
import {
  CODE_PURPOSES,
  sendCode,
  spendVerification,
  verifyCode,
  type CodePurpose,
} from '../auth/one-time-codes';
import { checkAccountPin } from '../auth/account-pin';
import { decoyHash, hashPin, verifyPin } from '../auth/pin-hash';
import { beginPinAttempt, pinAttemptFailed, pinAttemptSucceeded } from '../auth/pin-throttle';
import {
  countOtherDevices,
  endSessionByRefreshToken,
  endSessions,
  rotateRefreshToken,
  startSession,
} from '../auth/sessions';
import { Problem } from '../http/problem';
import { ok, type Area, type RouteContext } from '../http/router';
import { BodyReader } from '../http/validate';

function signedIn(ctx: RouteContext, user: UserRow, userRoleId: string) {
  const { sessionId, tokens } = startSession(ctx.services, user.id, userRoleId, ctx.device);
  return {
    status: 'authenticated',
    tokens,
    userRoleId,
    otherDevices: countOtherDevices(ctx.services, user.id, sessionId),
  };
}

function codeSentMessage(phone: string): string {
  return `We sent a verification code to ${phone}.`;
}

export const authArea: Area = {
  name: 'auth',
  routes: [
    {
      method: 'POST',
      path: '/auth/login',
      access: 'public',
      summary: 'Sign in with phone number and PIN.',
      accepts: 'phone, pin',
      answers: {
        200: '{ status: "authenticated", tokens, userRoleId, otherDevices }',
        401: 'unknown phone or wrong PIN (one generic message)',
        403: 'account frozen',
        422: 'phone or PIN missing or malformed',
        429: 'too many wrong PINs for this phone; `retryAfter` seconds',
      },
      async handle(ctx) {
        const body = new BodyReader(ctx.body);
        const phone = body.phone();
        const pin =
          body.has('pin') && typeof body.raw('pin') === 'string' ? String(body.raw('pin')) : '';
        if (pin === '') body.fail('Enter your PIN.');
        body.done();
        const { services } = ctx;
        beginPinAttempt(services, phone);
        const user = findUserByPhone(services, phone);
        // Unknown numbers are checked against a decoy hash so they take as long as known ones.
        const right = await verifyPin(pin, user?.pin_hash ?? (await decoyHash()));
        if (!user || !right) {
          throw pinAttemptFailed(services, phone, Problem.unauthorized(WRONG_CREDENTIALS));
        }
        pinAttemptSucceeded(services, phone);
        if (user.status === 'frozen') throw Problem.forbidden(ACCOUNT_FROZEN);
        return ok(signedIn(ctx, user, defaultRoleId(services, user.id)));
      },
    },
    {
      method: 'POST',
      path: '/auth/refresh',
      access: 'public',
      summary: 'Trade a refresh token for a new pair; the old refresh token is spent.',
      accepts: 'refreshToken',
      answers: {
        200: '{ tokens: { accessToken, refreshToken } }',
        401: 'refresh token unknown, already used, expired or signed out, or the account frozen',
        422: 'refreshToken missing',
      },
      handle(ctx) {
        const body = new BodyReader(ctx.body);
        const refreshToken = body.text('refreshToken', { missing: 'A refresh token is required.' });
        body.done();
        const { tokens } = rotateRefreshToken(ctx.services, refreshToken, ctx.device);
        return ok({ tokens });
      },
    },
    {
      method: 'POST',
      path: '/auth/logout',
      access: 'public',
      summary: 'End the session the refresh token belongs to. Unknown tokens are fine.',
      accepts: 'refreshToken',
      answers: { 200: '{ signedOut: boolean }' },
      handle(ctx) {
        const body = new BodyReader(ctx.body);
        const token = body.raw('refreshToken');
        const signedOut =
          typeof token === 'string' &&
          token !== '' &&
          endSessionByRefreshToken(ctx.services, token);
        return ok({ signedOut });
      },
    },
    {
      method: 'POST',
      path: '/auth/register',
      access: 'public',
      summary: 'Start a registration: keeps name and referrer, sends a "register" code.',
      accepts: 'phone, fullName, acceptTerms (true), referralCode?',
      answers: {
        200: '{ message, phone, expiresIn }',
        409: 'an account with this phone number exists',
        422: 'name, phone, terms or referral code not acceptable',
      },
      handle(ctx) {
        const { services } = ctx;
        const body = new BodyReader(ctx.body);
        const fullName = body
          .text('fullName', {
            missing: 'Enter your full name.',
            max: 80,
            tooLong: 'Your name can have at most 80 characters.',
          })
          .replace(/\s+/g, ' ');
        if (fullName !== '' && fullName.length < 2)
          body.fail('Your name must have at least 2 characters.');
        const phone = body.phone();
        if (body.raw('acceptTerms') !== true) {
          body.fail('Accept the Terms and Conditions and the Privacy Policy to continue.');
        }
        const referral = body.optionalText('referralCode', 8, 'That referral code is not valid.');
        let referredBy: string | null = null;
        if (referral !== undefined) {
          const referrer = services.db
            .prepare('SELECT id FROM users WHERE referral_code = ?')
            .get(referral.toUpperCase()) as { id: string } | undefined;
          if (!referrer) body.fail('That referral code is not valid.');
          referredBy = referrer?.id ?? null;
        }
        body.done();
        if (findUserByPhone(services, phone)) {
          throw Problem.conflict(
            'An account with this phone number already exists. Sign in, or reset your PIN.',
          );
        }
        services.db
          .prepare(
            `INSERT INTO pending_registrations (phone, full_name, referred_by, created_at) VALUES (?, ?, ?, ?)
             ON CONFLICT (phone) DO UPDATE SET full_name = excluded.full_name,
               referred_by = excluded.referred_by, created_at = excluded.created_at`,
          )
          .run(phone, fullName, referredBy, services.now());
        sendCode(services, phone, 'register');
        return ok({
          message: codeSentMessage(phone),
          phone,
          expiresIn: services.settings.otpTtlSeconds,
        });
      },
    },
    {
      method: 'POST',
      path: '/auth/otp/verify',
      access: 'public',
      summary: 'Check a one-time code; answers a verification token for the PIN step.',
      accepts: 'phone, code, purpose ("register" | "reset_pin")',
      answers: {
        200: '{ verificationToken, expiresIn }',
        403: 'a reset code of an account frozen since it was sent',
        422: 'wrong or expired code, bad purpose, or a reset code of an account closed since',
      },
      handle(ctx) {
        const body = new BodyReader(ctx.body);
        const phone = body.phone();
        const code = body.text('code', { missing: 'Enter the code from the SMS.' });
        const purpose = body.raw('purpose');
        if (!CODE_PURPOSES.includes(purpose as CodePurpose)) {
          body.fail('The purpose must be "register" or "reset_pin".');
        }
        body.done();
        const verified = verifyCode(ctx.services, phone, purpose as CodePurpose, code);
        // Checked only after the right code, so the answer tells a stranger nothing.
        if (purpose === 'reset_pin') resettableAccount(ctx, phone);
        return ok(verified);
      },
    },
    {
      method: 'POST',
      path: '/auth/pin',
      access: 'public',
      summary:
        'Set the PIN after a verified code: creates the account or replaces a forgotten PIN, and signs in.',
      accepts: 'verificationToken, pin',
      answers: {
        200: '{ status: "authenticated", tokens, userRoleId, otherDevices }',
        403: 'the account has no role to sign in with, or was frozen since the code',
        409: 'the phone number was registered meanwhile',
        422: 'PIN not 4–6 digits, verification unknown/used/expired, the registration is gone, or the account was closed since the code',
      },
      async handle(ctx) {
        const { services } = ctx;
        const body = new BodyReader(ctx.body);
        const token = body.text('verificationToken', {
          missing: 'Your verification has expired. Please start again.',
        });
        const pin = body.pin('pin', 'PIN');
        body.done();
        const pinHash = await hashPin(pin);
        const { db } = services;
        // Everything from spending the token to starting the session happens in one step.
        return ok(
          db.transaction(() => {
            const { phone, purpose } = spendVerification(services, token);
            if (purpose === 'register') return register(ctx, phone, pinHash);
            const user = resettableAccount(ctx, phone);
            db.prepare('UPDATE users SET pin_hash = ?, pin_change_required = 0 WHERE id = ?').run(
              pinHash,
              user.id,
            );
            // Whoever knew the old PIN is signed out everywhere.
            endSessions(services, 'user_id = ?', [user.id]);
            pinAttemptSucceeded(services, phone);
            return signedIn(ctx, user, defaultRoleId(services, user.id));
          })(),
        );
      },
    },
    {
      method: 'POST',
      path: '/auth/pin/reset',
      access: 'public',
      summary:
        'Ask for a "reset_pin" code. Answers alike whether or not the number has an account.',
      accepts: 'phone',
      answers: { 200: '{ message, phone, expiresIn }', 422: 'phone missing or malformed' },
      handle(ctx) {
        const { services } = ctx;
        const body = new BodyReader(ctx.body);
        const phone = body.phone();
        body.done();
        const user = findUserByPhone(services, phone);
        // A frozen account gets no code, and the answer is the same, so it reveals nothing.
        if (user?.status === 'active') sendCode(services, phone, 'reset_pin');
        else if (user) services.log(`[sms] account of ${phone} is frozen; no reset code sent`);
        else services.log(`[sms] no account for ${phone}; no reset code sent`);
        return ok({
          message: codeSentMessage(phone),
          phone,
          expiresIn: services.settings.otpTtlSeconds,
        });
      },
    },
    {
      method: 'PUT',
      path: '/auth/pin',
      access: 'user',
      summary: 'Change the PIN knowing the current (or temporary) one; clears pinChangeRequired.',
      accepts: 'currentPin, newPin',
      answers: {
        200: '{ message }',
        422: 'current PIN wrong, new PIN not 4–6 digits or equal to the current one',
        429: 'too many wrong PINs for this account',
      },
      async handle(ctx) {
        const { services } = ctx;
        const auth = ctx.user();
        const body = new BodyReader(ctx.body);
        const currentPin =
          typeof body.raw('currentPin') === 'string' ? String(body.raw('currentPin')) : '';
        if (currentPin === '') body.fail('Enter your current PIN.');
        const newPin = body.pin('newPin', 'new PIN');
        if (currentPin !== '' && newPin === currentPin) {
          body.fail('Choose a different PIN from the current one.');
        }
        body.done();
        const user = services.db
          .prepare('SELECT * FROM users WHERE id = ?')
          .get(auth.userId) as UserRow;
        beginPinAttempt(services, user.phone);
        if (!(await verifyPin(currentPin, user.pin_hash))) {
          throw pinAttemptFailed(services, user.phone, Problem.validation([WRONG_CURRENT_PIN]));
        }
        pinAttemptSucceeded(services, user.phone);
        const pinHash = await hashPin(newPin);
        services.db
          .prepare('UPDATE users SET pin_hash = ?, pin_change_required = 0 WHERE id = ?')
          .run(pinHash, user.id);
        return ok({ message: 'Your PIN has been changed.' });
      },
    },
    {
      method: 'POST',
      path: '/auth/pin/verify',
      access: 'user',
      summary:
        'Check the account PIN (counted against the sign-in lock). Spends and cash-outs carry the PIN themselves; this only answers whether it is right.',
      accepts: 'pin',
      answers: {
        200: '{ verified: true }',
        422: 'a wrong or missing PIN',
        429: 'too many wrong PINs for this account',
      },
      async handle(ctx) {
        const body = new BodyReader(ctx.body);
        const pin = body.raw('pin');
        body.done();
        await checkAccountPin(ctx.services, ctx.user().userId, pin);
        return ok({ verified: true });
      },
    },
  ],
};

/**
 * The account a PIN reset for `phone` is for. An account frozen or closed since the code was
 * sent is refused, so a reset never lets it back in.
 */
function resettableAccount(ctx: RouteContext, phone: string): UserRow {
  const user = findUserByPhone(ctx.services, phone);
  if (!user) throw Problem.validation(['There is no account for this phone number.']);
  if (user.status !== 'active') throw Problem.forbidden(ACCOUNT_FROZEN);
  return user;
}

/** Turns a verified registration into a consumer account and signs it in. */
function register(ctx: RouteContext, phone: string, pinHash: string) {
  const { services } = ctx;
  const { db } = services;
  if (findUserByPhone(services, phone)) {
    throw Problem.conflict(
      'An account with this phone number already exists. Sign in, or reset your PIN.',
    );
  }
  const pending = db
    .prepare('SELECT full_name, referred_by FROM pending_registrations WHERE phone = ?')
    .get(phone) as { full_name: string; referred_by: string | null } | undefined;
  if (!pending) throw Problem.validation(['Your registration has expired. Please start again.']);
  const userId = randomUUID();
  const userRoleId = randomUUID();
  const now = new Date(services.now()).toISOString();
  db.prepare(
    `INSERT INTO users (id, phone, full_name, pin_hash, referral_code, referred_by, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    userId,
    phone,
    pending.full_name,
    pinHash,
    newReferralCode(services),
    pending.referred_by,
    now,
  );
  db.prepare(
    `INSERT INTO user_roles (id, user_id, role, activated, is_default, created_at)
     VALUES (?, ?, 'consumer', 1, 1, ?)`,
  ).run(userRoleId, userId, now);
  db.prepare('DELETE FROM pending_registrations WHERE phone = ?').run(phone);
  if (pending.referred_by) {
    addPoints(services, {
      userId: pending.referred_by,
      delta: REFERRAL_POINTS,
      kind: 'referral',
      orgId: null,
      referenceId: userId,
    });
  }
  const user = findUserByPhone(services, phone)!;
  return signedIn(ctx, user, userRoleId);
}
