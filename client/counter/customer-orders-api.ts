import { useQuery } from '@tanstack/react-query';
import type { ApiClient, ListEnvelope } from '../core/api/api-client';
import { useApiClient } from '../core/api/api-context';
import { cachedGet, cachedList, useMutate } from '../core/api/query';
import type { ClaimableReward, CustomerOrder } from './orders/order-rules';

/** Cache keys of the counter's customer orders and point redemptions. */
export const customerOrderKeys = {
  all: ['kiosk', 'orders'] as const,
  pending: ['kiosk', 'orders', 'pending'] as const,
};

export const redemptionKeys = {
  all: ['kiosk', 'redemptions'] as const,
  pending: ['kiosk', 'redemptions', 'pending'] as const,
};

/** One row is enough: the count is the list's total. */
const PENDING_COUNT_QUERY = { page: 1, limit: 1, status: 'pending' };

/** How many items the whole list holds, or undefined before the first answer. */
export function listTotal(envelope: ListEnvelope<unknown> | undefined): number | undefined {
  const total = envelope?.meta?.pagination?.total;
  return typeof total === 'number' && Number.isFinite(total) ? total : undefined;
}

export function usePendingOrdersCount(): number | undefined {
  const api = useApiClient();
  const query = useQuery(
    cachedList<unknown>(api, customerOrderKeys.pending, '/kiosk/orders', PENDING_COUNT_QUERY),
  );
  return listTotal(query.data);
}

export function usePendingRedemptionsCount(): number | undefined {
  const api = useApiClient();
  const query = useQuery(
    cachedList<unknown>(api, redemptionKeys.pending, '/kiosk/redemptions', PENDING_COUNT_QUERY),
  );
  return listTotal(query.data);
}

/** Order lists are refreshed this often while they are on screen. */
export const ORDER_POLL_MS = 15_000;
export const ORDERS_QUERY = { page: 1, limit: 30 };
export const REDEMPTIONS_QUERY = { page: 1, limit: 20, status: 'pending' };

export const hqPickupKeys = { all: ['kiosk', 'hq-pickups'] as const };

export function useCustomerOrders() {
  const api = useApiClient();
  return useQuery(
    cachedList<CustomerOrder>(
      api,
      customerOrderKeys.all,
      '/kiosk/orders',
      ORDERS_QUERY,
      ORDER_POLL_MS,
    ),
  );
}

export type OrderAction =
  | { id: string; action: 'accept' | 'ready' }
  | { id: string; action: 'decline' }
  | { id: string; action: 'handover' | 'complete'; pin: string }
  | { id: string; action: 'prescription'; decision: 'confirm' | 'reject'; reason?: string };

function actionBody(input: OrderAction): Record<string, unknown> {
  switch (input.action) {
    case 'decline':
      return { reason: 'Unavailable' };
    case 'handover':
    case 'complete':
      return { pin: input.pin };
    case 'prescription':
      return input.decision === 'reject'
        ? { decision: 'reject', reason: input.reason }
        : { decision: 'confirm' };
    default:
      return {};
  }
}

export function useOrderAction() {
  return useMutate(
    (client, input: OrderAction) =>
      client.post<CustomerOrder>(
        `/kiosk/orders/${encodeURIComponent(input.id)}/${input.action}`,
        actionBody(input),
      ),
    [customerOrderKeys.all],
  );
}

export interface PartnerPickup {
  id: string;
  status: string;
  customer?: { fullName?: string | null; phone?: string | null } | null;
  items?: Array<{
    qty?: number | string | null;
    inventory?: { name?: string | null } | null;
  }> | null;
}

export function useHqPickups() {
  const api = useApiClient();
  return useQuery(
    cachedGet<PartnerPickup[]>(api, hqPickupKeys.all, '/kiosk/hq-pickups', true, ORDER_POLL_MS),
  );
}

/** The customer's collection PIN confirms the hand-over, as for every other hand-over. */
export function useHandOverPickup() {
  return useMutate(
    (client, input: { id: string; pin: string }) =>
      client.post<PartnerPickup>(`/kiosk/hq-pickups/${encodeURIComponent(input.id)}/handover`, {
        pin: input.pin,
      }),
    [hqPickupKeys.all],
  );
}

export interface RedemptionRequest {
  id: string;
  consumer?: { fullName?: string | null; phone?: string | null } | null;
  channel?: string | null;
  catalogItem?: { name?: string | null } | null;
  points?: number | null;
  kesValue?: number | string | null;
}

export function useRedemptionRequests() {
  const api = useApiClient();
  return useQuery(
    cachedList<RedemptionRequest>(
      api,
      redemptionKeys.all,
      '/kiosk/redemptions',
      REDEMPTIONS_QUERY,
      ORDER_POLL_MS,
    ),
  );
}

export function useAnswerRedemption() {
  return useMutate(
    (client, input: { id: string; approve: boolean }) =>
      input.approve
        ? client.post(`/kiosk/redemptions/${encodeURIComponent(input.id)}/approve`, {})
        : client.post(`/kiosk/redemptions/${encodeURIComponent(input.id)}/decline`, {
            reason: 'Declined at counter',
          }),
    [redemptionKeys.all],
  );
}

export function searchRewards(api: ApiClient, phone: string) {
  return api.get<ClaimableReward[]>('/kiosk/awards/search', { phone });
}

export function sendRewardCode(api: ApiClient, phone: string) {
  return api.post<unknown>('/kiosk/awards/otp', { phone });
}

export interface AwardResult {
  productQty?: number | null;
  product?: string | null;
  pointsAwarded?: number | null;
  note?: string | null;
}

/** An award must not be given twice: a retry of the same confirmation keeps its key. */
export function confirmReward(
  api: ApiClient,
  body: { phone: string; rewardId: string; code: string },
  idempotencyKey: string,
) {
  return api.post<AwardResult>('/kiosk/awards/confirm', body, {
    'Idempotency-Key': idempotencyKey,
  });
}
