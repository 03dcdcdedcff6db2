import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { WRONG_CREDENTIALS } from '../auth/messages';
import { signAccessToken } from '../auth/jwt';
import { personas } from '../seed/personas';
import { claimsOf, startHarness, type Harness } from '../test/harness';

let h: Harness;

beforeEach(async () => {
  h = await startHarness();
});
afterEach(() => h.close());

const DEVICE_A = 'a'.repeat(32);
const DEVICE_B = 'b'.repeat(32);

async function code(phone: string): Promise<string> {
  const result = await h.call('GET', `/_sandbox/otp?phone=${encodeURIComponent(phone)}`);
  expect(result.status).toBe(200);
  return result.body.data.code as string;
}

describe('sign-in', () => {
  it('signs in with phone and PIN and issues a token for the default role', async () => {
    const login = await h.login(personas.kioskOwner);
    expect(login).toMatchObject({
      status: 'authenticated',
      otherDevices: 0,
      userRoleId: 'role-amina-owner',
    });
    const claims = claimsOf(login.tokens.accessToken);
    expect(claims).toMatchObject({
      sub: personas.kioskOwner.userId,
      userRoleId: 'role-amina-owner',
    });
    expect((claims.exp as number) - (claims.iat as number)).toBe(15 * 60);

    const me = await h.call('GET', '/me', { token: login.tokens.accessToken });
    expect(me.body.data).toMatchObject({
      id: personas.kioskOwner.userId,
      fullName: 'Amina Wanjiru',
      phone: '+254700000001',
      userRoleId: 'role-amina-owner',
      activeRole: { role: 'kiosk_owner', orgName: "Amina's Duka", isActive: true },
      pinChangeRequired: false,
    });
    expect(me.body.data).not.toHaveProperty('importedFrom');
  });

  it('accepts the phone number in national form', async () => {
    const result = await h.call('POST', '/auth/login', {
      body: { phone: '0700 000 003', pin: '1234' },
    });
    expect(result.status).toBe(200);
  });

  it('answers an unknown phone and a wrong PIN alike', async () => {
    const unknown = await h.call('POST', '/auth/login', {
      body: { phone: '+254799999999', pin: '1234' },
    });
    const wrong = await h.call('POST', '/auth/login', {
      body: { phone: personas.consumer.phone, pin: '9999' },
    });
    expect(unknown.status).toBe(401);
    expect(wrong.status).toBe(401);
    expect(unknown.body).toEqual(wrong.body);
    expect(wrong.body.detail).toBe(WRONG_CREDENTIALS);
  });

  it('locks a phone after five wrong PINs, also against the right one, until the lock runs out', async () => {
    const attempt = (pin: string) =>
      h.call('POST', '/auth/login', { body: { phone: personas.consumer.phone, pin } });
    for (let i = 0; i < 4; i += 1) expect((await attempt('0000')).status).toBe(401);
    const fifth = await attempt('0000');
    expect(fifth.status).toBe(429);
    expect(fifth.body.detail).toBe('Too many wrong PIN attempts. Try again in 5 minutes.');
    expect(fifth.body.retryAfter).toBe(300);
    expect(fifth.headers.get('retry-after')).toBe('300');

    h.advance(4 * 60 * 1000);
    const stillLocked = await attempt('1234');
    expect(stillLocked.status).toBe(429);
    expect(stillLocked.body.detail).toBe('Too many wrong PIN attempts. Try again in 1 minute.');

    h.advance(60 * 1000);
    expect((await attempt('1234')).status).toBe(200);
    // A success starts the count again.
    for (let i = 0; i < 4; i += 1) expect((await attempt('0000')).status).toBe(401);
  });

  it('locks unknown numbers the same way, so the lock does not reveal accounts', async () => {
    for (let i = 0; i < 4; i += 1) {
      await h.call('POST', '/auth/login', { body: { phone: '+254799999999', pin: '0000' } });
    }
    const fifth = await h.call('POST', '/auth/login', {
      body: { phone: '+254799999999', pin: '0000' },
    });
    expect(fifth.status).toBe(429);
  });

  it('counts parallel wrong guesses before checking them', async () => {
    const results = await Promise.all(
      Array.from({ length: 8 }, () =>
        h.call('POST', '/auth/login', { body: { phone: personas.consumer.phone, pin: '0000' } }),
      ),
    );
    // The guesses past the fifth are refused before any PIN is checked.
    expect(results.every((r) => r.status === 401 || r.status === 429)).toBe(true);
    expect(results.filter((r) => r.status === 429).length).toBeGreaterThanOrEqual(3);
    const right = await h.call('POST', '/auth/login', {
      body: { phone: personas.consumer.phone, pin: '1234' },
    });
    expect(right.status).toBe(429);
  });

  it('counts other devices and replaces the earlier session of the same device', async () => {
    await h.login(personas.consumer, DEVICE_A);
    expect((await h.login(personas.consumer, DEVICE_B)).otherDevices).toBe(1);
    const again = await h.login(personas.consumer, DEVICE_B);
    expect(again.otherDevices).toBe(1);
    const devices = await h.call('GET', '/me/devices', { token: again.tokens.accessToken });
    expect(devices.body.data.devices).toHaveLength(2);
    expect(devices.body.data.devices[0]).toMatchObject({
      current: true,
      label: 'Linux computer (app)',
    });

    const signOut = await h.call('POST', '/me/devices/sign-out-others', {
      token: again.tokens.accessToken,
    });
    expect(signOut.body.data).toMatchObject({
      signedOut: 1,
      message: 'Signed out of 1 other device.',
    });
    expect((await h.login(personas.consumer, DEVICE_B)).otherDevices).toBe(0);
  });
});

