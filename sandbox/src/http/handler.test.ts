import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startHarness, type Harness } from '../test/harness';
import { sha256 } from '../auth/secrets';
import { personas } from '../seed/personas';
import { Problem } from './problem';
import { ok, type Area } from './router';

// A small area whose writes count how often they were really applied.
let applied = 0;
let failNext: number | undefined;
let release: (() => void) | undefined;

const probeArea: Area = {
  name: 'probe',
  routes: [
    {
      method: 'POST',
      path: '/probe/apply',
      access: 'user',
      summary: 'Counts one application; `slow` waits until the test releases it.',
      answers: { 201: '{ applied }', 422: 'told to refuse', 503: 'told to fail' },
      async handle(ctx) {
        if ((ctx.body as { slow?: boolean } | undefined)?.slow) {
          await new Promise<void>((resolve) => (release = resolve));
        }
        if (failNext) {
          const status = failNext;
          failNext = undefined;
          throw new Problem(status, 'Try again.');
        }
        applied += 1;
        return ok({ applied }, 201);
      },
    },
    {
      method: 'GET',
      path: '/probe/undeclared',
      access: 'public',
      summary: 'Answers a status it does not declare.',
      answers: { 200: 'never' },
      handle() {
        throw new Problem(418, 'Teapot');
      },
    },
  ],
};

let h: Harness;
let token: string;

beforeAll(async () => {
  h = await startHarness({ areas: [probeArea] });
  token = (await h.login(personas.consumer)).tokens.accessToken;
});
afterAll(() => h.close());

describe('problem details', () => {
  it.each([
    ['an unknown path', 'GET', '/nowhere', undefined, 404],
    ['a path outside /v1', 'GET', '/../health', undefined, 404],
    ['a known path with another method', 'DELETE', '/geo/countries', undefined, 405],
    ['a body that is not JSON', 'POST', '/auth/login', '{"phone":', 400],
    ['a body that is not an object', 'POST', '/auth/login', '[1,2]', 400],
    ['a signed-in route without a token', 'GET', '/me', undefined, 401],
  ])('%s answers %#', async (_case, method, path, rawBody, status) => {
    const result = await h.call(method, path, { rawBody });
    expect(result.status).toBe(status);
    expect(result.headers.get('content-type')).toMatch(/^application\/problem\+json/);
    expect(result.body).toMatchObject({
      status,
      type: expect.stringMatching(/^urn:tawindo:problem:/),
    });
    expect(typeof result.body.title).toBe('string');
    expect(typeof result.body.detail).toBe('string');
  });

  it('lists every validation message, the first also as detail', async () => {
    const result = await h.call('POST', '/auth/register', { body: { phone: '12' } });
    expect(result.status).toBe(422);
    expect(result.body.errors).toEqual([
      'Enter your full name.',
      'Enter a valid phone number, for example +254712345678.',
      'Accept the Terms and Conditions and the Privacy Policy to continue.',
    ]);
    expect(result.body.detail).toBe(result.body.errors[0]);
  });

  it('names the allowed methods on 405', async () => {
    const result = await h.call('PUT', '/me/roles', { token });
    expect(result.headers.get('allow')).toBe('GET');
  });

  it('refuses an answer the route does not declare when strict', async () => {
    const result = await h.call('GET', '/probe/undeclared');
    expect(result.status).toBe(500);
  });
});

describe('envelopes', () => {
  it('wraps lists with the paging members', async () => {
    const result = await h.call('GET', '/geo/countries?perPage=5&page=2');
    expect(result.body.data).toHaveLength(5);
    expect(result.body.meta.pagination).toEqual({ total: 21, page: 2, perPage: 5 });
  });

  it('gives currencies with KES first at rate 1', async () => {
    const result = await h.call('GET', '/public/intl/currencies');
    expect(result.body.data.currencies[0]).toEqual({
      code: 'KES',
      symbol: 'KES',
      flag: '🇰🇪',
      name: 'Kenyan Shilling',
      rate: 1,
    });
  });

  it('gives outlet categories as a plain array, the shape the outlet labels read', async () => {
    const result = await h.call('GET', '/outlet-categories');
    expect(result.body.meta).toBeUndefined();
    expect(result.body.data[0]).toEqual({
      id: expect.any(Number),
      code: 'duka',
      name: 'Duka',
      icon: '🏪',
    });
  });
});

