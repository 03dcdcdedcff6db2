import { readText, readWord, removeKey, writeText } from '../../core/startup/stores';
import type { PaperWidth } from './escpos-receipt';

/** Where receipts go: the web view's print dialog, a printer installed on this machine, or a
 *  receipt printer on the network. */
export type PrinterTarget =
  | { kind: 'dialog' }
  | { kind: 'system'; name: string }
  | { kind: 'network'; host: string; port: number };

export const PRINTER_KEY = 'tw_till_printer';
export const PAPER_KEY = 'tw_till_paper';
export const DEFAULT_PRINTER_PORT = 9100;
export const PRINT_DIALOG: PrinterTarget = { kind: 'dialog' };

export function isDirectPrinter(target: PrinterTarget): boolean {
  return target.kind !== 'dialog';
}

export function targetDisplayName(target: PrinterTarget): string {
  if (target.kind === 'system') return target.name;
  if (target.kind === 'network') return `${target.host}:${target.port}`;
  return 'the print dialog';
}

export function sameTarget(a: PrinterTarget, b: PrinterTarget): boolean {
  if (a.kind === 'system' && b.kind === 'system') return a.name === b.name;
  if (a.kind === 'network' && b.kind === 'network') return a.host === b.host && a.port === b.port;
  return a.kind === b.kind;
}

/** A port as typed or stored; nothing usable means the usual raw printing port. */
export function printerPort(value: unknown): number {
  const port = Number(value);
  return Number.isNaN(port) || port === 0 ? DEFAULT_PRINTER_PORT : port;
}

/** The stored printer choice; anything unexpected falls back to the print dialog. */
export function parseStoredTarget(text: string | null): PrinterTarget {
  if (text === null) return PRINT_DIALOG;
  // Earlier versions stored the bare name of an installed printer.
  if (!text.startsWith('{')) return { kind: 'system', name: text };
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return PRINT_DIALOG;
  }
  if (typeof value !== 'object' || value === null) return PRINT_DIALOG;
  const stored = value as Record<string, unknown>;
  if (stored.kind === 'system' && typeof stored.name === 'string') {
    return { kind: 'system', name: stored.name };
  }
  if (stored.kind === 'network' && typeof stored.host === 'string') {
    return { kind: 'network', host: stored.host, port: printerPort(stored.port) };
  }
  return PRINT_DIALOG;
}

export function loadPrinterTarget(): PrinterTarget {
  return parseStoredTarget(readText('persistent', PRINTER_KEY));
}

export function storePrinterTarget(target: PrinterTarget): void {
  if (target.kind === 'dialog') {
    removeKey('persistent', PRINTER_KEY);
    return;
  }
  writeText('persistent', PRINTER_KEY, JSON.stringify(target));
}

export function loadPaperWidth(): PaperWidth {
  return readWord('persistent', PAPER_KEY) === '32' ? 32 : 48;
}

export function storePaperWidth(width: PaperWidth): void {
  writeText('persistent', PAPER_KEY, String(width));
}

export function paperLabel(width: PaperWidth): string {
  return width === 32 ? '58 mm' : '80 mm';
}
