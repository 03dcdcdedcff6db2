import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useApiClient } from '../core/api/api-context';
import { cachedGet, cachedList, useMutate } from '../core/api/query';
import type { Amount } from '../core/formats/money';

export interface PartnerVariant {
  id: string;
  options?: Array<{ value?: string | null }> | null;
  price?: Amount;
  inStock?: boolean;
  maxQty?: number | null;
}

export interface PartnerProduct {
  id: string;
  name: string;
  price: Amount;
  imageUrl?: string | null;
  description?: string | null;
  category?: { name?: string | null } | null;
  pointsPerUnit?: number | null;
  variants?: PartnerVariant[] | null;
}

export interface RestockCartLine {
  id: string;
  qty: number;
  price?: Amount;
  inventory?: { id: string; name?: string | null; price?: Amount; imageUrl?: string | null } | null;
  variant?: { id: string } | null;
  variantLabel?: string | null;
  addedBy?: { id: string; fullName?: string | null } | null;
}

export interface Wallet {
  available: Amount;
}

/** Cache keys of restocking from the partners and of the counter's wallet. */
export const restockKeys = {
  storefront: ['hq', 'storefront'] as const,
  cart: ['kiosk', 'hq-cart'] as const,
};

export const walletKeys = {
  me: ['wallets', 'me'] as const,
};

/** The home's strip shows the first partner products only. */
export const HOME_STOREFRONT_QUERY = { page: 1, limit: 24 };

export function useHomeStorefront() {
  const api = useApiClient();
  return useQuery(
    cachedList<PartnerProduct>(api, restockKeys.storefront, '/hq/inventory', HOME_STOREFRONT_QUERY),
  );
}

export function useWallet() {
  const api = useApiClient();
  return useQuery(cachedGet<Wallet>(api, walletKeys.me, '/wallets/me'));
}

export interface CartItem {
  inventoryId: string;
  variantId?: string;
}

function sameItem(line: RestockCartLine, item: CartItem): boolean {
  return (
    line.inventory?.id === item.inventoryId && (line.variant?.id ?? undefined) === item.variantId
  );
}

/** The cart's quantity of a product (or of one of its variants). */
export function cartQuantity(cart: readonly RestockCartLine[], item: CartItem): number {
  return cart.find((line) => sameItem(line, item))?.qty ?? 0;
}

/**
 * Adds one unit to the shared restock cart. The cart is the whole team's, so the quantity is
 * taken from the platform's cart as it is now rather than from a copy that may be old.
 */
export function useAddOneToRestockCart() {
  const queryClient = useQueryClient();
  const api = useApiClient();
  return useMutate(
    async (client, item: CartItem) => {
      const cart = await queryClient.fetchQuery({
        ...cachedGet<RestockCartLine[]>(api, restockKeys.cart, '/kiosk/hq-cart'),
        staleTime: 0,
      });
      const qty = cartQuantity(Array.isArray(cart) ? cart : [], item) + 1;
      const body: { inventoryId: string; variantId?: string; qty: number } = {
        inventoryId: item.inventoryId,
        qty,
      };
      if (item.variantId) body.variantId = item.variantId;
      return client.put<RestockCartLine[]>('/kiosk/hq-cart/items', body);
    },
    [restockKeys.cart],
  );
}
