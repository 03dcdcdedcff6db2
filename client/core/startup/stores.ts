// Guarded access to the web view's two key-value stores. A store that cannot be read or written
// (storage disabled, quota full) behaves as empty: nothing here may stop the application.

export type StoreKind = 'persistent' | 'per-run';

function storage(kind: StoreKind): Storage | null {
  try {
    return kind === 'persistent' ? window.localStorage : window.sessionStorage;
  } catch {
    return null;
  }
}

export function readText(kind: StoreKind, key: string): string | null {
  try {
    return storage(kind)?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeText(kind: StoreKind, key: string, value: string): void {
  try {
    storage(kind)?.setItem(key, value);
  } catch {
    // A full or locked store only loses the preference.
  }
}

export function removeKey(kind: StoreKind, key: string): void {
  try {
    storage(kind)?.removeItem(key);
  } catch {
    // Nothing to do: the value is as good as gone.
  }
}

/** A JSON record; an unreadable value counts as absent. */
export function readJson(kind: StoreKind, key: string): unknown {
  const text = readText(kind, key);
  if (text === null) return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}

export function writeJson(kind: StoreKind, key: string, value: unknown): void {
  writeText(kind, key, JSON.stringify(value));
}

/** A one-word preference, accepted both bare and JSON-quoted. */
export function readWord(kind: StoreKind, key: string): string | null {
  const text = readText(kind, key);
  if (text === null) return null;
  const quoted = /^"(.*)"$/.exec(text);
  return quoted ? quoted[1] : text;
}
