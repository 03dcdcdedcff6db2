export const ORIGINS_ENV = 'TAWINDO_SANDBOX_ORIGINS';

/** The client's origins: Vite's dev server, vite preview (browser tests) and the desktop host's scheme. */
export const DEFAULT_ORIGINS: readonly string[] = [
  'http://127.0.0.1:5173',
  'http://localhost:5173',
  'http://127.0.0.1:4173',
  'http://localhost:4173',
  // The desktop host serves the client from its own scheme under this origin.
  'tawindo-app://tawindo.localhost',
];

/** The allowed origins: a comma-separated list in TAWINDO_SANDBOX_ORIGINS replaces the defaults. */
export function allowedOrigins(fromEnv = process.env[ORIGINS_ENV]): string[] {
  const listed = (fromEnv ?? '')
    .split(',')
    .map((origin) => origin.trim())
    .filter((origin) => origin !== '');
  return listed.length > 0 ? listed : [...DEFAULT_ORIGINS];
}

const ALLOW_HEADERS = [
  'Authorization',
  'Content-Type',
  'Idempotency-Key',
  'X-Device-Id',
  'X-Device-Label',
  'X-Device-Platform',
  'X-Device-Version',
].join(', ');

const EXPOSE_HEADERS = ['Content-Disposition', 'Retry-After', 'Idempotent-Replayed'].join(', ');

/** Headers for an answer to a request from `origin`; nothing for an origin not on the list. */
export function corsHeaders(
  origin: string | undefined,
  allowed: readonly string[],
): Record<string, string> {
  const headers: Record<string, string> = { Vary: 'Origin' };
  if (!origin || !allowed.includes(origin)) return headers;
  return {
    ...headers,
    'Access-Control-Allow-Origin': origin,
    'Access-Control-Allow-Methods': 'GET, POST, PUT, PATCH, DELETE, OPTIONS',
    'Access-Control-Allow-Headers': ALLOW_HEADERS,
    'Access-Control-Expose-Headers': EXPOSE_HEADERS,
    'Access-Control-Max-Age': '600',
  };
}
