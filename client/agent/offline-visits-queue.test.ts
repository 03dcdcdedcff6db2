import { ApiError } from '../core/api/api-error';
import { MemoryStore } from '../test/memory-store';
import {
  HELD_VISITS_KEY,
  OfflineVisitsQueue,
  VISITS_KEY,
  type VisitBody,
  type VisitPoster,
} from './offline-visits-queue';

const refusal = (status: number, detail: string) =>
  new ApiError(status, { type: 'about:blank', title: 'Refused', status, detail });

function body(shop: string): VisitBody {
  return {
    taskId: 't1',
    kioskId: shop,
    visitId: `v-${shop}`,
    startedAt: '2026-12-16T08:00:00.000Z',
    endedAt: '2026-12-16T08:20:00.000Z',
    outcome: 'interested',
    revisitRequired: false,
    fix: { lat: -1.29, lng: 36.78, accuracyM: 9 },
    device: { platform: 'desktop', ua: 'ua' },
  };
}

/** A poster that answers each shop's visit with the given failure, or success. */
function poster(answers: Record<string, unknown>) {
  const sent: Array<{ body: VisitBody; key: string }> = [];
  const api: VisitPoster = {
    post: vi.fn(async (_path: string, sentBody?: unknown, headers?: Record<string, string>) => {
      const visit = sentBody as VisitBody;
      sent.push({ body: visit, key: headers?.['Idempotency-Key'] ?? '' });
      const answer = answers[visit.kioskId ?? ''];
      if (answer) throw answer;
      return {};
    }) as VisitPoster['post'],
  };
  return { api, sent };
}

function setUp(clock = '2026-12-16T09:30:00.000Z') {
  const store = new MemoryStore();
  const state = { online: true, now: new Date(clock) };
  let n = 0;
  const queue = new OfflineVisitsQueue({
    store,
    isOnline: () => state.online,
    now: () => state.now,
    newKey: () => `key-${++n}`,
  });
  const save = (shop: string, userId = 'agent-a') =>
    queue.enqueue({ userId, taskId: 't1', retailerName: shop, body: body(shop) });
  return { store, state, queue, save };
}

describe('sending the offline visits', () => {
  it('holds a 422 with its reason, goes on, and stops at a 503 keeping the rest in order', async () => {
    const { queue, save, state } = setUp();
    save('A');
    save('B');
    save('C');
    save('D');
    const { api, sent } = poster({
      A: refusal(422, 'The task has ended.'),
      C: refusal(503, 'Busy'),
    });
    state.now = new Date('2026-12-16T10:30:00.000Z');
    await queue.sync(api, 'agent-a');

    expect(sent.map((s) => s.body.kioskId)).toEqual(['A', 'B', 'C']);
    expect(queue.readHeld()).toMatchObject([
      { clientKey: 'key-1', reason: 'The task has ended.', heldAt: '2026-12-16T10:30:00.000Z' },
    ]);
    expect(queue.readQueue().map((v) => v.retailerName)).toEqual(['C', 'D']);
    // Sent with the visit's own times and place, its key, and the time of sending.
    expect(sent[1]).toEqual({
      key: 'key-2',
      body: {
        ...body('B'),
        device: { platform: 'desktop', ua: 'ua', now: '2026-12-16T10:30:00.000Z' },
      },
    });
  });

  it.each([
    [409, 'This visit was already recorded or cancelled.'],
    [413, 'Too large'],
  ])(
    'holds a %i refusal of the visit itself instead of blocking the later ones',
    async (status, detail) => {
      const { queue, save } = setUp();
      save('A');
      save('B');
      const { api, sent } = poster({ A: refusal(status, detail) });
      await queue.sync(api, 'agent-a');
      expect(sent).toHaveLength(2);
      expect(queue.readQueue()).toEqual([]);
      expect(queue.readHeld().map((h) => [h.retailerName, h.reason])).toEqual([['A', detail]]);
    },
  );

  it.each([401, 429, 500])('keeps the visit queued after a %i', async (status) => {
    const { queue, save } = setUp();
    save('A');
    const { api } = poster({ A: refusal(status, 'Later') });
    await queue.sync(api, 'agent-a');
    expect(queue.readQueue()).toHaveLength(1);
    expect(queue.readHeld()).toEqual([]);
  });

  it("sends only the signed-in agent's visits and leaves another's untouched", async () => {
    const { queue, save } = setUp();
    save('A', 'agent-a');
    save('B', 'agent-b');
    save('C', 'agent-a');
    const { api, sent } = poster({});
    await queue.sync(api, 'agent-b');
    expect(sent.map((s) => s.body.kioskId)).toEqual(['B']);
    expect(queue.readQueue().map((v) => v.retailerName)).toEqual(['A', 'C']);
    // Nor may another agent retry or discard them.
    const held = poster({ A: refusal(404, 'Gone') });
    await queue.sync(held.api, 'agent-a');
    queue.discardHeld('key-1', 'agent-b');
    await queue.retryHeld('key-1', held.api, 'agent-b');
    expect(queue.readHeld().map((h) => h.clientKey)).toEqual(['key-1']);
  });

  it('does nothing offline, and runs one sync at a time', async () => {
    const { queue, save, state } = setUp();
    save('A');
    const { api, sent } = poster({});
    state.online = false;
    await queue.sync(api, 'agent-a');
    expect(sent).toEqual([]);
    state.online = true;
    await Promise.all([queue.sync(api, 'agent-a'), queue.sync(api, 'agent-a')]);
    expect(sent).toHaveLength(1);
  });

  it('retries a held visit under its own key at the end of the queue, and discards on request', async () => {
    const { queue, save } = setUp();
    save('A');
    save('B');
    await queue.sync(poster({ A: refusal(422, 'No'), B: refusal(422, 'No') }).api, 'agent-a');
    const { api, sent } = poster({});
    await queue.retryHeld('key-1', api, 'agent-a');
    expect(sent.map((s) => s.key)).toEqual(['key-1']);
    queue.discardHeld('key-2', 'agent-a');
    expect(queue.readHeld()).toEqual([]);
    expect(queue.readQueue()).toEqual([]);
  });

  it('reads a store it cannot parse as empty', () => {
    const { store, queue } = setUp();
    store.setItem(VISITS_KEY, '{not json');
    store.setItem(HELD_VISITS_KEY, '{"a":1}');
    expect(queue.readQueue()).toEqual([]);
    expect(queue.readHeld()).toEqual([]);
  });
});
