// Outside addresses belong in the system browser: the web view only ever shows the client.

/** The absolute address a click on this link should hand to the system browser, or null. */
export function outsideLinkAddress(
  rawHref: string | null,
  hasDownload: boolean,
  pageUrl: string,
): string | null {
  if (rawHref === null || rawHref === '' || rawHref.startsWith('#') || hasDownload) return null;
  let resolved: URL;
  let page: URL;
  try {
    resolved = new URL(rawHref, pageUrl);
    page = new URL(pageUrl);
  } catch {
    return null;
  }
  if (resolved.origin === page.origin) return null;
  if (['blob:', 'data:', 'about:'].includes(resolved.protocol)) return null;
  return resolved.href;
}

function enclosingLink(target: EventTarget | null): HTMLAnchorElement | HTMLAreaElement | null {
  if (!(target instanceof Element)) return null;
  return target.closest<HTMLAnchorElement | HTMLAreaElement>('a[href], area[href]');
}

/**
 * Catches clicks on outside links before the page's own handlers and sends the address to `open`
 * instead of letting the web view navigate. Returns the function that removes it.
 */
export function interceptOutsideLinks(
  open: (url: string) => void,
  win: Window = window,
): () => void {
  const onClick = (event: MouseEvent) => {
    const link = enclosingLink(event.target);
    if (!link) return;
    const address = outsideLinkAddress(
      link.getAttribute('href'),
      link.hasAttribute('download'),
      win.location.href,
    );
    if (address === null) return;
    // Cancelling is enough: the page's own handlers still run, and the host's script skips
    // clicks that are already cancelled.
    event.preventDefault();
    open(address);
  };
  win.addEventListener('click', onClick, true);
  return () => win.removeEventListener('click', onClick, true);
}

/** Replaces the page's window opener: addresses go to `open`, and no window is returned. */
export function replaceWindowOpener(open: (url: string) => void, win: Window = window): void {
  win.open = ((url?: string | URL) => {
    if (url !== undefined && url !== '') {
      try {
        open(new URL(String(url), win.location.href).href);
      } catch {
        // An address that does not parse opens nothing.
      }
    }
    return null;
  }) as typeof win.open;
}
