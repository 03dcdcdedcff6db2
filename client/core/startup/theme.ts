import { useSyncExternalStore } from 'react';
import { readWord, writeText } from './stores';

export type Theme = 'dark' | 'light';

export const THEME_KEY = 'tw_theme';

const listeners = new Set<(theme: Theme) => void>();

export function currentTheme(): Theme {
  return readWord('persistent', THEME_KEY) === 'dark' ? 'dark' : 'light';
}

/** Puts a theme on the root element; the style sheet keys its colours off these classes. */
export function applyTheme(theme: Theme, root: HTMLElement = document.documentElement): void {
  root.classList.toggle('theme-light', theme === 'light');
  root.classList.toggle('theme-dark', theme === 'dark');
  root.style.colorScheme = theme;
}

export function setTheme(theme: Theme): void {
  writeText('persistent', THEME_KEY, theme);
  applyTheme(theme);
  listeners.forEach((listener) => listener(theme));
}

export function onThemeChange(listener: (theme: Theme) => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

/** The current theme, re-rendering when it changes. */
export function useTheme(): Theme {
  return useSyncExternalStore(onThemeChange, currentTheme, currentTheme);
}
