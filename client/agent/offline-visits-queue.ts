import type { ApiClient } from '../core/api/api-client';
import { ApiError, errorMessage } from '../core/api/api-error';
import {
  isObject,
  readStoredList,
  REFUSED_FOR_GOOD,
  writeStoredList,
  type KeyValueStore,
} from '../core/offline/stored-list';
import { isOnline } from '../core/startup/connectivity';

export const VISITS_KEY = 'tw_offline_visits';
export const HELD_VISITS_KEY = 'tw_offline_visits_held';
export const HELD_FALLBACK = 'The server would not accept this visit';

/**
 * Refusals that say nothing about the visit itself: the session, a time-out or a busy
 * platform. The visit stays queued for the next sync.
 */
const TRANSIENT = new Set([401, 408, 425, 429]);

export interface VisitFix {
  lat: number;
  lng: number;
  accuracyM?: number;
}

/** A finished visit as the platform takes it, with the times and places of the visit itself. */
export interface VisitBody {
  taskId: string;
  kioskId?: string;
  prospectId?: string;
  /** The started visit this closes. */
  visitId?: string;
  startedAt: string;
  outcome: string;
  feedback?: string;
  revisitRequired: boolean;
  orderValue?: number;
  sale?: Array<{ taskProductId: string; qty: number }>;
  endedAt: string;
  fix?: VisitFix;
  photoUrls?: string[];
  retailerPin?: string;
  device?: { platform?: string; ua?: string; now?: string };
}

export interface QueuedVisit {
  /** The `Idempotency-Key` of every attempt to send it. */
  clientKey: string;
  /** The agent who recorded it; only they send it, and only they see it. */
  userId: string;
  taskId: string;
  retailerName: string;
  body: VisitBody;
  queuedAt: string;
}

export interface HeldVisit extends QueuedVisit {
  reason: string;
  heldAt: string;
}

export interface OfflineVisitsSnapshot {
  queue: QueuedVisit[];
  held: HeldVisit[];
  syncing: boolean;
}

export type VisitPoster = Pick<ApiClient, 'post'>;

function isQueuedVisit(value: unknown): value is QueuedVisit {
  return (
    isObject(value) &&
    typeof value.clientKey === 'string' &&
    typeof value.userId === 'string' &&
    typeof value.taskId === 'string' &&
    isObject(value.body)
  );
}

/** Why a refusal holds a visit, or null when the visit should stay queued. */
export function holdReason(error: unknown): string | null {
  if (!(error instanceof ApiError)) return null;
  if (REFUSED_FOR_GOOD.has(error.status)) return errorMessage(error, HELD_FALLBACK);
  // Any other refusal of the visit itself (409, 413, …) would otherwise block every later one.
  if (error.status >= 400 && error.status < 500 && !TRANSIENT.has(error.status))
    return errorMessage(error, HELD_FALLBACK);
  return null;
}

interface QueueOptions {
  store?: KeyValueStore;
  isOnline?: () => boolean;
  now?: () => Date;
  newKey?: () => string;
}

/**
 * Campaign visits finished where there was no signal, and those the platform refused. Both
 * lists live in the persistent store (they outlive sign-out and restarts); each record belongs
 * to the agent who recorded it, and a sync sends only the signed-in agent's.
 */
export class OfflineVisitsQueue {
  private readonly store: () => KeyValueStore;
  private readonly isOnline: () => boolean;
  private readonly now: () => Date;
  private readonly newKey: () => string;
  private readonly listeners = new Set<() => void>();
  private syncing = false;
  private snapshot: OfflineVisitsSnapshot;

