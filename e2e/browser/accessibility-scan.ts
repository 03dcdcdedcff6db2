import AxeBuilder from '@axe-core/playwright';
import type { Page } from '@playwright/test';
import { expect } from './fixtures';

const WCAG_21_AA = ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'];
const BLOCKING = new Set(['serious', 'critical']);
type Theme = 'light' | 'dark';

/** Puts a theme on the page as the client's own theme switch does, without a reload. */
function applyTheme(theme: Theme): void {
  const root = document.documentElement;
  root.classList.toggle('theme-light', theme === 'light');
  root.classList.toggle('theme-dark', theme === 'dark');
  root.style.colorScheme = theme;
}

/**
 * Scans what the page shows now with the axe engine's WCAG 2.1 A and AA rules, in the light and
 * the dark theme, and fails on any serious or critical violation (each named with the first
 * elements it was found on). One line per screen: `await expectAccessible(page, 'Settings')`.
 */
export async function expectAccessible(page: Page, screen: string): Promise<void> {
  // Sheets rise and fade in; a half-faded colour is not what a person reads.
  await page.emulateMedia({ reducedMotion: 'reduce' });
  const shown = await page.evaluate((): Theme =>
    document.documentElement.classList.contains('theme-dark') ? 'dark' : 'light',
  );
  try {
    for (const theme of ['light', 'dark'] as const) {
      await page.evaluate(applyTheme, theme);
      const { violations } = await new AxeBuilder({ page }).withTags(WCAG_21_AA).analyze();
      const blocking = violations
        .filter((violation) => BLOCKING.has(violation.impact ?? ''))
        .map(
          (violation) =>
            `${violation.id} (${violation.impact}): ${violation.help} — ${violation.nodes
              .slice(0, 3)
              .map((node) => node.target.join(' '))
              .join(' | ')}`,
        );
      expect.soft(blocking, `${screen}, ${theme} theme`).toEqual([]);
    }
  } finally {
    await page.evaluate(applyTheme, shown);
  }
}
