import { useQuery } from '@tanstack/react-query';
import { useApiClient } from '../../core/api/api-context';
import { cachedGet, cachedList, useMutate } from '../../core/api/query';

export interface OrderAgent {
  code?: string | null;
  user?: { fullName?: string | null } | null;
  vehicle?: { silhouette?: string; typeName?: string; verified?: boolean } | null;
}

export interface DealOrder {
  id: string;
  code: string;
  status: string;
  deal?: { title?: string | null } | null;
  outlet?: { name?: string | null } | null;
  destNeighborhood?: { name?: string | null } | null;
  deliveryFee?: number | string | null;
  total?: number | string | null;
  deliveryPin?: string | null;
  pointsAwarded?: number | null;
  agent?: OrderAgent | null;
}

export interface Point {
  lat?: number | string | null;
  lng?: number | string | null;
}

export interface TrackingRecord {
  code?: string;
  dealTitle?: string;
  status?: string;
  stage?: string;
  leg?: string;
  liveTracking?: boolean;
  rider?: {
    name?: string | null;
    code?: string | null;
    phone?: string | null;
    vehicle?: { silhouette?: string } | null;
    position?: (Point & { at?: string | null }) | null;
  } | null;
  outlet?: (Point & { name?: string | null; neighborhood?: string | null }) | null;
  dest?: (Point & { neighborhood?: string | null; address?: string | null }) | null;
}

export interface RouteAnswer {
  available?: boolean;
  distanceKm?: number;
  durationMin?: number;
  coordinates?: Array<[number, number]>;
}

export const orderKeys = {
  dealOrders: ['consumer', 'deal-orders'] as const,
  track: (base: string, id: string) => ['consumer', 'track', base, id] as const,
  mapsConfig: ['geo', 'maps-config'] as const,
  route: (points: string) => ['geo', 'route', points] as const,
};

export const TRACK_REFRESH_MS = 10_000;

export function useDealOrders() {
  const api = useApiClient();
  return useQuery(
    cachedList<DealOrder>(api, orderKeys.dealOrders, '/consumer/deal-orders', {
      page: 1,
      limit: 30,
    }),
  );
}

export function useCancelDealOrder() {
  return useMutate(
    (api, id: string) => api.post(`/consumer/deal-orders/${encodeURIComponent(id)}/cancel`, {}),
    [orderKeys.dealOrders],
  );
}

export function useDeleteDealOrder() {
  return useMutate(
    (api, id: string) => api.del(`/consumer/deal-orders/${encodeURIComponent(id)}`),
    [orderKeys.dealOrders],
  );
}

/** The tracking record, at once and every 10 s while the sheet is open. */
export function useTracking(base: string, id: string) {
  const api = useApiClient();
  return useQuery({
    ...cachedGet<TrackingRecord>(
      api,
      orderKeys.track(base, id),
      `${base}/${encodeURIComponent(id)}/track`,
      true,
      TRACK_REFRESH_MS,
    ),
    // A failed poll keeps the last answer; the next one tries again.
    retry: false,
    staleTime: 0,
    gcTime: 0,
  });
}

export function useMapsConfig() {
  const api = useApiClient();
  return useQuery(
    cachedGet<{ provider?: string; googleMapsApiKey?: string | null }>(
      api,
      orderKeys.mapsConfig,
      '/geo/maps-config',
    ),
  );
}

export function useRoute(points: string | null) {
  const api = useApiClient();
  return useQuery({
    queryKey: orderKeys.route(points ?? ''),
    queryFn: () => api.get<RouteAnswer>('/geo/route', { points: points ?? '' }),
    enabled: points !== null,
    retry: false,
  });
}
