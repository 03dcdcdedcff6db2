import { isDesktopHost } from './platform';

/**
 * Opens an outside address (terms page, store page, card checkout, share address): in the
 * desktop host through the system browser, elsewhere in a new tab.
 */
export function openOutside(url: string): void {
  if (isDesktopHost) {
    void import('./desktop-bridge').then((bridge) => bridge.openInBrowser(url));
  } else {
    window.open(url, '_blank', 'noopener');
  }
}

/**
 * Whether an address from another party may be opened outside: a web address only, never a
 * script, a file or anything with a space in it.
 */
export function isWebAddress(url: string | null | undefined): url is string {
  if (!url || /\s/.test(url)) return false;
  try {
    const { protocol, hostname } = new URL(url);
    return (protocol === 'https:' || protocol === 'http:') && hostname !== '';
  } catch {
    return false;
  }
}
