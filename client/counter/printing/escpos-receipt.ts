import {
  formatReceiptAmount,
  formatReceiptQty,
  formatReceiptTime,
  isAbove0,
  lineAmount,
  paymentLabel,
  receiptPayments,
  type Receipt,
} from './receipt';

/** Characters per line: 48 on 80 mm paper, 32 on 58 mm paper. */
export type PaperWidth = 48 | 32;

const ESC = 0x1b;
const GS = 0x1d;
const LF = 0x0a;

const RESET = [ESC, 0x40];
const ALIGN_LEFT = [ESC, 0x61, 0x00];
const ALIGN_CENTRE = [ESC, 0x61, 0x01];
const SIZE_NORMAL = [ESC, 0x21, 0x00];
const SIZE_DOUBLE_HEIGHT = [ESC, 0x21, 0x10];
const SIZE_DOUBLE = [ESC, 0x21, 0x30];
/** GS V 66 0: feed to the cutting position, then a partial cut. */
const FEED_AND_CUT = [GS, 0x56, 0x42, 0x00];

/** ESC p 0 25 250: pulse drawer pin 2 on for 50 ms, then rest 500 ms. */
export const DRAWER_PULSE: readonly number[] = [ESC, 0x70, 0x00, 0x19, 0xfa];

const CURLY_SINGLE_QUOTES = /[\u2018\u2019]/g;
const CURLY_DOUBLE_QUOTES = /[\u201c\u201d]/g;
const EN_EM_DASHES = /[\u2013\u2014]/g;
const OUTSIDE_PRINTABLE_ASCII = /[^\x20-\x7e]/g;

/**
 * Receipt printers take single bytes in their own code page; we keep to printable ASCII so the
 * same receipt reads alike on every model. Accents fall away from their letters, anything else
 * that has no ASCII form vanishes.
 */
export function cleanReceiptText(text: string): string {
  return text
    .normalize('NFKD')
    .replace(CURLY_SINGLE_QUOTES, "'")
    .replace(CURLY_DOUBLE_QUOTES, '"')
    .replace(EN_EM_DASHES, '-')
    .replace(OUTSIDE_PRINTABLE_ASCII, '');
}

/** Text length in characters (code points), as typed, before cleaning. */
function charCount(text: string): number {
  return Array.from(text).length;
}

/**
 * Left text flush left, right text flush right across `width` characters. The amount always
 * wins: a left text too long to leave room for it is cut and ends in a full stop.
 */
export function twoColumnRow(left: string, right: string, width: number): string {
  const room = Math.max(1, width - charCount(right) - 1);
  let shownLeft = left;
  if (charCount(left) > room) {
    shownLeft =
      Array.from(left)
        .slice(0, room - 1)
        .join('') + '.';
  }
  const gap = Math.max(1, width - charCount(shownLeft) - charCount(right));
  return shownLeft + ' '.repeat(gap) + right;
}

class ReceiptBytes {
  private readonly bytes: number[] = [];

  raw(bytes: readonly number[]): this {
    this.bytes.push(...bytes);
    return this;
  }

  text(text: string): this {
    const clean = cleanReceiptText(text);
    for (let i = 0; i < clean.length; i += 1) this.bytes.push(clean.charCodeAt(i));
    return this;
  }

  line(text = ''): this {
    return this.text(text).raw([LF]);
  }

  toBytes(): Uint8Array {
    return Uint8Array.from(this.bytes);
  }
}

/** The ESC/POS byte stream of one receipt, laid out for the given paper width. No I/O. */
export function renderReceipt(receipt: Receipt, width: PaperWidth): Uint8Array {
  const out = new ReceiptBytes();
  const money = formatReceiptAmount;
  const row = (left: string, right: string, rowWidth: number = width) =>
    out.line(twoColumnRow(left, right, rowWidth));
  const rule = '-'.repeat(width);

  out.raw(RESET).raw(ALIGN_CENTRE).raw(SIZE_DOUBLE).line(receipt.shopName).raw(SIZE_NORMAL);
  if (receipt.shopCode) out.line(`Outlet ${receipt.shopCode}`);
  out.line(formatReceiptTime(receipt.at));
  if (receipt.reference) out.line(`Receipt ${receipt.reference}`);
  if (receipt.offline === true) out.line('* OFFLINE SALE *');
  out.line(rule).raw(ALIGN_LEFT);

  for (const item of receipt.lines) {
    out.line(item.name);
    row(`  ${formatReceiptQty(item.qty)} x ${money(item.unitPrice)}`, money(lineAmount(item)));
  }

  out.line(rule);
  row('Subtotal', money(receipt.subtotal));
  if (isAbove0(receipt.discount)) row('Discount', `-${money(receipt.discount)}`);

  // Double height only: the characters keep their normal width, so the row spans half the line.
  out.raw(SIZE_DOUBLE_HEIGHT);
  row('TOTAL', money(receipt.total), width === 48 ? 24 : 16);
  out.raw(SIZE_NORMAL);

  for (const payment of receiptPayments(receipt)) {
    row(paymentLabel(payment.method), money(payment.amount));
  }
  if (isAbove0(receipt.debt)) row('On credit', money(receipt.debt));
  if (typeof receipt.cash === 'number') row('Cash given', money(receipt.cash));
  if (typeof receipt.change === 'number') row('Change', money(receipt.change));

  if (typeof receipt.pointsAwarded === 'number' && receipt.pointsAwarded !== 0) {
    out.line().line(`Points earned: ${receipt.pointsAwarded}`);
  }
  if (receipt.customerPhone) out.line(`Customer: ${receipt.customerPhone}`);
  if (receipt.servedBy) out.line(`Served by ${receipt.servedBy}`);

  out.line().raw(ALIGN_CENTRE);
  if (receipt.paybill) {
    out.line(`Pay Bill ${receipt.paybill} - Acc ${receipt.paybillAccount ?? ''}`.trim());
  }
  out.line('Asante sana!').line('Powered by Tawindo');

  out.line().line().line().raw(FEED_AND_CUT);
  return out.toBytes();
}

/** Standard base64 with padding, as the host commands expect their `data`. */
export function bytesToBase64(bytes: Uint8Array): string {
  let binary = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}
