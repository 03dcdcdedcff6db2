import { routeLink } from './link-router';
import { interceptOutsideLinks, replaceWindowOpener } from './outside-links';
import { hostBridge } from './platform';

// The client's side of the desktop host. Loaded on demand: nothing here runs in a plain browser.

const NEW_LINK_EVENT = 'new-link';

/** The host application's version, or '' when the host cannot tell. */
export async function desktopVersion(): Promise<string> {
  try {
    const version = await hostBridge()?.invoke<unknown>('host_version');
    return typeof version === 'string' ? version.trim() : '';
  } catch {
    return '';
  }
}

/** Asks the host to open an address in the system browser; a refusal changes nothing. */
export function openInBrowser(url: string): void {
  const bridge = hostBridge();
  if (!bridge) return;
  bridge.invoke('open_url', { url }).catch(() => {});
}

/** Saves base64 bytes through the host's save dialog: true when written, false when cancelled. */
export async function saveOnDesktop(data: string, name: string): Promise<boolean> {
  const bridge = hostBridge();
  if (!bridge) throw new Error('Saving files needs the Tawindo desktop program');
  try {
    return (await bridge.invoke<boolean>('save_file', { name, data })) === true;
  } catch (error) {
    // The host rejects with its error text; callers show it.
    throw error instanceof Error ? error : new Error(String(error));
  }
}

function linksOf(payload: unknown): string[] {
  if (typeof payload === 'string') return [payload];
  return Array.isArray(payload)
    ? payload.filter((link): link is string => typeof link === 'string')
    : [];
}

/** Routes the links the program was started with, then every link the host announces. */
export async function receivePlatformLinks(
  route: (url: string) => void = routeLink,
): Promise<void> {
  const bridge = hostBridge();
  if (!bridge) return;
  try {
    linksOf(await bridge.invoke('current_links')).forEach(route);
  } catch {
    // The application works without links.
  }
  try {
    await bridge.listen(NEW_LINK_EVENT, (payload) => linksOf(payload).forEach(route));
  } catch {
    // As above.
  }
}

let installed = false;

/**
 * Start-up only: outside addresses go to the system browser (window opener and link clicks),
 * and platform links start flowing to the link router.
 */
export async function installDesktopShell(): Promise<void> {
  if (installed) return;
  installed = true;
  replaceWindowOpener(openInBrowser);
  interceptOutsideLinks(openInBrowser);
  await receivePlatformLinks();
}
