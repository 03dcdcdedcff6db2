import { StrictMode, type ReactNode } from 'react';
import { createRoot } from 'react-dom/client';
import { LayoutFormatProvider } from './layout-format';
import { captureStartPageLinks } from './link-router';
import { isDesktopHost } from './platform';
import { applyTheme, currentTheme } from './theme';

/** How long start-up waits for the host to tell its version before going on without it. */
const HOST_VERSION_WAIT_MS = 3000;

export interface StartContext {
  /** The host application's version; empty in a browser or when the host could not tell. */
  appVersion: string;
}

async function hostVersion(): Promise<string> {
  if (!isDesktopHost) return '';
  const { desktopVersion } = await import('./desktop-bridge');
  let timer: number | undefined;
  const waited = new Promise<string>((resolve) => {
    timer = window.setTimeout(() => resolve(''), HOST_VERSION_WAIT_MS);
  });
  try {
    return await Promise.race([desktopVersion(), waited]);
  } finally {
    window.clearTimeout(timer);
  }
}

/**
 * Starts the client, in this order: the stored theme; the desktop shell (outside links, window
 * opener, platform links); links in the start page's own address; then the application itself,
 * which `renderApp` builds (query cache, device identity with the host's version, session) and
 * which is drawn inside the layout context and the update check.
 */
export async function startApp(
  container: HTMLElement,
  renderApp: (context: StartContext) => ReactNode,
): Promise<void> {
  applyTheme(currentTheme());

  if (isDesktopHost) {
    try {
      const { installDesktopShell } = await import('./desktop-bridge');
      // Links keep arriving in the background; the application does not wait for them.
      void installDesktopShell();
    } catch {
      // Without the shell outside links stay in the web view's guard; the application still runs.
    }
  }

  captureStartPageLinks();

  const appVersion = await hostVersion();
  createRoot(container).render(
    <StrictMode>
      <LayoutFormatProvider>{renderApp({ appVersion })}</LayoutFormatProvider>
    </StrictMode>,
  );
}
