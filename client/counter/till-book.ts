import type { ApiClient } from '../core/api/api-client';
import type { MirrorCodec } from './offline-mirror';

/** One variant of a local product, as GET /kiosk/inventory/local embeds it. */
export interface LocalVariant {
  id: string;
  status?: string | null;
  options?: Array<{ typeId: string; valueId: string; value: string }> | null;
  priceDelta?: number | string | null;
  price?: number | string | null;
  stock?: number | string | null;
  sku?: string | null;
  barcode?: string | null;
  imageUrl?: string | null;
}

/** The members of a local product the till reads. */
export interface LocalProduct {
  id: string;
  name: string;
  category?: string | null;
  price: number | string;
  stock: number | string;
  status?: string | null;
  imageUrl?: string | null;
  variants?: LocalVariant[] | null;
}

/** One sellable line of the till book. */
export interface TillLine {
  key: string;
  productId: string;
  variantId?: string;
  name: string;
  category: string | null;
  price: number;
  stock: number;
  sku: string | null;
  barcode: string | null;
  imageUrl: string | null;
}

export interface TillBook {
  takenAt: string;
  rows: TillLine[];
}

export const TILL_BOOK_PAGE_SIZE = 100;
export const TILL_BOOK_MAX_PAGES = 40;
export const TILL_BOOK_MIRROR_NAME = 'kiosk.till.book';

/** In a stored line, the value of the line before (a product's sizes are consecutive). */
const SAME = 0;

type PackedLine = [
  productId: string | typeof SAME,
  variantId: string | null,
  name: string,
  category: string | null | typeof SAME,
  price: number,
  stock: number,
  sku: string | null,
  barcode: string | null,
  imageUrl: string | null | typeof SAME,
];

const isText = (value: unknown): value is string => typeof value === 'string';
const isTextOrNull = (value: unknown): value is string | null => value === null || isText(value);

function unpackLine(line: unknown, before: TillLine | null): TillLine | null {
  if (!Array.isArray(line) || line.length !== 9) return null;
  const [id, variantId, name, group, price, stock, sku, barcode, picture] = line as unknown[];
  const productId = id === SAME ? before?.productId : id;
  const category = group === SAME && before ? before.category : group;
  const imageUrl = picture === SAME && before ? before.imageUrl : picture;
  if (!isText(productId) || !isTextOrNull(variantId) || !isText(name)) return null;
  if (typeof price !== 'number' || typeof stock !== 'number') return null;
  if (!isTextOrNull(category) || !isTextOrNull(sku) || !isTextOrNull(barcode)) return null;
  if (!isTextOrNull(imageUrl)) return null;
  return {
    key: lineKey(productId, variantId),
    productId,
    ...(variantId === null ? {} : { variantId }),
    name,
    category,
    price,
    stock,
    sku,
    barcode,
    imageUrl,
  };
}

/**
 * The till book as its offline copy is stored: one array per line, without the field names and
 * the key (made again from the ids), and a product's id, category and picture once for all its
 * sizes. A supermarket's 20,000 lines must fit the web view's store beside the sales queue, or
 * an offline restart starts without prices. A copy stored whole by an earlier version still
 * reads.
 */
export const tillBookCodec: MirrorCodec<TillBook> = {
  pack: (book) => ({
    packed: 1,
    takenAt: book.takenAt,
    lines: book.rows.map((l, i): PackedLine => {
      const before = i > 0 ? book.rows[i - 1] : null;
      return [
        before?.productId === l.productId ? SAME : l.productId,
        l.variantId ?? null,
        l.name,
        before && before.category === l.category ? SAME : l.category,
        l.price,
        l.stock,
        l.sku,
        l.barcode,
        before && before.imageUrl === l.imageUrl ? SAME : l.imageUrl,
      ];
    }),
  }),
  unpack(stored) {
    if (typeof stored !== 'object' || stored === null) return undefined;
    const value = stored as {
      packed?: unknown;
      takenAt?: unknown;
      lines?: unknown;
      rows?: unknown;
    };
    if (!isText(value.takenAt)) return undefined;
    if (value.packed === undefined && Array.isArray(value.rows)) return value as TillBook;
    if (value.packed !== 1 || !Array.isArray(value.lines)) return undefined;
    const rows: TillLine[] = [];
    let before: TillLine | null = null;
    for (const line of value.lines) {
      const row = unpackLine(line, before);
      // A damaged line is dropped, and the next one cannot lean on it.
      before = row;
      if (row) rows.push(row);
    }
    return { takenAt: value.takenAt, rows };
  },
};

/** Amounts arrive as numbers or numeric texts; anything else counts as 0. */
export function toNumber(value: unknown): number {
  if (value === null || value === undefined || value === '') return 0;
  const n = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(n) ? n : 0;
}

function toUnits(value: unknown): number {
  return Math.trunc(toNumber(value));
}

function textOrNull(value: unknown): string | null {
  return typeof value === 'string' && value !== '' ? value : null;
}

export function lineKey(productId: string, variantId?: string | null): string {
  return variantId ? `${productId}::${variantId}` : productId;
}

/** Turns the shop's active products into the lines the till sells, in-stock lines only. */
export function flattenTillBook(products: LocalProduct[]): TillLine[] {
  const rows: TillLine[] = [];
  for (const product of products) {
    if (product.status && product.status !== 'active') continue;
    const active = (product.variants ?? []).filter((v) => v.status === 'active');
    const withOptions = active.filter((v) => (v.options?.length ?? 0) > 0);
    const productPrice = toNumber(product.price);
    if (withOptions.length === 0) {
      const stock = toUnits(product.stock);
      if (stock <= 0) continue;
      const first = active[0];
      rows.push({
        key: lineKey(product.id),
        productId: product.id,
        name: product.name,
        category: textOrNull(product.category),
        price: productPrice,
        stock,
        sku: textOrNull(first?.sku),
        barcode: textOrNull(first?.barcode),
        imageUrl: textOrNull(product.imageUrl),
      });
      continue;
    }
    for (const variant of withOptions) {
      const stock = toUnits(variant.stock);
      if (stock <= 0) continue;
      const values = (variant.options ?? []).map((o) => o.value).join(' / ');
      const hasOwnPrice =
        variant.price !== null && variant.price !== undefined && variant.price !== '';
      rows.push({
        key: lineKey(product.id, variant.id),
        productId: product.id,
        variantId: variant.id,
        name: `${product.name} (${values})`,
        category: textOrNull(product.category),
        price: hasOwnPrice ? toNumber(variant.price) : productPrice + toNumber(variant.priceDelta),
        stock,
        sku: textOrNull(variant.sku),
        barcode: textOrNull(variant.barcode),
        imageUrl: textOrNull(variant.imageUrl) ?? textOrNull(product.imageUrl),
      });
    }
  }
  return rows;
}

/** Reads every page of the shop's active products (at most 40 pages of 100) and flattens them. */
export async function fetchTillBook(api: ApiClient, now: () => Date = () => new Date()) {
  const products: LocalProduct[] = [];
  for (let page = 1; page <= TILL_BOOK_MAX_PAGES; page += 1) {
    const envelope = await api.list<LocalProduct>('/kiosk/inventory/local', {
      page,
      limit: TILL_BOOK_PAGE_SIZE,
      status: 'active',
    });
    const rows = Array.isArray(envelope.data) ? envelope.data : [];
    products.push(...rows);
    if (rows.length < TILL_BOOK_PAGE_SIZE) break;
  }
  const book: TillBook = { takenAt: now().toISOString(), rows: flattenTillBook(products) };
  return book;
}
