import {
  formatReceiptAmount as money,
  formatReceiptQty,
  formatReceiptTime,
  isAbove0,
  lineAmount,
  paymentLabel,
  receiptPayments,
  type Receipt,
} from './receipt';

export const NO_PRINT_DIALOG = 'this window has no print dialog — set up a receipt printer below';

const BLOCK_ID = 'tw-page-receipt';

// On paper only the receipt shows; on screen the block never flashes into view.
const PRINT_STYLE = `
@media screen { #${BLOCK_ID} { display: none !important; } }
@media print {
  @page { size: 80mm auto; margin: 0; }
  html, body { margin: 0 !important; padding: 0 !important; background: #fff !important; }
  body > *:not(#${BLOCK_ID}) { display: none !important; }
  #${BLOCK_ID} {
    display: block; position: absolute; top: 0; left: 0; box-sizing: border-box;
    width: 76mm; padding: 2mm; color: #000; background: #fff;
    font: 11px/1.35 ui-monospace, "DejaVu Sans Mono", Consolas, monospace;
  }
  #${BLOCK_ID} .c { text-align: center; }
  #${BLOCK_ID} .shop { font-size: 17px; font-weight: bold; }
  #${BLOCK_ID} hr { border: 0; border-top: 1px dashed #000; margin: 1.5mm 0; }
  #${BLOCK_ID} .row { display: flex; justify-content: space-between; gap: 4mm; white-space: pre; }
  #${BLOCK_ID} .total { font-size: 15px; font-weight: bold; margin: 1mm 0; }
}`;

function el(tag: string, className: string | null, text?: string): HTMLElement {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

function row(left: string, right: string, extraClass = ''): HTMLElement {
  const node = el('div', `row ${extraClass}`.trim());
  node.append(el('span', null, left), el('span', null, right));
  return node;
}

/** The receipt as a page block for the print dialog. Texts go in as text, never as markup. */
export function buildPageReceipt(receipt: Receipt): HTMLElement {
  const block = el('div', null);
  block.id = BLOCK_ID;
  const style = document.createElement('style');
  style.textContent = PRINT_STYLE;
  block.append(style);
  const add = (...nodes: HTMLElement[]) => block.append(...nodes);

  add(el('div', 'c shop', receipt.shopName));
  if (receipt.shopCode) add(el('div', 'c', `Outlet ${receipt.shopCode}`));
  add(el('div', 'c', formatReceiptTime(receipt.at)));
  if (receipt.reference) add(el('div', 'c', `Receipt ${receipt.reference}`));
  if (receipt.offline === true) add(el('div', 'c', '* OFFLINE SALE *'));
  add(el('hr', null));

  for (const item of receipt.lines) {
    add(el('div', null, item.name));
    add(row(`  ${formatReceiptQty(item.qty)} × ${money(item.unitPrice)}`, money(lineAmount(item))));
  }
  add(el('hr', null));

  add(row('Subtotal', money(receipt.subtotal)));
  if (isAbove0(receipt.discount)) add(row('Discount', `−${money(receipt.discount)}`));
  add(row('TOTAL', money(receipt.total), 'total'));
  for (const payment of receiptPayments(receipt)) {
    add(row(paymentLabel(payment.method), money(payment.amount)));
  }
  if (isAbove0(receipt.debt)) add(row('On credit', money(receipt.debt)));
  if (typeof receipt.cash === 'number') add(row('Cash given', money(receipt.cash)));
  if (typeof receipt.change === 'number') add(row('Change', money(receipt.change)));

  if (typeof receipt.pointsAwarded === 'number' && receipt.pointsAwarded !== 0) {
    add(el('div', null, `Points earned: ${receipt.pointsAwarded}`));
  }
  if (receipt.customerPhone) add(el('div', null, `Customer: ${receipt.customerPhone}`));
  if (receipt.servedBy) add(el('div', null, `Served by ${receipt.servedBy}`));
  if (receipt.paybill) {
    const payBill = `Pay Bill ${receipt.paybill} — Acc ${receipt.paybillAccount ?? ''}`.trim();
    add(el('div', 'c', payBill));
  }
  add(el('div', 'c', 'Asante sana!'), el('div', 'c', 'Powered by Tawindo'));
  return block;
}

export interface PrintOutcome {
  ok: boolean;
  error?: string;
}

/** A dialog that kept `print` this long was modal: the page is printed when it returns. */
const MODAL_PRINT_MS = 300;
/** Longest wait for the end of a dialog that `print` left open behind it. */
export const PRINT_DIALOG_WAIT_MS = 120_000;

/**
 * Prints the receipt through the web view's own print dialog. The block stays in the page until
 * the dialog is done with it: when `print` returns from a modal dialog, or, where `print` only
 * opens the dialog, when the page hears "afterprint".
 */
export function printPageReceipt(receipt: Receipt, win: Window = window): Promise<PrintOutcome> {
  if (typeof win.print !== 'function')
    return Promise.resolve({ ok: false, error: NO_PRINT_DIALOG });
  const block = buildPageReceipt(receipt);
  win.document.body.append(block);
  let printed = false;
  const afterPrint = () => {
    printed = true;
  };
  win.addEventListener('afterprint', afterPrint);
  const finish = (outcome: PrintOutcome) => {
    win.removeEventListener('afterprint', afterPrint);
    block.remove();
    return outcome;
  };
  const started = Date.now();
  try {
    win.print();
  } catch (error) {
    const message = error instanceof Error ? error.message.trim() : '';
    return Promise.resolve(
      finish({ ok: false, error: message || 'the printer could not be reached' }),
    );
  }
  if (printed || Date.now() - started >= MODAL_PRINT_MS)
    return Promise.resolve(finish({ ok: true }));
  return new Promise((resolve) => {
    const timer = win.setTimeout(() => resolve(finish({ ok: true })), PRINT_DIALOG_WAIT_MS);
    win.addEventListener(
      'afterprint',
      () => {
        win.clearTimeout(timer);
        resolve(finish({ ok: true }));
      },
      { once: true },
    );
  });
}
