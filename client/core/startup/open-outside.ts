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
