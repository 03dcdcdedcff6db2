import { createHash } from 'node:crypto';
import type { IncomingMessage, ServerResponse } from 'node:http';
import { authenticate } from '../auth/sessions';
import { SIGN_IN_REQUIRED } from '../auth/messages';
import { requestFingerprint } from '../auth/secrets';
import type { Services } from '../services';
import { problemAnswer, replyAnswer, type Answer } from './answer';
import { corsHeaders } from './cors';
import { IdempotencyStore } from './idempotency';
import { Problem } from './problem';
import {
  WRITE_METHODS,
  implicitStatuses,
  type DeviceInfo,
  type Method,
  type RawBody,
  type Route,
  type RouteContext,
  type Router,
} from './router';

const MAX_BODY_BYTES = 1024 * 1024;
const PREFIX = '/v1';

export interface HandlerOptions {
  origins: readonly string[];
  /** Answer 500 when a route answers a status it does not declare (tests switch this on). */
  strictAnswers: boolean;
}

function header(req: IncomingMessage, name: string): string | undefined {
  const value = req.headers[name];
  const text = Array.isArray(value) ? value[0] : value;
  const trimmed = text?.trim();
  return trimmed ? trimmed : undefined;
}

// Device texts end up in the device list; overlong ones are cut rather than refused.
function deviceHeader(req: IncomingMessage, name: string): string | undefined {
  return header(req, name)?.slice(0, 120);
}

function deviceFrom(req: IncomingMessage): DeviceInfo {
  return {
    id: deviceHeader(req, 'x-device-id'),
    label: deviceHeader(req, 'x-device-label'),
    platform: deviceHeader(req, 'x-device-platform'),
    version: deviceHeader(req, 'x-device-version'),
  };
}

async function readBytes(req: IncomingMessage, maxBytes: number): Promise<Buffer> {
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of req) {
    const buffer = chunk as Buffer;
    size += buffer.length;
    if (size > maxBytes) {
      const limit = `${Math.round((maxBytes / (1024 * 1024)) * 10) / 10} MB`;
      throw new Problem(413, `The request body is larger than ${limit}.`);
    }
    chunks.push(buffer);
  }
  return Buffer.concat(chunks);
}

async function readRawBody(req: IncomingMessage, maxBytes: number): Promise<RawBody> {
  return { contentType: header(req, 'content-type') ?? '', bytes: await readBytes(req, maxBytes) };
}

async function readBody(req: IncomingMessage): Promise<unknown> {
  const text = (await readBytes(req, MAX_BODY_BYTES)).toString('utf8');
  if (text.trim() === '') return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    throw Problem.badRequest('The request body is not valid JSON.');
  }
}

/** The node:http request handler: CORS, routing, auth, write replay and the one error handler. */
export function createHandler(services: Services, router: Router, options: HandlerOptions) {
  const idempotency = new IdempotencyStore(services.db, () => services.now());

  async function invoke(route: Route, ctx: RouteContext): Promise<Answer> {
    try {
      return replyAnswer(await route.handle(ctx));
    } catch (error) {
      return failure(error);
    }
  }

  function failure(error: unknown): Answer {
    if (error instanceof Problem) return problemAnswer(error);
    services.log(
      `[error] ${error instanceof Error ? (error.stack ?? error.message) : String(error)}`,
    );
    return problemAnswer(
      new Problem(500, 'Something went wrong in the sandbox. Its console has the details.'),
    );
  }

  async function dispatch(req: IncomingMessage): Promise<Answer> {
    const method = (req.method ?? 'GET').toUpperCase();
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    let path = url.pathname;
    if (path !== PREFIX && !path.startsWith(`${PREFIX}/`)) {
      throw Problem.notFound(`Everything here lives under ${PREFIX}.`);
    }
    path = path.slice(PREFIX.length).replace(/\/+$/, '') || '/';
    const match = router.match(method, path);
    if (match.kind === 'none') throw Problem.notFound(`There is no ${method} ${PREFIX}${path}.`);
    if (match.kind === 'wrong-method') {
      throw new Problem(405, `${PREFIX}${path} does not take ${method}.`, {
        headers: { Allow: match.allowed.join(', ') },
      });
    }
    const { route, params } = match;
    const isWrite = WRITE_METHODS.has(method);
    // Checked before the body is read, so nobody unsigned makes the sandbox hold a large upload.
    const auth = authenticate(services, header(req, 'authorization'));
    if (route.access === 'user' && !auth) throw Problem.unauthorized(SIGN_IN_REQUIRED);
    const raw =
      isWrite && route.rawBody ? await readRawBody(req, route.rawBody.maxBytes) : undefined;
    const body = raw ?? (isWrite ? await readBody(req) : undefined);
    const device = deviceFrom(req);
    const ctx: RouteContext = {
      method: method as Method,
      path,
      params,
      query: url.searchParams,
      body,
      headers: req.headers,
      device,
      auth,
      services,
      user() {
        if (!auth) throw Problem.unauthorized(SIGN_IN_REQUIRED);
        return auth;
      },
    };
    const key = isWrite ? header(req, 'idempotency-key') : undefined;
    let answer: Answer;
    if (key !== undefined) {
      // Keys belong to the caller: the user, or before sign-in the device.
      const scope = auth ? `user:${auth.userId}` : `device:${device.id ?? ''}`;
      // Uploads are fingerprinted by their bytes' digest rather than spelled out.
      const content = raw
        ? `raw:${createHash('sha256').update(raw.bytes).digest('hex')}`
        : JSON.stringify((route.fingerprint ? route.fingerprint(body) : body) ?? null);
      const fingerprint = requestFingerprint(services.db, `${method} ${path}\n${content}`);
      const result = await idempotency.run(scope, key, fingerprint, () => invoke(route, ctx));
      answer = result.replayed
        ? { ...result.answer, headers: { ...result.answer.headers, 'Idempotent-Replayed': 'true' } }
        : result.answer;
    } else {
      answer = await invoke(route, ctx);
    }
    if (options.strictAnswers) {
      const allowed = implicitStatuses(route, key !== undefined);
      if (!(answer.status in route.answers) && !allowed.has(answer.status)) {
        services.log(
          `[error] ${method} ${route.path} answered undeclared status ${answer.status}: ${answer.body}`,
        );
        return problemAnswer(
          new Problem(500, `Undeclared answer ${answer.status} from ${method} ${route.path}.`),
        );
      }
    }
    return answer;
  }

  return async function handle(req: IncomingMessage, res: ServerResponse): Promise<void> {
    const cors = corsHeaders(header(req, 'origin'), options.origins);
    if (req.method === 'OPTIONS') {
      res.writeHead(204, cors);
      res.end();
      return;
    }
    let answer: Answer;
    try {
      answer = await dispatch(req);
    } catch (error) {
      answer = failure(error);
    }
    const headers: Record<string, string> = {
      ...cors,
      ...answer.headers,
      'Cache-Control': 'no-store',
    };
    if (answer.contentType) headers['Content-Type'] = answer.contentType;
    res.writeHead(answer.status, headers);
    res.end(answer.body);
  };
}
