import { http, passthrough } from 'msw';
import { createSandbox, type Sandbox } from '../../sandbox/src/app';
import { MemoryStore } from './memory-store';
import { server } from './msw-server';

// The pieces the fault-injection tests share: a replayable random source, a fetch that fails
// chosen requests at random points, and an in-process sandbox the real fetch reaches.

/** A small deterministic generator, so a failing seed can be replayed. */
export function seededRandom(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** Where a request fails: not at all, before the platform sees it, or after it answered. */
export type Fault = 'none' | 'drop-request' | 'drop-answer' | 'error-before' | 'error-after';

/** Each fault with the roll below which it is chosen, checked in order; above them all: none. */
export type FaultOdds = ReadonlyArray<readonly [Exclude<Fault, 'none'>, number]>;

export const QUEUE_FAULT_ODDS: FaultOdds = [
  ['drop-request', 0.15],
  ['drop-answer', 0.3],
  ['error-before', 0.4],
  ['error-after', 0.5],
];

export function pickFault(next: () => number, odds: FaultOdds = QUEUE_FAULT_ODDS): Fault {
  const roll = next();
  return odds.find(([, below]) => roll < below)?.[0] ?? 'none';
}

function problem(status: number, detail: string): Response {
  return new Response(JSON.stringify({ type: 'about:blank', title: 'Injected', status, detail }), {
    status,
    headers: { 'Content-Type': 'application/problem+json' },
  });
}

export interface FaultPlan {
  /** The requests that may fail; every other request goes through untouched. */
  matches: (method: string, url: string) => boolean;
  next: () => number;
  odds?: FaultOdds;
  /** The status of an injected error before / after the platform answered. */
  statusBefore?: number;
  statusAfter?: number;
  /** Called for every matched request, before its fault is chosen. */
  onRequest?: () => void;
}

/** A fetch that fails the matched requests at random points. */
export function faultyFetch(realFetch: typeof fetch, plan: FaultPlan) {
  return async (input: RequestInfo | URL, init?: RequestInit): Promise<Response> => {
    const url = String(input instanceof Request ? input.url : input);
    if (!plan.matches(init?.method ?? 'GET', url)) return realFetch(input, init);
    plan.onRequest?.();
    const fault = pickFault(plan.next, plan.odds);
    if (fault === 'drop-request') throw new TypeError('Failed to fetch');
    if (fault === 'error-before')
      return problem(plan.statusBefore ?? 500, 'Injected failure before the platform saw it');
    const response = await realFetch(input, init);
    if (fault === 'drop-answer') throw new TypeError('Failed to fetch');
    if (fault === 'error-after')
      return problem(plan.statusAfter ?? 502, 'Injected failure after the platform answered');
    return response;
  };
}

/**
 * Starts an in-process sandbox for the file's tests, reset before each one and reached by the
 * real fetch; puts the browser stores in place (these files run outside the DOM, because the
 * sandbox needs Node's own module URLs) and gives the real fetch back after each test.
 */
export function startFaultSandbox(): {
  sandbox: () => Sandbox;
  base: () => string;
  realFetch: typeof fetch;
} {
  for (const name of ['localStorage', 'sessionStorage'] as const) {
    if (!(name in globalThis))
      Object.defineProperty(globalThis, name, { value: new MemoryStore(), configurable: true });
  }
  let sandbox: Sandbox | undefined;
  let base = '';
  const realFetch = globalThis.fetch;
  beforeAll(async () => {
    sandbox = await createSandbox({ db: ':memory:', log: () => undefined, strictAnswers: true });
    base = await sandbox.listen(0);
  });
  afterAll(() => sandbox?.close());
  beforeEach(async () => {
    await sandbox!.reset();
    server.use(http.all(`${base}/*`, () => passthrough()));
  });
  afterEach(() => {
    globalThis.fetch = realFetch;
  });
  return { sandbox: () => sandbox!, base: () => base, realFetch };
}
