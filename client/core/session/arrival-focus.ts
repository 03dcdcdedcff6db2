import { useEffect, type RefObject } from 'react';
import { tabStops } from '../widgets/modal-layers';

/** How long a newly shown view may take to draw its heading (role views load on demand). */
const WAIT_MS = 10_000;
/** Without a heading, the first control takes focus once the view has been still this long. */
const SETTLE_MS = 800;

function focusLost(): boolean {
  const active = document.activeElement;
  return active === null || active === document.body || active === document.documentElement;
}

/**
 * Whenever `view` changes (signed in, signed out, a PIN change), a person using the keyboard or
 * a screen reader would otherwise be left on the page body: once the new view is drawn, move
 * focus to its main heading, else to its first control. A view that placed focus itself (the
 * till's search box, an open sheet) keeps it.
 */
export function useArrivalFocus(view: string, container: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const root = container.current;
    if (!root) return;
    let settle: ReturnType<typeof setTimeout> | undefined;
    let done = false;
    const finish = () => {
      done = true;
      observer.disconnect();
      clearTimeout(settle);
      clearTimeout(giveUp);
    };
    const place = (target: HTMLElement) => {
      if (target.tabIndex < 0 && !target.hasAttribute('tabindex')) target.tabIndex = -1;
      target.focus({ preventScroll: true });
      finish();
    };
    const check = () => {
      if (done) return;
      if (!focusLost()) return finish();
      const heading = root.querySelector<HTMLElement>('h1');
      if (heading) return place(heading);
      clearTimeout(settle);
      settle = setTimeout(() => {
        // A loading screen is not the view yet.
        if (root.querySelector('.tw-loading')) return;
        const first = focusLost() ? tabStops(root)[0] : undefined;
        if (first) place(first);
      }, SETTLE_MS);
    };
    const observer = new MutationObserver(check);
    observer.observe(root, { childList: true, subtree: true });
    const giveUp = setTimeout(finish, WAIT_MS);
    check();
    return finish;
  }, [view, container]);
}
