import { renderReceipt } from './escpos-receipt';
import type { HostPrinting } from './host-printing';
import {
  loadPaperWidth,
  PAPER_KEY,
  parseStoredTarget,
  PRINTER_KEY,
  type PrinterTarget,
} from './printer-settings';
import type { Receipt } from './receipt';
import {
  BROWSER_CANNOT_PRINT,
  DRAWER_NEEDS_PRINTER,
  PRINTER_UNREACHABLE,
  TillPrinter,
} from './till-printer';

const receipt: Receipt = {
  shopName: "Amina's Duka",
  shopCode: 'KSK-0042',
  at: new Date(2025, 2, 14, 9, 5),
  reference: 'AB12CD34',
  lines: [{ name: 'Sugar 1kg', qty: 2, unitPrice: 185 }],
  subtotal: 370,
  total: 370,
  paymentMethod: 'cash',
  customerPhone: null,
  servedBy: null,
  paybill: null,
  paybillAccount: null,
};

function decode(data: string): Uint8Array {
  return Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
}

interface FakeHost extends HostPrinting {
  sent: Array<{ command: 'print_raw' | 'print_tcp'; to: string; bytes: Uint8Array }>;
  /** When set, every print command rejects with it. */
  failure?: unknown;
}

function fakeHost(options: { printers?: string[] | Error; fail?: unknown } = {}): FakeHost {
  const host: FakeHost = {
    sent: [],
    ...('fail' in options ? { failure: options.fail } : {}),
    listPrinters: () =>
      options.printers instanceof Error
        ? Promise.reject(options.printers.message)
        : Promise.resolve(options.printers ?? []),
    printRaw: (printer, data) => {
      host.sent.push({ command: 'print_raw', to: printer, bytes: decode(data) });
      return answer();
    },
    printTcp: (address, port, data) => {
      host.sent.push({ command: 'print_tcp', to: `${address}:${port}`, bytes: decode(data) });
      return answer();
    },
  };
  const answer = () => ('failure' in host ? Promise.reject(host.failure) : Promise.resolve(true));
  return host;
}

