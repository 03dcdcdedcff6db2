import type { SaleOutcome } from '../sale-engine-store';
import type { TillLine } from '../till-book';
import { counterReceipt, oversoldUnits } from './counter-receipt';
import {
  bookCategories,
  gridLines,
  lineForCode,
  nextMethod,
  parseMultiplier,
} from './counter-rules';

function line(partial: Partial<TillLine> & { key: string; name: string }): TillLine {
  return {
    productId: partial.key,
    category: null,
    price: 100,
    stock: 5,
    sku: null,
    barcode: null,
    imageUrl: null,
    ...partial,
  };
}

const rows = [
  line({
    key: 'p1',
    name: 'Sugar 1kg',
    category: 'Groceries',
    sku: 'SUG-1',
    barcode: '5901234123457',
  }),
  line({ key: 'p2', name: 'Soap Bar', category: 'Household', sku: '5901234123457' }),
  line({ key: 'p3', name: 'Tee (Red / M)', category: 'Clothes', sku: 'TEE-RM', barcode: 'abc9' }),
];

describe('counter search rules', () => {
  it.each([
    ['3*', 3],
    ['12*', 12],
    ['999*', 999],
    ['0*', 1],
    ['1234*', null],
    ['*', null],
    ['3', null],
    ['x3*', null],
  ])('%s as a multiplier is %s', (text, expected) => {
    expect(parseMultiplier(text)).toBe(expected);
  });

  it.each([
    ['', null, ['p1', 'p2', 'p3']],
    // Multiplier text leaves the grid alone.
    ['12*', null, ['p1', 'p2', 'p3']],
    ['SOAP', null, ['p2']],
    ['house', null, ['p2']],
    ['tee-rm', null, ['p3']],
    // The barcode matches only as typed.
    ['ABC9', null, []],
    ['abc9', null, ['p3']],
    ['590123', null, ['p1', 'p2']],
    ['590123', 'Groceries', ['p1']],
  ])('search %j in %s shows %j', (search, category, keys) => {
    expect(gridLines(rows, category, search).map((l) => l.key)).toEqual(keys);
  });

  it('sorts the distinct categories for the chips', () => {
    expect(
      bookCategories([...rows, line({ key: 'p4', name: 'Rice', category: 'Groceries' })]),
    ).toEqual(['Clothes', 'Groceries', 'Household']);
  });

  it('finds a scanned code by barcode before sku', () => {
    expect(lineForCode(rows, '5901234123457')?.key).toBe('p1');
    expect(lineForCode(rows, 'TEE-RM')?.key).toBe('p3');
    expect(lineForCode(rows, '0000')).toBeUndefined();
  });

  it('cycles the payment method', () => {
    expect(['cash', 'mpesa', 'card', 'debt'].map((m) => nextMethod(m as 'cash'))).toEqual([
      'mpesa',
      'card',
      'debt',
      'cash',
    ]);
  });
});

const sugar = rows[0];
const recorded: SaleOutcome = {
  kind: 'recorded',
  result: {
    id: 'sale_01hx9f3a61c2',
    total: '320.00',
    discountTotal: '50',
    debtAmount: null,
    pointsAwarded: 3,
    createdAt: '2025-03-14T06:05:00Z',
    items: [
      { id: 'i1', qty: 2, unitPrice: 185, oversold: 1 },
      { id: 'i2', qty: 1, unitPrice: 0, oversold: null },
    ],
  },
  request: { items: [], paymentMethod: 'cash' },
  lines: [{ line: { ...sugar, price: 185 }, qty: 2 }],
  amounts: {
    subtotal: 370,
    units: 2,
    splitPaid: 0,
    debt: 0,
    mpesaAmount: 0,
    cashDue: 370,
    change: 130,
  },
  method: 'cash',
  split: false,
  phone: '0712 345 678',
  cashIn: '500',
  at: new Date(2025, 2, 14, 9, 5),
};
const now = new Date(2025, 2, 14, 9, 6);
const settings = {
  name: "Amina's Duka",
  code: 'KSK-0042',
  paybill: '522533',
  paybillAccount: 'KSK-0042',
};

describe('counter receipt', () => {
  it('fills a recorded sale from the cart as charged and the platform answer', () => {
    expect(counterReceipt(recorded, { settings, servedBy: 'Amina Wanjiru', now })).toEqual({
      shopName: "Amina's Duka",
      shopCode: 'KSK-0042',
      at: now,
      reference: '9F3A61C2',
      lines: [{ name: 'Sugar 1kg', qty: 2, unitPrice: 185 }],
      subtotal: 370,
      discount: 50,
      total: 320,
      paymentMethod: 'cash',
      debt: 0,
      cash: 500,
      change: 130,
      pointsAwarded: 3,
      customerPhone: '0712 345 678',
      servedBy: 'Amina Wanjiru',
      paybill: '522533',
      paybillAccount: 'KSK-0042',
    });
    expect(oversoldUnits(recorded)).toBe(1);
  });

  it('fills a queued split sale from the cart alone', () => {
    const queued: SaleOutcome = {
      ...recorded,
      kind: 'queued',
      result: undefined,
      request: { items: [], paymentMethod: 'debt', payments: [{ method: 'mpesa', amount: 200 }] },
      amounts: { ...recorded.amounts, debt: 170, change: 0 },
      method: 'mpesa',
      split: true,
      phone: '',
      cashIn: '',
    };
    expect(counterReceipt(queued, { settings: undefined, servedBy: null, now })).toEqual({
      shopName: 'Tawindo',
      shopCode: null,
      at: now,
      reference: null,
      offline: true,
      lines: [{ name: 'Sugar 1kg', qty: 2, unitPrice: 185 }],
      subtotal: 370,
      discount: 0,
      total: 370,
      paymentMethod: 'debt',
      payments: [{ method: 'mpesa', amount: 200 }],
      debt: 170,
      pointsAwarded: 0,
      customerPhone: null,
      servedBy: null,
      paybill: null,
      paybillAccount: null,
    });
  });
});