describe('CORS', () => {
  it('answers a preflight from the browser tests origin with the headers the client sends', async () => {
    const response = await fetch(`${h.base}/auth/login`, {
      method: 'OPTIONS',
      headers: { Origin: 'http://127.0.0.1:4173', 'Access-Control-Request-Method': 'POST' },
    });
    expect(response.status).toBe(204);
    expect(response.headers.get('access-control-allow-origin')).toBe('http://127.0.0.1:4173');
    const allowed = response.headers.get('access-control-allow-headers')!.toLowerCase();
    for (const name of ['authorization', 'idempotency-key', 'x-device-id', 'x-device-version']) {
      expect(allowed).toContain(name);
    }
    expect(response.headers.get('access-control-expose-headers')).toContain('Content-Disposition');
  });

  it('grants nothing to an origin not on the list', async () => {
    const result = await h.call('GET', '/geo/countries', {
      headers: { Origin: 'https://evil.example' },
    });
    expect(result.status).toBe(200);
    expect(result.headers.get('access-control-allow-origin')).toBeNull();
  });
});

describe('Idempotency-Key replay', () => {
  const post = (key: string | undefined, body: unknown = {}, bearer = token) =>
    h.call('POST', '/probe/apply', {
      token: bearer,
      body,
      headers: key ? { 'Idempotency-Key': key } : {},
    });

  it('replays the first answer without applying the write again', async () => {
    const first = await post('key-1');
    const again = await post('key-1');
    expect(first.status).toBe(201);
    expect(again.status).toBe(201);
    expect(again.body).toEqual(first.body);
    expect(again.headers.get('idempotent-replayed')).toBe('true');
    expect((await post('key-2')).body.data.applied).toBe(first.body.data.applied + 1);
  });

  it('applies a duplicate that arrives while the first still runs only once', async () => {
    const before = applied;
    const first = post('key-slow', { slow: true });
    await vi.waitFor(() => expect(release).toBeDefined());
    const duplicate = post('key-slow', { slow: true });
    await new Promise((resolve) => setTimeout(resolve, 50));
    release!();
    release = undefined;
    const [a, b] = await Promise.all([first, duplicate]);
    expect(applied).toBe(before + 1);
    expect(b.body).toEqual(a.body);
  });

  it('refuses the same key for a different request', async () => {
    await post('key-3', { note: 'a' });
    const other = await post('key-3', { note: 'b' });
    expect(other.status).toBe(422);
  });

  it('keeps keys apart per user', async () => {
    const other = (await h.login(personas.groundAgent)).tokens.accessToken;
    const mine = await post('key-4');
    const theirs = await post('key-4', {}, other);
    expect(theirs.headers.get('idempotent-replayed')).toBeNull();
    expect(theirs.body.data.applied).toBe(mine.body.data.applied + 1);
  });

  it('lets a retry run again after a server failure, a refusal or a refused token', async () => {
    failNext = 503;
    expect((await post('key-5')).status).toBe(503);
    expect((await post('key-5')).status).toBe(201);

    // A held sale keeps its key when a person tries it again after fixing the cause.
    failNext = 422;
    expect((await post('key-7')).status).toBe(422);
    expect((await post('key-7')).status).toBe(201);

    // The client repeats a write with the same key after renewing an expired token.
    expect((await post('key-6', {}, 'expired.token.here')).status).toBe(401);
    const retried = await post('key-6');
    expect(retried.status).toBe(201);
    expect(retried.headers.get('idempotent-replayed')).toBeNull();
  });

  it('keeps no plain digest of a body, which may carry a PIN', async () => {
    await post('key-8', { pin: '4821' });
    const row = h.sandbox.db
      .prepare("SELECT fingerprint FROM idempotency_keys WHERE key = 'key-8'")
      .get() as { fingerprint: string };
    const plain = (pin: string) => sha256(`POST /probe/apply\n${JSON.stringify({ pin })}`);
    expect(row.fingerprint).not.toBe(plain('4821'));
    // Trying every 4-digit PIN against the stored digest finds nothing.
    const guesses = Array.from({ length: 10000 }, (_, n) => plain(String(n).padStart(4, '0')));
    expect(guesses).not.toContain(row.fingerprint);
    expect((await post('key-8', { pin: '4821' })).headers.get('idempotent-replayed')).toBe('true');
  });

  it('applies writes without a key every time', async () => {
    const a = await post(undefined);
    const b = await post(undefined);
    expect(b.body.data.applied).toBe(a.body.data.applied + 1);
  });
});
