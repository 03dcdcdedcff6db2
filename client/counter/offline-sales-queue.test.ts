import { ApiError } from '../core/api/api-error';
import type { SalePoster } from './offline-sales-queue';
import { HELD_KEY, OfflineSalesQueue, QUEUE_KEY } from './offline-sales-queue';
import type { SaleRequest } from './sale-engine';
import { MemoryStore } from '../test/memory-store';

type Answer = 'ok' | 'drop' | ApiError | ((body: unknown) => void);

/** A poster that answers from a script and records every attempt with its key. */
function scriptedPoster(...answers: Answer[]) {
  const attempts: Array<{ key: string; body: SaleRequest }> = [];
  const poster: SalePoster = {
    post: (async (_path: string, body?: unknown, headers?: Record<string, string>) => {
      attempts.push({ key: headers?.['Idempotency-Key'] ?? '', body: body as SaleRequest });
      const answer = answers.shift() ?? 'ok';
      if (answer === 'drop') throw new TypeError('Failed to fetch');
      if (answer instanceof ApiError) throw answer;
      if (typeof answer === 'function') answer(body);
      return { id: `sale-${attempts.length}` };
    }) as SalePoster['post'],
  };
  return { poster, attempts };
}

function refused(status: number, problem: Record<string, unknown> = {}) {
  return new ApiError(status, { type: 'about:blank', title: '', status, ...problem });
}

function sale(productId: string, qty = 1): SaleRequest {
  return { items: [{ source: 'local', localProductId: productId, qty }], paymentMethod: 'cash' };
}

function setup(online = true) {
  const store = new MemoryStore();
  let n = 0;
  const state = { online };
  const queue = new OfflineSalesQueue({
    store,
    isOnline: () => state.online,
    newKey: () => `key-${++n}`,
    now: () => new Date('2025-03-01T08:00:00Z'),
  });
  return { store, queue, state };
}

