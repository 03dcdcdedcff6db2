import type { HeldSale, QueuedSale, SalePoster } from './offline-sales-queue';
import { HELD_KEY, isQueuedSale, OfflineSalesQueue, QUEUE_KEY } from './offline-sales-queue';
import type { SaleRequest } from './sale-engine';
import { hostSalesJournal, replayJournal, type SalesJournal } from './sales-journal';
import { MemoryStore } from '../test/memory-store';
import { ApiError } from '../core/api/api-error';

/** The host's journal file as lines, with appends that can be held back or refused. */
class MemoryJournal implements SalesJournal {
  lines: string[] = [];
  refuse = false;
  private gate: Promise<void> | null = null;
  private open: (() => void) | null = null;

  /** Appends wait until `release` is called, as while the disk syncs. */
  holdAppends(): void {
    this.gate = new Promise((resolve) => (this.open = resolve));
  }

  release(): void {
    this.open?.();
    this.gate = null;
  }

  async append(record: unknown): Promise<void> {
    if (this.gate) await this.gate;
    if (this.refuse) throw 'No space left on device (os error 28)';
    this.lines.push(JSON.stringify(record));
  }

  async read(): Promise<string[]> {
    return [...this.lines];
  }

  async rewrite(records: unknown[]): Promise<void> {
    this.lines = records.map((r) => JSON.stringify(r));
  }
}

function sale(productId: string): SaleRequest {
  return { items: [{ source: 'local', localProductId: productId, qty: 1 }], paymentMethod: 'cash' };
}

function queued(key: string, at: string, productId = key): QueuedSale {
  return { key, at, body: { ...sale(productId), at, offline: true } };
}

function held(sale: QueuedSale): HeldSale {
  return { ...sale, reason: 'Paraffin 1L is no longer on sale.', heldAt: sale.at };
}

const line = (record: unknown) => JSON.stringify(record);
const A = queued('a', '2025-03-01T07:00:00.000Z');
const B = queued('b', '2025-03-01T07:05:00.000Z');
const C = queued('c', '2025-03-01T07:10:00.000Z');

/** A poster that remembers every key it was sent. */
function recordingPoster(answer: (key: string) => void = () => undefined) {
  const keys: string[] = [];
  const poster: SalePoster = {
    post: (async (_path: string, _body?: unknown, headers?: Record<string, string>) => {
      const key = headers?.['Idempotency-Key'] ?? '';
      keys.push(key);
      answer(key);
      return { id: `sale-${key}` };
    }) as SalePoster['post'],
  };
  return { poster, keys };
}

/** One run of the program: a queue over the store and journal that outlive it. */
function start(store: MemoryStore, journal: MemoryJournal, online = true) {
  let n = 0;
  return new OfflineSalesQueue({
    store,
    journal,
    isOnline: () => online,
    newKey: () => `key-${++n}-${Math.random().toString(16).slice(2, 6)}`,
  });
}

describe('replaying the sales journal', () => {
  it.each([
    {
      name: 'a sale the store lost goes back into the queue',
      lines: [line({ sale: A })],
      stored: { queue: [], held: [] },
      restore: ['a'],
      compactable: false,
    },
    {
      // The crash came in the middle of an append that the till had not yet acknowledged.
      name: 'a torn last record is skipped',
      lines: [line({ sale: A }), line({ sale: B }).slice(0, 30)],
      stored: { queue: [], held: [] },
      restore: ['a'],
      compactable: true,
    },
    {
      name: 'a repeated record counts once',
      lines: [line({ sale: A }), line({ sale: A })],
      stored: { queue: [], held: [] },
      restore: ['a'],
      compactable: true,
    },
    {
      name: 'a posted or discarded sale stays closed',
      lines: [line({ sale: A }), line({ sale: B }), line({ done: 'a' }), line({ done: 'b' })],
      stored: { queue: [], held: [] },
      restore: [],
      compactable: true,
    },
    {
      name: 'sales the store still holds, queued or held, are left where they are',
      lines: [line({ sale: A }), line({ sale: B }), line({ sale: C })],
      stored: { queue: [B], held: [held(A)] },
      restore: ['c'],
      compactable: false,
    },
    {
      name: 'records of another shape are skipped',
      lines: ['{"sale":{"key":"x"}}', '[]', '"done"', line({ sale: A })],
      stored: { queue: [], held: [] },
      restore: ['a'],
      compactable: true,
    },
  ])('$name', ({ lines, stored, restore, compactable }) => {
    const replay = replayJournal(lines, stored, isQueuedSale);
    expect(replay.restore.map((s) => s.key)).toEqual(restore);
    expect(replay.compactable).toBe(compactable);
  });
});

