// What kind of runtime the client is in; fixed for the life of the page.

/** The page bridge the desktop host puts into every page before its scripts run. */
export interface HostBridge {
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
  listen(event: string, callback: (payload: unknown) => void): Promise<unknown>;
  unlisten(handle: unknown): Promise<void>;
}

declare global {
  interface Window {
    __TAWINDO__?: HostBridge;
    __TAWINDO_DESKTOP__?: boolean;
  }
}

/** The host's bridge object, or null outside the desktop host. */
export function hostBridge(): HostBridge | null {
  if (typeof window === 'undefined') return null;
  const bridge = window.__TAWINDO__;
  return bridge && typeof bridge.invoke === 'function' ? bridge : null;
}

function detectDesktopHost(): boolean {
  if (typeof window === 'undefined') return false;
  return window.__TAWINDO_DESKTOP__ === true || hostBridge() !== null;
}

function detectStandalone(): boolean {
  try {
    return window.matchMedia('(display-mode: standalone)').matches;
  } catch {
    return false;
  }
}

/** The client runs inside the desktop host. */
export const isDesktopHost: boolean = detectDesktopHost();
/** The client runs in a native mobile runtime; this program never does. */
export const isNativeMobile = false;
/** The client runs inside an application shell rather than a plain browser tab. */
export const isAppShell: boolean = isDesktopHost || isNativeMobile;
/** A desktop host, or a browser page that is not installed as a stand-alone app. */
export const isDesktopOrBrowserTab: boolean =
  !isNativeMobile && (isDesktopHost || (typeof window !== 'undefined' && !detectStandalone()));
