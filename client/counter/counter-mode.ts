import { useCallback, useSyncExternalStore } from 'react';

export const COUNTER_MODE_KEY = 'tw_counter_mode';
/** The narrowest window the counter layout is offered on. */
export const COUNTER_MODE_MIN_WIDTH = 1024;

const listeners = new Set<() => void>();

/** The stored preference; without one (or an unreadable one) counter mode is on. */
export function readCounterPreference(): boolean {
  try {
    const text = localStorage.getItem(COUNTER_MODE_KEY);
    if (text === null) return true;
    let value: unknown = text;
    try {
      value = JSON.parse(text);
    } catch {
      // a plain "on"/"off" is read as it stands
    }
    return value !== 'off';
  } catch {
    return true;
  }
}

// A choice the store refused to keep; it still holds for this run.
let unsaved: boolean | undefined;

export function writeCounterPreference(on: boolean): void {
  try {
    localStorage.setItem(COUNTER_MODE_KEY, JSON.stringify(on ? 'on' : 'off'));
    unsaved = undefined;
  } catch {
    unsaved = on;
  }
  for (const listener of listeners) listener();
}

function subscribePreference(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

function subscribeWidth(listener: () => void): () => void {
  window.addEventListener('resize', listener);
  return () => window.removeEventListener('resize', listener);
}

function isOffered(): boolean {
  return window.innerWidth >= COUNTER_MODE_MIN_WIDTH;
}

function currentPreference(): boolean {
  return unsaved ?? readCounterPreference();
}

export interface CounterMode {
  /** The counter layout is in use: offered and switched on. */
  counter: boolean;
  /** The window is wide enough for the counter layout. */
  offered: boolean;
  setCounter: (on: boolean) => void;
}

export function useCounterMode(): CounterMode {
  const offered = useSyncExternalStore(subscribeWidth, isOffered, () => false);
  const on = useSyncExternalStore(subscribePreference, currentPreference, () => true);
  const setCounter = useCallback((value: boolean) => writeCounterPreference(value), []);
  return { counter: offered && on, offered, setCounter };
}
