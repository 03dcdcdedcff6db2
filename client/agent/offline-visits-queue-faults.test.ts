// @vitest-environment node
import { http, passthrough } from 'msw';
import { createSandbox, type Sandbox } from '../../sandbox/src/app';
import { organisations, personas } from '../../sandbox/src/seed/personas';
import { agentField } from '../../sandbox/src/seed/scenarios/agent-field';
import { ApiClient } from '../core/api/api-client';
import { server } from '../test/msw-server';
import { MemoryStore } from '../test/memory-store';
import { OfflineVisitsQueue, type QueuedVisit, type VisitBody } from './offline-visits-queue';

// Many campaign visits saved offline by two agents who take turns on one device, then sent
// through a connection that fails at random points. Whatever happens, each visit ends recorded
// once, under the agent who made it, or held with the platform's reason.

type Fault = 'none' | 'drop-request' | 'drop-answer' | 'error-before' | 'error-after';

function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function pickFault(next: () => number): Fault {
  const roll = next();
  if (roll < 0.15) return 'drop-request';
  if (roll < 0.3) return 'drop-answer';
  if (roll < 0.4) return 'error-before';
  if (roll < 0.5) return 'error-after';
  return 'none';
}

function problem(status: number): Response {
  return new Response(
    JSON.stringify({ type: 'about:blank', title: 'Injected', status, detail: 'Injected' }),
    { status, headers: { 'Content-Type': 'application/problem+json' } },
  );
}

function faultyFetch(realFetch: typeof fetch, next: () => number, onPost: () => void) {
  return async (input: RequestInfo | URL, init?: RequestInit): Promise<Response> => {
    const url = String(input instanceof Request ? input.url : input);
    if (!(init?.method === 'POST' && url.endsWith('/agent/campaign/visits/sync')))
      return realFetch(input, init);
    onPost();
    const fault = pickFault(next);
    if (fault === 'drop-request') throw new TypeError('Failed to fetch');
    if (fault === 'error-before') return problem(500);
    const response = await realFetch(input, init);
    if (fault === 'drop-answer') throw new TypeError('Failed to fetch');
    if (fault === 'error-after') return problem(502);
    return response;
  };
}

let sandbox: Sandbox;
let base: string;
const realFetch = globalThis.fetch;
const faith = { userId: 'user-faith-test', phone: '+254700000099', task: 'ctk-faith-test' };

for (const name of ['localStorage', 'sessionStorage'] as const) {
  if (!(name in globalThis))
    Object.defineProperty(globalThis, name, { value: new MemoryStore(), configurable: true });
}

beforeAll(async () => {
  sandbox = await createSandbox({ db: ':memory:', log: () => undefined, strictAnswers: true });
  base = await sandbox.listen(0);
});
afterAll(() => sandbox.close());

beforeEach(async () => {
  await sandbox.reset();
  server.use(http.all(`${base}/*`, () => passthrough()));
  // A second field agent with her own task in the same area.
  const db = sandbox.db;
  db.prepare(
    `INSERT INTO users (id, phone, full_name, pin_hash, pin_change_required, referral_code, created_at)
     SELECT ?, ?, 'Faith Test', pin_hash, 0, 'FAITH099', created_at FROM users WHERE id = ?`,
  ).run(faith.userId, faith.phone, personas.groundAgent.userId);
  db.prepare(
    `INSERT INTO user_roles (id, user_id, role, activated, is_default, position, created_at)
     VALUES ('role-faith-test', ?, 'ground_agent', 1, 1, 0, ?)`,
  ).run(faith.userId, new Date().toISOString());
  db.prepare(
    `INSERT INTO campaign_tasks (id, agent_user_id, campaign_id, town_name, starts_at, ends_at, target_retailer_count)
     SELECT ?, ?, campaign_id, town_name, starts_at, ends_at, 50 FROM campaign_tasks WHERE id = ?`,
  ).run(faith.task, faith.userId, agentField.activeTask);
  db.prepare(
    `INSERT INTO campaign_task_shops (task_id, org_id, code, username)
     SELECT ?, org_id, code, username FROM campaign_task_shops WHERE task_id = ?`,
  ).run(faith.task, agentField.activeTask);
});
afterEach(() => {
  globalThis.fetch = realFetch;
});

