import type { ApiClient } from '../../core/api/api-client';
import { useCachedGet, useMutate } from '../../core/api/query';
import { toAmount } from '../../core/formats/money';
import { consumerKeys } from '../consumer-api';
import type { CombinedQuote, FeeRates, HqQuote } from './cart-rules';
import type { OrderKind } from './checkout-placing';

export interface SavedAddress {
  id: string;
  label: string;
  address: string;
  neighborhood?: { id: string; name?: string | null } | null;
  lat?: number | string | null;
  lng?: number | string | null;
  isDefault?: boolean;
}

export interface Serviceability {
  message?: string;
  destArea?: { id?: string; name?: string } | null;
  longHaul?: { feasible?: boolean; deliveryFee?: number | string | null } | null;
}

export interface OutletQuoteAnswer {
  deliveryFee?: number | string | null;
  serviceable?: boolean;
  serviceability?: Serviceability | null;
}

export interface Alternative {
  kioskId: string;
  name: string;
  outletCategory?: string | null;
  area?: string | null;
  itemsTotal: number | string;
  priceDifference: number | string;
  deliveryFee: number | string;
  distanceKm?: number | null;
  items: Array<{ localProductId: string; name: string; price: number | string; qty: number }>;
}

export interface Retailer {
  id: string;
  name: string;
  code?: string;
}

export interface InstallmentsConfig {
  minOrderValue?: number | string | null;
  minPayment?: number | string | null;
  graceDays?: number | null;
}

export interface PaymentStatus {
  status: 'pending' | 'paid' | 'failed' | string;
  retryPaymentId?: string | null;
}

export interface CancelAnswer {
  refund?: number | string | null;
  pointsRefunded?: number | null;
}

export const checkoutKeys = {
  addresses: ['consumer', 'addresses'] as const,
  profile: consumerKeys.profile,
  points: consumerKeys.points,
  transactionFees: ['payments', 'transaction-fees'] as const,
  installments: ['consumer', 'installments', 'config'] as const,
  hqOrders: ['consumer', 'hq-orders'] as const,
  orders: ['consumer', 'orders'] as const,
};

export const ORDER_INVALIDATES: Record<OrderKind, readonly (readonly string[])[]> = {
  hq: [checkoutKeys.hqOrders],
  kiosk: [checkoutKeys.orders],
};

export function useSavedAddressList() {
  return useCachedGet<SavedAddress[]>(checkoutKeys.addresses, '/consumer/addresses');
}

/** The fee table as numbers; a missing or odd rate counts 0. */
export function useTransactionFees(): FeeRates | undefined {
  const answer = useCachedGet<Record<string, unknown>>(
    checkoutKeys.transactionFees,
    '/payments/transaction-fees',
  ).data;
  if (!answer) return undefined;
  const rate = (name: string) => toAmount(answer[name] as number | string | null) || 0;
  return {
    mpesa: rate('mpesa'),
    airtel: rate('airtel'),
    card: rate('card'),
    points: rate('points'),
  };
}

export function useInstallmentsConfig(enabled: boolean) {
  return useCachedGet<InstallmentsConfig>(
    checkoutKeys.installments,
    '/consumers/installments/config',
    enabled,
  );
}

export function quoteHq(api: ApiClient, body: unknown): Promise<HqQuote> {
  return api.post<HqQuote>('/consumer/hq-orders/quote', body);
}

export function quoteOutlet(api: ApiClient, body: unknown): Promise<OutletQuoteAnswer> {
  return api.post<OutletQuoteAnswer>('/orders/quote', body);
}

export function quoteCombined(api: ApiClient, body: unknown): Promise<CombinedQuote> {
  return api.post<CombinedQuote>('/consumer/delivery/quote', body);
}

export function createDeliveryGroup(api: ApiClient, body: unknown): Promise<{ id: string }> {
  return api.post<{ id: string }>('/consumer/delivery/groups', body);
}

export function findAlternatives(api: ApiClient, body: unknown) {
  return api.post<{ alternatives?: Alternative[] }>('/orders/alternatives', body);
}

export function findRetailer(api: ApiClient, code: string): Promise<Retailer> {
  return api.get<Retailer>(`/kiosks/by-code/${encodeURIComponent(code)}`);
}

export function productRecord(api: ApiClient, id: string) {
  return api.get<{ buyerRequirementIds?: string[] | null }>(`/products/${encodeURIComponent(id)}`);
}

const orderBase = (kind: OrderKind, id: string) =>
  kind === 'hq'
    ? `/consumer/hq-orders/${encodeURIComponent(id)}`
    : `/orders/${encodeURIComponent(id)}`;

export function paymentStatus(api: ApiClient, kind: OrderKind, id: string) {
  return api.get<PaymentStatus>(`${orderBase(kind, id)}/payment-status`);
}

export function cancelOrder(api: ApiClient, kind: OrderKind, id: string) {
  return api.post<CancelAnswer>(`${orderBase(kind, id)}/cancel`);
}

export function promptAgain(api: ApiClient, paymentId: string, phone: string) {
  const trimmed = phone.trim();
  return api.post(
    `/payments/${encodeURIComponent(paymentId)}/prompt-again`,
    trimmed ? { phone: trimmed } : undefined,
  );
}

export interface AddressBody {
  label: string;
  address: string;
  neighborhoodId: string | null;
  lat?: number;
  lng?: number;
  isDefault?: boolean;
}

const ADDRESS_STALE = [checkoutKeys.addresses, checkoutKeys.profile];

export function useSaveAddress() {
  return useMutate(
    (api, input: { id?: string; body: AddressBody }) =>
      input.id
        ? api.patch<SavedAddress>(`/consumer/addresses/${encodeURIComponent(input.id)}`, input.body)
        : api.post<SavedAddress>('/consumer/addresses', input.body),
    ADDRESS_STALE,
  );
}

export function useMakeDefaultAddress() {
  return useMutate(
    (api, id: string) => api.post(`/consumer/addresses/${encodeURIComponent(id)}/default`),
    ADDRESS_STALE,
  );
}

export function useDeleteAddress() {
  return useMutate(
    (api, id: string) => api.del(`/consumer/addresses/${encodeURIComponent(id)}`),
    ADDRESS_STALE,
  );
}

export function numberOrNull(value: number | string | null | undefined): number | null {
  if (value === null || value === undefined || value === '') return null;
  const n = Number(value);
  return Number.isFinite(n) ? n : null;
}
