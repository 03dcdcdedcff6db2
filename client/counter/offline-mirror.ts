import { useEffect, useMemo, useState } from 'react';

/** A stored copy of a query result. */
export interface MirrorRecord<T = unknown> {
  takenAt: string;
  data: T;
}

export const MIRROR_PREFIX = 'tw_mirror:';

type MirrorStore = Pick<Storage, 'getItem' | 'setItem' | 'removeItem' | 'key' | 'length'>;

// Records the store refused even after making room; they last for this run only.
const inMemory = new Map<string, MirrorRecord>();

function storeOf(store?: MirrorStore): MirrorStore | undefined {
  if (store) return store;
  try {
    return globalThis.localStorage ?? undefined;
  } catch {
    return undefined;
  }
}

export function mirrorKey(scope: string, name: string): string {
  return `${MIRROR_PREFIX}${scope}:${name}`;
}

/**
 * The scope of the signed-in user: their id, a dot, and the active role's organisation id,
 * or the role name when the role has none.
 */
export function mirrorScope(
  profile: { id?: unknown; activeRole?: Record<string, unknown> | null } | null | undefined,
): string | null {
  if (!profile || (typeof profile.id !== 'string' && typeof profile.id !== 'number')) return null;
  const role = profile.activeRole ?? {};
  const org = role.orgId ?? role.organisationId ?? role.organizationId;
  const part =
    typeof org === 'string' || typeof org === 'number' ? String(org) : String(role.role ?? '');
  return `${profile.id}.${part}`;
}

export function readMirror<T = unknown>(
  scope: string,
  name: string,
  store?: MirrorStore,
): MirrorRecord<T> | null {
  const key = mirrorKey(scope, name);
  const kept = inMemory.get(key);
  if (kept) return kept as MirrorRecord<T>;
  try {
    const text = storeOf(store)?.getItem(key);
    if (!text) return null;
    const value: unknown = JSON.parse(text);
    if (
      typeof value !== 'object' ||
      value === null ||
      typeof (value as MirrorRecord).takenAt !== 'string' ||
      !('data' in value)
    ) {
      return null;
    }
    return value as MirrorRecord<T>;
  } catch {
    return null;
  }
}

function mirrorKeys(store: MirrorStore): string[] {
  const keys: string[] = [];
  for (let i = 0; i < store.length; i += 1) {
    const key = store.key(i);
    if (key?.startsWith(MIRROR_PREFIX)) keys.push(key);
  }
  return keys;
}

/**
 * Stores a live result. A full store gives up every other mirrored copy (of any scope) to make
 * room; when even that fails the record is kept in memory for this run.
 */
export function writeMirror<T>(
  scope: string,
  name: string,
  data: T,
  now: Date = new Date(),
  store?: MirrorStore,
): MirrorRecord<T> {
  const key = mirrorKey(scope, name);
  const record: MirrorRecord<T> = { takenAt: now.toISOString(), data };
  const target = storeOf(store);
  let text: string;
  try {
    text = JSON.stringify(record);
  } catch {
    inMemory.set(key, record);
    return record;
  }
  if (target) {
    try {
      target.setItem(key, text);
      inMemory.delete(key);
      return record;
    } catch {
      try {
        for (const other of mirrorKeys(target)) if (other !== key) target.removeItem(other);
        target.setItem(key, text);
        inMemory.delete(key);
        return record;
      } catch {
        // fall through to the in-memory copy
      }
    }
  }
  inMemory.set(key, record);
  return record;
}

/** Deletes every mirrored copy that does not belong to the given scope. */
export function cleanMirrorScope(scope: string, store?: MirrorStore): void {
  const own = `${MIRROR_PREFIX}${scope}:`;
  for (const key of inMemory.keys()) if (!key.startsWith(own)) inMemory.delete(key);
  const target = storeOf(store);
  if (!target) return;
  try {
    for (const key of mirrorKeys(target)) if (!key.startsWith(own)) target.removeItem(key);
  } catch {
    // An unreachable store holds nothing to clean.
  }
}

/** Forgets the in-memory copies; for tests that start from an empty machine. */
export function resetMirrorMemoryForTesting(): void {
  inMemory.clear();
}

/** The members of a live query the mirror reads (a TanStack query result fits). */
export interface LiveQuery<T> {
  data: T | undefined;
  dataUpdatedAt: number;
  fetchStatus: 'fetching' | 'paused' | 'idle';
}

/** How a mirror's data is kept in the store, when a compact form saves room. */
export interface MirrorCodec<T> {
  pack(data: T): unknown;
  /** The data again, or undefined when the stored copy cannot be read as such. */
  unpack(stored: unknown): T | undefined;
}

export interface MirrorView<T> {
  /** The live data when present, else the stored copy. */
  data: T | undefined;
  /** When the stored copy is what is shown: the time it was stored. */
  takenAt: string | null;
  fromStore: boolean;
  /** No live data, no stored copy, and a fetch under way. */
  loading: boolean;
}

/**
 * Shows a live query with a stored copy behind it. `scope` comes from the signed-in profile
 * (`mirrorScope`); without one nothing is read or written.
 */
export function useOfflineMirror<T>(
  name: string,
  query: LiveQuery<T>,
  scope: string | null,
  /** A module-level constant: a new codec each render would re-read the store each time. */
  codec?: MirrorCodec<T>,
): MirrorView<T> {
  const [written, setWritten] = useState(0);

  useEffect(() => {
    if (scope) cleanMirrorScope(scope);
  }, [scope]);

  const live = query.data;
  useEffect(() => {
    if (!scope || live === undefined) return;
    writeMirror(scope, name, codec ? codec.pack(live) : live);
    setWritten((n) => n + 1);
  }, [scope, name, live, query.dataUpdatedAt, codec]);

  const stored = useMemo(
    () => {
      const record = scope && live === undefined ? readMirror(scope, name) : null;
      if (!record) return null;
      const data = codec ? codec.unpack(record.data) : (record.data as T);
      return data === undefined ? null : { takenAt: record.takenAt, data };
    },
    // `written` re-reads after a write, so a later loss of the live data finds the new copy.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [scope, name, live === undefined, written, codec],
  );

  const data = live !== undefined ? live : stored?.data;
  const fromStore = live === undefined && stored !== null;
  const takenAt = fromStore ? stored!.takenAt : null;
  const loading = data === undefined && query.fetchStatus === 'fetching';
  return useMemo(
    () => ({ data, takenAt, fromStore, loading }),
    [data, takenAt, fromStore, loading],
  );
}
