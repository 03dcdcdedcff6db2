import { useQuery } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import type { ApiClient } from '../../core/api/api-client';
import { useApiClient } from '../../core/api/api-context';
import { cachedGet, cachedList, useMutate } from '../../core/api/query';
import { devicePosition } from '../../core/maps/device-position';
import { usePinGuardedWrite } from '../../core/payments/pin-guarded';
import { consumerKeys } from '../consumer-api';

export interface PointsTransaction {
  id: string;
  type: string;
  counterparty?: { name?: string | null } | null;
  points: number;
  createdAt?: string;
}

export interface CatalogItem {
  id: string;
  name: string;
  category?: string | null;
  imageUrl?: string | null;
  pointsCost: number;
  stock?: number | null;
}

export interface Retailer {
  id: string;
  name: string;
  code?: string | null;
  distanceKm?: number | null;
}

export interface Redemption {
  id: string;
  channel: string;
  catalogItem?: { name?: string | null } | null;
  kiosk?: { name?: string | null } | null;
  points: number;
  kesValue?: number | string | null;
  status: string;
  at?: string;
}

export interface PlanMember {
  userId: string;
  name: string;
  isBooker?: boolean;
  isYou?: boolean;
  contributed?: number | string | null;
}

export interface PlanPayment {
  id: string;
  at?: string;
  amount: number | string;
  status: string;
  byYou?: boolean;
}

export interface InstallmentPlan {
  id: string;
  referenceCode?: string | null;
  label: string;
  status: string;
  paid: number | string;
  total: number | string;
  outstanding: number | string;
  percent: number;
  minNextAmount?: number | string | null;
  dueAt?: string;
  daysLeft?: number | null;
  overdue?: boolean;
  refundAmount?: number | string | null;
  refundFee?: number | string | null;
  isGroup?: boolean;
  isBooker?: boolean;
  members?: PlanMember[];
  payments?: PlanPayment[];
}

export const pointsKeys = {
  points: consumerKeys.points,
  txns: ['consumer', 'points', 'txns'] as const,
  catalog: ['redemption-catalog'] as const,
  stockists: (id: string, lat: number, lng: number) =>
    ['redemption-catalog', id, 'kiosks', String(lat), String(lng)] as const,
  retailers: (lat: number, lng: number) =>
    ['consumer', 'redemption-kiosks', String(lat), String(lng)] as const,
  redemptions: ['consumer', 'redemptions'] as const,
  installments: ['consumer', 'installments'] as const,
};

export const PLANS_REFRESH_MS = 15_000;
const POSITION_TIMEOUT_MS = 4000;
export const FALLBACK_POSITION = { lat: -1.2921, lng: 36.8219 };

export function usePointsHistory() {
  const api = useApiClient();
  return useQuery(
    cachedList<PointsTransaction>(api, pointsKeys.txns, '/consumer/points/transactions', {
      page: 1,
      limit: 30,
    }),
  );
}

export function useCatalog() {
  const api = useApiClient();
  return useQuery(
    cachedList<CatalogItem>(api, pointsKeys.catalog, '/redemption-catalog', { page: 1, limit: 50 }),
  );
}

export function useRedemptions() {
  const api = useApiClient();
  return useQuery(
    cachedList<Redemption>(api, pointsKeys.redemptions, '/consumer/redemptions', {
      page: 1,
      limit: 30,
    }),
  );
}

/** The device position asked once (4 s), else the middle of Nairobi. */
export function useSearchPosition(): { lat: number; lng: number } | null {
  const [position, setPosition] = useState<{ lat: number; lng: number } | null>(null);
  useEffect(() => {
    let live = true;
    void devicePosition(POSITION_TIMEOUT_MS).then((found) => {
      if (live) setPosition(found ?? FALLBACK_POSITION);
    });
    return () => {
      live = false;
    };
  }, []);
  return position;
}

export function useStockists(itemId: string, position: { lat: number; lng: number } | null) {
  const api = useApiClient();
  const lat = position?.lat ?? 0;
  const lng = position?.lng ?? 0;
  return useQuery({
    ...cachedList<Retailer>(
      api,
      pointsKeys.stockists(itemId, lat, lng),
      `/redemption-catalog/${encodeURIComponent(itemId)}/kiosks`,
      { lat, lng, radiusKm: 25, limit: 20 },
    ),
    enabled: position !== null,
  });
}

export function useNearbyRetailers(position: { lat: number; lng: number } | null) {
  const api = useApiClient();
  const lat = position?.lat ?? 0;
  const lng = position?.lng ?? 0;
  return useQuery({
    ...cachedList<Retailer>(api, pointsKeys.retailers(lat, lng), '/consumer/redemption-kiosks', {
      lat,
      lng,
      limit: 20,
    }),
    enabled: position !== null,
  });
}

export type RedemptionRequest =
  | { channel: 'catalog'; catalogItemId: string; kioskId: string; pin: string }
  | { channel: 'kiosk_goods'; kioskId: string; points: number; pin: string };

function redeem(api: ApiClient, request: RedemptionRequest) {
  return api.post<Redemption>('/consumer/redemptions', request, {
    'Idempotency-Key': crypto.randomUUID(),
  });
}

export type TransferRequest = { points: number; pin: string } & (
  { contactId: string } | { recipientPhone: string }
);

function transfer(api: ApiClient, request: TransferRequest) {
  return api.post('/consumer/points/share', request, { 'Idempotency-Key': crypto.randomUUID() });
}

const REDEEM_MARKS = [pointsKeys.points, pointsKeys.redemptions];
const TRANSFER_MARKS = [pointsKeys.points, pointsKeys.txns];

export function useRedeem() {
  return usePinGuardedWrite(redeem, REDEEM_MARKS);
}

export function useTransfer() {
  return usePinGuardedWrite(transfer, TRANSFER_MARKS);
}

export function usePlans() {
  const api = useApiClient();
  return useQuery(
    cachedGet<InstallmentPlan[]>(
      api,
      pointsKeys.installments,
      '/consumers/installments',
      true,
      PLANS_REFRESH_MS,
    ),
  );
}

const planPath = (id: string) => `/consumers/installments/${encodeURIComponent(id)}`;
const PLAN_MARKS = [pointsKeys.installments];

export function usePlanPayment() {
  return useMutate(
    (api, input: { id: string; amount: number }) =>
      api.post(
        `${planPath(input.id)}/pay`,
        { amount: input.amount },
        {
          'Idempotency-Key': crypto.randomUUID(),
        },
      ),
    PLAN_MARKS,
  );
}

export function useAddMember() {
  return useMutate((api, input: { id: string; who: string }) => {
    const who = input.who.trim();
    // A number (or "+…") is a phone; anything else is a username.
    const body = /^[+\d]/.test(who) ? { phone: who } : { username: who.replace(/^@/, '') };
    return api.post(`${planPath(input.id)}/members`, body);
  }, PLAN_MARKS);
}

export function useRemoveMember() {
  return useMutate(
    (api, input: { id: string; userId: string }) =>
      api.del(`${planPath(input.id)}/members/${encodeURIComponent(input.userId)}`),
    PLAN_MARKS,
  );
}

export function useCancelPlan() {
  return useMutate((api, id: string) => api.post(`${planPath(id)}/cancel`, {}), PLAN_MARKS);
}
