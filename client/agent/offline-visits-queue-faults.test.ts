// @vitest-environment node
import { organisations, personas } from '../../sandbox/src/seed/personas';
import { agentField } from '../../sandbox/src/seed/scenarios/agent-field';
import { ApiClient } from '../core/api/api-client';
import { faultyFetch, seededRandom, startFaultSandbox } from '../test/faulty-network';
import { MemoryStore } from '../test/memory-store';
import { OfflineVisitsQueue, type QueuedVisit, type VisitBody } from './offline-visits-queue';

// Many campaign visits saved offline by two agents who take turns on one device, then sent
// through a connection that fails at random points. Whatever happens, each visit ends recorded
// once, under the agent who made it, or held with the platform's reason.

const env = startFaultSandbox();
const faith = { userId: 'user-faith-test', phone: '+254700000099', task: 'ctk-faith-test' };

beforeEach(() => {
  // A second field agent with her own task in the same area.
  const db = env.sandbox().db;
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

async function signIn(phone: string): Promise<ApiClient> {
  const api = new ApiClient(env.base());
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
      const next = seededRandom(seed);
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
      globalThis.fetch = faultyFetch(env.realFetch, {
        matches: (method, url) => method === 'POST' && url.endsWith('/agent/campaign/visits/sync'),
        next,
        onRequest: () => {
          posts += 1;
        },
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
      const recorded = env
        .sandbox()
        .db.prepare(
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
