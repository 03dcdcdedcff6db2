import { http, HttpResponse } from 'msw';
import { ApiClient } from '../core/api/api-client';
import { server, TEST_API_BASE } from '../test/msw-server';
import type { LocalProduct } from './till-book';
import { fetchTillBook, flattenTillBook } from './till-book';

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