function storeTarget(target: PrinterTarget | string) {
  localStorage.setItem(PRINTER_KEY, typeof target === 'string' ? target : JSON.stringify(target));
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('stored printer settings', () => {
  it.each([
    [null, { kind: 'dialog' }],
    // Earlier versions stored the installed printer's bare name.
    ['EPSON TM-T20II', { kind: 'system', name: 'EPSON TM-T20II' }],
    ['{"kind":"system","name":"POS-80"}', { kind: 'system', name: 'POS-80' }],
    [
      '{"kind":"network","host":"10.0.0.9","port":9101}',
      { kind: 'network', host: '10.0.0.9', port: 9101 },
    ],
    [
      '{"kind":"network","host":"10.0.0.9","port":"9200"}',
      { kind: 'network', host: '10.0.0.9', port: 9200 },
    ],
    [
      '{"kind":"network","host":"10.0.0.9","port":"usb"}',
      { kind: 'network', host: '10.0.0.9', port: 9100 },
    ],
    [
      '{"kind":"network","host":"10.0.0.9","port":0}',
      { kind: 'network', host: '10.0.0.9', port: 9100 },
    ],
    ['{"kind":"network","host":"10.0.0.9"}', { kind: 'network', host: '10.0.0.9', port: 9100 }],
    ['{"kind":"network","port":9100}', { kind: 'dialog' }],
    ['{"kind":"system","name":7}', { kind: 'dialog' }],
    ['{"kind":"usb"}', { kind: 'dialog' }],
    ['{not json', { kind: 'dialog' }],
  ] as const)('%s reads as %o', (stored, expected) => {
    expect(parseStoredTarget(stored)).toEqual(expected);
  });

  it.each([
    [null, 48],
    ['32', 32],
    ['"32"', 32],
    ['48', 48],
    ['58', 48],
  ] as const)('paper %s reads as %i characters', (stored, width) => {
    if (stored !== null) localStorage.setItem(PAPER_KEY, stored);
    expect(loadPaperWidth()).toBe(width);
  });

  it('stores a chosen target and removes the key for the print dialog', () => {
    const printer = new TillPrinter({ host: fakeHost() });
    printer.setTarget({ kind: 'network', host: '192.168.1.50', port: 9100 });
    expect(JSON.parse(localStorage.getItem(PRINTER_KEY)!)).toEqual({
      kind: 'network',
      host: '192.168.1.50',
      port: 9100,
    });
    printer.setWidth(32);
    expect(localStorage.getItem(PAPER_KEY)).toBe('32');
    printer.setTarget({ kind: 'dialog' });
    expect(localStorage.getItem(PRINTER_KEY)).toBeNull();
  });
});

describe('sending to a direct printer', () => {
  it.each([
    [{ kind: 'network', host: '192.168.1.50', port: 9100 }, 'print_tcp', '192.168.1.50:9100'],
    [{ kind: 'system', name: 'POS-80' }, 'print_raw', 'POS-80'],
  ] as const)('%o goes through %s', async (target, command, to) => {
    storeTarget(target);
    localStorage.setItem(PAPER_KEY, '32');
    const host = fakeHost();
    const printer = new TillPrinter({ host });
    await expect(printer.printReceipt(receipt)).resolves.toEqual({ ok: true });
    await expect(printer.openDrawer()).resolves.toEqual({ ok: true });
    expect(host.sent).toEqual([
      { command, to, bytes: renderReceipt(receipt, 32) },
      { command, to, bytes: Uint8Array.from([0x1b, 0x70, 0x00, 0x19, 0xfa]) },
    ]);
  });

  it('prints the test receipt naming the printer and paper, without the middle dot', async () => {
    storeTarget({ kind: 'network', host: '192.168.1.50', port: 9100 });
    const host = fakeHost();
    const printer = new TillPrinter({ host });
    await printer.testPrint();
    const text = String.fromCharCode(...host.sent[0].bytes);
    expect(text).toContain('TEST PRINT\n');
    expect(text).toContain('Receipt 192.168.1.50:9100  80 mm\n');
    expect(text).toContain('If you can read this, the printer is set up\n');
  });

  it.each([
    [
      'the host text, trimmed',
      ' could not reach the printer at 10.0.0.9:9100 — connection timed out ',
      'could not reach the printer at 10.0.0.9:9100 — connection timed out',
    ],
    ['an error message', new Error('bridge closed'), 'bridge closed'],
    ['an empty text', '   ', PRINTER_UNREACHABLE],
    ['nothing useful', { code: 5 }, PRINTER_UNREACHABLE],
  ])('a failure shows %s and becomes the last error', async (_, fail, text) => {
    storeTarget({ kind: 'system', name: 'POS-80' });
    const printer = new TillPrinter({ host: fakeHost({ fail }) });
    await expect(printer.printReceipt(receipt)).resolves.toEqual({ ok: false, error: text });
    expect(printer.getState().lastError).toBe(text);
  });

  it('clears the last error on the next success and on a new choice', async () => {
    storeTarget({ kind: 'system', name: 'POS-80' });
    const host = fakeHost({ fail: 'the printer took only part of the receipt' });
    const printer = new TillPrinter({ host });
    await printer.openDrawer();
    expect(printer.getState().lastError).toBe('the printer took only part of the receipt');
    printer.setTarget({ kind: 'system', name: 'POS-58' });
    expect(printer.getState().lastError).toBeNull();
    await printer.openDrawer();
    expect(printer.getState().lastError).toBe('the printer took only part of the receipt');
    delete host.failure;
    await expect(printer.openDrawer()).resolves.toEqual({ ok: true });
    expect(printer.getState().lastError).toBeNull();
  });

  it('refuses direct printing in a plain browser', async () => {
    storeTarget({ kind: 'network', host: '192.168.1.50', port: 9100 });
    const printer = new TillPrinter({ host: null });
    await expect(printer.printReceipt(receipt)).resolves.toEqual({
      ok: false,
      error: BROWSER_CANNOT_PRINT,
    });
    expect(printer.getState().lastError).toBe(BROWSER_CANNOT_PRINT);
  });

  it('does not pulse the drawer through the print dialog', async () => {
    const host = fakeHost();
    const printer = new TillPrinter({ host });
    expect(printer.canOpenDrawer).toBe(false);
    await expect(printer.openDrawer()).resolves.toEqual({ ok: false, error: DRAWER_NEEDS_PRINTER });
    expect(host.sent).toEqual([]);
  });
});

describe('the print dialog', () => {
  it('prints the page receipt, with the test receipt keeping its middle dot', async () => {
    localStorage.setItem(PAPER_KEY, '32');
    const printPage = vi.fn((_: Receipt) => ({ ok: true }));
    const host = fakeHost();
    const printer = new TillPrinter({ host, printPage });
    await expect(printer.printReceipt(receipt)).resolves.toEqual({ ok: true });
    await printer.testPrint();
    expect(printPage.mock.calls.map(([r]) => r.reference)).toEqual([
      'AB12CD34',
      'the print dialog · 58 mm',
    ]);
    expect(host.sent).toEqual([]);
  });

  it('falls back to the dialog for this visit when the chosen printer is gone', async () => {
    storeTarget({ kind: 'system', name: 'POS-80' });
    const printPage = vi.fn(() => ({ ok: true }));
    const host = fakeHost({ printers: ['Office LaserJet'] });
    const printer = new TillPrinter({ host, printPage });
    const leave = printer.attach();
    await flush();
    expect(printer.getState()).toMatchObject({
      printers: ['Office LaserJet'],
      scanning: false,
      target: { kind: 'dialog' },
    });
    await printer.printReceipt(receipt);
    expect(printPage).toHaveBeenCalledOnce();
    expect(host.sent).toEqual([]);
    leave();
    // The stored choice stays, so the next visit with the printer plugged in uses it again.
    expect(JSON.parse(localStorage.getItem(PRINTER_KEY)!)).toEqual({
      kind: 'system',
      name: 'POS-80',
    });
    const next = new TillPrinter({ host: fakeHost({ printers: ['POS-80'] }) });
    next.attach();
    await flush();
    expect(next.getState().target).toEqual({ kind: 'system', name: 'POS-80' });
  });

  it('keeps the list and target when the look-up fails or answers after the till was left', async () => {
    storeTarget({ kind: 'system', name: 'POS-80' });
    const failing = new TillPrinter({ host: fakeHost({ printers: new Error('spooler down') }) });
    failing.attach();
    await flush();
    expect(failing.getState()).toMatchObject({
      printers: [],
      scanning: false,
      target: { name: 'POS-80' },
    });

    const late = new TillPrinter({ host: fakeHost({ printers: [] }) });
    late.attach()();
    await flush();
    expect(late.getState().target).toEqual({ kind: 'system', name: 'POS-80' });
  });
});
