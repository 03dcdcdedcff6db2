import { createSandbox, type Sandbox, type SandboxOptions } from '../app';
import type { Persona } from '../seed/personas';

export interface CallOptions {
  body?: unknown;
  /** Raw request body text, sent as is. */
  rawBody?: string;
  token?: string;
  headers?: Record<string, string>;
}

export interface CallResult {
  status: number;
  headers: Headers;
  body: any; // eslint-disable-line @typescript-eslint/no-explicit-any
}

export interface Harness {
  sandbox: Sandbox;
  base: string;
  /** Log lines the sandbox wrote (SMS codes, errors). */
  logs: string[];
  /** Moves the sandbox clock forward. */
  advance(ms: number): void;
  call(method: string, path: string, options?: CallOptions): Promise<CallResult>;
  /** Signs a persona in from a device and answers the login `data`. */
  login(persona: Persona, deviceId?: string, pin?: string): Promise<LoginData>;
  close(): Promise<void>;
}

export interface LoginData {
  status: string;
  tokens: { accessToken: string; refreshToken: string };
  userRoleId: string;
  otherDevices: number;
}

/** A sandbox on a free 127.0.0.1 port with an in-memory database and a hand-moved clock. */
export async function startHarness(options: SandboxOptions = {}): Promise<Harness> {
  let clock = Date.parse('2026-03-02T08:00:00Z');
  const logs: string[] = [];
  const sandbox = await createSandbox({
    db: ':memory:',
    now: () => clock,
    log: (line) => logs.push(line),
    strictAnswers: true,
    ...options,
  });
  const base = await sandbox.listen(0);

  async function call(
    method: string,
    path: string,
    callOptions: CallOptions = {},
  ): Promise<CallResult> {
    const headers: Record<string, string> = {
      'Content-Type': 'application/json',
      ...callOptions.headers,
    };
    if (callOptions.token) headers.Authorization = `Bearer ${callOptions.token}`;
    const response = await fetch(base + path, {
      method,
      headers,
      body:
        callOptions.rawBody ??
        (callOptions.body === undefined ? undefined : JSON.stringify(callOptions.body)),
    });
    const text = await response.text();
    return {
      status: response.status,
      headers: response.headers,
      body: text ? JSON.parse(text) : undefined,
    };
  }

  return {
    sandbox,
    base,
    logs,
    advance(ms) {
      clock += ms;
    },
    call,
    async login(persona, deviceId = 'a'.repeat(32), pin = persona.pin) {
      const result = await call('POST', '/auth/login', {
        body: { phone: persona.phone, pin },
        headers: {
          'X-Device-Id': deviceId,
          'X-Device-Label': 'Linux computer (app)',
          'X-Device-Platform': 'desktop',
        },
      });
      if (result.status !== 200)
        throw new Error(`login failed: ${result.status} ${JSON.stringify(result.body)}`);
      return result.body.data as LoginData;
    },
    close: () => sandbox.close(),
  };
}

/** The payload of a JWT, unchecked. */
export function claimsOf(token: string): Record<string, unknown> {
  return JSON.parse(Buffer.from(token.split('.')[1], 'base64url').toString('utf8')) as Record<
    string,
    unknown
  >;
}
