import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { WRONG_CODE } from '../auth/messages';
import { USERNAME_TAKEN } from '../auth/usernames';
import { personas } from '../seed/personas';
import { seededUsernames } from '../seed/scenarios/account-settings';
import { startHarness, type Harness } from '../test/harness';
import { PHONE_IN_USE, SAME_PIN, WRONG_ACCOUNT_PIN } from './account-settings';

let h: Harness;

beforeEach(async () => {
  h = await startHarness();
});
afterEach(() => h.close());

const DEVICE_A = 'a'.repeat(32);
const DEVICE_B = 'b'.repeat(32);

async function lastSms(phone: string) {
  const result = await h.call('GET', `/_sandbox/otp?phone=${encodeURIComponent(phone)}`);
  expect(result.status).toBe(200);
  return result.body.data as { code: string; purpose: string };
}

async function signIn(phone: string, pin: string, device = DEVICE_A) {
  return h.call('POST', '/auth/login', {
    body: { phone, pin },
    headers: { 'X-Device-Id': device },
  });
}

describe('changing the PIN', () => {
  it('needs the code sent to the registered phone, then takes the new PIN at sign-in', async () => {
    const { tokens } = await h.login(personas.consumer);
    const token = tokens.accessToken;

    const early = await h.call('PUT', '/me/pin', {
      token,
      body: { otp: '123456', newPin: '4321' },
    });
    expect(early.status).toBe(422);

    const asked = await h.call('POST', '/me/pin/request-otp', { token });
    expect(asked.body.data.message).toBe(
      'We sent a verification code to your phone ending in 003.',
    );
    const sms = await lastSms(personas.consumer.phone);
    expect(sms.purpose).toBe('change_pin');

    const wrong = await h.call('PUT', '/me/pin', {
      token,
      body: { otp: sms.code === '000000' ? '111111' : '000000', newPin: '4321' },
    });
    expect(wrong.body.errors).toEqual([WRONG_CODE]);
    const same = await h.call('PUT', '/me/pin', { token, body: { otp: sms.code, newPin: '1234' } });
    expect(same.body.errors).toEqual([SAME_PIN]);

    const changed = await h.call('PUT', '/me/pin', {
      token,
      body: { otp: sms.code, newPin: '4321' },
    });
    expect(changed.status).toBe(200);
    // The code is spent with the change.
    const again = await h.call('PUT', '/me/pin', {
      token,
      body: { otp: sms.code, newPin: '5678' },
    });
    expect(again.status).toBe(422);

    expect((await signIn(personas.consumer.phone, '1234')).status).toBe(401);
    expect((await signIn(personas.consumer.phone, '4321')).status).toBe(200);
  });

  it('voids a code after too many wrong guesses', async () => {
    const { tokens } = await h.login(personas.consumer);
    const token = tokens.accessToken;
    await h.call('POST', '/me/pin/request-otp', { token });
    const { code } = await lastSms(personas.consumer.phone);
    const wrongCode = code === '000000' ? '111111' : '000000';
    for (let i = 0; i < 5; i += 1) {
      await h.call('PUT', '/me/pin', { token, body: { otp: wrongCode, newPin: '4321' } });
    }
    const late = await h.call('PUT', '/me/pin', { token, body: { otp: code, newPin: '4321' } });
    expect(late.status).toBe(422);
    expect(late.body.detail).toMatch(/expired/);
  });
});

describe('changing the phone number', () => {
  it('sends the code to the current number and refuses a number in use without spending it', async () => {
    const { tokens } = await h.login(personas.consumer);
    const token = tokens.accessToken;
    await h.call('POST', '/me/phone/request-otp', { token });
    const sms = await lastSms(personas.consumer.phone);
    expect(sms.purpose).toBe('change_phone');

    const taken = await h.call('PUT', '/me/phone', {
      token,
      body: { otp: sms.code, newPhone: personas.kioskOwner.phone },
    });
    expect(taken.status).toBe(409);
    expect(taken.body.detail).toBe(PHONE_IN_USE);

    const moved = await h.call('PUT', '/me/phone', {
      token,
      body: { otp: sms.code, newPhone: '0711 555 666' },
    });
    expect(moved.status).toBe(200);
    expect(moved.body.data.phone).toBe('+254711555666');
    expect((await h.call('GET', '/me', { token })).body.data.phone).toBe('+254711555666');
    expect((await signIn(personas.consumer.phone, '1234')).status).toBe(401);
    expect((await signIn('+254711555666', '1234')).status).toBe(200);
  });
});

