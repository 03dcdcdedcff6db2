import { http, HttpResponse, delay } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { createTestQueryClient } from '../../test/render-with-app';
import { ApiClient } from '../api/api-client';
import { DEVICE_ID_KEY } from './device-identity';
import {
  accessToken,
  profileFor,
  serveMe,
  stored,
  storeSession,
  tokenPair,
} from './session-fixtures';
import { SessionStore } from './session-store';
import { PROFILE_KEY, TOKENS_KEY } from './stored-session';

function newStore() {
  const client = new ApiClient(TEST_API_BASE);
  const queryClient = createTestQueryClient();
  const store = new SessionStore(client, queryClient);
  return { store, client, queryClient };
}

describe('restoring the stored session', () => {
  it('opens at once from a cached profile of the same role, then refreshes it from /me', async () => {
    const tokens = tokenPair('ur-owner');
    storeSession(tokens, { userRoleId: 'ur-owner', profile: profileFor('kiosk_owner') });
    serveMe(profileFor('kiosk_owner', { fullName: 'Amina W.' }));
    const { store } = newStore();

    expect(store.getState()).toMatchObject({ ready: true, role: 'kiosk_owner' });
    store.start();
    await store.whenRestored();
    expect(store.getState().profile?.fullName).toBe('Amina W.');
    expect(stored(PROFILE_KEY)).toMatchObject({
      userRoleId: 'ur-owner',
      profile: { fullName: 'Amina W.' },
    });
  });

  it('ignores a cached profile of another role and waits for /me', async () => {
    storeSession(tokenPair('ur-consumer'), {
      userRoleId: 'ur-owner',
      profile: profileFor('kiosk_owner'),
    });
    serveMe(profileFor('consumer'));
    const { store } = newStore();

    expect(store.getState()).toMatchObject({ ready: false, profile: null });
    store.start();
    await store.whenRestored();
    expect(store.getState()).toMatchObject({ ready: true, role: 'consumer' });
  });

  it('renews a token that expires within 30 s before asking /me', async () => {
    storeSession(tokenPair('ur-owner', 20));
    const fresh = tokenPair('ur-owner', 3600, 'r2');
    const calls: string[] = [];
    server.use(
      http.post(`${TEST_API_BASE}/auth/refresh`, () => {
        calls.push('refresh');
        return HttpResponse.json({ data: { tokens: fresh } });
      }),
    );
    serveMe(profileFor('kiosk_owner'), calls);
    const { store } = newStore();
    store.start();
    await store.whenRestored();

    expect(calls).toEqual(['refresh', `me Bearer ${fresh.accessToken}`]);
    expect(stored(TOKENS_KEY)).toEqual(fresh);
  });

  it.each([401, 403])('forgets both stored keys when /me answers %i', async (status) => {
    const tokens = tokenPair('ur-owner');
    storeSession(tokens, { userRoleId: 'ur-owner', profile: profileFor('kiosk_owner') });
    // A 401 first tries one renewal, which the platform refuses too.
    server.use(
      http.post(`${TEST_API_BASE}/auth/refresh`, () =>
        HttpResponse.json({ title: 'Expired', status: 401 }, { status: 401 }),
      ),
    );
    serveMe(status);
    const { store, client } = newStore();
    store.start();
    await store.whenRestored();

    expect(store.getState()).toMatchObject({ ready: true, profile: null, role: null });
    expect(client.getTokens()).toBeNull();
    expect([stored(TOKENS_KEY), stored(PROFILE_KEY)]).toEqual([null, null]);
  });

  it('keeps the cached profile and the tokens when /me fails otherwise', async () => {
    storeSession(tokenPair('ur-owner'), {
      userRoleId: 'ur-owner',
      profile: profileFor('kiosk_owner'),
    });
    serveMe(503);
    const { store } = newStore();
    store.start();
    await store.whenRestored();

    expect(store.getState().role).toBe('kiosk_owner');
    expect(stored(TOKENS_KEY)).not.toBeNull();
  });

  it('treats unreadable stored records as absent', async () => {
    localStorage.setItem(TOKENS_KEY, '{"accessToken":');
    localStorage.setItem(PROFILE_KEY, 'null');
    const { store } = newStore();
    store.start();
    await store.whenRestored();
    expect(store.getState()).toMatchObject({ ready: true, profile: null });
  });
});

