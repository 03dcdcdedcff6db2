import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { cleanReceiptText, renderReceipt, twoColumnRow, type PaperWidth } from './escpos-receipt';
import { dumpReceiptBytes, readReceiptDump } from './golden-dump';
import type { Receipt } from './receipt';

// Built from local time fields, so the printed date is the same in every time zone.
const AT = new Date(2025, 2, 14, 9, 5, 7);

const base: Receipt = {
  shopName: "Amina's Duka",
  shopCode: 'KSK-0042',
  at: AT,
  reference: '9F3A61C2',
  lines: [
    { name: 'Sugar 1kg', qty: 2, unitPrice: 185 },
    { name: 'Bread 400g', qty: 1, unitPrice: 65 },
  ],
  subtotal: 435,
  total: 435,
  paymentMethod: 'cash',
  customerPhone: null,
  servedBy: 'Amina Wanjiru',
  paybill: null,
  paybillAccount: null,
};

// Each case is checked byte for byte against golden/<name>.hex. After a deliberate change of
// layout, regenerate with UPDATE_GOLDEN=1 and read the new dumps line by line before committing.
const cases: Array<[name: string, width: PaperWidth, receipt: Receipt]> = [
  ['cash-change-80mm', 48, { ...base, cash: 500, change: 65, pointsAwarded: 4 }],
  ['cash-change-58mm', 32, { ...base, cash: 500, change: 65, pointsAwarded: 4 }],
  [
    // Queued sale: no reference, marked offline, zero points and discount leave no rows.
    'offline-sale-80mm',
    48,
    { ...base, reference: null, offline: true, discount: 0, pointsAwarded: 0, debt: 0 },
  ],
  [
    'split-debt-80mm',
    48,
    {
      ...base,
      lines: [{ name: 'Cooking oil 3L', qty: 1, unitPrice: 700 }],
      subtotal: 700,
      total: 700,
      paymentMethod: 'debt',
      payments: [
        { method: 'cash', amount: 300 },
        { method: 'mpesa', amount: 200 },
      ],
      debt: 200,
      customerPhone: '+254 712 345 678',
      pointsAwarded: 7,
    },
  ],
  [
    'discount-card-58mm',
    32,
    {
      ...base,
      lines: [{ name: 'Maize flour 2kg', qty: 3, unitPrice: 1250.5 }],
      subtotal: 3751.5,
      discount: 251.5,
      total: 3500,
      paymentMethod: 'card',
      servedBy: null,
    },
  ],
  [
    // Accents lose their marks, curly quotes and dashes go straight, × and · vanish, … becomes
    // three dots; a long name prints whole while a long quantity row is cut before its amount.
    'cleaning-and-cuts-58mm',
    32,
    {
      ...base,
      shopName: 'Café “Chez Zoë”',
      lines: [
        { name: 'Crème brûlée – ‘special’ 2×pack · new…', qty: 1.5, unitPrice: 1234567.25 },
        {
          name: 'A very long product name that runs well past the width of the paper',
          qty: 1,
          unitPrice: 10,
        },
      ],
      subtotal: 1851860.875,
      total: 1851860.88,
      paymentMethod: 'mpesa',
      servedBy: 'José Núñez',
    },
  ],
  [
    // Pay Bill without an account is trimmed; empty payments fall back to the method and total;
    // cash and change print even when 0.
    'paybill-empty-payments-80mm',
    48,
    { ...base, payments: [], paybill: '522533', paybillAccount: null, cash: 0, change: 0 },
  ],
  [
    'paybill-account-58mm',
    32,
    { ...base, paybill: '522533', paybillAccount: 'KSK-0042', paymentMethod: 'mpesa' },
  ],
];

const goldenDir = join(dirname(fileURLToPath(import.meta.url)), 'golden');
const goldenPath = (name: string) => join(goldenDir, `${name}.hex`);

describe('receipt bytes', () => {
  it.each(cases)('%s matches its golden dump', (name, width, receipt) => {
    const bytes = renderReceipt(receipt, width);
    if (process.env.UPDATE_GOLDEN === '1') {
      writeFileSync(goldenPath(name), dumpReceiptBytes(bytes, `${name} (${width} characters)`));
    }
    const expected = readReceiptDump(readFileSync(goldenPath(name), 'utf8'));
    // Comparing the dumps shows a readable difference when a byte moves.
    expect(dumpReceiptBytes(bytes, name)).toBe(dumpReceiptBytes(expected, name));
  });

  it.each([48, 32] as const)('the TOTAL row ends at half the %i-character line', (width) => {
    const bytes = renderReceipt({ ...base, total: 1250 }, width);
    const text = String.fromCharCode(...bytes);
    const row = text.split('\n').find((l) => l.includes('TOTAL'))!;
    // The row is preceded by ESC ! 0x10 (double height) on the same line.
    expect(row.startsWith('\x1b!\x10')).toBe(true);
    expect(row.slice(3)).toHaveLength(width / 2);
    expect(row.slice(3).endsWith('1,250.00')).toBe(true);
  });
});

describe('twoColumnRow', () => {
  it.each([
    ['fits', 'Subtotal', '435.00', 16, 'Subtotal  435.00'],
    // 32 wide with an 8-character amount leaves 23 for the left text: 22 characters and a dot.
    ['cut', 'x'.repeat(30), '1,234.00', 32, `${'x'.repeat(22)}. 1,234.00`],
    ['exactly the room', 'x'.repeat(23), '1,234.00', 32, `${'x'.repeat(23)} 1,234.00`],
    // An amount wider than the row still keeps one character and one space on the left.
    ['amount wider than the row', 'TOTAL', '12,345,678.00', 10, '. 12,345,678.00'],
  ])('%s', (_, left, right, width, expected) => {
    expect(twoColumnRow(left, right, width)).toBe(expected);
  });
});

describe('cleanReceiptText', () => {
  it.each([
    ['accents', 'Zoë’s crème brûlée', "Zoe's creme brulee"],
    ['double quotes and dashes', '“A” – B — C', '"A" - B - C'],
    ['symbols vanish', '2×3 · 5€ ✓', '23  5 '],
    // NFKD spells ½ with a fraction slash, which is not ASCII and drops out.
    ['compatibility forms', 'ﬁne ½ …', 'fine 12 ...'],
    ['control characters', 'a\tb\nc', 'abc'],
  ])('%s', (_, input, expected) => {
    expect(cleanReceiptText(input)).toBe(expected);
  });
});