async function signIn(phone: string): Promise<ApiClient> {
  const api = new ApiClient(base);
  const login = await api.login<{ tokens: { accessToken: string; refreshToken: string } }>({
    phone,
    pin: personas.groundAgent.pin,
  });
  api.setTokens(login.tokens);
  return api;
}

interface Agent {
  userId: string;
  api: ApiClient;
  task: string;
}

interface Recorded {
  sync_key: string;
  agent_user_id: string;
  started_at: string;
  end_fix: string | null;
}

describe.each([1, 2, 3, 4])(
  'offline visits of two agents sent through failing links (seed %i)',
  (seed) => {
    it('records each visit once under its own agent, or holds it with the reason', async () => {
      const next = random(seed);
      const david: Agent = {
        userId: personas.groundAgent.userId,
        api: await signIn(personas.groundAgent.phone),
        task: agentField.activeTask,
      };
      const her: Agent = { userId: faith.userId, api: await signIn(faith.phone), task: faith.task };
      const state = { online: false };
      const queue = new OfflineVisitsQueue({
        store: new MemoryStore(),
        isOnline: () => state.online,
      });
      const start = Date.now() - 60 * 60 * 1000;
      const saved: QueuedVisit[] = [];
      const refused = new Set<string>();

      const save = (who: Agent) => {
        const n = saved.length + 1;
        // Every seventh visit names a place that is not a shop of the task: refused for good.
        const foreign = n % 7 === 0;
        const body: VisitBody = {
          taskId: who.task,
          kioskId: foreign ? organisations.westlandsHub.id : organisations.hassansShop.id,
          startedAt: new Date(start + n * 60_000).toISOString(),
          endedAt: new Date(start + n * 60_000 + 30_000).toISOString(),
          outcome: 'interested',
          revisitRequired: false,
          fix: { lat: -1.29 - n / 10_000, lng: 36.78, accuracyM: 10 },
          device: { platform: 'desktop', ua: 'test' },
        };
        const record = queue.enqueue({
          userId: who.userId,
          taskId: who.task,
          retailerName: `Shop ${n}`,
          body,
        });
        if (foreign) refused.add(record.clientKey);
        saved.push(record);
      };

      for (let i = 0; i < 12; i += 1) save(i % 3 === 0 ? her : david);

      let posts = 0;
      globalThis.fetch = faultyFetch(realFetch, next, () => {
        posts += 1;
      });
      state.online = true;
      // The agents take turns signing in; each saves a visit now and then while signed in.
      for (let round = 0; round < 400; round += 1) {
        const who = round % 2 === 0 ? david : her;
        if (round < 20 && next() < 0.3) save(who);
        await queue.sync(who.api, who.userId);
        if (round > 20 && queue.readQueue().length === 0) break;
      }

      expect(queue.readQueue()).toEqual([]);
      const held = queue.readHeld();
      const recorded = sandbox.db
        .prepare(
          'SELECT sync_key, agent_user_id, started_at, end_fix FROM field_visits WHERE sync_key IS NOT NULL',
        )
        .all() as Recorded[];
      const keys = recorded.map((r) => r.sync_key);
      // None twice, none lost, none both recorded and held.
      expect(new Set(keys).size).toBe(keys.length);
      expect([...keys, ...held.map((h) => h.clientKey)].sort()).toEqual(
        saved.map((s) => s.clientKey).sort(),
      );
      // Exactly the refused ones are held, each by its own agent, with the platform's reason.
      expect(new Set(held.map((h) => h.clientKey))).toEqual(refused);
      for (const h of held) expect(h.reason).toBe('That shop is not in your area for this task.');
      // Each under the agent who made it, with the time and place of the visit itself.
      for (const r of recorded) {
        const own = saved.find((s) => s.clientKey === r.sync_key)!;
        expect(r.agent_user_id).toBe(own.userId);
        expect(r.started_at).toBe(own.body.startedAt);
        expect(JSON.parse(r.end_fix!)).toEqual(own.body.fix);
      }
      expect(posts).toBeGreaterThan(saved.length);
    });
  },
);
