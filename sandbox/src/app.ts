import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { areas as allAreas } from './areas';
import { signingKey } from './auth/secrets';
import { clearData, openDatabase, type Db } from './db/database';
import { allowedOrigins } from './http/cors';
import { createHandler } from './http/handler';
import { Router, type Area } from './http/router';
import { isSeeded, seedAll } from './seed/seed';
import {
  DEFAULT_APP_VERSION,
  DEFAULT_MAPS_CONFIG,
  DEFAULT_SETTINGS,
  type SandboxSettings,
  type Services,
  type SmsMessage,
} from './services';

export const ACCESS_TTL_ENV = 'TAWINDO_SANDBOX_ACCESS_TTL';

export interface SandboxOptions {
  /** SQLite file, or ':memory:' (the default). */
  db?: string;
  /** Mount the /v1/_sandbox test controls (default true). */
  controls?: boolean;
  /** Seed the demo data when the database holds none (default true). */
  seed?: boolean;
  /** Empty the database and seed afresh at start (default false). */
  reset?: boolean;
  settings?: Partial<SandboxSettings>;
  /** Allowed browser origins; default from TAWINDO_SANDBOX_ORIGINS or the built-in list. */
  origins?: readonly string[];
  /** Signing key; default from TAWINDO_SANDBOX_JWT_SECRET, else generated and kept in the database. */
  jwtSecret?: string;
  now?: () => number;
  log?: (line: string) => void;
  /** Refuse answers with statuses a route does not declare (for tests). */
  strictAnswers?: boolean;
  /** Extra areas, e.g. for tests of the framework itself. */
  areas?: readonly Area[];
}

export interface Sandbox {
  services: Services;
  db: Db;
  /** The node:http request handler, for mounting elsewhere. */
  handle(req: IncomingMessage, res: ServerResponse): Promise<void>;
  server: Server;
  /** Listens on 127.0.0.1 (port 0 picks a free one); resolves with the API base URL. */
  listen(port?: number): Promise<string>;
  reset(): Promise<void>;
  close(): Promise<void>;
}

function settingsFromEnv(): Partial<SandboxSettings> {
  const ttl = Number.parseInt(process.env[ACCESS_TTL_ENV] ?? '', 10);
  return Number.isInteger(ttl) && ttl > 0 ? { accessTokenTtlSeconds: ttl } : {};
}

export async function createSandbox(options: SandboxOptions = {}): Promise<Sandbox> {
  const db = openDatabase(options.db ?? ':memory:');
  const controls = options.controls ?? true;
  const startSettings: SandboxSettings = {
    ...DEFAULT_SETTINGS,
    ...settingsFromEnv(),
    ...options.settings,
  };
  const mounted = [...allAreas, ...(options.areas ?? [])].filter(
    (area) => controls || !area.controls,
  );
  const router = new Router(mounted);
  const sms: SmsMessage[] = [];

  const services: Services = {
    db,
    settings: { ...startSettings },
    appVersion: { ...DEFAULT_APP_VERSION },
    mapsConfig: { ...DEFAULT_MAPS_CONFIG },
    now: options.now ?? Date.now,
    log: options.log ?? ((line) => console.log(line)),
    signingKey: signingKey(db, options.jwtSecret),
    sms,
    controls,
    async reset() {
      clearData(db);
      sms.length = 0;
      Object.assign(services.settings, startSettings);
      Object.assign(services.appVersion, DEFAULT_APP_VERSION);
      Object.assign(services.mapsConfig, DEFAULT_MAPS_CONFIG);
      await seedAll(db, services.now());
    },
    routes() {
      return router.routes().map(({ area, route }) => ({
        area,
        method: route.method,
        path: `/v1${route.path}`,
        access: route.access,
        summary: route.summary,
        accepts: route.accepts,
        answers: route.answers,
      }));
    },
  };

  if (options.reset) await services.reset();
  else if ((options.seed ?? true) && !isSeeded(db)) await seedAll(db, services.now());

  const handle = createHandler(services, router, {
    origins: options.origins ?? allowedOrigins(),
    strictAnswers: options.strictAnswers ?? false,
  });
  const server = createServer((req, res) => {
    void handle(req, res);
  });

  return {
    services,
    db,
    handle,
    server,
    reset: () => services.reset(),
    listen(port = 0) {
      return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', () => {
          server.off('error', reject);
          const address = server.address() as AddressInfo;
          resolve(`http://127.0.0.1:${address.port}/v1`);
        });
      });
    },
    async close() {
      if (server.listening) {
        server.closeAllConnections();
        await new Promise<void>((resolve) => server.close(() => resolve()));
      }
      db.close();
    },
  };
}
