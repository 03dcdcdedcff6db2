import { useQuery } from '@tanstack/react-query';
import { useApiClient } from '../../core/api/api-context';
import { cachedGet, cachedList, useMutate } from '../../core/api/query';

export interface OrderAgent {
  code?: string | null;
  user?: { fullName?: string | null } | null;
  vehicle?: {
    silhouette?: string;
    typeName?: string;
    description?: string | null;
    registration?: string | null;
    verified?: boolean;
  } | null;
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
  lastHandover?: {
    label?: string | null;
    area?: string | null;
    town?: string | null;
    status?: string | null;
    at?: string | null;
  } | null;
  network?: { trackingCode?: string | null } | null;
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

export interface OutletOrder {
  id: string;
  code?: string;
  status: string;
  feePaymentStatus?: string | null;
  deliveryMethod?: string | null;
  kiosk?: {
    name?: string | null;
    outletCategory?: { name?: string | null; icon?: string | null } | null;
  } | null;
  items?: Array<{ qty: number; itemName: string }>;
  deliveryFee?: number | string | null;
  total?: number | string | null;
  deliveryPin?: string | null;
  longHaul?: boolean | null;
  deliveryParcel?: { trackingCode?: string | null } | null;
  agent?: OrderAgent | null;
}

export interface WarehouseOrder {
  id: string;
  code: string;
  status: string;
  deliveryType?: string | null;
  kiosk?: { name?: string | null; outletCategory?: { name?: string | null } | null } | null;
  destNeighborhood?: { name?: string | null } | null;
  deliveryAddress?: string | null;
  items?: Array<{
    qty: number;
    price: number | string;
    inventory?: { name?: string | null } | null;
  }>;
  deliveryFee?: number | string | null;
  handlingFee?: number | string | null;
  transactionFee?: number | string | null;
  deliveryPin?: string | null;
  agent?: OrderAgent | null;
}

export const ORDER_LISTS_REFRESH_MS = 15_000;

export const orderListKeys = {
  outlet: ['consumer', 'orders'] as const,
  warehouse: ['consumer', 'hq-orders'] as const,
  payment: (id: string) => ['consumer', 'order-payment', id] as const,
};

export function useOutletOrders() {
  const api = useApiClient();
  return useQuery(
    cachedList<OutletOrder>(
      api,
      orderListKeys.outlet,
      '/orders',
      { page: 1, limit: 30 },
      ORDER_LISTS_REFRESH_MS,
    ),
  );
}

export function useWarehouseOrders() {
  const api = useApiClient();
  return useQuery(
    cachedGet<WarehouseOrder[]>(
      api,
      orderListKeys.warehouse,
      '/consumer/hq-orders',
      true,
      ORDER_LISTS_REFRESH_MS,
    ),
  );
}

export function useOrderPayment(id: string, enabled: boolean) {
  const api = useApiClient();
  return useQuery(
    cachedGet<{ retryPaymentId?: string | null }>(
      api,
      orderListKeys.payment(id),
      `/orders/${encodeURIComponent(id)}/payment-status`,
      enabled,
    ),
  );
}

export function usePromptAgain() {
  return useMutate(
    (api, paymentId: string) =>
      api.post(`/payments/${encodeURIComponent(paymentId)}/prompt-again`, {}),
    [orderListKeys.outlet],
  );
}

export function useCancelOutletOrder() {
  return useMutate(
    (api, id: string) =>
      api.post(`/orders/${encodeURIComponent(id)}/cancel`, { reason: 'Changed my mind' }),
    [orderListKeys.outlet],
  );
}

export function useDeleteOutletOrder() {
  return useMutate(
    (api, id: string) => api.del(`/orders/${encodeURIComponent(id)}`),
    [orderListKeys.outlet],
  );
}

export function useCancelWarehouseOrder() {
  return useMutate(
    (api, id: string) => api.post(`/consumer/hq-orders/${encodeURIComponent(id)}/cancel`, {}),
    [orderListKeys.warehouse],
  );
}
