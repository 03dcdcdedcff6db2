import {
  checkAccountCode,
  sendAccountCode,
  spendAccountCode,
  type AccountCodePurpose,
} from '../auth/account-codes';
import { kioskLocation, moveNeighborhood } from './kiosk-account';
import { setStorefrontImages, storefrontImages } from './kiosk-parcel-centre';
import { findUser, findUserByPhone, type UserRow } from '../auth/accounts';
import { hashPin, verifyPin } from '../auth/pin-hash';
import { beginPinAttempt, pinAttemptFailed, pinAttemptSucceeded } from '../auth/pin-throttle';
import { endSessions, SESSION_EXPIRED } from '../auth/sessions';
import { claimUsername, isUsername, outletUsername, userUsername } from '../auth/usernames';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { ok, type Area, type RouteContext } from '../http/router';
import { BodyReader } from '../http/validate';
import { homeOf } from './consumer-addresses';
import { causesSupported, customerLocation, updateCustomerLocation } from './consumer-home';
import { kioskCaller } from './kiosk-access';

// The signed-in user's own settings: notification channels, handles, PIN and phone changes
// confirmed by SMS, freezing and closing the account, and the legal documents.

export const WRONG_ACCOUNT_PIN = 'That PIN is not right.';
export const SAME_PIN = 'Choose a different PIN from the current one.';
export const SAME_PHONE = 'That is already your phone number.';
export const PHONE_IN_USE = 'That phone number belongs to another Tawindo account.';
export const USERNAME_RULE = 'A username has 3 to 30 lower-case letters and digits, nothing else.';
export const NOT_A_CONSUMER = 'Only customer accounts have a customer profile.';
export const OWNER_ONLY = "Only the retailer owner can change the outlet's settings.";

const PREF_NAMES = ['in_app', 'push', 'sms'] as const;
type PrefName = (typeof PREF_NAMES)[number];
type Prefs = Record<PrefName, boolean>;

function caller(ctx: RouteContext): UserRow {
  const user = findUser(ctx.services, ctx.user().userId);
  if (!user) throw Problem.unauthorized(SESSION_EXPIRED);
  return user;
}

function prefsOf(db: Db, userId: string): Prefs {
  const row = db
    .prepare('SELECT in_app, push, sms FROM notification_prefs WHERE user_id = ?')
    .get(userId) as Record<PrefName, number> | undefined;
  // Every channel is on until the user turns one off.
  return {
    in_app: row ? row.in_app === 1 : true,
    push: row ? row.push === 1 : true,
    sms: row ? row.sms === 1 : true,
  };
}

function readUsername(ctx: RouteContext): string {
  const body = new BodyReader(ctx.body);
  const raw = body.raw('username');
  if (typeof raw !== 'string' || !isUsername(raw)) body.fail(USERNAME_RULE);
  body.done();
  return raw as string;
}

function consumerProfile(ctx: RouteContext) {
  const auth = ctx.user();
  const { db } = ctx.services;
  const role = db
    .prepare('SELECT role FROM user_roles WHERE id = ? AND user_id = ?')
    .get(auth.userRoleId, auth.userId) as { role: string } | undefined;
  if (role?.role !== 'consumer') throw Problem.forbidden(NOT_A_CONSUMER);
  const user = caller(ctx);
  return {
    id: user.id,
    fullName: user.full_name,
    phone: user.phone,
    avatarUrl: user.avatar_url,
    username: userUsername(db, user.id),
    referralCode: user.referral_code,
    ...customerLocation(db, user.id),
    ...homeOf(db, user.id),
    causesSupported: causesSupported(db, user.id),
  };
}

function requestCode(ctx: RouteContext, purpose: AccountCodePurpose) {
  const user = caller(ctx);
  return ok({ message: sendAccountCode(ctx.services, user.id, user.phone, purpose) });
}

/** Checks the account PIN for freezing or closing; wrong ones count towards the PIN lock. */
async function confirmPin(ctx: RouteContext, user: UserRow): Promise<void> {
  const body = new BodyReader(ctx.body);
  const pin = typeof body.raw('pin') === 'string' ? String(body.raw('pin')) : '';
  if (pin === '') body.fail('Enter your PIN.');
  body.done();
  const { services } = ctx;
  beginPinAttempt(services, user.phone);
  if (!(await verifyPin(pin, user.pin_hash))) {
    throw pinAttemptFailed(services, user.phone, Problem.validation([WRONG_ACCOUNT_PIN]));
  }
  pinAttemptSucceeded(services, user.phone);
}

const PIN_ANSWERS = {
  422: 'PIN missing or wrong',
  429: 'too many wrong PINs for this account; `retryAfter` seconds',
};

