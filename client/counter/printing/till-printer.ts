import { bytesToBase64, DRAWER_PULSE, renderReceipt, type PaperWidth } from './escpos-receipt';
import type { HostPrinting } from './host-printing';
import { printPageReceipt, type PrintOutcome } from './page-receipt';
import {
  isDirectPrinter,
  loadPaperWidth,
  loadPrinterTarget,
  paperLabel,
  PRINT_DIALOG,
  storePaperWidth,
  storePrinterTarget,
  targetDisplayName,
  type PrinterTarget,
} from './printer-settings';
import type { Receipt } from './receipt';

export type { PrintOutcome } from './page-receipt';

export const NO_PRINTER_SET_UP = 'no printer is set up on this counter';
export const BROWSER_CANNOT_PRINT =
  'this counter is running in a browser, which cannot reach a printer directly';
export const PRINTER_UNREACHABLE = 'the printer could not be reached';
export const DRAWER_NEEDS_PRINTER =
  'the cash drawer needs a receipt printer this counter can reach directly';

export interface TillPrinterState {
  printers: string[];
  scanning: boolean;
  target: PrinterTarget;
  width: PaperWidth;
  lastError: string | null;
}

export interface TillPrinterDeps {
  /** The host's printer commands; null in a plain browser. */
  host: HostPrinting | null;
  /** Prints through the web view's dialog; replaceable in tests. */
  printPage?: (receipt: Receipt) => PrintOutcome | Promise<PrintOutcome>;
  now?: () => Date;
}

/** The text a failed host command leaves for the person at the till. */
export function printFailureText(failure: unknown): string {
  if (typeof failure === 'string' && failure.trim() !== '') return failure.trim();
  if (failure instanceof Error && failure.message) return failure.message;
  if (typeof failure === 'object' && failure !== null) {
    const message = (failure as { message?: unknown }).message;
    if (typeof message === 'string' && message) return message;
  }
  return PRINTER_UNREACHABLE;
}

export function testReceipt(target: PrinterTarget, width: PaperWidth, at: Date): Receipt {
  return {
    shopName: 'TEST PRINT',
    shopCode: null,
    at,
    reference: `${targetDisplayName(target)} · ${paperLabel(width)}`,
    lines: [{ name: 'If you can read this, the printer is set up', qty: 1, unitPrice: 0 }],
    subtotal: 0,
    total: 0,
    paymentMethod: 'cash',
    customerPhone: null,
    servedBy: null,
    paybill: null,
    paybillAccount: null,
  };
}

/**
 * The till's printer service: the chosen printer and paper, receipts, the cash drawer, and the
 * last failure to show at the till. One lives while a till view is shown; nothing here throws.
 */
export class TillPrinter {
  private state: TillPrinterState;
  private readonly listeners = new Set<() => void>();
  private visit = 0;
  private open = false;
  private readonly host: HostPrinting | null;
  private readonly printPage: (receipt: Receipt) => PrintOutcome | Promise<PrintOutcome>;
  private readonly now: () => Date;

  constructor(deps: TillPrinterDeps) {
    this.host = deps.host;
    this.printPage = deps.printPage ?? ((receipt) => printPageReceipt(receipt));
    this.now = deps.now ?? (() => new Date());
    this.state = {
      printers: [],
      scanning: false,
      target: loadPrinterTarget(),
      width: loadPaperWidth(),
      lastError: null,
    };
  }

  get inDesktopHost(): boolean {
    return this.host !== null;
  }

  getState = (): TillPrinterState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  /** The till is shown: look the printers up. The answer closes the visit. */
  attach = (): (() => void) => {
    this.open = true;
    this.visit += 1;
    void this.refreshPrinters();
    return () => {
      // A look-up that answers after the till was left is dropped.
      this.open = false;
      this.visit += 1;
    };
  };

  private update(change: Partial<TillPrinterState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of this.listeners) listener();
  }

  refreshPrinters = async (): Promise<void> => {
    const visit = this.visit;
    this.update({ scanning: true });
    let found: string[] | null = null;
    if (this.host) {
      try {
        found = await this.host.listPrinters();
      } catch {
        found = null;
      }
    }
    if (!this.open || visit !== this.visit) return;
    if (found === null) {
      this.update({ scanning: false });
      return;
    }
    const { target } = this.state;
    // A printer unplugged since it was chosen: fall back to the dialog for this visit only, so
    // the stored choice is tried again the next time the till opens.
    const gone = target.kind === 'system' && !found.includes(target.name);
    this.update({ scanning: false, printers: found, ...(gone ? { target: PRINT_DIALOG } : {}) });
  };

  setTarget = (target: PrinterTarget): void => {
    storePrinterTarget(target);
    this.update({ target, lastError: null });
  };

  setWidth = (width: PaperWidth): void => {
    storePaperWidth(width);
    this.update({ width });
  };

  get canOpenDrawer(): boolean {
    return isDirectPrinter(this.state.target);
  }

  clearError = (): void => {
    this.update({ lastError: null });
  };

  printReceipt = (receipt: Receipt): Promise<PrintOutcome> => {
    const { target, width } = this.state;
    if (target.kind === 'dialog') return this.pagePrint(receipt).then((o) => this.settle(o));
    return this.send(target, renderReceipt(receipt, width));
  };

  testPrint = (): Promise<PrintOutcome> => {
    const { target, width } = this.state;
    return this.printReceipt(testReceipt(target, width, this.now()));
  };

  openDrawer = (): Promise<PrintOutcome> => {
    const { target } = this.state;
    if (target.kind === 'dialog') {
      return Promise.resolve(this.settle({ ok: false, error: DRAWER_NEEDS_PRINTER }));
    }
    return this.send(target, Uint8Array.from(DRAWER_PULSE));
  };

  private async pagePrint(receipt: Receipt): Promise<PrintOutcome> {
    try {
      return await this.printPage(receipt);
    } catch (failure) {
      return { ok: false, error: printFailureText(failure) };
    }
  }

  private async send(target: PrinterTarget, bytes: Uint8Array): Promise<PrintOutcome> {
    return this.settle(await this.sendBytes(target, bytes));
  }

  private async sendBytes(target: PrinterTarget, bytes: Uint8Array): Promise<PrintOutcome> {
    if (target.kind === 'dialog') return { ok: false, error: NO_PRINTER_SET_UP };
    if (!this.host) return { ok: false, error: BROWSER_CANNOT_PRINT };
    const data = bytesToBase64(bytes);
    try {
      if (target.kind === 'network') await this.host.printTcp(target.host, target.port, data);
      else await this.host.printRaw(target.name, data);
      return { ok: true };
    } catch (failure) {
      return { ok: false, error: printFailureText(failure) };
    }
  }

  private settle(outcome: PrintOutcome): PrintOutcome {
    this.update({ lastError: outcome.ok ? null : (outcome.error ?? null) });
    return outcome;
  }
}
