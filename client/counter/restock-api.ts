import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useApiClient } from '../core/api/api-context';
import { cachedGet, cachedList, useMutate } from '../core/api/query';
import type { ApiClient } from '../core/api/api-client';
import type { Amount } from '../core/formats/money';
import type {
  DeliveryWindow,
  OrderBody,
  PartnerOrderAmounts,
  PayMode,
  Quote,
} from './restock/restock-rules';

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

// ——— Ordering from the partners ———

export const hqOrderKeys = {
  quote: ['kiosk', 'hq-quote'] as const,
  windows: ['kiosk', 'hq-windows'] as const,
  orders: ['kiosk', 'hq-orders'] as const,
  credit: ['kiosk', 'credit'] as const,
  approvals: ['kiosk', 'wallet-approvals'] as const,
  walletTransactions: ['wallets', 'me', 'transactions'] as const,
};

/** What the payment of an order touches; each write names these. */
const MONEY_KEYS = [walletKeys.me, hqOrderKeys.walletTransactions] as const;

export const STOREFRONT_QUERY = { page: 1, limit: 50 };

export function useStorefront() {
  const api = useApiClient();
  return useQuery(
    cachedList<PartnerProduct>(api, restockKeys.storefront, '/hq/inventory', STOREFRONT_QUERY),
  );
}

export function useRestockCart() {
  const api = useApiClient();
  return useQuery(cachedGet<RestockCartLine[]>(api, restockKeys.cart, '/kiosk/hq-cart'));
}

/** Sets the team cart's quantity of a product or variant; 0 removes it. */
export function useSetCartQuantity() {
  return useMutate(
    (client, input: CartItem & { qty: number }) => {
      const body: { inventoryId: string; variantId?: string; qty: number } = {
        inventoryId: input.inventoryId,
        qty: input.qty,
      };
      if (input.variantId) body.variantId = input.variantId;
      return client.put<RestockCartLine[]>('/kiosk/hq-cart/items', body);
    },
    [restockKeys.cart],
  );
}

/**
 * The cart's content as one text: its products and quantities. The quote and the delivery
 * windows are asked again whenever it changes.
 */
export function cartSignature(cart: readonly RestockCartLine[]): string {
  return cart.map((l) => `${l.inventory?.id ?? ''}/${l.variant?.id ?? ''}x${l.qty}`).join(',');
}

export function useRestockQuote(signature: string) {
  const api = useApiClient();
  return useQuery({
    ...cachedGet<Quote>(api, [...hqOrderKeys.quote, signature], '/kiosk/hq-orders/quote'),
    enabled: signature !== '',
    retry: false,
  });
}

export function useDeliveryWindows(signature: string) {
  const api = useApiClient();
  return useQuery({
    ...cachedGet<DeliveryWindow[]>(
      api,
      [...hqOrderKeys.windows, signature],
      '/kiosk/hq-orders/delivery-windows',
    ),
    enabled: signature !== '',
    retry: false,
  });
}

export interface RestockCredit {
  available?: boolean;
  canBorrow?: Amount;
  limit?: Amount;
  maxDays?: number | null;
  tiers?: Array<{ percent?: Amount; maxDays?: Amount }> | null;
  outstanding?: Amount;
  overdue?: boolean;
  payoffNow?: Amount;
  advances?: Array<{ dueAt?: string | null }> | null;
  reasons?: string[] | null;
}

export function useRestockCredit() {
  const api = useApiClient();
  return useQuery(cachedGet<RestockCredit>(api, hqOrderKeys.credit, '/kiosk/credit'));
}

export function useRepayCredit() {
  return useMutate(
    (client) => client.post<RestockCredit>('/kiosk/credit/repay', {}),
    [hqOrderKeys.credit, ...MONEY_KEYS],
  );
}