describe('following token changes', () => {
  async function signedIn(role = 'ur-owner') {
    storeSession(tokenPair(role), { userRoleId: role, profile: profileFor('kiosk_owner') });
    const calls = serveMe(profileFor('kiosk_owner'));
    const parts = newStore();
    parts.store.start();
    await parts.store.whenRestored();
    calls.length = 0;
    return { ...parts, calls };
  }

  it('loads the profile again for a pair of another role, not for a renewed pair', async () => {
    const { client, store, calls } = await signedIn();

    client.setTokens(tokenPair('ur-owner', 3600, 'r2'));
    await delay(20);
    expect(calls).toEqual([]);

    serveMe(profileFor('consumer'), calls);
    client.setTokens(tokenPair('ur-consumer'));
    await vi.waitFor(() => expect(store.getState().role).toBe('consumer'));
    expect(calls).toHaveLength(1);
    expect(stored(PROFILE_KEY)).toMatchObject({ userRoleId: 'ur-consumer' });
  });

  it('empties storage and every cached read when the tokens go', async () => {
    const { client, store, queryClient } = await signedIn();
    queryClient.setQueryData(['me', 'roles'], [{ role: 'kiosk_owner' }]);

    client.setTokens(null);

    expect(store.getState()).toMatchObject({ profile: null, role: null });
    expect([stored(TOKENS_KEY), stored(PROFILE_KEY)]).toEqual([null, null]);
    expect(queryClient.getQueryCache().getAll()).toHaveLength(0);
  });
});

describe('login and logout', () => {
  function serveLogin(answer: object) {
    server.use(http.post(`${TEST_API_BASE}/auth/login`, () => HttpResponse.json({ data: answer })));
  }

  it('stores the pair, notes other devices and loads the profile', async () => {
    const { store } = newStore();
    store.start();
    serveLogin({ status: 'authenticated', tokens: tokenPair('ur-owner'), otherDevices: 2 });
    serveMe(profileFor('kiosk_owner'));

    await expect(store.login({ phone: '+254700000001', pin: '1234' })).resolves.toBeUndefined();
    expect(store.getState()).toMatchObject({ role: 'kiosk_owner', otherDevices: 2 });
    expect(stored(TOKENS_KEY)).toMatchObject({ refreshToken: 'r1-ur-owner' });
  });

  it('hands back any other answer and keeps the user signed out', async () => {
    const { store, client } = newStore();
    store.start();
    serveLogin({ status: 'otp_required' });
    await expect(store.login({ phone: '+254700000001', pin: '1234' })).resolves.toEqual({
      status: 'otp_required',
    });
    expect(client.getTokens()).toBeNull();
  });

  it('reports a profile that cannot be loaded after a sign-in', async () => {
    const { store } = newStore();
    store.start();
    serveLogin({ status: 'authenticated', tokens: tokenPair('ur-owner'), otherDevices: 0 });
    serveMe(500);
    await expect(store.login({ phone: '+254700000001', pin: '1234' })).rejects.toMatchObject({
      status: 500,
    });
    expect(store.getState().otherDevices).toBeNull();
  });

  it('signs out locally even when the platform cannot be reached, keeping the device id', async () => {
    localStorage.setItem(DEVICE_ID_KEY, JSON.stringify('0123456789abcdef0123456789abcdef'));
    localStorage.setItem('tw_theme', 'dark');
    localStorage.setItem('tw.currency', 'USD');
    const { store, client } = await (async () => {
      storeSession(tokenPair('ur-owner'), {
        userRoleId: 'ur-owner',
        profile: profileFor('kiosk_owner'),
      });
      serveMe(profileFor('kiosk_owner'));
      const parts = newStore();
      parts.store.start();
      await parts.store.whenRestored();
      return parts;
    })();
    server.use(http.post(`${TEST_API_BASE}/auth/logout`, () => HttpResponse.error()));

    await store.logout();

    expect(client.getTokens()).toBeNull();
    expect(store.getState().profile).toBeNull();
    expect([stored(TOKENS_KEY), stored(PROFILE_KEY)]).toEqual([null, null]);
    expect(localStorage.getItem(DEVICE_ID_KEY)).not.toBeNull();
    expect(localStorage.getItem('tw_theme')).toBe('dark');
    expect(localStorage.getItem('tw.currency')).toBe('USD');
  });

  it('drops a profile answer that arrives after signing out', async () => {
    const { store, client } = newStore();
    store.start();
    client.setTokens({ accessToken: accessToken('ur-owner'), refreshToken: 'r1' });
    server.use(
      http.get(`${TEST_API_BASE}/me`, async () => {
        await delay(100);
        return HttpResponse.json({ data: profileFor('kiosk_owner') });
      }),
      http.post(`${TEST_API_BASE}/auth/logout`, () => HttpResponse.json({ data: {} })),
    );
    const loading = store.refreshProfile();
    await store.logout();
    await loading;
    expect(store.getState().profile).toBeNull();
  });
});