  constructor(options: QueueOptions = {}) {
    const store = options.store;
    this.store = store ? () => store : () => globalThis.localStorage;
    this.isOnline = options.isOnline ?? isOnline;
    this.now = options.now ?? (() => new Date());
    this.newKey = options.newKey ?? (() => globalThis.crypto.randomUUID());
    this.snapshot = this.buildSnapshot();
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = (): OfflineVisitsSnapshot => this.snapshot;

  /** Stores a finished visit; throws when the store refuses (nothing counts as saved then). */
  enqueue(record: Omit<QueuedVisit, 'clientKey' | 'queuedAt'>): QueuedVisit {
    const queued: QueuedVisit = {
      ...record,
      clientKey: this.newKey(),
      queuedAt: this.now().toISOString(),
    };
    try {
      this.write(VISITS_KEY, [...this.readQueue(), queued]);
    } finally {
      this.publish();
    }
    return queued;
  }

  /**
   * Sends the user's queued visits oldest first, one at a time. Ignored offline, with nothing
   * of theirs queued, or while a sync runs. Others' visits stay where they are, untouched.
   */
  async sync(api: VisitPoster, userId: string): Promise<void> {
    if (this.syncing || !this.isOnline()) return;
    if (!this.readQueue().some((v) => v.userId === userId)) return;
    this.syncing = true;
    this.publish();
    try {
      for (;;) {
        if (!this.isOnline()) break;
        const visit = this.readQueue().find((v) => v.userId === userId);
        if (!visit) break;
        const body = {
          ...visit.body,
          device: { ...visit.body.device, now: this.now().toISOString() },
        };
        try {
          await api.post('/agent/campaign/visits/sync', body, {
            'Idempotency-Key': visit.clientKey,
          });
        } catch (error) {
          const reason = holdReason(error);
          if (reason === null || !this.tryHold(visit, reason)) break;
          continue;
        }
        // A failed removal would send it again at once; the next sync replays it under its key.
        if (!this.tryRemove(VISITS_KEY, visit.clientKey)) break;
      }
    } finally {
      this.syncing = false;
      this.publish();
    }
  }

  /** Puts the user's held visit back at the end of the queue and syncs. */
  async retryHeld(clientKey: string, api: VisitPoster, userId: string): Promise<void> {
    const held = this.readHeld().find((h) => h.clientKey === clientKey && h.userId === userId);
    if (!held) return;
    const { reason: _reason, heldAt: _heldAt, ...requeued } = held;
    // Queue first: a failure between the writes leaves it in both lists, never in neither.
    this.write(VISITS_KEY, [
      ...this.readQueue().filter((q) => q.clientKey !== clientKey),
      requeued,
    ]);
    try {
      this.write(
        HELD_VISITS_KEY,
        this.readHeld().filter((h) => h.clientKey !== clientKey),
      );
    } finally {
      this.publish();
    }
    await this.sync(api, userId);
  }

  /** Forgets the user's held visit on their say-so. */
  discardHeld(clientKey: string, userId: string): void {
    try {
      this.write(
        HELD_VISITS_KEY,
        this.readHeld().filter((h) => !(h.clientKey === clientKey && h.userId === userId)),
      );
    } finally {
      this.publish();
    }
  }

  readQueue(): QueuedVisit[] {
    return readStoredList(this.store(), VISITS_KEY).filter(isQueuedVisit);
  }

  readHeld(): HeldVisit[] {
    return readStoredList(this.store(), HELD_VISITS_KEY)
      .filter(isQueuedVisit)
      .map((v) => {
        const held = v as QueuedVisit & Partial<HeldVisit>;
        return {
          ...held,
          reason: typeof held.reason === 'string' ? held.reason : HELD_FALLBACK,
          heldAt: typeof held.heldAt === 'string' ? held.heldAt : held.queuedAt,
        };
      });
  }

  /** Re-reads the stored lists. */
  reload(): void {
    this.publish();
  }

  private tryHold(visit: QueuedVisit, reason: string): boolean {
    const held: HeldVisit = { ...visit, reason, heldAt: this.now().toISOString() };
    try {
      // Held first, then out of the queue: a failure between leaves a copy in each, which the
      // platform recognises by its key; the other order could lose the visit.
      this.write(HELD_VISITS_KEY, [
        ...this.readHeld().filter((h) => h.clientKey !== visit.clientKey),
        held,
      ]);
    } catch {
      return false;
    }
    return this.tryRemove(VISITS_KEY, visit.clientKey);
  }

  private tryRemove(key: string, clientKey: string): boolean {
    try {
      this.write(
        key,
        readStoredList(this.store(), key).filter(
          (v) => !(isQueuedVisit(v) && v.clientKey === clientKey),
        ),
      );
      return true;
    } catch {
      return false;
    } finally {
      this.publish();
    }
  }

  private write(key: string, list: readonly unknown[]): void {
    writeStoredList(this.store(), key, list);
  }

  private buildSnapshot(): OfflineVisitsSnapshot {
    return { queue: this.readQueue(), held: this.readHeld(), syncing: this.syncing };
  }

  private publish(): void {
    this.snapshot = this.buildSnapshot();
    for (const listener of this.listeners) listener();
  }
}

let shared: OfflineVisitsQueue | undefined;

/** The one queue of the running client, so that one sync runs at a time across all views. */
export function offlineVisitsQueue(): OfflineVisitsQueue {
  shared ??= new OfflineVisitsQueue();
  return shared;
}