describe('offline sales queue', () => {
  it('queues a sale with its own key, the time rung up and the offline mark', async () => {
    const { queue, store } = setup();
    const queued = await queue.enqueue(sale('sugar', 2), new Date('2025-03-01T07:30:00Z'));
    expect(queued).toEqual({
      key: 'key-1',
      at: '2025-03-01T07:30:00.000Z',
      body: { ...sale('sugar', 2), at: '2025-03-01T07:30:00.000Z', offline: true },
    });
    expect(JSON.parse(store.getItem(QUEUE_KEY)!)).toEqual([queued]);
    expect(queue.getSnapshot().reserved.get('sugar')).toBe(2);
  });

  it('a failing store write throws and queues nothing, so the caller keeps the cart', async () => {
    const { queue, store } = setup();
    store.failWrites = () => true;
    await expect(queue.enqueue(sale('sugar'))).rejects.toThrow();
    expect(queue.getSnapshot().queue).toEqual([]);
  });

  it('refused for good, then the connection drops: the first is held with its reason, the second stays queued', async () => {
    const { queue } = setup();
    await queue.enqueue(sale('sugar'));
    await queue.enqueue(sale('milk'));
    const { poster } = scriptedPoster(
      refused(422, { errors: ['Sugar 1kg is no longer sold here'] }),
      'drop',
    );
    await queue.sync(poster);
    const { queue: left, held, syncing } = queue.getSnapshot();
    expect(held).toMatchObject([
      {
        key: 'key-1',
        reason: 'Sugar 1kg is no longer sold here',
        heldAt: '2025-03-01T08:00:00.000Z',
      },
    ]);
    expect(left.map((q) => q.key)).toEqual(['key-2']);
    expect(syncing).toBe(false);
  });

  it.each([
    [400, { detail: 'Bad lines' }, 'Bad lines'],
    [403, { title: 'Forbidden' }, 'Forbidden'],
    [404, {}, 'The server refused this sale'],
  ])(
    'status %i is held with the platform reason or the fallback',
    async (status, problem, reason) => {
      const { queue } = setup();
      await queue.enqueue(sale('sugar'));
      await queue.sync(scriptedPoster(refused(status, problem)).poster);
      expect(queue.getSnapshot().held[0].reason).toBe(reason);
      expect(queue.getSnapshot().queue).toEqual([]);
    },
  );

  it.each([
    ['a server error', refused(500, { title: 'Internal Server Error' })],
    ['a conflict', refused(409, { title: 'Conflict' })],
    ['an expired session', refused(401, { title: 'Unauthorized' })],
  ])('%s stops the sync and keeps the sale and those after it in order', async (_name, error) => {
    const { queue } = setup();
    await queue.enqueue(sale('a'));
    await queue.enqueue(sale('b'));
    const { poster, attempts } = scriptedPoster(error);
    await queue.sync(poster);
    expect(attempts).toHaveLength(1);
    expect(queue.getSnapshot().queue.map((q) => q.key)).toEqual(['key-1', 'key-2']);
    expect(queue.getSnapshot().held).toEqual([]);
  });

  it('replays a sale whose answer was lost with the same key', async () => {
    const { queue } = setup();
    await queue.enqueue(sale('sugar'));
    const { poster, attempts } = scriptedPoster('drop', 'ok');
    await queue.sync(poster);
    await queue.sync(poster);
    expect(attempts.map((a) => a.key)).toEqual(['key-1', 'key-1']);
    expect(queue.getSnapshot().queue).toEqual([]);
  });

  it('keeps a sale queued while a sync runs, and posts in the order rung up', async () => {
    const { queue } = setup();
    await queue.enqueue(sale('a'));
    const { poster, attempts } = scriptedPoster(() => {
      // Rung up while the first sale is on the wire.
      if (attempts.length === 1) void queue.enqueue(sale('b'));
    });
    await queue.sync(poster);
    expect(attempts.map((a) => a.body.items[0].localProductId)).toEqual(['a', 'b']);
    expect(queue.getSnapshot().queue).toEqual([]);
  });

  it('keeps a sale queued during a sync that then stops', async () => {
    const { queue } = setup();
    await queue.enqueue(sale('a'));
    const { poster } = scriptedPoster(() => {
      void queue.enqueue(sale('b'));
    }, 'drop');
    await queue.sync(poster);
    expect(queue.getSnapshot().queue.map((q) => q.body.items[0].localProductId)).toEqual(['b']);
  });

  it('runs one sync at a time and none offline', async () => {
    const { queue, state } = setup();
    await queue.enqueue(sale('a'));
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const attempts: string[] = [];
    const poster = {
      post: async (_p: string, _b?: unknown, headers?: Record<string, string>) => {
        attempts.push(headers!['Idempotency-Key']);
        await gate;
        return {};
      },
    } as SalePoster;
    const first = queue.sync(poster);
    expect(queue.getSnapshot().syncing).toBe(true);
    await queue.sync(poster);
    release();
    await first;
    expect(attempts).toEqual(['key-1']);

    state.online = false;
    await queue.enqueue(sale('b'));
    await queue.sync(poster);
    expect(attempts).toEqual(['key-1']);
  });

  it('retry held moves the sale to the end of the queue without its reason and syncs; discard sends nothing', async () => {
    const { queue } = setup();
    await queue.enqueue(sale('a'));
    await queue.enqueue(sale('b'));
    await queue.sync(
      scriptedPoster(refused(422, { detail: 'No stock' }), refused(422, { detail: 'No stock' }))
        .poster,
    );
    expect(queue.getSnapshot().held.map((h) => h.key)).toEqual(['key-1', 'key-2']);

    const { poster, attempts } = scriptedPoster('ok');
    await queue.retryHeld('key-1', poster);
    expect(attempts).toEqual([{ key: 'key-1', body: expect.objectContaining({ offline: true }) }]);
    await queue.discardHeld('key-2');
    expect(queue.getSnapshot()).toMatchObject({ queue: [], held: [] });
  });

  it('a held sale that cannot be written stays queued rather than being dropped', async () => {
    const { queue, store } = setup();
    await queue.enqueue(sale('a'));
    store.failWrites = (key) => key === HELD_KEY;
    await queue.sync(scriptedPoster(refused(422, { detail: 'No' })).poster);
    expect(queue.getSnapshot().queue.map((q) => q.key)).toEqual(['key-1']);
    expect(queue.getSnapshot().held).toEqual([]);
  });

  it('reads unreadable stored lists as empty', () => {
    const store = new MemoryStore();
    store.setItem(QUEUE_KEY, '{not json');
    store.setItem(HELD_KEY, JSON.stringify({ not: 'a list' }));
    const queue = new OfflineSalesQueue({ store });
    expect(queue.getSnapshot()).toMatchObject({ queue: [], held: [] });
  });
});
