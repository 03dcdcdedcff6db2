// Uploads go through XMLHttpRequest; only a real server shows its progress events and the
// multipart body as the browser sends it, so these tests talk to one on 127.0.0.1.
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import { http, passthrough } from 'msw';
import { server as msw } from '../../test/msw-server';
import { ApiClient } from './api-client';
import { ApiError } from './api-error';

interface Received {
  method: string;
  path: string;
  headers: IncomingMessage['headers'];
  form?: FormData;
}

type Route = (req: Received, res: ServerResponse) => void;

let httpServer: Server;
let base = '';
let route: Route = (_req, res) => res.end();
let received: Received[] = [];

function json(res: ServerResponse, status: number, body: unknown) {
  res.writeHead(status, { 'Content-Type': 'application/json' });
  res.end(JSON.stringify(body));
}

beforeAll(async () => {
  httpServer = createServer((req, res) => {
    // The page (jsdom) lives on another origin.
    res.setHeader('Access-Control-Allow-Origin', '*');
    if (req.method === 'OPTIONS') {
      res.setHeader('Access-Control-Allow-Methods', 'POST');
      res.setHeader(
        'Access-Control-Allow-Headers',
        req.headers['access-control-request-headers'] ?? '',
      );
      res.end();
      return;
    }
    const chunks: Buffer[] = [];
    req.on('data', (chunk: Buffer) => chunks.push(chunk));
    req.on('end', async () => {
      const entry: Received = {
        method: req.method ?? '',
        path: req.url ?? '',
        headers: req.headers,
      };
      const type = req.headers['content-type'] ?? '';
      if (type.startsWith('multipart/form-data')) {
        entry.form = await new Request('http://local/', {
          method: 'POST',
          headers: { 'Content-Type': type },
          body: Buffer.concat(chunks),
        }).formData();
      }
      received.push(entry);
      route(entry, res);
    });
  });
  await new Promise<void>((resolve) => httpServer.listen(0, '127.0.0.1', resolve));
  const { port } = httpServer.address() as { port: number };
  base = `http://127.0.0.1:${port}/v1`;
});

afterAll(() => new Promise<void>((resolve) => httpServer.close(() => resolve())));