describe('the offline sales queue with a journal', () => {
  it('says "Saved offline" only once the journal holds the sale, and not at all when it refuses', async () => {
    const store = new MemoryStore();
    const journal = new MemoryJournal();
    const queue = start(store, journal, false);
    journal.holdAppends();
    let settled = false;
    const queuing = queue.enqueue(sale('sugar')).then(() => (settled = true));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(settled).toBe(false);
    expect(store.getItem(QUEUE_KEY)).toBeNull();
    journal.release();
    await queuing;
    expect(queue.getSnapshot().queue).toHaveLength(1);
    expect(journal.lines).toHaveLength(1);

    journal.refuse = true;
    await expect(queue.enqueue(sale('milk'))).rejects.toMatch('os error 28');
    expect(queue.getSnapshot().queue).toHaveLength(1);
  });

  it('a sale the store refuses after the journal took it is closed, so no later start replays it', async () => {
    const store = new MemoryStore();
    const journal = new MemoryJournal();
    const queue = start(store, journal, false);
    store.failWrites = () => true;
    await expect(queue.enqueue(sale('sugar'))).rejects.toThrow();
    store.failWrites = null;
    const next = start(store, journal);
    await next.ready;
    expect(next.getSnapshot().queue).toEqual([]);
    expect(journal.lines).toEqual([]);
  });

  it('restores what the store lost in a crash, posts it under its own key once, then forgets it', async () => {
    const journal = new MemoryJournal();
    const first = start(new MemoryStore(), journal, false);
    const lost = await first.enqueue(sale('sugar'), new Date('2025-03-01T07:00:00Z'));
    // The store's copy never reached the disk; a later sale did.
    const store = new MemoryStore();
    const kept = queued('kept', '2025-03-01T07:30:00.000Z');
    store.setItem(QUEUE_KEY, JSON.stringify([kept]));

    const second = start(store, journal);
    await second.ready;
    expect(second.getSnapshot().queue.map((s) => s.key)).toEqual([lost.key, 'kept']);
    expect(second.getSnapshot().reserved.get('sugar')).toBe(1);
    const { poster, keys } = recordingPoster();
    await second.sync(poster);
    expect(keys).toEqual([lost.key, 'kept']);
    await Promise.resolve();

    const third = start(new MemoryStore(), journal);
    await third.ready;
    expect(third.getSnapshot().queue).toEqual([]);
    // Compacted: nothing is open any more.
    expect(journal.lines).toEqual([]);
  });

  it('a sale posted just before the crash is posted again under the same key, which the platform recognises', async () => {
    const journal = new MemoryJournal();
    const first = start(new MemoryStore(), journal, false);
    const sold = await first.enqueue(sale('sugar'));
    // Posted, but the program died before the store's removal and the done mark were written.
    const platform = new Map<string, number>();
    const record = (key: string) => platform.set(key, (platform.get(key) ?? 0) + 1);
    record(sold.key);

    const second = start(new MemoryStore(), journal);
    await second.ready;
    const { poster, keys } = recordingPoster(record);
    await second.sync(poster);
    expect(keys).toEqual([sold.key]);
    expect([...platform.keys()]).toEqual([sold.key]);
  });

  it('a held sale stays in the journal until discarded; the store losing it brings it back to be refused again', async () => {
    const journal = new MemoryJournal();
    const store = new MemoryStore();
    const first = start(store, journal);
    const offlineFirst = start(store, journal, false);
    const refusedSale = await offlineFirst.enqueue(sale('paraffin'));
    const refusal = new ApiError(422, {
      type: 'about:blank',
      title: '',
      status: 422,
      errors: ['Paraffin 1L is no longer on sale.'],
    });
    await first.sync({
      post: (async () => {
        throw refusal;
      }) as SalePoster['post'],
    });
    expect(first.getSnapshot().held.map((h) => h.key)).toEqual([refusedSale.key]);

    const afterCrash = start(new MemoryStore(), journal, false);
    await afterCrash.ready;
    expect(afterCrash.getSnapshot().queue.map((s) => s.key)).toEqual([refusedSale.key]);

    await first.discardHeld(refusedSale.key);
    expect(store.getItem(HELD_KEY)).toBeNull();
    const afterDiscard = start(new MemoryStore(), journal, false);
    await afterDiscard.ready;
    expect(afterDiscard.getSnapshot().queue).toEqual([]);
  });

  it('keeps a held sale when the journal cannot record its discarding', async () => {
    const journal = new MemoryJournal();
    const store = new MemoryStore();
    store.setItem(HELD_KEY, JSON.stringify([held(A)]));
    const queue = start(store, journal);
    journal.refuse = true;
    await expect(queue.discardHeld('a')).rejects.toMatch('os error 28');
    expect(queue.getSnapshot().held.map((h) => h.key)).toEqual(['a']);
  });
});

describe('the host journal', () => {
  it('sends each record as one JSON text and reads back only texts', async () => {
    const invoke = vi.fn(async (command: string) =>
      command === 'sales_journal_read' ? ['{"done":"a"}', 3, null] : true,
    );
    const journal = hostSalesJournal({ invoke, listen: vi.fn(), unlisten: vi.fn() } as never)!;
    await journal.append({ done: 'a' });
    await journal.rewrite([{ sale: A }]);
    expect(await journal.read()).toEqual(['{"done":"a"}']);
    expect(invoke).toHaveBeenCalledWith('sales_journal_append', { record: '{"done":"a"}' });
    expect(invoke).toHaveBeenCalledWith('sales_journal_rewrite', { records: [line({ sale: A })] });
    expect(hostSalesJournal(null)).toBeNull();
  });
});
