import { useQuery } from '@tanstack/react-query';
import type { ApiClient } from '../../core/api/api-client';
import { useApiClient } from '../../core/api/api-context';
import { cachedGet, cachedList } from '../../core/api/query';
import type { Deal } from './deal-rules';
import { safeId } from './deal-rules';

/** A path segment from an id the platform or a link gave: checked, then encoded. */
export function idSegment(id: string): string {
  const safe = safeId(id);
  if (!safe) throw new Error('That link does not name anything.');
  return encodeURIComponent(safe);
}

export interface NearbyRetailer {
  id: string;
  name: string;
  code?: string | null;
  distanceKm?: number | null;
  outletCategory?: string | null;
  username?: string | null;
  hasStatus?: boolean;
  categoryName?: string | null;
}

export interface Retailer {
  id: string;
  name: string;
  code: string;
}

export interface DealQuote {
  dealPrice: number | string;
  deliveryFee: number | string;
  total: number | string;
}

export interface DealOrder {
  id: string;
  code: string;
  status: string;
  payment?: import('./deal-rules').DealPayment | null;
}

export interface OutletPage {
  kiosk: {
    id?: string;
    name?: string | null;
    code?: string | null;
    outletCategory?: { code?: string; name?: string | null; icon?: string | null } | null;
    hours?: unknown;
  };
  localProducts: Array<Record<string, unknown>>;
}

export interface OutletRating {
  average?: number | null;
  count?: number | null;
  canRate?: boolean;
  myRating?: { stars: number; comment?: string | null } | null;
}

export interface FavouriteItem {
  kind: string;
  id: string;
  name: string;
  subtitle?: string | null;
  available?: boolean;
  price?: number | string | null;
  priceFrom?: boolean;
  wasPrice?: number | string | null;
  startsAt?: string | null;
  endsAt?: string | null;
  imageUrl?: string | null;
  icon?: string | null;
  outletCategory?: string | null;
  hasStatus?: boolean;
}

export interface OutletCategoryRow {
  id: number | string;
  code?: string;
  name: string;
  icon?: string | null;
}

export const shopKeys = {
  hqCategories: ['hq', 'categories'] as const,
  hqInventory: (search: string, category: string) => ['hq', 'inventory', search, category] as const,
  deals: ['deals'] as const,
  dealList: (search: string) => ['deals', search] as const,
  deal: (id: string) => ['deals', 'one', id] as const,
  dealClaims: ['consumer', 'deal-claims'] as const,
  dealOrders: ['consumer', 'deal-orders'] as const,
  addOns: (kind: string, id: string) => ['add-ons', kind, id] as const,
  outletCategories: ['outlet-categories'] as const,
  nearby: (lat: number, lng: number, q?: string, category?: string) =>
    q === undefined
      ? (['geo', 'nearby', 'kiosk', lat, lng] as const)
      : (['geo', 'nearby', 'kiosk', lat, lng, q, category ?? 'all'] as const),
  rating: (id: string) => ['kiosks', id, 'rating'] as const,
  favorites: ['consumer', 'favorites', 'list'] as const,
  neighborhoods: ['geo', 'neighborhoods'] as const,
};

/** A list answer that may come bare or inside `data`. */
export function listOf<T>(answer: unknown): T[] {
  if (Array.isArray(answer)) return answer as T[];
  const data = (answer as { data?: unknown } | null)?.data;
  return Array.isArray(data) ? (data as T[]) : [];
}

export function useHqCategories() {
  const api = useApiClient();
  return useQuery(
    cachedGet<Array<{ id: string; name: string }>>(api, shopKeys.hqCategories, '/hq/categories'),
  );
}

export function useHqInventory(search: string, category: string) {
  const api = useApiClient();
  const query: Record<string, string | number> = { page: 1, limit: 50 };
  if (search) query.search = search;
  if (category) query.category = category;
  return useQuery(
    cachedList<Record<string, unknown>>(
      api,
      shopKeys.hqInventory(search, category),
      '/hq/inventory',
      query,
    ),
  );
}

export function useDeals(search: string) {
  const api = useApiClient();
  const query: Record<string, string | number> = { page: 1, limit: 30 };
  if (search) query.search = search;
  return useQuery(cachedList<Deal>(api, shopKeys.dealList(search), '/deals', query));
}

export function fetchDeal(api: ApiClient, id: string): Promise<Deal> {
  return api.get<Deal>(`/deals/${idSegment(id)}`);
}

export function claimDeal(api: ApiClient, input: { dealId: string; kioskId: string }) {
  return api.post(`/deals/${idSegment(input.dealId)}/claim`, { kioskId: input.kioskId });
}

export function findRetailerByCode(api: ApiClient, code: string): Promise<Retailer> {
  return api.get<Retailer>(`/kiosks/by-code/${encodeURIComponent(code)}`);
}

export function quoteDealOrder(
  api: ApiClient,
  dealId: string,
  body: { outletId: string; destNeighborhoodId: string },
): Promise<DealQuote> {
  return api.post<DealQuote>(`/deals/${idSegment(dealId)}/order/quote`, body);
}

export function placeDealOrder(
  api: ApiClient,
  input: { dealId: string; body: Record<string, unknown>; key: string },
): Promise<DealOrder> {
  return api.post<DealOrder>(`/deals/${idSegment(input.dealId)}/order`, input.body, {
    'Idempotency-Key': input.key,
  });
}

export function readDealOrder(api: ApiClient, id: string): Promise<DealOrder> {
  return api.get<DealOrder>(`/consumer/deal-orders/${idSegment(id)}`);
}

export function useAddOns(kind: string, id: string) {
  const api = useApiClient();
  return useQuery(
    cachedGet<Array<Record<string, unknown>>>(
      api,
      shopKeys.addOns(kind, id),
      `/add-ons/${kind}/${encodeURIComponent(id)}`,
      id !== '',
    ),
  );
}

export function useOutletCategories() {
  const api = useApiClient();
  return useQuery(
    cachedGet<OutletCategoryRow[]>(api, shopKeys.outletCategories, '/outlet-categories'),
  );
}

export function fetchOutletPage(api: ApiClient, id: string): Promise<OutletPage> {
  return api.get<OutletPage>(`/kiosks/${idSegment(id)}/inventory`);
}

export function useOutletRating(id: string) {
  const api = useApiClient();
  return useQuery(
    cachedGet<OutletRating>(api, shopKeys.rating(id), `/kiosks/${idSegment(id)}/rating`),
  );
}

export function saveOutletRating(
  api: ApiClient,
  input: { id: string; stars: number; comment?: string },
): Promise<OutletRating> {
  return api.put<OutletRating>(`/kiosks/${idSegment(input.id)}/rating`, {
    stars: input.stars,
    ...(input.comment ? { comment: input.comment } : {}),
  });
}

export function useFavourites() {
  const api = useApiClient();
  return useQuery(
    cachedGet<{ items: FavouriteItem[] }>(api, shopKeys.favorites, '/consumer/favorites'),
  );
}
