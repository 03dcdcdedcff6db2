import type { ApiClient } from '../core/api/api-client';
import { ApiError, errorMessage } from '../core/api/api-error';
import type { SaleRequest } from './sale-engine';
import { reservedUnits } from './sale-engine';
import {
  isObject,
  readStoredList,
  REFUSED_FOR_GOOD,
  writeStoredList,
  type KeyValueStore,
} from '../core/offline/stored-list';
import { hostSalesJournal, replayJournal, type SalesJournal } from './sales-journal';

export type { KeyValueStore };
export const QUEUE_KEY = 'tw_offline_sales';
export const HELD_KEY = 'tw_offline_sales_held';

export interface QueuedSale {
  /** Made when the sale is rung up; the `Idempotency-Key` of every attempt to post it. */
  key: string;
  at: string;
  body: SaleRequest & { at: string; offline: true };
}

export interface HeldSale extends QueuedSale {
  reason: string;
  heldAt: string;
}

/** What posting a sale needs of the API client. */
export type SalePoster = Pick<ApiClient, 'post'>;

export interface OfflineSalesSnapshot {
  queue: QueuedSale[];
  held: HeldSale[];
  syncing: boolean;
  /** Units per line key taken by queued (not held) sales. */
  reserved: Map<string, number>;
  /** Sales posted by syncs of this run; views refresh the stock they show when it grows. */
  posted: number;
}

interface QueueOptions {
  store?: KeyValueStore;
  isOnline?: () => boolean;
  now?: () => Date;
  newKey?: () => string;
  /** The host's durable journal; without one the store alone holds the queue. */
  journal?: SalesJournal | null;
}

export function isQueuedSale(value: unknown): value is QueuedSale {
  return (
    isObject(value) &&
    typeof value.key === 'string' &&
    typeof value.at === 'string' &&
    isObject(value.body) &&
    Array.isArray(value.body.items)
  );
}

function defaultStore(): KeyValueStore {
  return globalThis.localStorage;
}

/**
 * The sales rung up while offline, and those the platform refused for good. Both lists live
 * in the persistent store (they outlive sign-out and restarts) and every change re-reads the
 * stored list first, so nothing written meanwhile by another path is lost.
 */
export class OfflineSalesQueue {
  private readonly store: () => KeyValueStore;
  private readonly isOnline: () => boolean;
  private readonly now: () => Date;
  private readonly newKey: () => string;
  private readonly journal: SalesJournal | null;
  /** Settles once the journal has been replayed into the queue; every change waits for it. */
  readonly ready: Promise<void>;
  private readonly listeners = new Set<() => void>();
  private syncing = false;
  private posted = 0;
  private snapshot: OfflineSalesSnapshot;

