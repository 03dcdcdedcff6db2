import { hostBridge, type HostBridge } from '../core/startup/platform';
import type { HeldSale, QueuedSale } from './offline-sales-queue';

/**
 * One line of the till's durable journal of sales saved offline. The web view writes its
 * persistent store to disk lazily, so a sale shown as "Saved offline" could die with the
 * program a moment later; the host appends each queued sale to a file and syncs it first.
 * `done` closes a sale: posted, discarded by a person, or never stored at all.
 */
export type JournalRecord = { sale: QueuedSale } | { done: string };

/** The host's journal; every call rejects with the host's error text on failure. */
export interface SalesJournal {
  /** Resolves once the record is on the disk. */
  append(record: JournalRecord): Promise<void>;
  /** The journal's lines, oldest first, a torn last line as it stands. */
  read(): Promise<string[]>;
  /** Replaces the whole journal at once. */
  rewrite(records: JournalRecord[]): Promise<void>;
}

/** The desktop host's journal, or null outside the host (a browser keeps no journal). */
export function hostSalesJournal(bridge: HostBridge | null = hostBridge()): SalesJournal | null {
  if (!bridge) return null;
  return {
    append: async (record) => {
      await bridge.invoke('sales_journal_append', { record: JSON.stringify(record) });
    },
    read: async () => {
      const lines = await bridge.invoke<unknown>('sales_journal_read', {});
      return Array.isArray(lines) ? lines.filter((l): l is string => typeof l === 'string') : [];
    },
    rewrite: async (records) => {
      await bridge.invoke('sales_journal_rewrite', {
        records: records.map((r) => JSON.stringify(r)),
      });
    },
  };
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function parseRecord(
  line: string,
  isSale: (value: unknown) => value is QueuedSale,
): JournalRecord | null {
  let value: unknown;
  try {
    value = JSON.parse(line);
  } catch {
    return null;
  }
  if (!isObject(value)) return null;
  if (typeof value.done === 'string') return { done: value.done };
  if (isSale(value.sale)) return { sale: value.sale };
  return null;
}

export interface JournalReplay {
  /** Journaled sales that neither stored list holds any more, oldest first: queue them again. */
  restore: QueuedSale[];
  /** The sales still open (not done), oldest first: all a compacted journal needs to keep. */
  open: QueuedSale[];
  /** The journal holds more than its open sales (closed ones, repeats, torn lines). */
  compactable: boolean;
}

/**
 * Reads the journal against the stored lists. A line that does not parse is a record torn by a
 * crash before its append was acknowledged, so its sale was never shown as saved: skipped. A
 * repeated record counts once. A done sale stays done. A sale already in the queue or among
 * the held ones is where it belongs; one missing from both was lost with the store's unwritten
 * changes and goes back into the queue. Sales already posted but not yet marked done come back
 * too: their replay carries the same key, which the platform recognises.
 */
export function replayJournal(
  lines: string[],
  stored: { queue: QueuedSale[]; held: HeldSale[] },
  isSale: (value: unknown) => value is QueuedSale,
): JournalReplay {
  const sales = new Map<string, QueuedSale>();
  const done = new Set<string>();
  for (const line of lines) {
    const record = parseRecord(line, isSale);
    if (!record) continue;
    if ('done' in record) done.add(record.done);
    else if (!sales.has(record.sale.key)) sales.set(record.sale.key, record.sale);
  }
  const open = [...sales.values()].filter((sale) => !done.has(sale.key));
  const present = new Set([...stored.queue, ...stored.held].map((sale) => sale.key));
  return {
    restore: open.filter((sale) => !present.has(sale.key)),
    open,
    compactable: lines.length > open.length,
  };
}
