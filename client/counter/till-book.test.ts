import { http, HttpResponse } from 'msw';
import { ApiClient } from '../core/api/api-client';
import { server, TEST_API_BASE } from '../test/msw-server';
import type { LocalProduct, TillBook } from './till-book';
import { fetchTillBook, flattenTillBook, tillBookCodec } from './till-book';

function product(n: number): LocalProduct {
  return { id: `p${n}`, name: `Product ${n}`, price: 10, stock: 1, status: 'active', variants: [] };
}

describe('loading the till book', () => {
  it.each([
    // [products on the platform, pages asked for]
    [250, 3],
    [200, 3], // a full last page needs one more (empty) page to be sure
    [0, 1],
    [4500, 40], // never more than 40 pages
  ])('asks %i products in pages of 100: %i pages', async (total, pages) => {
    const asked: string[] = [];
    server.use(
      http.get(`${TEST_API_BASE}/kiosk/inventory/local`, ({ request }) => {
        const query = new URL(request.url).searchParams;
        asked.push(query.toString());
        const page = Number(query.get('page'));
        const rows = Array.from(
          { length: Math.max(0, Math.min(100, total - (page - 1) * 100)) },
          (_, i) => product((page - 1) * 100 + i),
        );
        return HttpResponse.json({ data: rows, meta: { pagination: { total } } });
      }),
    );
    const book = await fetchTillBook(
      new ApiClient(TEST_API_BASE),
      () => new Date('2026-03-02T08:00:00Z'),
    );
    expect(asked).toHaveLength(pages);
    expect(asked[0]).toBe('page=1&limit=100&status=active');
    expect(book.rows).toHaveLength(Math.min(total, 4000));
    expect(book.takenAt).toBe('2026-03-02T08:00:00.000Z');
  });
});

describe('flattening the till book', () => {
  const products: LocalProduct[] = [
    {
      id: 'p1',
      name: 'Tee',
      category: 'Clothes',
      price: '500',
      stock: 9,
      imageUrl: '/v1/media/tee.jpg',
      variants: [
        {
          id: 'v1',
          status: 'active',
          options: [
            { typeId: 'c', valueId: 'r', value: 'Red' },
            { typeId: 's', valueId: 'm', value: 'M' },
          ],
          price: 550,
          stock: 3,
          sku: 'TEE-RM',
          barcode: '600111',
          imageUrl: null,
        },
        {
          id: 'v2',
          status: 'active',
          options: [{ typeId: 'c', valueId: 'b', value: 'Blue' }],
          priceDelta: '-20',
          stock: 2,
          sku: null,
          barcode: null,
          imageUrl: '/v1/media/blue.jpg',
        },
        {
          id: 'v3',
          status: 'active',
          options: [{ typeId: 'c', valueId: 'g', value: 'Green' }],
          price: 500,
          stock: 0,
        },
        {
          id: 'v4',
          status: 'retired',
          options: [{ typeId: 'c', valueId: 'y', value: 'Yellow' }],
          price: 500,
          stock: 8,
        },
      ],
    },
    {
      id: 'p2',
      name: 'Sugar 1kg',
      category: null,
      price: 150,
      stock: '12',
      variants: [
        { id: 'old', status: 'retired', options: [], sku: 'OLD', barcode: '111' },
        { id: 'base', status: 'active', options: [], sku: 'SUG-1', barcode: '6001' },
      ],
    },
    { id: 'p3', name: 'Empty shelf', price: 10, stock: 0, variants: [] },
  ];

  it('makes one line per in-stock option variant, and one line for a product sold in one form', () => {
    expect(flattenTillBook(products)).toEqual([
      {
        key: 'p1::v1',
        productId: 'p1',
        variantId: 'v1',
        name: 'Tee (Red / M)',
        category: 'Clothes',
        price: 550,
        stock: 3,
        sku: 'TEE-RM',
        barcode: '600111',
        imageUrl: '/v1/media/tee.jpg',
      },
      {
        key: 'p1::v2',
        productId: 'p1',
        variantId: 'v2',
        name: 'Tee (Blue)',
        category: 'Clothes',
        price: 480,
        stock: 2,
        sku: null,
        barcode: null,
        imageUrl: '/v1/media/blue.jpg',
      },
      {
        key: 'p2',
        productId: 'p2',
        name: 'Sugar 1kg',
        category: null,
        price: 150,
        stock: 12,
        sku: 'SUG-1',
        barcode: '6001',
        imageUrl: null,
      },
    ]);
  });
});

describe('the till book’s stored copy', () => {
  // A supermarket: 4,000 products in five sizes, with platform-sized ids and picture addresses.
  function supermarket(): TillBook {
    const id = (kind: string, n: number) =>
      `${kind}${String(n).padStart(7, '0')}-4b1e-9c2d-8f3a-5e6d7c8b9a01`;
    const products: LocalProduct[] = [];
    for (let n = 0; n < 4000; n += 1) {
      products.push({
        id: id('a', n),
        name: `Product number ${n} family pack`,
        category: 'Groceries',
        price: 100 + n,
        stock: 10,
        status: 'active',
        imageUrl: `https://media.tawindo.co.ke/products/${id('a', n)}/front.jpg`,
        variants: ['250g', '500g', '1kg', '2kg', '5kg'].map((size, v) => ({
          id: id('b', n * 5 + v),
          status: 'active',
          options: [{ typeId: 'size', valueId: size, value: size }],
          priceDelta: v * 40,
          stock: 5 + v,
          sku: `GRO-${n}-${v}`,
          barcode: String(6160000000000 + n * 5 + v),
        })),
      });
    }
    return { takenAt: '2026-12-01T06:00:00.000Z', rows: flattenTillBook(products) };
  }

  it('keeps 20,000 lines in well under half the room of the whole form, and reads back the same', () => {
    const book = supermarket();
    expect(book.rows).toHaveLength(20000);
    const whole = JSON.stringify(book).length;
    const packed = JSON.stringify(tillBookCodec.pack(book)).length;
    // The web views' store holds about 5 M characters for everything of the origin: the whole
    // form cannot be kept, the packed one leaves room for the sales queue and held sales.
    expect(whole).toBeGreaterThan(5_000_000);
    expect(packed).toBeLessThan(whole * 0.5);
    expect(packed).toBeLessThan(3_500_000);
    expect(tillBookCodec.unpack(JSON.parse(JSON.stringify(tillBookCodec.pack(book))))).toEqual(
      book,
    );
  });

  it.each([
    [
      'a copy stored whole by an earlier version',
      { takenAt: 't', rows: [] },
      { takenAt: 't', rows: [] },
    ],
    ['no time', { packed: 1, lines: [] }, undefined],
    ['not a book', 'rows', undefined],
    [
      'a damaged line among good ones',
      {
        packed: 1,
        takenAt: 't',
        lines: [
          ['p1', null, 'Salt', null, 30, 4, null, '123', null],
          ['p2', 7],
        ],
      },
      {
        takenAt: 't',
        rows: [
          {
            key: 'p1',
            productId: 'p1',
            name: 'Salt',
            category: null,
            price: 30,
            stock: 4,
            sku: null,
            barcode: '123',
            imageUrl: null,
          },
        ],
      },
    ],
  ])('reads %s', (_, stored, expected) => {
    expect(tillBookCodec.unpack(stored)).toEqual(expected);
  });
});
