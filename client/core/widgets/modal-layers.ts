/**
 * Open modal layers, innermost last. While any is open, every other child of the page body is
 * inert (no focus, no clicks, hidden from assistive technology), so Tab, Enter and a screen
 * reader's browse mode cannot reach the page behind; a sheet opened over a sheet makes the
 * first one inert in turn.
 */
const layers: HTMLElement[] = [];
/** Elements this module made inert; others that were inert already are left alone. */
const madeInert = new Set<Element>();
let observer: MutationObserver | null = null;

function apply(): void {
  const top = layers[layers.length - 1];
  if (!top) {
    for (const element of madeInert) element.removeAttribute('inert');
    madeInert.clear();
    observer?.disconnect();
    observer = null;
    return;
  }
  for (const child of Array.from(document.body.children)) {
    if (child === top) {
      if (madeInert.delete(child)) child.removeAttribute('inert');
    } else if (!child.hasAttribute('inert')) {
      child.setAttribute('inert', '');
      madeInert.add(child);
    }
  }
  for (const element of madeInert) {
    if (!element.isConnected) madeInert.delete(element);
  }
  // A portal mounted behind an open sheet (a notice, a menu) stays out of reach too.
  if (!observer && typeof MutationObserver !== 'undefined') {
    observer = new MutationObserver(apply);
    observer.observe(document.body, { childList: true });
  }
}

/** Opens a layer around `element` (a direct child of the body); the answer closes it. */
export function openModalLayer(element: HTMLElement): () => void {
  layers.push(element);
  apply();
  return () => {
    const at = layers.indexOf(element);
    if (at < 0) return;
    layers.splice(at, 1);
    apply();
  };
}

export function isTopModalLayer(element: HTMLElement): boolean {
  return layers[layers.length - 1] === element;
}

export function hasModalLayer(): boolean {
  return layers.length > 0;
}

const FOCUSABLE = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]',
  '[contenteditable="true"]',
].join(',');

/** The elements Tab stops at inside `root`, in order (positive tab indexes are not used here). */
export function tabStops(root: HTMLElement): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE)).filter(
    (element) =>
      element.tabIndex >= 0 &&
      !element.closest('[inert],[hidden]') &&
      // Not in every engine (nor in the test DOM): without it every candidate counts.
      (typeof element.checkVisibility !== 'function' || element.checkVisibility()),
  );
}
