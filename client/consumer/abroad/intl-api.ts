import type { ApiClient } from '../../core/api/api-client';
import { useCachedGet } from '../../core/api/query';
import type { Amount } from '../../core/formats/money';

export interface IntlCountry {
  id: string;
  name: string;
  phoneCode: string;
  sendAbroadAvailable: boolean;
  shoppingPlatforms: Array<{ id: string; name: string }>;
  warehouses: Array<{ id: string; name: string; address: string; partner?: { name: string } }>;
}

export type IntlRequestType = 'buy_for_me' | 'send_abroad' | string;

export interface IntlInvoice {
  id: string;
  code: string;
  status: 'pending' | 'paid' | string;
  productCost?: Amount;
  intlDeliveryCost?: Amount;
  localDeliveryCost?: Amount;
  forexSurcharge?: Amount;
  total: Amount;
  fxRate?: Amount;
  currency?: string | null;
  request?: {
    code: string;
    type: IntlRequestType;
    logisticsCompany?: { name?: string | null } | null;
    country?: { name?: string | null } | null;
  } | null;
}

export interface IntlRequest {
  id: string;
  code: string;
  type: IntlRequestType;
  status: string;
  shoppingPlatform?: { name?: string | null } | null;
  country?: { name?: string | null } | null;
  logisticsCompany?: { name?: string | null } | null;
  intlWarehouse?: { name: string; address?: string | null } | null;
  recipientName?: string | null;
  senderName?: string | null;
  localParcel?: { trackingCode: string } | null;
  dropoffMode?: string | null;
  dropoffKiosk?: { name?: string | null } | null;
  parcelImageUrl?: string | null;
  invoice?: IntlInvoice | null;
}

/** The answer of booking a parcel abroad. */
export interface SendAbroadAnswer extends IntlRequest {
  localParcelBooking?: { trackingCode: string; price: Amount; pickupPin?: string | null } | null;
}

export interface SendAbroadQuote {
  quoteId: string;
  price: Amount;
  partner: { id: string; name: string };
  processingCentre?: { neighborhood?: string | null; address?: string | null } | null;
}

export type PayMode = 'stk' | 'paybill' | 'card';

/** What paying an invoice asks of the customer. */
export interface InvoicePayment {
  mode: PayMode | 'settled' | string;
  phone?: string | null;
  amount?: Amount;
  paybill?: string | null;
  account?: string | null;
  checkoutUrl?: string | null;
  note?: string | null;
  simulated?: boolean;
}

export const intlKeys = {
  options: ['intl', 'options'] as const,
  requests: ['intl', 'requests'] as const,
  invoices: ['intl', 'invoices'] as const,
};

export function useIntlOptions() {
  return useCachedGet<IntlCountry[]>(intlKeys.options, '/intl/options');
}

export function useIntlRequests() {
  return useCachedGet<IntlRequest[]>(intlKeys.requests, '/intl/requests');
}

export function useIntlInvoices() {
  return useCachedGet<IntlInvoice[]>(intlKeys.invoices, '/intl/invoices');
}

export function fetchInvoices(api: ApiClient) {
  return api.get<IntlInvoice[]>('/intl/invoices');
}

function keyed(key: string) {
  return { 'Idempotency-Key': key };
}

export function requestBuy(api: ApiClient, body: Record<string, unknown>, key: string) {
  return api.post<IntlRequest>('/intl/requests/buy', body, keyed(key));
}

export function requestSend(api: ApiClient, body: Record<string, unknown>, key: string) {
  return api.post<IntlRequest>('/intl/requests/send', body, keyed(key));
}

export function quoteSendAbroad(api: ApiClient, body: Record<string, unknown>) {
  return api.post<SendAbroadQuote>('/intl/send-abroad/quote', body);
}

export function bookSendAbroad(api: ApiClient, body: Record<string, unknown>, key: string) {
  return api.post<SendAbroadAnswer>('/intl/requests/send-abroad', body, keyed(key));
}

export function payInvoice(api: ApiClient, id: string, payMode: PayMode) {
  return api.post<InvoicePayment>(`/intl/invoices/${encodeURIComponent(id)}/pay`, { payMode });
}
