import type { ApiClient } from '../core/api/api-client';
import type { SaleRequest } from './sale-engine';

/** Cache keys of the counter's reads, general to specific, so invalidation works by prefix. */
export const kioskKeys = {
  all: ['kiosk'] as const,
  me: ['kiosk', 'me'] as const,
  sales: ['kiosk', 'sales'] as const,
  inventory: ['kiosk', 'inventory'] as const,
  till: ['kiosk', 'till'] as const,
  tillBook: ['kiosk', 'till', 'book'] as const,
  checkoutContext: (phone: string) => ['kiosk', 'pos', 'checkout-context', phone] as const,
};

/** Counter settings from GET /kiosk/me (the members the till reads). */
export interface KioskSettings {
  name?: string | null;
  code?: string | null;
  paybill?: string | null;
  paybillAccount?: string | null;
  tillPromptsEnabled?: boolean;
  tillPromptsSimulated?: boolean;
  [member: string]: unknown;
}

export interface CheckoutContext {
  consumer: { fullName?: string | null } | null;
  claimedDeals: Array<{ claimId: string; title: string; discount: number | string }>;
  pendingRedemptions: Array<{ kesValue: number | string }>;
}

type Amount = number | string;

export interface SaleResultItem {
  id: string;
  qty: number;
  unitPrice: Amount;
  localProduct?: { name?: string | null } | null;
  batch?: { product?: { name?: string | null } | null } | null;
  oversold?: number | null;
}

export interface SaleResult {
  id: string;
  total: Amount;
  subtotal?: Amount | null;
  discountTotal?: Amount | null;
  debtAmount?: Amount | null;
  pointsAwarded?: number | null;
  createdAt: string;
  customerPhone?: string | null;
  customerName?: string | null;
  paymentMethod?: string | null;
  paymentsBreakdown?: Array<{ method: string; amount: Amount }> | null;
  soldBy?: {
    fullName?: string | null;
    consumerProfile?: { username?: string | null } | null;
  } | null;
  items?: SaleResultItem[] | null;
}

export type TillPromptStatus = 'pending' | 'success' | 'failed';

export interface TillPrompt {
  id: string;
  status: TillPromptStatus;
  amount: Amount;
  total?: Amount | null;
  transactionFee?: Amount | null;
  simulated?: boolean;
  mpesaReceipt?: string | null;
  resultDesc?: string | null;
}

export function fetchKioskSettings(api: ApiClient): Promise<KioskSettings> {
  return api.get<KioskSettings>('/kiosk/me');
}

export function fetchCheckoutContext(api: ApiClient, phone: string): Promise<CheckoutContext> {
  return api.get<CheckoutContext>('/kiosk/pos/checkout-context', { consumerPhone: phone });
}

export function postSale(api: ApiClient, sale: SaleRequest, idempotencyKey: string) {
  return api.post<SaleResult>('/kiosk/sales', sale, { 'Idempotency-Key': idempotencyKey });
}

export const SALE_HISTORY_QUERY = { page: 1, limit: 30 };

export function sendTillPrompt(api: ApiClient, phone: string, amount: number, key: string) {
  return api.post<TillPrompt>(
    '/kiosk/till-prompts',
    { phone: phone.trim(), amount },
    { 'Idempotency-Key': key },
  );
}

export function fetchTillPrompt(api: ApiClient, id: string): Promise<TillPrompt> {
  return api.get<TillPrompt>(`/kiosk/till-prompts/${encodeURIComponent(id)}`);
}

export function teachBarcode(
  api: ApiClient,
  line: { productId: string; variantId?: string },
  barcode: string,
) {
  const body: { barcode: string; variantId?: string } = { barcode };
  if (line.variantId) body.variantId = line.variantId;
  return api.post<unknown>(
    `/kiosk/inventory/local/${encodeURIComponent(line.productId)}/barcode`,
    body,
  );
}
