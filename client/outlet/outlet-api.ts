import { useQuery } from '@tanstack/react-query';
import type { ApiClient } from '../core/api/api-client';
import { useApiClient } from '../core/api/api-context';
import { cachedGet, cachedList, useMutate } from '../core/api/query';
import type { Amount } from '../core/formats/money';
import type { WalletEntry } from '../core/wallet/wallet-entries';

export interface OutletDashboard {
  earnedBalance?: Amount;
  allocationRemaining?: number | null;
  activeDeals?: number | null;
}

export type DealOrderStatus =
  'paid' | 'accepted' | 'ready' | 'dispatched' | 'delivered' | 'declined' | 'cancelled';

export interface DealOrder {
  id: string;
  code: string;
  status: DealOrderStatus | string;
  deal?: { title?: string | null } | null;
  consumer?: { fullName?: string | null; phone?: string | null } | null;
  destNeighborhood?: { name?: string | null } | null;
  deliveryAddress?: string | null;
  dealPrice: Amount;
  deliveryFee: Amount;
  total: Amount;
  declineReason?: string | null;
  agent?: { code?: string | null; user?: { fullName?: string | null } | null } | null;
}

export interface OutletDeal {
  id: string;
  title: string;
  category?: { name?: string | null } | null;
  dealPrice: Amount;
  originalPrice?: Amount;
}

export interface CheckoutContext {
  consumer?: { fullName?: string | null } | null;
  claimedDeals?: Array<{ id: string; title: string }> | null;
}

export interface Redemption {
  id: string;
  status?: string;
  points?: number;
}

export interface ActiveReward {
  id: string;
  title: string;
  _count?: { beneficiaries?: number | null } | null;
  benefitPoints?: number | null;
  benefitProduct?: { name?: string | null } | null;
  benefitProductQty?: number | null;
  pointsUsed?: number | null;
  totalPoints?: number | null;
}

export interface RewardRedemption {
  id: string;
  at: string;
  where?: string | null;
  productQty?: number | null;
  pointsAwarded?: number | null;
}

export interface RewardMatch {
  beneficiaryId: string;
  rewardId: string;
  title: string;
  name?: string | null;
  phone: string;
  hasAccount?: boolean;
  frequency?: string | null;
  benefitPoints?: number | null;
  benefitProduct?: string | null;
  benefitProductQty?: number | null;
  redemptions?: RewardRedemption[] | null;
}

export interface RewardHandover {
  product?: string | null;
  productQty?: number | null;
  outletCredit?: Amount;
  pointsAwarded?: number | null;
  note?: string | null;
}

export interface Settlement {
  method?: string | null;
  number?: string | null;
  ref?: string | null;
}

export interface OutletCashout {
  id: string;
  amount: Amount;
  status: string;
  paidTo?: string | null;
  requestedAt?: string | null;
}

export interface OutletTransaction extends WalletEntry {
  id: string;
  type: string;
  at?: string | null;
  balanceAfter?: Amount;
}

export interface OutletWallet {
  balance?: Amount;
  settlement?: Settlement | null;
  cashouts?: OutletCashout[] | null;
  transactions?: OutletTransaction[] | null;
}

export const OUTLET_PAGE = { page: 1, limit: 30 };

/** Cache keys of the outlet console. */
export const outletKeys = {
  all: ['outlet'] as const,
  dashboard: ['outlet', 'dashboard'] as const,
  dealOrders: ['outlet', 'deal-orders'] as const,
  deals: ['outlet', 'deals'] as const,
  rewards: ['outlet', 'rewards'] as const,
  wallet: ['outlet', 'wallet'] as const,
};

function orderPath(id: string, action: string): string {
  return `/outlet/deal-orders/${encodeURIComponent(id)}/${action}`;
}

function redemptionPath(id: string, action: string): string {
  return `/outlet/redemptions/${encodeURIComponent(id)}/${action}`;
}

function keyed(key: string) {
  return { 'Idempotency-Key': key };
}

export function useOutletDashboard() {
  const api = useApiClient();
  return useQuery(cachedGet<OutletDashboard>(api, outletKeys.dashboard, '/outlet/dashboard'));
}

export function useDealOrders() {
  const api = useApiClient();
  return useQuery(
    cachedList<DealOrder>(api, outletKeys.dealOrders, '/outlet/deal-orders', OUTLET_PAGE),
  );
}