describe('freezing and closing', () => {
  it('freezes with the PIN, ends every session and refuses later sign-ins', async () => {
    const first = await h.login(personas.consumer, DEVICE_A);
    const second = await h.login(personas.consumer, DEVICE_B);
    const token = second.tokens.accessToken;

    const wrong = await h.call('POST', '/me/freeze', { token, body: { pin: '9999' } });
    expect(wrong.body.errors).toEqual([WRONG_ACCOUNT_PIN]);
    expect((await h.call('POST', '/me/freeze', { token, body: { pin: '1234' } })).status).toBe(200);

    expect((await h.call('GET', '/me', { token })).status).toBe(401);
    const renewal = await h.call('POST', '/auth/refresh', {
      body: { refreshToken: first.tokens.refreshToken },
    });
    expect(renewal.status).toBe(401);
    expect((await signIn(personas.consumer.phone, '1234')).status).toBe(403);
  });

  it('closes the account with the PIN in the body and frees its number', async () => {
    const { tokens } = await h.login(personas.consumer);
    const token = tokens.accessToken;
    expect((await h.call('DELETE', '/me', { token, body: { pin: '1234' } })).status).toBe(200);
    expect((await h.call('GET', '/me', { token })).status).toBe(401);
    expect((await signIn(personas.consumer.phone, '1234')).status).toBe(401);
    const register = await h.call('POST', '/auth/register', {
      body: { phone: personas.consumer.phone, fullName: 'New Owner', acceptTerms: true },
    });
    expect(register.status).toBe(200);
  });
});

describe('signed-in devices', () => {
  it('signing one device out ends its access and its next renewal', async () => {
    const other = await h.login(personas.consumer, DEVICE_A);
    const mine = await h.login(personas.consumer, DEVICE_B);
    const devices = await h.call('GET', '/me/devices', { token: mine.tokens.accessToken });
    const target = devices.body.data.devices.find((d: { current: boolean }) => !d.current);

    const out = await h.call('DELETE', `/me/devices/${target.id}`, {
      token: mine.tokens.accessToken,
    });
    expect(out.status).toBe(200);
    expect((await h.call('GET', '/me', { token: other.tokens.accessToken })).status).toBe(401);
    const renewal = await h.call('POST', '/auth/refresh', {
      body: { refreshToken: other.tokens.refreshToken },
    });
    expect(renewal.status).toBe(401);
    expect((await h.call('GET', '/me', { token: mine.tokens.accessToken })).status).toBe(200);
  });
});

describe('notification preferences', () => {
  it('starts with every channel on and changes only the channel sent', async () => {
    const { tokens } = await h.login(personas.consumer);
    const token = tokens.accessToken;
    expect((await h.call('GET', '/me/notification-prefs', { token })).body.data).toEqual({
      in_app: true,
      push: true,
      sms: true,
    });
    const put = await h.call('PUT', '/me/notification-prefs', { token, body: { sms: false } });
    expect(put.body.data).toEqual({ in_app: true, push: true, sms: false });
    expect((await h.call('GET', '/me/notification-prefs', { token })).body.data.sms).toBe(false);
  });

  it.each([
    ['nothing', {}],
    ['an unknown channel', { email: true }],
    ['a value that is not a boolean', { sms: 'off' }],
  ])('refuses %s', async (_, body) => {
    const { tokens } = await h.login(personas.consumer);
    const put = await h.call('PUT', '/me/notification-prefs', {
      token: tokens.accessToken,
      body,
    });
    expect(put.status).toBe(422);
  });
});

describe('usernames', () => {
  it('keeps one namespace for customers and outlets', async () => {
    const hassan = await h.login(personas.twoRoles);
    const token = hassan.tokens.accessToken;
    const taken = await h.call('PATCH', '/consumer/profile', {
      token,
      body: { username: seededUsernames.aminasDuka },
    });
    expect(taken.status).toBe(409);
    expect(taken.body.detail).toBe(USERNAME_TAKEN);
    const bad = await h.call('PATCH', '/consumer/profile', { token, body: { username: 'Ha_ss' } });
    expect(bad.status).toBe(422);

    const saved = await h.call('PATCH', '/consumer/profile', {
      token,
      body: { username: 'hassan8' },
    });
    expect(saved.body.data.username).toBe('hassan8');
    expect((await h.call('GET', '/consumer/profile', { token })).body.data.username).toBe(
      'hassan8',
    );
  });

  it("lets only the owner change the outlet's handle, shown by GET /kiosk/me", async () => {
    const owner = (await h.login(personas.kioskOwner)).tokens.accessToken;
    const staff = (await h.login(personas.kioskStaff)).tokens.accessToken;
    expect((await h.call('GET', '/kiosk/me', { token: staff })).body.data.username).toBe(
      seededUsernames.aminasDuka,
    );
    const refused = await h.call('PATCH', '/kiosk/me', {
      token: staff,
      body: { username: 'duka' },
    });
    expect(refused.status).toBe(403);
    const saved = await h.call('PATCH', '/kiosk/me', { token: owner, body: { username: 'duka' } });
    expect(saved.status).toBe(200);
    expect((await h.call('GET', '/kiosk/me', { token: owner })).body.data.username).toBe('duka');
    // A counter account has no customer profile.
    expect((await h.call('GET', '/consumer/profile', { token: owner })).status).toBe(403);
  });
});

describe('legal documents', () => {
  it.each([
    ['terms', 200],
    ['privacy', 200],
    ['cookies', 404],
  ])('GET /agreements/%s answers %i', async (name, status) => {
    const result = await h.call('GET', `/agreements/${name}`);
    expect(result.status).toBe(status);
    if (status === 200) {
      expect(result.body.data).toMatchObject({ version: '2026.1' });
      expect(result.body.data.sections[0].items.length).toBeGreaterThan(0);
    }
  });
});
