import { useQuery } from '@tanstack/react-query';
import type { ApiClient } from '../core/api/api-client';
import { useApiClient } from '../core/api/api-context';
import { cachedGet, cachedList } from '../core/api/query';
import type { Amount } from '../core/formats/money';
import type { Debt } from './reports/report-rules';

/** Cache keys of the counter's reports. */
export const reportKeys = {
  sales: ['kiosk', 'sales', 'report'] as const,
  totals: ['kiosk', 'sales', 'totals'] as const,
  parcelEarnings: ['kiosk', 'parcel-earnings'] as const,
  debts: ['kiosk', 'debts'] as const,
};

export const RECENT_SALES_QUERY = { page: 1, limit: 30 };

export interface ReportSale {
  id: string;
  total?: Amount;
  at?: string | null;
  createdAt?: string | null;
  customerName?: string | null;
  customerPhone?: string | null;
  pointsAwarded?: number | null;
}

export function useRecentSales() {
  const api = useApiClient();
  return useQuery(
    cachedList<ReportSale>(api, reportKeys.sales, '/kiosk/sales', RECENT_SALES_QUERY),
  );
}

export interface PeriodTotals {
  today?: { total?: Amount; count?: number };
  week?: { total?: Amount; count?: number };
  month?: { total?: Amount; count?: number };
}

/** The platform adds up every sale of each period; a page of sales would understate a busy one. */
export function useSalesTotals(starts: { today: string; week: string; month: string }) {
  const api = useApiClient();
  return useQuery({
    queryKey: [...reportKeys.totals, starts],
    queryFn: () => api.get<PeriodTotals>('/kiosk/sales/totals', starts),
  });
}

export interface ParcelEarnings {
  summary?: { total?: Amount; parcels?: number; paid?: Amount; pending?: Amount } | null;
  lines?: Array<{
    id: string;
    trackingCode?: string | null;
    role?: string | null;
    at?: string | null;
    amount?: Amount;
    paid?: boolean;
  }> | null;
}

export function useParcelEarnings() {
  const api = useApiClient();
  return useQuery(
    cachedGet<ParcelEarnings>(api, reportKeys.parcelEarnings, '/kiosk/parcels/earnings'),
  );
}

export interface DebtsBook {
  outstanding?: Amount;
  debts?: Debt[] | null;
}

export function useDebtsBook() {
  const api = useApiClient();
  return useQuery(cachedGet<DebtsBook>(api, reportKeys.debts, '/kiosk/debts'));
}

export interface NewDebt {
  customerName: string;
  principal: number;
  customerPhone?: string;
}

export function recordDebt(api: ApiClient, body: NewDebt, idempotencyKey: string) {
  return api.post<Debt>('/kiosk/debts', body, { 'Idempotency-Key': idempotencyKey });
}

export interface DebtPayment {
  amount: number;
  method: 'cash' | 'mpesa' | 'card';
}

/** A repayment must not be counted twice: a retry of the same payment keeps its key. */
export function payDebt(api: ApiClient, id: string, body: DebtPayment, idempotencyKey: string) {
  return api.post<Debt>(`/kiosk/debts/${encodeURIComponent(id)}/pay`, body, {
    'Idempotency-Key': idempotencyKey,
  });
}
