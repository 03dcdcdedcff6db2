import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { verifyAccessToken } from './auth/jwt';
import { personas } from './seed/personas';
import { startHarness, type Harness } from './test/harness';

const harnesses: Harness[] = [];
async function start(...args: Parameters<typeof startHarness>): Promise<Harness> {
  const h = await startHarness(...args);
  harnesses.push(h);
  return h;
}
afterEach(async () => {
  for (const h of harnesses.splice(0)) await h.close();
});

describe('database file', () => {
  it('keeps the generated signing key and the data across restarts, seeding only once', async () => {
    const dir = mkdtempSync(join(tmpdir(), 'tawindo-sandbox-'));
    try {
      const db = join(dir, 'nested', 'sandbox.db');
      const first = await start({ db, jwtSecret: '' });
      const { tokens } = await first.login(personas.consumer);
      await first.call('PATCH', '/me', {
        token: tokens.accessToken,
        body: { fullName: 'Cynthia W. Mwangi' },
      });
      await first.close();
      harnesses.pop();

      const second = await start({ db, jwtSecret: '' });
      const me = await second.call('GET', '/me', { token: tokens.accessToken });
      expect(me.status).toBe(200);
      expect(me.body.data.fullName).toBe('Cynthia W. Mwangi');
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it('signs with the configured key when one is given, else with its own', async () => {
    const a = await start({ jwtSecret: 'shared secret' });
    const b = await start({ jwtSecret: 'shared secret' });
    const c = await start({ jwtSecret: '' });
    const { tokens } = await a.login(personas.consumer);
    const verify = (h: Harness) =>
      verifyAccessToken(
        tokens.accessToken,
        h.sandbox.services.signingKey,
        h.sandbox.services.now() / 1000,
      );
    expect(verify(b)).not.toBeNull();
    expect(verify(c)).toBeNull();
  });
});

describe('test controls', () => {
  it('resets to the demo data: new accounts, sessions and settings are gone', async () => {
    const h = await start();
    const { tokens } = await h.login(personas.consumer);
    const users = () =>
      h.sandbox.db.prepare('SELECT COUNT(*) AS n FROM users').get() as { n: number };
    const seeded = users().n;
    await h.call('PUT', '/_sandbox/settings', { body: { accessTokenTtlSeconds: 5 } });
    await h.call('POST', '/auth/register', {
      body: { phone: '+254711000111', fullName: 'Temp', acceptTerms: true },
    });

    expect((await h.call('POST', '/_sandbox/reset')).status).toBe(200);
    expect((await h.call('GET', '/me', { token: tokens.accessToken })).status).toBe(401);
    expect((await h.call('GET', '/_sandbox/otp?phone=%2B254711000111')).status).toBe(404);
    expect((await h.call('GET', '/_sandbox/settings')).body.data.accessTokenTtlSeconds).toBe(900);
    // Every demo account is back, and only those.
    expect(users().n).toBe(seeded);
    expect(users().n).toBeGreaterThanOrEqual(Object.keys(personas).length);
  });

  it('names a static-map provider until the next reset', async () => {
    const h = await start();
    const { tokens } = await h.login(personas.consumer);
    const config = async () =>
      (await h.call('GET', '/geo/maps-config', { token: tokens.accessToken })).body.data;
    expect(await config()).toEqual({ provider: 'osm', googleMapsApiKey: null });
    const keyless = await h.call('PUT', '/_sandbox/maps-config', { body: { provider: 'google' } });
    expect(keyless.status).toBe(422);
    await h.call('PUT', '/_sandbox/maps-config', {
      body: { provider: 'google', googleMapsApiKey: 'test-key' },
    });
    expect(await config()).toEqual({ provider: 'google', googleMapsApiKey: 'test-key' });
    await h.call('POST', '/_sandbox/reset');
    const again = await h.login(personas.consumer);
    expect(
      (await h.call('GET', '/geo/maps-config', { token: again.tokens.accessToken })).body.data,
    ).toEqual({ provider: 'osm', googleMapsApiKey: null });
  });

  it('shortens the access token lifetime on request', async () => {
    const h = await start();
    const set = await h.call('PUT', '/_sandbox/settings', { body: { accessTokenTtlSeconds: 5 } });
    expect(set.status).toBe(200);
    const { tokens } = await h.login(personas.consumer);
    h.advance(5000);
    expect((await h.call('GET', '/me', { token: tokens.accessToken })).status).toBe(401);
    const bad = await h.call('PUT', '/_sandbox/settings', {
      body: { accessTokenTtlSeconds: -1, nope: 1 },
    });
    expect(bad.body.errors).toEqual([
      'accessTokenTtlSeconds must be a positive whole number.',
      'There is no setting nope.',
    ]);
  });

  it.each([
    [
      'no update by default',
      {},
      '3.2.7',
      { updateRequired: false, updateAvailable: false, latestVersion: '3.2.7' },
    ],
    [
      'a newer version',
      { latestVersion: '3.10.0' },
      '3.2.7',
      { updateRequired: false, updateAvailable: true },
    ],
    [
      'the installed version is the latest',
      { latestVersion: '3.2.7' },
      '3.2.7',
      { updateAvailable: false },
    ],
    [
      'below the minimum',
      { latestVersion: '4.0.0', minimumVersion: '3.3' },
      '3.2.7',
      { updateRequired: true },
    ],
  ])('answers the update check for %s', async (_case, settings, installed, expected) => {
    const h = await start();
    await h.call('PUT', '/_sandbox/app-version', { body: settings });
    const result = await h.call('GET', `/app-version?platform=desktop&version=${installed}`);
    expect(result.body.data).toMatchObject({ ...expected, installedVersion: installed });
    expect(result.body.data.storeUrl).toEqual(expect.any(String));
  });

  it('are absent when switched off', async () => {
    const h = await start({ controls: false });
    expect((await h.call('POST', '/_sandbox/reset')).status).toBe(404);
    expect((await h.call('GET', '/_sandbox/otp?phone=%2B254700000001')).status).toBe(404);
  });

  it('describe every route with its answers', async () => {
    const h = await start();
    const routes = (await h.call('GET', '/_sandbox/routes')).body.data as {
      path: string;
      answers: object;
    }[];
    expect(routes.map((r) => r.path)).toEqual(
      expect.arrayContaining(['/v1/auth/login', '/v1/me/switch-role']),
    );
    for (const route of routes) expect(Object.keys(route.answers).length).toBeGreaterThan(0);
  });
});