describe('tokens', () => {
  it('rotates the refresh token and refuses the spent one', async () => {
    const { tokens } = await h.login(personas.consumer);
    const renewed = await h.call('POST', '/auth/refresh', {
      body: { refreshToken: tokens.refreshToken },
    });
    expect(renewed.status).toBe(200);
    const next = renewed.body.data.tokens;
    expect(next.refreshToken).not.toBe(tokens.refreshToken);
    expect(claimsOf(next.accessToken).userRoleId).toBe(claimsOf(tokens.accessToken).userRoleId);

    const reused = await h.call('POST', '/auth/refresh', {
      body: { refreshToken: tokens.refreshToken },
    });
    expect(reused.status).toBe(401);
    const unknown = await h.call('POST', '/auth/refresh', { body: { refreshToken: 'nope' } });
    expect(unknown.status).toBe(401);
    expect(
      (await h.call('POST', '/auth/refresh', { body: { refreshToken: next.refreshToken } })).status,
    ).toBe(200);
  });

  it('refuses an expired access token, which the refresh token then renews', async () => {
    const { tokens } = await h.login(personas.consumer);
    h.advance(15 * 60 * 1000);
    expect((await h.call('GET', '/me', { token: tokens.accessToken })).status).toBe(401);
    const renewed = await h.call('POST', '/auth/refresh', {
      body: { refreshToken: tokens.refreshToken },
    });
    expect(
      (await h.call('GET', '/me', { token: renewed.body.data.tokens.accessToken })).status,
    ).toBe(200);
  });

  it.each([
    [
      'a changed payload',
      (t: string) =>
        t.replace(
          /\.[^.]+\./,
          `.${Buffer.from('{"sub":"user-grace","userRoleId":"role-grace-admin","sid":"x","exp":9999999999}').toString('base64url')}.`,
        ),
    ],
    [
      '"alg: none"',
      (t: string) =>
        `${Buffer.from('{"alg":"none","typ":"JWT"}').toString('base64url')}.${t.split('.')[1]}.`,
    ],
    [
      'another signing key',
      (t: string) => signAccessToken(claimsOf(t) as never, Buffer.from('other key')),
    ],
  ])('refuses a token with %s', async (_case, forge) => {
    const { tokens } = await h.login(personas.consumer);
    expect((await h.call('GET', '/me', { token: forge(tokens.accessToken) })).status).toBe(401);
  });

  it('ends the session at logout: both tokens stop working', async () => {
    const { tokens } = await h.login(personas.consumer);
    const out = await h.call('POST', '/auth/logout', {
      body: { refreshToken: tokens.refreshToken },
    });
    expect(out.body.data).toEqual({ signedOut: true });
    expect((await h.call('GET', '/me', { token: tokens.accessToken })).status).toBe(401);
    expect(
      (await h.call('POST', '/auth/refresh', { body: { refreshToken: tokens.refreshToken } }))
        .status,
    ).toBe(401);
  });
});

