import type { ApiClient } from '../../core/api/api-client';
import { useCachedGet, useMutate } from '../../core/api/query';
import type { OutletCategory } from '../../core/formats/outlet-label';
import type { Amount } from '../../core/formats/money';

export interface TwinHelper {
  name: string;
  named: boolean;
}

export interface TwinItem {
  id: string;
  source: 'hq' | 'local';
  name: string;
  price: Amount;
  qty: number;
  imageUrl?: string | null;
  kioskId?: string | null;
  kioskName?: string | null;
  outletCategory?: OutletCategory | string | number | null;
}

export interface TwinSuggestion {
  kind: string;
  refId: string;
  title: string;
  subtitle?: string | null;
  when?: string | null;
  emoji?: string | null;
  imageUrl?: string | null;
  price?: Amount;
  priceNote?: string | null;
}

export interface TwinVariant {
  term: string;
  options: Array<{ term: string; label: string; count: number }>;
}

export interface TwinPlan {
  message: string;
  state: unknown;
  cart: {
    items: TwinItem[];
    total: Amount;
    deliveryFee: Amount;
    grandTotal?: Amount;
    budget?: Amount;
    remaining?: Amount;
  };
  suggestions?: TwinSuggestion[];
  variants?: TwinVariant[];
  minimumBudget?: number | null;
  shopLabel?: string | null;
  areaLabel?: string | null;
}

export const twinKeys = {
  helper: ['consumer', 'twin', 'helper'] as const,
};

export function useTwinHelper() {
  return useCachedGet<TwinHelper>(twinKeys.helper, '/consumer/twin/helper');
}

export function useRenameTwin() {
  return useMutate(
    (api: ApiClient, name: string) => api.put<TwinHelper>('/consumer/twin/helper', { name }),
    [twinKeys.helper],
  );
}

/** The first turn: the request and, when given, the budget in whole shillings. */
export function firstTurn(api: ApiClient, goals: string, budget: number | null) {
  return api.post<TwinPlan>('/consumer/twin/plan', budget === null ? { goals } : { budget, goals });
}

/** A later turn: the reply with the service's state from the last plan. */
export function laterTurn(api: ApiClient, reply: string, state: unknown) {
  return api.post<TwinPlan>('/consumer/twin/plan', { reply, state });
}
