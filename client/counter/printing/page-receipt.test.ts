import { buildPageReceipt, NO_PRINT_DIALOG, printPageReceipt } from './page-receipt';
import type { Receipt } from './receipt';

const receipt: Receipt = {
  shopName: "Amina's Duka",
  shopCode: 'KSK-0042',
  at: new Date(2025, 2, 14, 9, 5, 7),
  reference: null,
  offline: true,
  lines: [{ name: 'Crème <b>brûlée</b>', qty: 2, unitPrice: 1250 }],
  subtotal: 2500,
  discount: 100,
  total: 2400,
  paymentMethod: 'debt',
  payments: [
    { method: 'cash', amount: 1000 },
    { method: 'mpesa', amount: 400 },
  ],
  debt: 1000,
  pointsAwarded: 0,
  customerPhone: '0712345678',
  servedBy: 'Brian Otieno',
  paybill: '522533',
  paybillAccount: null,
};

const texts = (block: HTMLElement) =>
  Array.from(block.children)
    .filter((node) => node.tagName !== 'STYLE')
    .map((node) => (node.tagName === 'HR' ? '---' : (node as HTMLElement).textContent));

describe('page receipt', () => {
  it('lays the receipt out in order, keeping the typographic characters', () => {
    expect(texts(buildPageReceipt(receipt))).toEqual([
      "Amina's Duka",
      'Outlet KSK-0042',
      '14/03/2025, 09:05:07',
      '* OFFLINE SALE *',
      '---',
      // Names go in as text: markup in a product name is printed, not obeyed.
      'Crème <b>brûlée</b>',
      '  2 × 1,250.002,500.00',
      '---',
      'Subtotal2,500.00',
      'Discount−100.00',
      'TOTAL2,400.00',
      'Cash1,000.00',
      'M-Pesa400.00',
      'On credit1,000.00',
      'Customer: 0712345678',
      'Served by Brian Otieno',
      'Pay Bill 522533 — Acc',
      'Asante sana!',
      'Powered by Tawindo',
    ]);
  });

  it('keeps the block in the page while a modal dialog is open', async () => {
    let shownWhilePrinting = false;
    const print = vi.spyOn(window, 'print').mockImplementation(() => {
      shownWhilePrinting = document.getElementById('tw-page-receipt') !== null;
      window.dispatchEvent(new Event('afterprint'));
    });
    await expect(printPageReceipt(receipt)).resolves.toEqual({ ok: true });
    expect(shownWhilePrinting).toBe(true);
    expect(document.getElementById('tw-page-receipt')).toBeNull();
    print.mockRestore();
  });

  it('waits for "afterprint" where print only opens the dialog', async () => {
    vi.useFakeTimers();
    const print = vi.spyOn(window, 'print').mockImplementation(() => {});
    let settled = false;
    const printing = printPageReceipt(receipt).then((outcome) => {
      settled = true;
      return outcome;
    });
    await vi.advanceTimersByTimeAsync(5000);
    expect(settled).toBe(false);
    expect(document.getElementById('tw-page-receipt')).not.toBeNull();
    window.dispatchEvent(new Event('afterprint'));
    await expect(printing).resolves.toEqual({ ok: true });
    expect(document.getElementById('tw-page-receipt')).toBeNull();
    print.mockRestore();
    vi.useRealTimers();
  });

  it('removes the block when printing throws, and says so when there is no dialog', async () => {
    const print = vi.spyOn(window, 'print').mockImplementation(() => {
      throw new Error('printing is disabled');
    });
    await expect(printPageReceipt(receipt)).resolves.toEqual({
      ok: false,
      error: 'printing is disabled',
    });
    expect(document.getElementById('tw-page-receipt')).toBeNull();
    print.mockRestore();

    const noDialog = { document, print: undefined } as unknown as Window;
    await expect(printPageReceipt(receipt, noDialog)).resolves.toEqual({
      ok: false,
      error: NO_PRINT_DIALOG,
    });
  });
});