describe('roles', () => {
  it('switches the two-role user to the counter and remembers it for the next sign-in', async () => {
    const { tokens } = await h.login(personas.twoRoles);
    const roles = await h.call('GET', '/me/roles', { token: tokens.accessToken });
    expect(
      roles.body.data.map((r: { role: string; isActive: boolean }) => [r.role, r.isActive]),
    ).toEqual([
      ['consumer', true],
      ['kiosk_owner', false],
    ]);
    expect(roles.body.meta.pagination.total).toBe(2);

    const switched = await h.call('POST', '/me/switch-role', {
      token: tokens.accessToken,
      body: { userRoleId: 'role-hassan-owner', refreshToken: tokens.refreshToken },
    });
    expect(switched.status).toBe(200);
    const next = switched.body.data.tokens;
    expect(claimsOf(next.accessToken).userRoleId).toBe('role-hassan-owner');
    const me = await h.call('GET', '/me', { token: next.accessToken });
    expect(me.body.data.activeRole).toMatchObject({
      role: 'kiosk_owner',
      orgName: "Hassan's Corner Shop",
    });
    // The refresh token handed in was spent by the switch.
    expect(
      (await h.call('POST', '/auth/refresh', { body: { refreshToken: tokens.refreshToken } }))
        .status,
    ).toBe(401);

    expect((await h.login(personas.twoRoles, DEVICE_B)).userRoleId).toBe('role-hassan-owner');
  });

  it.each([
    ['a role of someone else', { userRoleId: 'role-amina-owner' }, 404],
    [
      'a refresh token of another sign-in',
      { userRoleId: 'role-hassan-owner', foreignToken: true },
      403,
    ],
  ])('refuses to switch to %s', async (_case, input, status) => {
    const mine = await h.login(personas.twoRoles, DEVICE_A);
    const other = await h.login(personas.twoRoles, DEVICE_B);
    const result = await h.call('POST', '/me/switch-role', {
      token: mine.tokens.accessToken,
      body: {
        userRoleId: input.userRoleId,
        refreshToken:
          'foreignToken' in input ? other.tokens.refreshToken : mine.tokens.refreshToken,
      },
    });
    expect(result.status).toBe(status);
  });
});