export const accountSettingsArea: Area = {
  name: 'account',
  routes: [
    {
      method: 'GET',
      path: '/me/notification-prefs',
      access: 'user',
      summary: 'Which notification channels are on.',
      answers: { 200: '{ in_app, push, sms }' },
      handle(ctx) {
        return ok(prefsOf(ctx.services.db, caller(ctx).id));
      },
    },
    {
      method: 'PUT',
      path: '/me/notification-prefs',
      access: 'user',
      summary: 'Turn channels on or off; members left out stay as they are.',
      accepts: 'in_app?, push?, sms? (booleans; at least one)',
      answers: { 200: '{ in_app, push, sms }', 422: 'no channel, an unknown one or not a boolean' },
      handle(ctx) {
        const user = caller(ctx);
        const body = new BodyReader(ctx.body);
        const given = Object.keys((ctx.body ?? {}) as Record<string, unknown>);
        if (given.length === 0) body.fail('Say which channel to change.');
        const next = prefsOf(ctx.services.db, user.id);
        for (const name of given) {
          const value = body.raw(name);
          if (!PREF_NAMES.includes(name as PrefName)) body.fail(`There is no channel ${name}.`);
          else if (typeof value !== 'boolean') body.fail(`${name} must be true or false.`);
          else next[name as PrefName] = value;
        }
        body.done();
        ctx.services.db
          .prepare(
            `INSERT INTO notification_prefs (user_id, in_app, push, sms) VALUES (?, ?, ?, ?)
             ON CONFLICT (user_id) DO UPDATE SET in_app = excluded.in_app, push = excluded.push,
               sms = excluded.sms`,
          )
          .run(user.id, Number(next.in_app), Number(next.push), Number(next.sms));
        return ok(next);
      },
    },
    {
      method: 'POST',
      path: '/me/pin/request-otp',
      access: 'user',
      summary: 'Send a code to the registered number before a PIN change.',
      answers: { 200: '{ message }' },
      handle: (ctx) => requestCode(ctx, 'change_pin'),
    },
    {
      method: 'PUT',
      path: '/me/pin',
      access: 'user',
      summary: 'Change the PIN with the code sent to the registered number.',
      accepts: 'otp, newPin',
      answers: {
        200: '{ message }',
        422: 'code missing, wrong, expired or not asked for; new PIN not 4–6 digits or unchanged',
      },
      async handle(ctx) {
        const { services } = ctx;
        const user = caller(ctx);
        const body = new BodyReader(ctx.body);
        const otp = body.text('otp', { missing: 'Enter the code from the SMS.' });
        const newPin = body.pin('newPin', 'new PIN');
        body.done();
        const code = checkAccountCode(services, user.id, 'change_pin', otp);
        if (await verifyPin(newPin, user.pin_hash)) throw Problem.validation([SAME_PIN]);
        const pinHash = await hashPin(newPin);
        services.db.transaction(() => {
          spendAccountCode(services, code.id);
          services.db
            .prepare('UPDATE users SET pin_hash = ?, pin_change_required = 0 WHERE id = ?')
            .run(pinHash, user.id);
        })();
        pinAttemptSucceeded(services, user.phone);
        return ok({ message: 'Your PIN has been changed.' });
      },
    },
    {
      method: 'POST',
      path: '/me/phone/request-otp',
      access: 'user',
      summary: 'Send a code to the current number before a phone number change.',
      answers: { 200: '{ message }' },
      handle: (ctx) => requestCode(ctx, 'change_phone'),
    },
    {
      method: 'PUT',
      path: '/me/phone',
      access: 'user',
      summary: 'Move the account to a new number with the code sent to the current one.',
      accepts: 'otp, newPhone',
      answers: {
        200: '{ message, phone }',
        409: 'the new number belongs to another account',
        422: 'code missing, wrong, expired or not asked for; number malformed or unchanged',
      },
      handle(ctx) {
        const { services } = ctx;
        const user = caller(ctx);
        const body = new BodyReader(ctx.body);
        const otp = body.text('otp', { missing: 'Enter the code from the SMS.' });
        const newPhone = body.phone('newPhone');
        body.done();
        const code = checkAccountCode(services, user.id, 'change_phone', otp);
        if (newPhone === user.phone) throw Problem.validation([SAME_PHONE]);
        if (findUserByPhone(services, newPhone)) throw Problem.conflict(PHONE_IN_USE);
        services.db.transaction(() => {
          spendAccountCode(services, code.id);
          services.db.prepare('UPDATE users SET phone = ? WHERE id = ?').run(newPhone, user.id);
        })();
        return ok({ message: `Your phone number is now ${newPhone}.`, phone: newPhone });
      },
    },
    {
      method: 'POST',
      path: '/me/freeze',
      access: 'user',
      summary: 'Freeze the account until support reactivates it; ends every session.',
      accepts: 'pin',
      answers: { 200: '{ message }', ...PIN_ANSWERS },
      async handle(ctx) {
        const { services } = ctx;
        const user = caller(ctx);
        await confirmPin(ctx, user);
        services.db.transaction(() => {
          services.db.prepare("UPDATE users SET status = 'frozen' WHERE id = ?").run(user.id);
          endSessions(services, 'user_id = ?', [user.id]);
        })();
        return ok({ message: 'Your account is frozen. Contact Tawindo support to reactivate it.' });
      },
    },
    {
      method: 'DELETE',
      path: '/me',
      access: 'user',
      summary: 'Close the account for good: ends every session and frees the number; records stay.',
      accepts: 'pin',
      answers: { 200: '{ message }', ...PIN_ANSWERS },
      async handle(ctx) {
        const { services } = ctx;
        const { db } = services;
        const user = caller(ctx);
        await confirmPin(ctx, user);
        db.transaction(() => {
          endSessions(services, 'user_id = ?', [user.id]);
          db.prepare(
            'INSERT INTO closed_accounts (user_id, phone, closed_at) VALUES (?, ?, ?)',
          ).run(user.id, user.phone, services.now());
          // Sales and orders keep pointing at the row; the person behind it is gone from it.
          db.prepare(
            `UPDATE users SET phone = ?, full_name = 'Closed account', avatar_url = NULL,
               pin_hash = 'closed', status = 'frozen' WHERE id = ?`,
          ).run(`closed:${user.id}`, user.id);
          db.prepare('DELETE FROM usernames WHERE user_id = ?').run(user.id);
          db.prepare('DELETE FROM notification_prefs WHERE user_id = ?').run(user.id);
          db.prepare('DELETE FROM media_files WHERE owner_user_id = ?').run(user.id);
        })();
        return ok({ message: 'Your account is closed.' });
      },
    },
    {
      method: 'GET',
      path: '/consumer/profile',
      access: 'user',
      summary: "The customer's profile with the username other users find them by.",
      answers: {
        200: '{ id, fullName, phone, avatarUrl, username, referralCode }',
        403: NOT_A_CONSUMER,
      },
      handle(ctx) {
        return ok(consumerProfile(ctx));
      },
    },
    {
      method: 'PATCH',
      path: '/consumer/profile',
      access: 'user',
      summary: "Set the customer's username, or where the customer shops from.",
      accepts:
        'username (3–30 lower-case letters and digits), or neighborhoodId, or lat and lng (a pin)',
      answers: {
        200: 'the profile, as GET /consumer/profile',
        403: NOT_A_CONSUMER,
        409: 'the username is taken',
        422: 'username not 3–30 lower-case letters and digits; unknown area; position out of range',
      },
      handle(ctx) {
        const profile = consumerProfile(ctx);
        const { db } = ctx.services;
        if (!updateCustomerLocation(db, profile.id, new BodyReader(ctx.body))) {
          claimUsername(db, { userId: profile.id }, readUsername(ctx));
        }
        return ok(consumerProfile(ctx));
      },
    },
    {
      method: 'PATCH',
      path: '/kiosk/me',
      access: 'user',
      summary:
        "Set the outlet's public handle or move it to another neighbourhood (the owner only); a move into another town waits for an admin.",
      accepts:
        'username (3–30 lower-case letters and digits), neighborhoodId, images (the close-up then the building)',
      answers: {
        200: '{ id, name, username, neighborhood, pendingNeighborhood, images }',
        403: 'not a counter account, or not its owner',
        409: 'the username is taken',
        422: 'username not 3–30 lower-case letters and digits, or an unknown neighbourhood',
      },
      handle(ctx) {
        const counter = kioskCaller(ctx);
        if (counter.role !== 'kiosk_owner') throw Problem.forbidden(OWNER_ONLY);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        if (body.has('neighborhoodId')) {
          const id = body.raw('neighborhoodId');
          if (typeof id !== 'string' || id === '')
            throw Problem.validation(['Choose a neighbourhood.']);
          db.transaction(() => moveNeighborhood(db, counter.orgId, id))();
        }
        if (body.has('images')) {
          const images = body.raw('images');
          if (
            !Array.isArray(images) ||
            images.length !== 2 ||
            !images.every((i) => typeof i === 'string' && /^(\/v1\/media\/|https:\/\/)/.test(i))
          ) {
            throw Problem.validation([
              'Send both storefront photos: the close-up, then the building.',
            ]);
          }
          setStorefrontImages(db, counter.orgId, images as string[]);
        }
        if ((!body.has('neighborhoodId') && !body.has('images')) || body.has('username')) {
          claimUsername(db, { orgId: counter.orgId }, readUsername(ctx));
        }
        return ok({
          id: counter.orgId,
          name: counter.orgName,
          username: outletUsername(db, counter.orgId),
          ...kioskLocation(db, counter.orgId),
          images: storefrontImages(db, counter.orgId),
        });
      },
    },
    {
      method: 'GET',
      path: '/agreements/:name',
      access: 'public',
      summary: 'A legal document the user accepted at sign-up: "terms" or "privacy".',
      answers: {
        200: '{ name, title, summary, version, sections: [{ title, items }] }',
        404: 'no such document',
      },
      handle(ctx) {
        const row = ctx.services.db
          .prepare('SELECT name, title, summary, version, sections FROM agreements WHERE name = ?')
          .get(ctx.params.name) as
          | { name: string; title: string; summary: string; version: string; sections: string }
          | undefined;
        if (!row) throw Problem.notFound('There is no such document.');
        return ok({ ...row, sections: JSON.parse(row.sections) as unknown });
      },
    },
  ],
};