beforeEach(() => {
  received = [];
  msw.use(http.all(/^http:\/\/127\.0\.0\.1:\d+\//, () => passthrough()));
});

function client(accessToken = 'good') {
  const api = new ApiClient(base);
  api.setTokens({ accessToken, refreshToken: 'r1' });
  api.setDevice({ deviceId: 'ab'.repeat(16), platform: 'desktop' });
  return api;
}

const photo = () => new File(['x'.repeat(1_500_000)], 'shelf.jpg', { type: 'image/jpeg' });

describe('upload', () => {
  it('posts file first, then non-empty fields, then extra files named after their part', async () => {
    route = (_req, res) => json(res, 201, { data: { id: 'up1' } });
    const result = await client().upload(
      '/identity/checks',
      new File(['front'], 'id-front.jpg'),
      { kind: 'national_id', note: '', missing: undefined },
      { selfie: new Blob(['me']), back: null },
    );

    expect(result).toEqual({ id: 'up1' });
    const [req] = received;
    expect(req.path).toBe('/v1/identity/checks');
    expect(req.headers.authorization).toBe('Bearer good');
    expect(req.headers['x-device-id']).toBe('ab'.repeat(16));
    expect(req.headers['content-type']).toMatch(/^multipart\/form-data; boundary=/);
    const form = req.form!;
    expect([...form.keys()]).toEqual(['file', 'kind', 'selfie']);
    expect((form.get('file') as File).name).toBe('id-front.jpg');
    expect(form.get('kind')).toBe('national_id');
    const selfie = form.get('selfie') as File;
    expect(selfie.name).toBe('selfie');
    expect(await selfie.text()).toBe('me');
  });

  it('reports progress rising to at most 1, then 0.99 when sent, then 1 before handing back', async () => {
    route = (_req, res) => json(res, 200, { data: { url: '/v1/media/p.jpg' } });
    const reported: (number | string)[] = [];
    await client()
      .upload('/kiosk/products/7/photo', photo(), {}, {}, { onProgress: (f) => reported.push(f) })
      .then(() => reported.push('done'));

    expect(reported.slice(-3)).toEqual([0.99, 1, 'done']);
    const sending = reported.slice(0, -3) as number[];
    expect(sending.length).toBeGreaterThan(0);
    expect(sending.every((f) => f > 0 && f <= 1)).toBe(true);
    expect([...sending].sort((a, b) => a - b)).toEqual(sending);
  });

  it('renews the tokens on 401 and repeats the whole upload once, progress starting again', async () => {
    route = (req, res) => {
      if (req.path === '/v1/auth/refresh') {
        json(res, 200, { data: { accessToken: 'good', refreshToken: 'r2' } });
      } else if (req.headers.authorization !== 'Bearer good') {
        json(res, 401, { type: 'about:blank', title: 'Unauthorized', status: 401 });
      } else {
        json(res, 200, { data: { ok: true } });
      }
    };
    const reported: number[] = [];
    const api = client('expired');
    const result = await api.upload(
      '/me/avatar',
      photo(),
      { crop: 'square' },
      {},
      {
        onProgress: (f) => reported.push(f),
      },
    );

    expect(result).toEqual({ ok: true });
    expect(received.map((r) => r.path)).toEqual([
      '/v1/me/avatar',
      '/v1/auth/refresh',
      '/v1/me/avatar',
    ]);
    expect(received[2].form?.get('crop')).toBe('square');
    expect(api.getTokens()).toEqual({ accessToken: 'good', refreshToken: 'r2' });
    const restart = reported.indexOf(0);
    // The refused attempt ends at "sent" (0.99); 1 only follows the answer that is handed back.
    expect(reported.slice(0, restart).at(-1)).toBe(0.99);
    expect(reported.slice(restart + 1).slice(-2)).toEqual([0.99, 1]);
  });

  it('does not renew when retry is false', async () => {
    route = (_req, res) =>
      json(res, 401, { type: 'about:blank', title: 'Unauthorized', status: 401 });
    await expect(
      client('expired').upload('/me/avatar', photo(), {}, {}, { retry: false }),
    ).rejects.toMatchObject({ status: 401 });
    expect(received).toHaveLength(1);
  });

  it.each([
    [
      'problem details',
      422,
      JSON.stringify({ type: 'x', title: 'Invalid', status: 422, errors: ['Photo too large'] }),
      'Invalid',
      ['Photo too large'],
    ],
    ['a non-JSON failure', 500, 'crashed', 'Internal Server Error', []],
  ])('raises ApiError from %s', async (_case, status, body, message, validation) => {
    route = (_req, res) => {
      res.writeHead(status);
      res.end(body);
    };
    const error = await client()
      .upload('/x', photo())
      .catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ status, message, validationErrors: validation });
  });

  it('fails with a plain parse error, not an ApiError, when a success is not JSON', async () => {
    route = (_req, res) => {
      res.writeHead(200, { 'Content-Type': 'text/html' });
      res.end('<html></html>');
    };
    const error = await client()
      .upload('/x', photo(), {}, {}, { onProgress: () => {} })
      .catch((e: unknown) => e);
    expect(error).toBeInstanceOf(SyntaxError);
  });

  it('fails with "Network request failed" when the server cannot be reached', async () => {
    const closed = createServer();
    await new Promise<void>((resolve) => closed.listen(0, '127.0.0.1', resolve));
    const { port } = closed.address() as { port: number };
    await new Promise<void>((resolve) => closed.close(() => resolve()));

    const api = new ApiClient(`http://127.0.0.1:${port}/v1`);
    await expect(api.upload('/x', photo(), {}, {}, { onProgress: () => {} })).rejects.toThrow(
      'Network request failed',
    );
  });
});
