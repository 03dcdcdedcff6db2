import { http, HttpResponse, delay } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { ApiClient, downloadName, type TokenPair } from './api-client';
import { ApiError } from './api-error';

const OLD: TokenPair = { accessToken: 'old-access', refreshToken: 'old-refresh' };
const NEW: TokenPair = { accessToken: 'new-access', refreshToken: 'new-refresh' };
const DEVICE = {
  deviceId: '0123456789abcdef0123456789abcdef',
  label: 'Windows PC (app)',
  platform: 'desktop',
  appVersion: '3.2.7',
};

function jwt(payload: unknown): string {
  const segment = btoa(JSON.stringify(payload))
    .replace(/\+/g, '-')
    .replace(/\//g, '_')
    .replace(/=+$/, '');
  return `eyJhbGciOiJIUzI1NiJ9.${segment}.signature`;
}

function signedIn(tokens: TokenPair = OLD): ApiClient {
  const api = new ApiClient(TEST_API_BASE);
  api.setTokens(tokens);
  return api;
}

/** Answers /auth/refresh with `answer` and counts the calls and their bodies. */
function refreshEndpoint(answer: () => Response | Promise<Response>) {
  const calls: { body: unknown; headers: Headers }[] = [];
  server.use(
    http.post(`${TEST_API_BASE}/auth/refresh`, async ({ request }) => {
      calls.push({ body: await request.json(), headers: request.headers });
      return answer();
    }),
  );
  return calls;
}

/** A protected endpoint that accepts only the new access token. */
function protectedEndpoint(method: 'get' | 'post', path: string) {
  const seen: { auth: string | null; key: string | null; body: string }[] = [];
  server.use(
    http[method](`${TEST_API_BASE}${path}`, async ({ request }) => {
      const auth = request.headers.get('Authorization');
      seen.push({ auth, key: request.headers.get('Idempotency-Key'), body: await request.text() });
      if (auth !== `Bearer ${NEW.accessToken}`) {
        return HttpResponse.json(
          { type: 'about:blank', title: 'Unauthorized', status: 401 },
          { status: 401 },
        );
      }
      return HttpResponse.json({ data: { ok: true } });
    }),
  );
  return seen;
}

describe('request', () => {
  it('leaves out absent and empty query values and replaces a parameter already in the path', async () => {
    let url = '';
    server.use(
      http.get(`${TEST_API_BASE}/items`, ({ request }) => {
        url = request.url;
        return HttpResponse.json({ data: [] });
      }),
    );
    await new ApiClient(TEST_API_BASE).get('/items?page=1&sort=new', {
      page: 2,
      q: '',
      missing: undefined,
      none: null,
      zero: 0,
      active: false,
      name: 'Amina Duka',
    });
    const params = new URL(url).searchParams;
    expect([...params.entries()]).toEqual([
      ['page', '2'],
      ['sort', 'new'],
      ['zero', '0'],
      ['active', 'false'],
      ['name', 'Amina Duka'],
    ]);
  });

  it.each([
    {
      case: 'full device identity and a bearer token',
      device: DEVICE,
      extra: {},
      expected: {
        'content-type': 'application/json',
        'x-device-id': DEVICE.deviceId,
        'x-device-label': 'Windows PC (app)',
        'x-device-platform': 'desktop',
        'x-device-version': '3.2.7',
        authorization: 'Bearer old-access',
      },
    },
    {
      case: 'caller headers beat the defaults, the bearer token beats the caller',
      device: DEVICE,
      extra: { 'content-type': 'text/plain', 'X-Device-Id': 'other', Authorization: 'Basic x' },
      expected: {
        'content-type': 'text/plain',
        'x-device-id': 'other',
        authorization: 'Bearer old-access',
      },
    },
    {
      case: 'empty label and version are not sent',
      device: { deviceId: DEVICE.deviceId, label: '', platform: 'desktop', appVersion: '' },
      extra: {},
      expected: {
        'x-device-label': null,
        'x-device-version': null,
        'x-device-platform': 'desktop',
      },
    },
    {
      case: 'no device headers at all without a device id',
      device: { deviceId: '', label: 'Windows PC (app)', platform: 'desktop' },
      extra: {},
      expected: { 'x-device-id': null, 'x-device-label': null, 'x-device-platform': null },
    },
  ])('sends headers: $case', async ({ device, extra, expected }) => {
    let headers = new Headers();
    server.use(
      http.get(`${TEST_API_BASE}/me`, ({ request }) => {
        headers = request.headers;
        return HttpResponse.json({ data: {} });
      }),
    );
    const api = signedIn();
    api.setDevice(device);
    await api.request('GET', '/me', { headers: extra as Record<string, string> });
    for (const [name, value] of Object.entries(expected)) expect(headers.get(name)).toBe(value);
  });

  it('sends no Authorization header when signed out, and JSON content type even without a body', async () => {
    let seen: { auth: string | null; type: string | null; body: string } | undefined;
    server.use(
      http.get(`${TEST_API_BASE}/public/x`, async ({ request }) => {
        seen = {
          auth: request.headers.get('authorization'),
          type: request.headers.get('content-type'),
          body: await request.text(),
        };
        return HttpResponse.json({ data: 1 });
      }),
    );
    await new ApiClient(TEST_API_BASE).get('/public/x');
    expect(seen).toEqual({ auth: null, type: 'application/json', body: '' });
  });

  it('unwraps data, or hands back the whole envelope for lists, and sends the body as JSON', async () => {
    const bodies: unknown[] = [];
    server.use(
      http.post(`${TEST_API_BASE}/kiosk/sales`, async ({ request }) => {
        bodies.push(await request.json());
        return HttpResponse.json({ data: { id: 's1' } }, { status: 201 });
      }),
      http.get(`${TEST_API_BASE}/orders`, () =>
        HttpResponse.json({ data: [{ id: 1 }], meta: { pagination: { total: 41 } } }),
      ),
    );
    const api = new ApiClient(TEST_API_BASE);
    await expect(api.post('/kiosk/sales', { total: 0, paid: false })).resolves.toEqual({
      id: 's1',
    });
    await expect(api.list('/orders')).resolves.toEqual({
      data: [{ id: 1 }],
      meta: { pagination: { total: 41 } },
    });
    expect(bodies).toEqual([{ total: 0, paid: false }]);
  });

  it('yields nothing for 204', async () => {
    server.use(
      http.delete(`${TEST_API_BASE}/me/devices/d1`, () => new HttpResponse(null, { status: 204 })),
    );
    await expect(new ApiClient(TEST_API_BASE).del('/me/devices/d1')).resolves.toBeUndefined();
  });

  it('raises "Unexpected response" naming the API origin when a success is not JSON', async () => {
    server.use(
      http.get(`${TEST_API_BASE}/me`, () => HttpResponse.html('<!doctype html><p>Shop</p>')),
    );
    const error = await new ApiClient(TEST_API_BASE).get('/me').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({
      status: 200,
      message: "http://api.test did not return JSON — check the app's API base URL.",
      problem: { type: 'about:blank', title: 'Unexpected response' },
    });
  });

  it.each([
    {
      case: 'problem details',
      answer: () =>
        HttpResponse.json(
          {
            type: 'https://errors/validation',
            title: 'Invalid',
            status: 422,
            detail: 'Check the form',
            errors: ['Price must be above 0'],
            field: 'price',
          },
          { status: 422 },
        ),
      status: 422,
      problem: { title: 'Invalid', detail: 'Check the form', field: 'price' },
      message: 'Check the form',
      validation: ['Price must be above 0'],
    },
    {
      case: 'a non-JSON failure',
      answer: () =>
        new HttpResponse('<h1>Bad gateway</h1>', { status: 502, statusText: 'Bad Gateway' }),
      status: 502,
      problem: { type: 'about:blank', title: 'Bad Gateway', status: 502 },
      message: 'Bad Gateway',
      validation: [],
    },
  ])('raises ApiError from $case', async ({ answer, status, problem, message, validation }) => {
    server.use(http.get(`${TEST_API_BASE}/kiosk/stock`, answer));
    const error = await new ApiClient(TEST_API_BASE).get('/kiosk/stock').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    const apiError = error as ApiError;
    expect(apiError.status).toBe(status);
    expect(apiError.problem).toMatchObject(problem);
    expect(apiError.message).toBe(message);
    expect(apiError.validationErrors).toEqual(validation);
  });

  it('lets network failures through as the transport error', async () => {
    server.use(http.get(`${TEST_API_BASE}/me`, () => HttpResponse.error()));
    const error = await new ApiClient(TEST_API_BASE).get('/me').catch((e: unknown) => e);
    expect(error).toBeInstanceOf(TypeError);
    expect(error).not.toBeInstanceOf(ApiError);
  });

  it('resolves a relative base URL against the page origin', async () => {
    server.use(http.get(`${location.origin}/v1/me`, () => HttpResponse.json({ data: 'here' })));
    const api = new ApiClient('/v1');
    await expect(api.get('/me')).resolves.toBe('here');
    expect(api.absoluteUrl('/public/deals/7')).toBe(`${location.origin}/v1/public/deals/7`);
  });
});

describe('token renewal', () => {
  it('renews once for three concurrent 401s; each retries once with the new token and the same key', async () => {
    const refreshCalls = refreshEndpoint(async () => {
      await delay(30);
      return HttpResponse.json({ data: { tokens: NEW } });
    });
    const seen = protectedEndpoint('post', '/kiosk/sales');
    const api = signedIn();
    api.setDevice(DEVICE);

    const results = await Promise.all(
      ['k1', 'k2', 'k3'].map((key) =>
        api.post('/kiosk/sales', { key }, { 'Idempotency-Key': key }),
      ),
    );

    expect(results).toEqual([{ ok: true }, { ok: true }, { ok: true }]);
    expect(refreshCalls).toHaveLength(1);
    expect(refreshCalls[0].body).toEqual({ refreshToken: 'old-refresh' });
    expect(refreshCalls[0].headers.get('authorization')).toBeNull();
    expect(refreshCalls[0].headers.get('x-device-id')).toBe(DEVICE.deviceId);
    expect(api.getTokens()).toEqual(NEW);
    for (const key of ['k1', 'k2', 'k3']) {
      const attempts = seen.filter((s) => s.key === key);
      expect(attempts.map((a) => a.auth)).toEqual(['Bearer old-access', 'Bearer new-access']);
      expect(attempts[1].body).toBe(attempts[0].body);
    }
  });

  it.each([
    [
      'login (never renews)',
      (api: ApiClient) => api.login({ phone: '+254700000001', pin: '0000' }),
    ],
    [
      'a request with retry false',
      (api: ApiClient) => api.request('POST', '/auth/login', { retry: false }),
    ],
  ])('reports a 401 at once for %s', async (_case, call) => {
    const refreshCalls = refreshEndpoint(() => HttpResponse.json({ data: NEW }));
    server.use(
      http.post(`${TEST_API_BASE}/auth/login`, () =>
        HttpResponse.json(
          { type: 'about:blank', title: 'Wrong phone or PIN', status: 401 },
          { status: 401 },
        ),
      ),
    );
    const error = await call(signedIn()).catch((e: unknown) => e);
    expect(error).toMatchObject({ name: 'ApiError', status: 401, message: 'Wrong phone or PIN' });
    expect(refreshCalls).toHaveLength(0);
  });

  it('reports the 401 without renewing when no refresh token is held', async () => {
    const refreshCalls = refreshEndpoint(() => HttpResponse.json({ data: NEW }));
    protectedEndpoint('get', '/me');
    await expect(new ApiClient(TEST_API_BASE).get('/me')).rejects.toMatchObject({ status: 401 });
    expect(refreshCalls).toHaveLength(0);
  });

  it('reports the 401 of the retry itself without renewing again', async () => {
    const refreshCalls = refreshEndpoint(() => HttpResponse.json({ data: NEW }));
    server.use(
      http.get(`${TEST_API_BASE}/me`, () =>
        HttpResponse.json(
          { type: 'about:blank', title: 'Unauthorized', status: 401 },
          { status: 401 },
        ),
      ),
    );
    await expect(signedIn().get('/me')).rejects.toMatchObject({ status: 401 });
    expect(refreshCalls).toHaveLength(1);
  });

  it.each([
    {
      case: 'data holding tokens',
      answer: () => HttpResponse.json({ data: { tokens: NEW, user: {} } }),
      renewed: true,
      after: NEW,
    },
    {
      case: 'data being the pair',
      answer: () => HttpResponse.json({ data: { ...NEW, expiresIn: 900 } }),
      renewed: true,
      after: NEW,
    },
    {
      case: 'a pair lacking the refresh token',
      answer: () => HttpResponse.json({ data: { accessToken: 'a' } }),
      renewed: false,
      after: OLD,
    },
    {
      case: 'a server failure',
      answer: () => HttpResponse.json({ title: 'Oops' }, { status: 500 }),
      renewed: false,
      after: OLD,
    },
    { case: 'a network failure', answer: () => HttpResponse.error(), renewed: false, after: OLD },
    {
      case: 'an unreadable body',
      answer: () => HttpResponse.text('not json'),
      renewed: false,
      after: OLD,
    },
    {
      case: 'a dead refresh token (401)',
      answer: () => new HttpResponse(null, { status: 401 }),
      renewed: false,
      after: null,
    },
    {
      case: 'a dead refresh token (403)',
      answer: () => new HttpResponse(null, { status: 403 }),
      renewed: false,
      after: null,
    },
  ])('refresh answered with $case', async ({ answer, renewed, after }) => {
    refreshEndpoint(answer);
    const api = signedIn();
    const heard: (TokenPair | null)[] = [];
    api.onTokenChange((t) => heard.push(t));

    await expect(api.refresh()).resolves.toBe(renewed);

    expect(api.getTokens()).toEqual(after);
    // Exactly the two members are stored, nothing else of the answer.
    expect(heard).toEqual(after === OLD ? [] : [after]);
  });

  it('keeps the tokens after a failed renewal and reports the original 401', async () => {
    refreshEndpoint(() => new HttpResponse(null, { status: 500 }));
    protectedEndpoint('get', '/me');
    const api = signedIn();
    const error = await api.get('/me').catch((e: unknown) => e);
    expect(error).toMatchObject({ name: 'ApiError', status: 401 });
    expect(api.getTokens()).toEqual(OLD);
  });

  it('does not undo a sign-out that happens while a renewal is in flight', async () => {
    refreshEndpoint(async () => {
      await delay(30);
      return HttpResponse.json({ data: NEW });
    });
    const api = signedIn();
    const renewal = api.refresh();
    api.setTokens(null);
    await expect(renewal).resolves.toBe(false);
    expect(api.getTokens()).toBeNull();
  });

  it('starts a new renewal once the previous one has ended', async () => {
    const refreshCalls = refreshEndpoint(() => new HttpResponse(null, { status: 500 }));
    const api = signedIn();
    await api.refresh();
    await api.refresh();
    expect(refreshCalls).toHaveLength(2);
  });
});

describe('ensureFreshAccessToken', () => {
  const now = Date.now();
  it.each([
    {
      case: 'expiring within the skew',
      access: jwt({ exp: Math.floor(now / 1000) + 10 }),
      renews: true,
    },
    { case: 'already expired', access: jwt({ exp: Math.floor(now / 1000) - 3600 }), renews: true },
    {
      case: 'valid beyond the skew',
      access: jwt({ exp: Math.floor(now / 1000) + 600 }),
      renews: false,
    },
    { case: 'without exp', access: jwt({ userRoleId: 'r1' }), renews: false },
    { case: 'with a text exp', access: jwt({ exp: '1' }), renews: false },
    { case: 'with an undecodable payload', access: 'aaa.%%%.bbb', renews: false },
    { case: 'with a payload that is not JSON', access: `a.${btoa('nope')}.b`, renews: false },
    { case: 'that is not a JWT at all', access: 'opaque', renews: false },
  ])('access token $case', async ({ access, renews }) => {
    const refreshCalls = refreshEndpoint(() => HttpResponse.json({ data: NEW }));
    await signedIn({ accessToken: access, refreshToken: 'r' }).ensureFreshAccessToken();
    expect(refreshCalls).toHaveLength(renews ? 1 : 0);
  });

  it('honours a custom skew and needs a refresh token', async () => {
    const refreshCalls = refreshEndpoint(() => HttpResponse.json({ data: NEW }));
    const access = jwt({ exp: Math.floor(Date.now() / 1000) + 600 });
    await signedIn({ accessToken: access, refreshToken: '' }).ensureFreshAccessToken(900_000);
    expect(refreshCalls).toHaveLength(0);
    await signedIn({ accessToken: access, refreshToken: 'r' }).ensureFreshAccessToken(900_000);
    expect(refreshCalls).toHaveLength(1);
  });
});

describe('binary reads', () => {
  it('fetchBlob sends device and bearer headers, renews on 401 and hands back the bytes', async () => {
    refreshEndpoint(() => HttpResponse.json({ data: NEW }));
    const seen: Headers[] = [];
    server.use(
      http.get(`${TEST_API_BASE}/chat/media/m1`, ({ request }) => {
        seen.push(request.headers);
        if (request.headers.get('authorization') !== 'Bearer new-access') {
          return new HttpResponse(null, { status: 401 });
        }
        return new HttpResponse(new Uint8Array([1, 2, 3]), {
          headers: { 'Content-Type': 'application/octet-stream' },
        });
      }),
    );
    const api = signedIn();
    api.setDevice(DEVICE);
    const blob = await api.fetchBlob('/chat/media/m1');
    expect([...new Uint8Array(await blob.arrayBuffer())]).toEqual([1, 2, 3]);
    expect(seen).toHaveLength(2);
    expect(seen[1].get('x-device-id')).toBe(DEVICE.deviceId);
    expect(seen[1].get('content-type')).toBeNull();
  });

  it('fetchBlob raises ApiError for a failure', async () => {
    server.use(
      http.get(
        `${TEST_API_BASE}/drive/f1`,
        () => new HttpResponse('gone', { status: 404, statusText: 'Not Found' }),
      ),
    );
    await expect(new ApiClient(TEST_API_BASE).fetchBlob('/drive/f1')).rejects.toMatchObject({
      name: 'ApiError',
      status: 404,
      message: 'Not Found',
    });
  });

  it('fetchDownload sends only the bearer token and takes the server-given name', async () => {
    let headers = new Headers();
    server.use(
      http.get(`${TEST_API_BASE}/kiosk/reports/export`, ({ request }) => {
        headers = request.headers;
        return new HttpResponse('a,b', {
          headers: { 'Content-Disposition': 'attachment; filename="sales report.csv"' },
        });
      }),
    );
    const api = signedIn();
    api.setDevice(DEVICE);
    const { blob, filename } = await api.fetchDownload('/kiosk/reports/export?from=2025-01-01');
    expect(filename).toBe('sales report.csv');
    expect(await blob.text()).toBe('a,b');
    expect(
      [...headers.keys()].filter((k) => k.startsWith('x-device') || k === 'content-type'),
    ).toEqual([]);
    expect(headers.get('authorization')).toBe('Bearer old-access');
  });

  it.each([
    ['quoted name', 'attachment; filename="receipt-12.pdf"', '/x', 'receipt-12.pdf'],
    [
      'unquoted name ends at the next parameter',
      'attachment; filename=stock.csv; size=12',
      '/x',
      'stock.csv',
    ],
    [
      'plain name comes first',
      'attachment; filename="a.pdf"; filename*=UTF-8\'\'b.pdf',
      '/x',
      'a.pdf',
    ],
    [
      'encoded name alone is decoded',
      "attachment; filename*=UTF-8''ripoti%20ya%20mauzo.pdf",
      '/x',
      'ripoti ya mauzo.pdf',
    ],
    ['no header: last path segment', null, '/drive/files/notes.txt', 'notes.txt'],
    ['no header: query left out', null, '/kiosk/export/sales.csv?from=1', 'sales.csv'],
    ['no header, path ends in /', null, '/kiosk/export/', 'download'],
    ['header without a name', 'attachment', '/reports/z.pdf', 'z.pdf'],
    // A server-given name only suggests a file name; it may not point into folders.
    ['folders are dropped', 'attachment; filename="../../AppData/evil.exe"', '/x', 'evil.exe'],
    ['windows folders are dropped', 'attachment; filename="C:\\Users\\x\\a.txt"', '/x', 'a.txt'],
  ])('download name: %s', (_case, header, path, expected) => {
    expect(downloadName(header, path)).toBe(expected);
  });
});

describe('resolveMediaUrl', () => {
  const api = new ApiClient('https://api.tawindo.example:8443/v1');
  it.each([
    ['/v1/media/p1.jpg', 'https://api.tawindo.example:8443/v1/media/p1.jpg'],
    ['/uploads/p1.jpg', '/uploads/p1.jpg'],
    ['v1/media/p1.jpg', 'v1/media/p1.jpg'],
    ['https://cdn.example/p1.jpg', 'https://cdn.example/p1.jpg'],
    ['HTTP://cdn.example/p1.jpg', 'HTTP://cdn.example/p1.jpg'],
    ['blob:http://localhost/abc', 'blob:http://localhost/abc'],
    ['data:image/png;base64,AAAA', 'data:image/png;base64,AAAA'],
    ['', undefined],
    [null, undefined],
    [undefined, undefined],
  ])('%s → %s', (value, expected) => {
    expect(api.resolveMediaUrl(value)).toBe(expected);
  });

  it('uses the page origin for a relative base URL', () => {
    expect(new ApiClient('/v1').resolveMediaUrl('/v1/media/a.png')).toBe(
      `${location.origin}/v1/media/a.png`,
    );
  });
});

describe('account operations', () => {
  it('send the expected requests', async () => {
    const seen: string[] = [];
    server.use(
      http.all(`${TEST_API_BASE}/*`, async ({ request }) => {
        seen.push(`${request.method} ${new URL(request.url).pathname} ${await request.text()}`);
        return HttpResponse.json({ data: { signedOut: 2 } });
      }),
    );
    const api = signedIn();
    await api.login({ phone: '+254700000001', pin: '1234' });
    await api.logout();
    await api.signOutOtherDevices();
    await api.signOutDevice('dev/1');
    expect(seen).toEqual([
      'POST /v1/auth/login {"phone":"+254700000001","pin":"1234"}',
      'POST /v1/auth/logout {"refreshToken":"old-refresh"}',
      'POST /v1/me/devices/sign-out-others ',
      'DELETE /v1/me/devices/dev%2F1 ',
    ]);
  });

  it('calls token listeners in order, also with none, until they unsubscribe', () => {
    const api = new ApiClient(TEST_API_BASE);
    const heard: string[] = [];
    const stopFirst = api.onTokenChange((t) => heard.push(`first ${t?.accessToken ?? 'none'}`));
    api.onTokenChange((t) => heard.push(`second ${t?.accessToken ?? 'none'}`));
    api.setTokens(OLD);
    stopFirst();
    api.setTokens(null);
    expect(heard).toEqual(['first old-access', 'second old-access', 'second none']);
    expect(api.getTokens()).toBeNull();
  });
});
