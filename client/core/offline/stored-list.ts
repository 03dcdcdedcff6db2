/** The part of the persistent store an offline queue needs; writes may throw (a full store). */
export type KeyValueStore = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

/**
 * Statuses with which the platform refuses a queued record for good: it is held for a person to
 * retry or discard instead of being sent again on its own.
 */
export const REFUSED_FOR_GOOD: ReadonlySet<number> = new Set([400, 403, 404, 422]);

/** A stored JSON list; missing, unreadable or not a list counts as empty. */
export function readStoredList(store: KeyValueStore, key: string): unknown[] {
  try {
    const text = store.getItem(key);
    if (text === null) return [];
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? value : [];
  } catch {
    return [];
  }
}

/** Writes a list, removing the key when it is empty. Throws when the store refuses. */
export function writeStoredList(store: KeyValueStore, key: string, list: readonly unknown[]): void {
  if (list.length === 0) store.removeItem(key);
  else store.setItem(key, JSON.stringify(list));
}

export function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}