export function useOutletDeals() {
  const api = useApiClient();
  return useQuery(cachedList<OutletDeal>(api, outletKeys.deals, '/outlet/deals', OUTLET_PAGE));
}

/** The answer's `data` list, or the answer itself when it is a list. */
export function rewardList(answer: unknown): ActiveReward[] {
  if (Array.isArray(answer)) return answer as ActiveReward[];
  const data = (answer as { data?: unknown } | null)?.data;
  return Array.isArray(data) ? (data as ActiveReward[]) : [];
}

export function useActiveRewards() {
  const api = useApiClient();
  return useQuery({
    ...cachedGet<unknown>(api, outletKeys.rewards, '/outlet/rewards'),
    select: rewardList,
  });
}

export function useOutletWallet() {
  const api = useApiClient();
  return useQuery(cachedGet<OutletWallet>(api, outletKeys.wallet, '/outlet/wallet'));
}

export type OrderAction =
  | { kind: 'accept' | 'ready'; id: string }
  | { kind: 'decline'; id: string; reason: string }
  | { kind: 'handover'; id: string; pin: string };

/** The four order actions; they share one pending state, so only one runs at a time. */
export function useOrderAction() {
  return useMutate(
    (api, action: OrderAction) => {
      switch (action.kind) {
        case 'decline':
          return api.post<DealOrder>(orderPath(action.id, 'decline'), {
            reason: action.reason.trim(),
          });
        case 'handover':
          return api.post<DealOrder>(orderPath(action.id, 'handover'), { pin: action.pin });
        default:
          return api.post<DealOrder>(orderPath(action.id, action.kind), {});
      }
    },
    [outletKeys.dealOrders, outletKeys.dashboard],
  );
}

export function checkoutContext(api: ApiClient, consumerRef: string) {
  return api.get<CheckoutContext>('/outlet/checkout-context', { consumerRef });
}

export interface AwardRequest {
  consumerRef: string;
  points: number;
  dealId?: string;
}

export function useAward() {
  return useMutate(
    (api, { request, key }: { request: AwardRequest; key: string }) =>
      api.post<unknown>(
        '/outlet/awards',
        request.dealId ? request : { consumerRef: request.consumerRef, points: request.points },
        keyed(key),
      ),
    [outletKeys.dashboard],
  );
}

/**
 * Spending a customer's points: initiate, then complete with the code texted to the customer
 * (or cancel). The same initiation is completed on every retry.
 */
export function useRedemptionSteps() {
  const stale = [outletKeys.dashboard];
  const initiate = useMutate(
    (api, { consumerRef, points, key }: { consumerRef: string; points: number; key: string }) =>
      api.post<Redemption>('/outlet/redemptions/initiate', { consumerRef, points }, keyed(key)),
    stale,
  );
  const complete = useMutate(
    (api, { id, code }: { id: string; code: string }) =>
      api.post<Redemption>(redemptionPath(id, 'complete-direct'), { code }),
    stale,
  );
  const resend = useMutate(
    (api, id: string) => api.post<unknown>(redemptionPath(id, 'code'), {}),
    [],
  );
  const cancel = useMutate(
    (api, id: string) => api.post<Redemption>(redemptionPath(id, 'cancel'), {}),
    stale,
  );
  return { initiate, complete, resend, cancel };
}

/** An answer that is not a list counts as no matches. */
export async function searchRewards(api: ApiClient, phone: string): Promise<RewardMatch[]> {
  const answer = await api.get<unknown>('/outlet/rewards/search', { phone });
  return Array.isArray(answer) ? (answer as RewardMatch[]) : [];
}

export function sendRewardCode(api: ApiClient, phone: string) {
  return api.post<unknown>('/outlet/rewards/otp', { phone });
}

export function useConfirmReward() {
  return useMutate(
    (api, input: { rewardId: string; phone: string; code: string }) =>
      api.post<RewardHandover>('/outlet/rewards/confirm', input),
    [outletKeys.dashboard, outletKeys.rewards],
  );
}

export function useCashout() {
  return useMutate(
    (api, { amount, key }: { amount: number; key: string }) =>
      api.post<OutletCashout>('/outlet/cashouts', { amount }, keyed(key)),
    [outletKeys.wallet, outletKeys.dashboard],
  );
}
