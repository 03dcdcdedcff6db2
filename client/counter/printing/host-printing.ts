import { hostBridge } from '../../core/startup/platform';

// The till's only door to the host's printer commands. Everything that talks to the host about
// printers goes through here, so the rest of the printing code can be tested with a fake host.

/** The host's printer commands. A failure rejects with the host's error text. */
export interface HostPrinting {
  listPrinters(): Promise<string[]>;
  printRaw(printer: string, data: string): Promise<unknown>;
  printTcp(host: string, port: number, data: string): Promise<unknown>;
}

/** The host's printer commands, or null when the till runs in a plain browser. */
export function desktopPrinting(): HostPrinting | null {
  const bridge = hostBridge();
  if (!bridge) return null;
  return {
    async listPrinters() {
      const answer = await bridge.invoke<unknown>('list_printers', {});
      return Array.isArray(answer) ? answer.filter((n): n is string => typeof n === 'string') : [];
    },
    printRaw: (printer, data) => bridge.invoke('print_raw', { printer, data }),
    printTcp: (host, port, data) => bridge.invoke('print_tcp', { host, port, data }),
  };
}
