import type { Page } from '@playwright/test';

export interface FakeHostOptions {
  version?: string;
  /** The links the program was "started with". */
  startLinks?: string[] | null;
  /** Printers "installed" on this machine; print jobs to them are kept in the recorded calls. */
  printers?: string[];
}

/**
 * Stands in for the desktop host's page bridge in Chromium: the same global object and flag the
 * host puts into every page, answering the host's operations and recording what the page asked.
 */
export async function installFakeHost(page: Page, options: FakeHostOptions = {}): Promise<void> {
  await page.addInitScript(
    ({ version, startLinks, printers }) => {
      const calls: { command: string; args: unknown }[] = [];
      const listeners = new Map<number, { event: string; callback: (payload: unknown) => void }>();
      let nextHandle = 1;
      const answers: Record<string, (args: Record<string, unknown>) => unknown> = {
        host_version: () => version,
        current_links: () => startLinks,
        open_url: () => null,
        show_message: () => null,
        listen: () => nextHandle++,
        unlisten: () => null,
        list_printers: () => printers,
        print_raw: () => null,
      };
      async function invoke(command: string, args: Record<string, unknown> = {}) {
        calls.push({ command, args });
        const answer = answers[command];
        if (!answer) throw `the host has no command named "${command}"`;
        return answer(args);
      }
      const bridge = {
        invoke,
        async listen(event: string, callback: (payload: unknown) => void) {
          const handle = (await invoke('listen', { event })) as number;
          listeners.set(handle, { event, callback });
          return handle;
        },
        async unlisten(handle: number) {
          listeners.delete(handle);
          await invoke('unlisten', { handle });
        },
        // What the host runs in the page when a second start hands over a link.
        _emit(event: string, payload: unknown) {
          listeners.forEach((l) => l.event === event && l.callback(payload));
        },
      };
      Object.assign(window, { __TAWINDO__: bridge, __TAWINDO_DESKTOP__: true, __hostCalls: calls });
    },
    {
      version: options.version ?? '3.2.7',
      startLinks: options.startLinks ?? null,
      printers: options.printers ?? [],
    },
  );
}

/** The operations the page asked of the fake host, in order. */
export function hostCalls(
  page: Page,
): Promise<{ command: string; args: Record<string, unknown> }[]> {
  return page.evaluate(
    () =>
      (window as unknown as { __hostCalls: { command: string; args: Record<string, unknown> }[] })
        .__hostCalls,
  );
}
