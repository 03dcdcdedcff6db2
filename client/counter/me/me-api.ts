import type { ApiClient } from '../../core/api/api-client';
import { useCachedGet } from '../../core/api/query';
import type { PayoutDetails } from './me-rules';

/** The members of GET /kiosk/me that "Me" reads. */
export interface CounterRecord {
  name?: string | null;
  outletCategory?: string | null;
  code?: string | null;
  images?: string[] | null;
  cashoutStatus?: 'approved' | 'pending' | 'declined' | null;
  cashoutNote?: string | null;
}

export interface PayoutSettings {
  paybill?: string | null;
  paybillAccount?: string | null;
  method?: string | null;
  methodLabel?: string | null;
  details?: PayoutDetails | null;
  frequency?: string | null;
  frequencyExplainer?: string | null;
  cashoutStatus?: string | null;
}

export interface QrCard {
  id: string;
  name: string;
  code: string;
  qrDataUrl: string;
  cardSvg: string;
}

export const meKeys = {
  me: ['kiosk', 'me'] as const,
  payouts: ['kiosk', 'payout-settings'] as const,
  qrCard: ['kiosk', 'qr-card'] as const,
  parcelCentre: ['kiosk', 'parcel-center'] as const,
};

export function useCounterRecord() {
  return useCachedGet<CounterRecord>(meKeys.me, '/kiosk/me');
}

export function usePayoutSettings(enabled: boolean) {
  return useCachedGet<PayoutSettings>(meKeys.payouts, '/kiosk/payout-settings', enabled);
}

export function useQrCard(shown: boolean) {
  return useCachedGet<QrCard>(meKeys.qrCard, '/kiosk/qr-card', shown);
}

export const saveStorefrontPhotos = (api: ApiClient, images: string[]) =>
  api.patch('/kiosk/me', { images });
export const STOREFRONT_MARKS = [meKeys.me, meKeys.parcelCentre] as const;

export const savePayoutSettings = (api: ApiClient, body: Record<string, string>) =>
  api.put<PayoutSettings>('/kiosk/payout-settings', body);
export const PAYOUT_MARKS = [meKeys.payouts, meKeys.me] as const;

export const submitCashoutVerification = (api: ApiClient, idNumber: string) =>
  api.post('/kiosk/cashout-verification', { idNumber });
export const VERIFICATION_MARKS = [meKeys.me] as const;