describe('registration', () => {
  const phone = '+254711222333';

  async function register(extra: Record<string, unknown> = {}) {
    return h.call('POST', '/auth/register', {
      body: { phone, fullName: '  New   Person ', acceptTerms: true, ...extra },
    });
  }

  it('registers a consumer through code and PIN, crediting the referrer', async () => {
    const started = await register({ referralCode: 'cynth003' });
    expect(started.status).toBe(200);
    expect(h.logs.some((line) => line.includes(phone) && line.includes('verification code'))).toBe(
      true,
    );

    const verified = await h.call('POST', '/auth/otp/verify', {
      body: { phone, code: await code(phone), purpose: 'register' },
    });
    expect(verified.status).toBe(200);
    const { verificationToken } = verified.body.data;

    const set = await h.call('POST', '/auth/pin', { body: { verificationToken, pin: '4826' } });
    expect(set.status).toBe(200);
    expect(set.body.data.status).toBe('authenticated');
    const me = await h.call('GET', '/me', { token: set.body.data.tokens.accessToken });
    expect(me.body.data).toMatchObject({
      fullName: 'New Person',
      phone,
      activeRole: { role: 'consumer' },
    });
    const referredBy = h.sandbox.db
      .prepare('SELECT referred_by FROM users WHERE phone = ?')
      .get(phone);
    expect(referredBy).toEqual({ referred_by: personas.consumer.userId });

    // The token is spent, and the new PIN signs in.
    expect(
      (await h.call('POST', '/auth/pin', { body: { verificationToken, pin: '4826' } })).status,
    ).toBe(422);
    expect((await h.call('POST', '/auth/login', { body: { phone, pin: '4826' } })).status).toBe(
      200,
    );
  });

  it.each([
    ['an existing phone number', { phone: personas.consumer.phone }, 409],
    ['an unknown referral code', { referralCode: 'NOSUCH' }, 422],
    ['terms not accepted', { acceptTerms: false }, 422],
  ])('refuses %s', async (_case, extra, status) => {
    expect((await register(extra)).status).toBe(status);
  });

  it('voids a code after five wrong guesses', async () => {
    await register();
    const right = await code(phone);
    const wrongCode = right === '000000' ? '111111' : '000000';
    for (let i = 0; i < 5; i += 1) {
      const wrong = await h.call('POST', '/auth/otp/verify', {
        body: { phone, code: wrongCode, purpose: 'register' },
      });
      expect(wrong.body.detail).toBe('That code is not right. Check the SMS and try again.');
    }
    const late = await h.call('POST', '/auth/otp/verify', {
      body: { phone, code: right, purpose: 'register' },
    });
    expect(late.status).toBe(422);
    expect(late.body.detail).toBe('That code has expired. Ask for a new one.');
  });

  it('refuses a code of the other purpose and an expired one', async () => {
    await register();
    const sent = await code(phone);
    const otherPurpose = await h.call('POST', '/auth/otp/verify', {
      body: { phone, code: sent, purpose: 'reset_pin' },
    });
    expect(otherPurpose.status).toBe(422);
    h.advance(10 * 60 * 1000);
    const expired = await h.call('POST', '/auth/otp/verify', {
      body: { phone, code: sent, purpose: 'register' },
    });
    expect(expired.body.detail).toBe('That code has expired. Ask for a new one.');
  });
});

describe('PIN reset and change', () => {
  it('resets a forgotten PIN by SMS code and signs out the other sessions', async () => {
    const { phone } = personas.consumer;
    const old = await h.login(personas.consumer, DEVICE_B);
    const asked = await h.call('POST', '/auth/pin/reset', { body: { phone } });
    expect(asked.status).toBe(200);
    const verified = await h.call('POST', '/auth/otp/verify', {
      body: { phone, code: await code(phone), purpose: 'reset_pin' },
    });
    const set = await h.call('POST', '/auth/pin', {
      body: { verificationToken: verified.body.data.verificationToken, pin: '7391' },
      headers: { 'X-Device-Id': DEVICE_A },
    });
    expect(set.status).toBe(200);
    expect((await h.call('GET', '/me', { token: old.tokens.accessToken })).status).toBe(401);
    expect((await h.call('POST', '/auth/login', { body: { phone, pin: '1234' } })).status).toBe(
      401,
    );
    expect((await h.call('POST', '/auth/login', { body: { phone, pin: '7391' } })).status).toBe(
      200,
    );
  });

  it('answers a reset for an unknown number like any other, without sending a code', async () => {
    const known = await h.call('POST', '/auth/pin/reset', {
      body: { phone: personas.consumer.phone },
    });
    const unknown = await h.call('POST', '/auth/pin/reset', { body: { phone: '+254799999999' } });
    expect(unknown.status).toBe(known.status);
    expect(Object.keys(unknown.body.data)).toEqual(Object.keys(known.body.data));
    expect((await h.call('GET', '/_sandbox/otp?phone=%2B254799999999')).status).toBe(404);
  });

  it('lets an imported account replace its temporary PIN, which then stops working', async () => {
    const { tokens } = await h.login(personas.imported);
    const before = await h.call('GET', '/me', { token: tokens.accessToken });
    expect(before.body.data).toMatchObject({ pinChangeRequired: true, importedFrom: 'Sokoni POS' });

    const change = (currentPin: string, newPin: string) =>
      h.call('PUT', '/auth/pin', { token: tokens.accessToken, body: { currentPin, newPin } });
    expect((await change('1234', '1234')).body.detail).toBe(
      'Choose a different PIN from the current one.',
    );
    expect((await change('1234', '12a4')).body.detail).toBe('Your new PIN must be 4 to 6 digits.');
    expect((await change('9999', '5678')).body.detail).toBe('Your current PIN is not right.');
    expect((await change('1234', '5678')).status).toBe(200);

    const after = await h.call('GET', '/me', { token: tokens.accessToken });
    expect(after.body.data.pinChangeRequired).toBe(false);
    const temporary = await h.call('POST', '/auth/login', {
      body: { phone: personas.imported.phone, pin: '1234' },
    });
    expect(temporary.status).toBe(401);
  });

  it('names the support-reset account apart from imported ones', async () => {
    const { tokens } = await h.login(personas.supportReset);
    const me = await h.call('GET', '/me', { token: tokens.accessToken });
    expect(me.body.data.pinChangeRequired).toBe(true);
    expect(me.body.data).not.toHaveProperty('importedFrom');
  });
});

