import { useEffect, useMemo, useState, useSyncExternalStore } from 'react';
import type { PaperWidth } from './escpos-receipt';
import { desktopPrinting, type HostPrinting } from './host-printing';
import type { PrintOutcome } from './page-receipt';
import { isDirectPrinter, type PrinterTarget } from './printer-settings';
import type { Receipt } from './receipt';
import { TillPrinter, type TillPrinterState } from './till-printer';

/** What a till view sees of its printer service. */
export interface TillPrinterService extends TillPrinterState {
  inDesktopHost: boolean;
  canOpenDrawer: boolean;
  refreshPrinters(): Promise<void>;
  setTarget(target: PrinterTarget): void;
  setWidth(width: PaperWidth): void;
  printReceipt(receipt: Receipt): Promise<PrintOutcome>;
  testPrint(): Promise<PrintOutcome>;
  openDrawer(): Promise<PrintOutcome>;
  clearError(): void;
}

/**
 * One printer service for as long as the calling till view is shown. `host` defaults to the
 * desktop host's printer commands (none in a plain browser).
 */
export function useTillPrinter(host?: HostPrinting | null): TillPrinterService {
  const [printer] = useState(
    () => new TillPrinter({ host: host === undefined ? desktopPrinting() : host }),
  );
  useEffect(() => printer.attach(), [printer]);
  const state = useSyncExternalStore(printer.subscribe, printer.getState);
  return useMemo(
    () => ({
      ...state,
      inDesktopHost: printer.inDesktopHost,
      canOpenDrawer: isDirectPrinter(state.target),
      refreshPrinters: printer.refreshPrinters,
      setTarget: printer.setTarget,
      setWidth: printer.setWidth,
      printReceipt: printer.printReceipt,
      testPrint: printer.testPrint,
      openDrawer: printer.openDrawer,
      clearError: printer.clearError,
    }),
    [printer, state],
  );
}