  constructor(options: QueueOptions = {}) {
    const store = options.store;
    this.store = store ? () => store : defaultStore;
    this.isOnline = options.isOnline ?? (() => globalThis.navigator?.onLine ?? true);
    this.now = options.now ?? (() => new Date());
    this.newKey = options.newKey ?? (() => globalThis.crypto.randomUUID());
    this.journal = options.journal ?? null;
    this.snapshot = this.buildSnapshot();
    this.ready = this.journal ? this.replay(this.journal) : Promise.resolve();
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = (): OfflineSalesSnapshot => this.snapshot;

  /** Re-reads the stored lists (for example after the store was changed elsewhere). */
  reload(): void {
    this.publish();
  }

  /**
   * Queues a sale rung up offline: first durably in the host's journal, then in the store.
   * Rejects when either refuses: the caller keeps the cart, since nothing counts as recorded.
   */
  async enqueue(sale: SaleRequest, at: Date = this.now()): Promise<QueuedSale> {
    const when = at.toISOString();
    const queued: QueuedSale = {
      key: this.newKey(),
      at: when,
      body: { ...sale, at: when, offline: true },
    };
    if (this.journal) {
      await this.ready;
      await this.journal.append({ sale: queued });
    }
    try {
      this.writeList(QUEUE_KEY, [...this.readQueue(), queued]);
    } catch (error) {
      // The till tells the cashier nothing was saved; a later start must not replay it.
      await this.journal?.append({ done: queued.key }).catch(() => undefined);
      throw error;
    }
    this.publish();
    return queued;
  }

  /**
   * Posts the queued sales one at a time, oldest first. Ignored when offline, when nothing is
   * queued or while a sync runs. Stops at the first failure that is not a refusal for good, so
   * the order of posting stays the order of ringing up.
   */
  async sync(api: SalePoster): Promise<void> {
    if (this.journal) await this.ready;
    if (this.syncing || !this.isOnline() || this.readQueue().length === 0) return;
    this.syncing = true;
    this.publish();
    try {
      for (;;) {
        if (!this.isOnline()) break;
        const sale = this.readQueue()[0];
        if (!sale) break;
        try {
          await api.post('/kiosk/sales', sale.body, { 'Idempotency-Key': sale.key });
        } catch (error) {
          if (error instanceof ApiError && REFUSED_FOR_GOOD.has(error.status)) {
            if (!this.tryHold(sale, errorMessage(error, 'The server refused this sale'))) break;
            continue;
          }
          break;
        }
        this.posted += 1;
        // Not waited for: a mark lost to a crash only replays the sale under its own key.
        this.journal?.append({ done: sale.key }).catch(() => undefined);
        // A failed removal would post the same sale again at once; leave it for the next
        // sync, whose replay carries the same key and is recognised by the platform.
        if (!this.tryRemoveFromQueue(sale.key)) break;
      }
    } finally {
      this.syncing = false;
      this.publish();
    }
  }

  /** Moves a held sale back to the end of the queue and syncs. Throws when the store refuses. */
  async retryHeld(key: string, api: SalePoster): Promise<void> {
    const held = this.readHeld();
    const sale = held.find((h) => h.key === key);
    if (!sale) return;
    const requeued: QueuedSale = { key: sale.key, at: sale.at, body: sale.body };
    const queue = this.readQueue().filter((q) => q.key !== key);
    // Queue first: if the second write fails the sale is in both lists, never in neither.
    this.writeList(QUEUE_KEY, [...queue, requeued]);
    try {
      this.writeList(
        HELD_KEY,
        held.filter((h) => h.key !== key),
      );
    } finally {
      this.publish();
    }
    await this.sync(api);
  }

  /**
   * Forgets a held sale on a person's say-so; nothing is sent. The journal learns it first, or a
   * later start would bring the sale back. Rejects, keeping the sale, when the journal refuses.
   */
  async discardHeld(key: string): Promise<void> {
    if (this.journal) {
      await this.ready;
      await this.journal.append({ done: key });
    }
    try {
      this.writeList(
        HELD_KEY,
        this.readHeld().filter((h) => h.key !== key),
      );
    } finally {
      this.publish();
    }
  }

  readQueue(): QueuedSale[] {
    return this.readList(QUEUE_KEY).filter(isQueuedSale);
  }

  readHeld(): HeldSale[] {
    return this.readList(HELD_KEY)
      .filter(isQueuedSale)
      .map((sale) => {
        const held = sale as Partial<HeldSale> & QueuedSale;
        return {
          ...held,
          reason: typeof held.reason === 'string' ? held.reason : 'The server refused this sale',
          heldAt: typeof held.heldAt === 'string' ? held.heldAt : held.at,
        };
      });
  }

  /**
   * Puts journaled sales that the store lost back into the queue, in the order rung up, then
   * drops what the journal no longer needs. A journal that cannot be read leaves the store as
   * it is: the next start tries again.
   */
  private async replay(journal: SalesJournal): Promise<void> {
    let lines: string[];
    try {
      lines = await journal.read();
    } catch {
      return;
    }
    const { restore, open, compactable } = replayJournal(
      lines,
      { queue: this.readQueue(), held: this.readHeld() },
      isQueuedSale,
    );
    if (restore.length > 0) {
      // Each goes before the first queued sale rung up after it; the rest keep their order.
      const queue = this.readQueue();
      for (const sale of restore) {
        const later = queue.findIndex((queued) => queued.at > sale.at);
        queue.splice(later < 0 ? queue.length : later, 0, sale);
      }
      try {
        this.writeList(QUEUE_KEY, queue);
      } catch {
        // The journal keeps them open; the next start replays them again.
      }
      this.publish();
    }
    if (compactable) {
      await journal.rewrite(open.map((sale) => ({ sale }))).catch(() => undefined);
    }
  }

  private tryHold(sale: QueuedSale, reason: string): boolean {
    const held: HeldSale = { ...sale, reason, heldAt: this.now().toISOString() };
    try {
      // Held first, then out of the queue: a failure in between leaves a copy in each, and the
      // replay is recognised by its key; the other order could drop the sale.
      this.writeList(HELD_KEY, [...this.readHeld().filter((h) => h.key !== sale.key), held]);
    } catch {
      return false;
    }
    return this.tryRemoveFromQueue(sale.key);
  }

  private tryRemoveFromQueue(key: string): boolean {
    try {
      this.writeList(
        QUEUE_KEY,
        this.readQueue().filter((q) => q.key !== key),
      );
      return true;
    } catch {
      return false;
    } finally {
      this.publish();
    }
  }

  private readList(storageKey: string): unknown[] {
    return readStoredList(this.store(), storageKey);
  }

  private writeList(storageKey: string, list: unknown[]): void {
    writeStoredList(this.store(), storageKey, list);
  }

  private buildSnapshot(): OfflineSalesSnapshot {
    const queue = this.readQueue();
    return {
      queue,
      held: this.readHeld(),
      syncing: this.syncing,
      reserved: reservedUnits(queue.map((q) => q.body)),
      posted: this.posted,
    };
  }

  private publish(): void {
    this.snapshot = this.buildSnapshot();
    for (const listener of this.listeners) listener();
  }
}

let shared: OfflineSalesQueue | undefined;

/** The one queue of the running client, so that one sync runs at a time across all views. */
export function offlineSalesQueue(): OfflineSalesQueue {
  shared ??= new OfflineSalesQueue({ journal: hostSalesJournal() });
  return shared;
}