describe('frozen and closed accounts', () => {
  const PIN = personas.consumer.pin;
  it.each([
    [
      'frozen by support, sessions left running',
      async () => {
        h.sandbox.services.db
          .prepare("UPDATE users SET status = 'frozen' WHERE id = ?")
          .run(personas.consumer.userId);
      },
    ],
    [
      'frozen by its owner',
      async (token: string) => {
        expect((await h.call('POST', '/me/freeze', { token, body: { pin: PIN } })).status).toBe(
          200,
        );
      },
    ],
    [
      'closed by its owner',
      async (token: string) => {
        expect((await h.call('DELETE', '/me', { token, body: { pin: PIN } })).status).toBe(200);
      },
    ],
  ])('an account %s is refused on every way in', async (_case, shut) => {
    const { phone } = personas.consumer;
    const { tokens } = await h.login(personas.consumer);
    // A PIN reset begun before: one code verified already, a newer one not yet.
    await h.call('POST', '/auth/pin/reset', { body: { phone } });
    const verified = await h.call('POST', '/auth/otp/verify', {
      body: { phone, code: await code(phone), purpose: 'reset_pin' },
    });
    const { verificationToken } = verified.body.data;
    await h.call('POST', '/auth/pin/reset', { body: { phone } });
    const pendingCode = await code(phone);
    await shut(tokens.accessToken);

    const ways = {
      'sign-in': await h.call('POST', '/auth/login', { body: { phone, pin: PIN } }),
      'code verification': await h.call('POST', '/auth/otp/verify', {
        body: { phone, code: pendingCode, purpose: 'reset_pin' },
      }),
      'new PIN': await h.call('POST', '/auth/pin', {
        body: { verificationToken, pin: '7391' },
      }),
      renewal: await h.call('POST', '/auth/refresh', {
        body: { refreshToken: tokens.refreshToken },
      }),
      'access token': await h.call('GET', '/me', { token: tokens.accessToken }),
    };
    const outcome = Object.fromEntries(
      Object.entries(ways).map(([way, answer]) => [
        way,
        answer.status < 400 ? 'let in' : 'refused',
      ]),
    );
    expect(outcome).toEqual(Object.fromEntries(Object.keys(ways).map((way) => [way, 'refused'])));
    // A new reset request answers as for any number, but sends no code.
    const sent = h.sandbox.services.sms.length;
    expect((await h.call('POST', '/auth/pin/reset', { body: { phone } })).status).toBe(200);
    expect(h.sandbox.services.sms.length).toBe(sent);
    // The PIN the reset tried to set was not set.
    expect((await h.call('POST', '/auth/login', { body: { phone, pin: '7391' } })).status).toBe(
      401,
    );
  });
});
