import { matchesCounterSearch } from './counter-layout/counter-rules';
import { matchesProductSearch } from './sale-engine';
import type { TillLine } from './till-book';
import { counterSearch, lineByCode, phoneSearch } from './till-search';

function line(n: number, extra: Partial<TillLine> = {}): TillLine {
  return {
    key: `p${n}`,
    productId: `p${n}`,
    name: ['Amani Flour 2kg', 'Zuri Tee (Red / M)', 'ÇAY Tea 50 bags', 'Soap'][n % 4] + ` ${n}`,
    category: n % 5 === 0 ? null : ['Groceries', 'Clothes', 'Beverages', 'Household'][n % 4],
    price: 100 + n,
    stock: 5,
    sku: n % 3 === 0 ? null : `SKU-${n}`,
    barcode: n % 2 === 0 ? null : `616${String(n).padStart(9, '0')}`,
    imageUrl: null,
    ...extra,
  };
}

const book = Array.from({ length: 60 }, (_, n) => line(n));

describe('searching the till book through its index', () => {
  // The index must say exactly what the rules say, whatever is typed.
  const texts = [
    '',
    ' ',
    'a',
    'AMANI',
    'tee (red',
    'çay',
    'sku-1',
    'groceries',
    'household',
    '61600000001',
    '\n',
    // Across the end of one line's text and the start of the next, or across two fields.
    'clothesçay',
    'sku-1çay',
    '0001616',
    'groceries\nsku',
    'soap 3\u0000',
    '0001',
    'flour 2kg 1',
    'zzz',
    ' soap ',
  ];

  it.each(texts)('the phone layout finds what the rule finds for %j', (text) => {
    expect(phoneSearch(book, text)).toEqual(book.filter((l) => matchesProductSearch(l, text)));
  });

  it.each(texts)('the counter layout finds what the rule finds for %j', (text) => {
    for (const category of [null, 'Groceries', 'Clothes']) {
      expect(counterSearch(book, category, text.trim())).toEqual(
        book.filter(
          (l) => (category === null || l.category === category) && matchesCounterSearch(l, text),
        ),
      );
    }
  });

  it('finds a code by barcode before sku, the first line first, and follows a new book', () => {
    const rows = [
      line(1),
      line(2, { sku: '616000000001' }),
      line(3, { barcode: line(1).barcode }),
      line(4),
    ];
    expect(lineByCode(rows, '616000000001')?.key).toBe('p1');
    expect(lineByCode(rows, 'SKU-4')?.key).toBe('p4');
    expect(lineByCode(rows, 'nothing')).toBeUndefined();
    // A fetched book is a new array; the old index must not answer for it.
    const next = [line(1, { barcode: '5000' })];
    expect(lineByCode(next, '616000000001')).toBeUndefined();
    expect(lineByCode(next, '5000')?.key).toBe('p1');
  });
});
