import { useQuery } from '@tanstack/react-query';
import type { ListEnvelope } from '../core/api/api-client';
import { useApiClient } from '../core/api/api-context';
import { cachedList } from '../core/api/query';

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
