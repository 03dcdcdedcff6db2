import { useCallback, useRef, useState } from 'react';
import { useBackAction } from '../startup/back-actions';

/** Entries are compared by value, so `{ screen: 'order', id: 'o1' }` twice is the same entry. */
function sameEntry(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return false;
  return JSON.stringify(a) === JSON.stringify(b);
}

/**
 * The next stack after setting the top entry: none empties it, the entry already on top
 * changes nothing, any other entry is pushed.
 */
export function setSubScreen<T>(stack: readonly T[], entry: T | null): readonly T[] {
  if (entry === null) return stack.length === 0 ? stack : [];
  if (stack.length > 0 && sameEntry(stack[stack.length - 1], entry)) return stack;
  return [...stack, entry];
}

export interface SubScreenStack<T> {
  /** The top entry, or null on the view's own first screen. */
  sub: T | null;
  setSub: (entry: T | null) => void;
  /** Pops one entry; false when there was none. */
  back: () => boolean;
  depth: number;
}

/**
 * The navigation inside a role view. While an entry is open it registers a back action, titled
 * by `titleOf` when given, so the header's back button steps back through the stack.
 */
export function useSubScreenStack<T>(
  titleOf?: (entry: T) => string | undefined,
): SubScreenStack<T> {
  const [stack, setStack] = useState<readonly T[]>([]);
  // `back` answers at once whether it popped, so it reads the stack as last set, not as rendered.
  const current = useRef<readonly T[]>(stack);
  const update = useCallback((next: readonly T[]) => {
    current.current = next;
    setStack(next);
  }, []);
  const setSub = useCallback(
    (entry: T | null) => update(setSubScreen(current.current, entry)),
    [update],
  );
  const back = useCallback(() => {
    if (current.current.length === 0) return false;
    update(current.current.slice(0, -1));
    return true;
  }, [update]);
  const sub = stack.length > 0 ? stack[stack.length - 1] : null;
  useBackAction(back, sub !== null && titleOf ? titleOf(sub) : undefined, stack.length > 0);
  return { sub, setSub, back, depth: stack.length };
}

export interface TabStack<Tab, Sub> extends SubScreenStack<Sub> {
  tab: Tab;
  /** Shows a tab; every open view closes. */
  openTab: (tab: Tab) => void;
  /** Opens a view over the current one (the view already on top stays as it is). */
  openSub: (sub: Sub) => void;
  /** A place that is either a tab or a view. */
  go: (place: { tab: Tab } | { sub: Sub }) => void;
}

/** A frame's tab and the stack of views over it, as the role frames keep them. */
export function useTabStack<Tab, Sub>(
  initialTab: Tab,
  titleOf?: (entry: Sub) => string | undefined,
): TabStack<Tab, Sub> {
  const [tab, setTab] = useState<Tab>(initialTab);
  const stack = useSubScreenStack<Sub>(titleOf);
  const { setSub } = stack;
  const openTab = useCallback(
    (next: Tab) => {
      setSub(null);
      setTab(next);
    },
    [setSub],
  );
  const openSub = useCallback((next: Sub) => setSub(next), [setSub]);
  const go = useCallback(
    (place: { tab: Tab } | { sub: Sub }) =>
      'tab' in place ? openTab(place.tab) : openSub(place.sub),
    [openTab, openSub],
  );
  return { ...stack, tab, openTab, openSub, go };
}
