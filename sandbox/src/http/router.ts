import type { IncomingHttpHeaders } from 'node:http';
import type { Services } from '../services';
import { Problem } from './problem';

export type Method = 'GET' | 'POST' | 'PUT' | 'PATCH' | 'DELETE';
export const WRITE_METHODS: ReadonlySet<string> = new Set(['POST', 'PUT', 'PATCH', 'DELETE']);

/** Who may call a route: anyone, or a signed-in user with a live session. */
export type Access = 'public' | 'user';

export interface AuthInfo {
  userId: string;
  userRoleId: string;
  sessionId: string;
}

/** The X-Device-* headers a client sends with each request; absent ones are undefined. */
export interface DeviceInfo {
  id?: string;
  label?: string;
  platform?: string;
  version?: string;
}

export interface RouteContext {
  method: Method;
  path: string;
  params: Record<string, string>;
  query: URLSearchParams;
  body: unknown;
  headers: IncomingHttpHeaders;
  device: DeviceInfo;
  auth: AuthInfo | null;
  services: Services;
  /** The signed-in caller; only `access: 'user'` routes may rely on it. */
  user(): AuthInfo;
}

export interface Reply {
  /** 200 unless given; 204 sends no body. */
  status?: number;
  data?: unknown;
  meta?: Record<string, unknown>;
  headers?: Record<string, string>;
  /** A stored file sent as it is, in place of the JSON envelope. */
  file?: { contentType: string; bytes: Buffer };
  /** Members sent beside `data` and `meta`, such as the `unreadCount` of GET /notifications. */
  extra?: Record<string, unknown>;
}

/** The body of a route that takes bytes (uploads) rather than JSON. */
export interface RawBody {
  contentType: string;
  bytes: Buffer;
}

export interface Route {
  method: Method;
  /** Relative to /v1; `:name` marks a path parameter. */
  path: string;
  access: Access;
  summary: string;
  /** Body or query members the route reads. */
  accepts?: string;
  /** Every status the route answers with, and what it means (errors included). */
  answers: Record<number, string>;
  /** Take the body as a `RawBody` of at most this many bytes instead of parsing JSON. */
  rawBody?: { maxBytes: number };
  /**
   * The part of a JSON body that names the request for `Idempotency-Key` replay, when members
   * that change between attempts of the same request (a time of sending) must not count.
   */
  fingerprint?: (body: unknown) => unknown;
  handle(ctx: RouteContext): Reply | Promise<Reply>;
}

/** A group of routes of one area of the platform (auth, me, kiosk, …). */
export interface Area {
  name: string;
  /** Test controls: mounted only while controls are switched on. */
  controls?: boolean;
  routes: Route[];
}

interface CompiledRoute {
  route: Route;
  area: string;
  pattern: RegExp;
  names: string[];
}

export type Match =
  | { kind: 'found'; route: Route; area: string; params: Record<string, string> }
  | { kind: 'wrong-method'; allowed: string[] }
  | { kind: 'none' };

export class Router {
  private readonly compiled: CompiledRoute[] = [];

  constructor(areas: Area[]) {
    const seen = new Set<string>();
    for (const area of areas) {
      for (const route of area.routes) {
        const id = `${route.method} ${route.path}`;
        if (seen.has(id)) throw new Error(`route ${id} is declared twice`);
        seen.add(id);
        const names: string[] = [];
        const source = route.path
          .split('/')
          .map((part) => {
            if (!part.startsWith(':')) return part.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
            names.push(part.slice(1));
            return '([^/]+)';
          })
          .join('/');
        this.compiled.push({ route, area: area.name, pattern: new RegExp(`^${source}$`), names });
      }
    }
  }

  routes(): { area: string; route: Route }[] {
    return this.compiled.map(({ area, route }) => ({ area, route }));
  }

  match(method: string, path: string): Match {
    const allowed: string[] = [];
    for (const entry of this.compiled) {
      const found = entry.pattern.exec(path);
      if (!found) continue;
      if (entry.route.method !== method) {
        allowed.push(entry.route.method);
        continue;
      }
      const params: Record<string, string> = {};
      entry.names.forEach((name, index) => {
        try {
          params[name] = decodeURIComponent(found[index + 1]);
        } catch {
          throw Problem.badRequest('The address holds a malformed escape sequence.');
        }
      });
      return { kind: 'found', route: entry.route, area: entry.area, params };
    }
    return allowed.length > 0 ? { kind: 'wrong-method', allowed } : { kind: 'none' };
  }
}

/** Statuses any route may answer without declaring them. */
export function implicitStatuses(route: Route, idempotent: boolean): Set<number> {
  const statuses = new Set([400, 413, 500]);
  if (route.access === 'user') statuses.add(401);
  if (idempotent) {
    statuses.add(409);
    statuses.add(422);
  }
  return statuses;
}

export function ok(data: unknown, status = 200): Reply {
  return { status, data };
}

export function created(data: unknown): Reply {
  return { status: 201, data };
}

/** A page of a list with the paging members the client reads. */
export function page<T>(items: T[], request: { page: number; perPage: number }): Reply {
  const start = (request.page - 1) * request.perPage;
  return {
    data: items.slice(start, start + request.perPage),
    meta: {
      pagination: { total: items.length, page: request.page, perPage: request.perPage },
    },
  };
}
