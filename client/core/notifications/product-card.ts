// A "product" team message carries its product card as JSON text in the body. Bodies come from
// other people, so the card is checked member by member before it is shown.

export interface ProductCard {
  productId: string;
  name: string;
  /** KES. */
  price: number;
  imageUrl: string | null;
  kioskId: string;
  kioskName: string;
  outletCategory: string | null;
}

function text(value: unknown): string | null {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return null;
}

/** The card in a message body, or null when the body is not a product card (shown as text). */
export function parseProductCard(body: string | null | undefined): ProductCard | null {
  if (typeof body !== 'string') return null;
  let value: unknown;
  try {
    value = JSON.parse(body);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const record = value as Record<string, unknown>;
  const productId = text(record.productId);
  const name = text(record.name);
  const price = typeof record.price === 'string' ? Number(record.price) : record.price;
  if (productId === null || name === null || typeof price !== 'number' || !Number.isFinite(price)) {
    return null;
  }
  return {
    productId,
    name,
    price,
    imageUrl:
      typeof record.imageUrl === 'string' && record.imageUrl !== '' ? record.imageUrl : null,
    kioskId: text(record.kioskId) ?? '',
    kioskName: text(record.kioskName) ?? '',
    outletCategory: text(record.outletCategory),
  };
}

export interface PickedProduct {
  id: string;
  name: string;
  price: number | string;
  imageUrl?: string | null;
}

export interface CardOutlet {
  id: string;
  name: string;
  outletCategory?: string | null;
}

/** The JSON body of a product message sent from the counter's inventory. */
export function productCardBody(product: PickedProduct, outlet: CardOutlet): string {
  const price = Number(product.price);
  const card: ProductCard = {
    productId: product.id,
    name: product.name,
    price: Number.isFinite(price) ? price : 0,
    imageUrl: product.imageUrl ?? null,
    kioskId: outlet.id,
    kioskName: outlet.name,
    outletCategory: outlet.outletCategory ?? null,
  };
  return JSON.stringify(card);
}