export interface PartnerOrder extends PartnerOrderAmounts {
  id: string;
  code?: string | null;
  status: string;
  paid?: boolean;
  items?: Array<{
    id?: string;
    qty?: Amount;
    price?: Amount;
    inventory?: { name?: string | null } | null;
  }> | null;
  total?: Amount;
  cancelFeePercent?: Amount;
  at?: string | null;
  eta?: string | null;
  dispatchSlotDate?: string | null;
  deliveryPin?: string | null;
  deliveryAddress?: string | null;
  destNeighborhood?: { name?: string | null } | null;
  paymentMethod?: string | null;
  agent?: { code?: string | null } | null;
  placedByAdminId?: string | null;
}

export function usePartnerOrders() {
  const api = useApiClient();
  return useQuery(cachedGet<PartnerOrder[]>(api, hqOrderKeys.orders, '/kiosk/hq-orders'));
}

export interface PaymentAnswer {
  id: string;
  code?: string | null;
  paid?: boolean;
  payment?: {
    mode?: string;
    phone?: string | null;
    amount?: Amount;
    simulated?: boolean;
    paybill?: string | null;
    account?: string | null;
    note?: string | null;
    paymentId?: string | null;
    checkoutUrl?: string | null;
  } | null;
  wallet?: { status?: string; amount?: Amount } | null;
  credit?: {
    drawn?: boolean;
    principal?: Amount;
    dueAt?: string | null;
    maxDays?: number | null;
  } | null;
}

export const PLACE_ORDER_KEYS = [
  hqOrderKeys.orders,
  restockKeys.cart,
  hqOrderKeys.credit,
  ...MONEY_KEYS,
] as const;

/** Sent with the key of its attempt: a retry after a lost answer must not order twice. */
export function placeHqOrder(api: ApiClient, body: OrderBody, idempotencyKey: string) {
  return api.post<PaymentAnswer>('/kiosk/hq-orders', body, { 'Idempotency-Key': idempotencyKey });
}

export interface PayBody {
  payMode: PayMode;
  payWith?: 'credit' | 'wallet';
  pin?: string;
}

export const PAY_ORDER_KEYS = [hqOrderKeys.orders, hqOrderKeys.credit, ...MONEY_KEYS] as const;

export function payHqOrder(api: ApiClient, id: string, body: PayBody, idempotencyKey: string) {
  return api.post<PaymentAnswer>(`/kiosk/hq-orders/${encodeURIComponent(id)}/pay`, body, {
    'Idempotency-Key': idempotencyKey,
  });
}

export interface PaymentStatus {
  paid?: boolean;
  status?: string;
  wallet?: PaymentAnswer['wallet'];
  credit?: PaymentAnswer['credit'];
}

export function fetchPaymentStatus(api: ApiClient, id: string) {
  return api.get<PaymentStatus>(`/kiosk/hq-orders/${encodeURIComponent(id)}/payment-status`);
}

export interface CancelAnswer {
  refund?: Amount;
  fee?: Amount;
}

export function useCancelHqOrder() {
  return useMutate(
    (client, id: string) =>
      client.post<CancelAnswer>(`/kiosk/hq-orders/${encodeURIComponent(id)}/cancel`, {}),
    [hqOrderKeys.orders, ...MONEY_KEYS],
  );
}

export interface WalletApproval {
  id: string;
  status: string;
  amount?: Amount;
  order?: { code?: string | null } | null;
  requestedBy?: { fullName?: string | null } | null;
  createdAt?: string | null;
}

export function useWalletApprovals() {
  const api = useApiClient();
  return useQuery(
    cachedGet<WalletApproval[]>(api, hqOrderKeys.approvals, '/kiosk/wallet-approvals'),
  );
}

const APPROVAL_KEYS = [hqOrderKeys.approvals, walletKeys.me, hqOrderKeys.orders] as const;

export function useAnswerWalletApproval() {
  return useMutate(
    (client, input: { id: string; approve: boolean; pin?: string }) =>
      input.approve
        ? client.post<WalletApproval>(
            `/kiosk/wallet-approvals/${encodeURIComponent(input.id)}/approve`,
            { pin: input.pin },
          )
        : client.post<WalletApproval>(
            `/kiosk/wallet-approvals/${encodeURIComponent(input.id)}/decline`,
            {},
          ),
    APPROVAL_KEYS,
  );
}
