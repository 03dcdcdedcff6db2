import { useInfiniteQuery, useQuery } from '@tanstack/react-query';
import type { ApiClient } from '../core/api/api-client';
import { useApiClient } from '../core/api/api-context';
import { cachedGet, useMutate, type MutateOptions } from '../core/api/query';
import type { OutletCategory } from '../core/formats/outlet-label';
import type { FeedReel, StatusPost } from '../core/status/status-types';

/** The customer profile with where the customer shops from. */
export interface ConsumerProfile {
  id: string;
  fullName?: string | null;
  phone?: string | null;
  avatarUrl?: string | null;
  username?: string | null;
  referralCode?: string | null;
  neighborhood?: { id: string; name?: string | null; label?: string | null } | null;
  locationLabel?: string | null;
  lat?: number | string | null;
  lng?: number | string | null;
  causesSupported?: number | null;
}

export interface Neighborhood {
  id: string;
  name?: string;
  label: string;
  townId?: string | null;
}

export interface ResolvedPlace {
  neighborhoodId: string | null;
  name: string | null;
  label: string | null;
}

export interface HotDeal {
  id: string;
  kind: string;
  refId: string;
  title: string;
  subtitle?: string | null;
  price?: number | string | null;
  badge?: string | null;
  points?: number | null;
  emoji?: string | null;
  imageUrl?: string | null;
  kioskId?: string | null;
}

export interface FeedPage {
  items: FeedReel[];
  nextCursor: string | null;
  area?: { id: string; name: string } | null;
  bands?: { local?: number; platform?: number };
}

export interface PointsCard {
  balance?: number | null;
  kesValue?: number | string | null;
  tier?: { name: string; color?: string } | null;
  nextTier?: { name: string; color?: string } | null;
  pointsToNext?: number | null;
}

export interface Suggestion {
  id: string;
  kind: string;
  label: string;
  imageUrl?: string | null;
  hasStatus?: boolean;
  kioskId?: string | null;
  kioskName?: string | null;
  outletCategory?: OutletCategory | string | null;
  price?: number | string | null;
  priceFrom?: boolean;
  durationMinutes?: number | null;
}

export interface SuggestAnswer {
  suggestions: Suggestion[];
  refinements: Array<{ label: string; count: number; term: string }>;
}

export interface StatusSearchItem extends StatusPost {
  matchedText?: string | null;
  proximity?: { reach?: string | null; distanceKm?: number | null } | null;
}

export interface InviteAnswer {
  id?: string;
  channel?: string;
}

export const consumerKeys = {
  profile: ['consumer', 'profile'] as const,
  neighborhoods: ['geo', 'neighborhoods'] as const,
  hotDeals: (area: string) => ['consumer', 'hot-deals', area] as const,
  feed: (zone: string) => ['consumer', 'status', 'feed', zone] as const,
  points: ['consumer', 'points'] as const,
  suggest: (q: string) => ['consumer', 'search', 'suggest', q] as const,
  statuses: (q: string, lat: number | null, lng: number | null) =>
    ['consumer', 'search', 'statuses', q, String(lat), String(lng)] as const,
};

export function useConsumerProfile() {
  const api = useApiClient();
  return useQuery(cachedGet<ConsumerProfile>(api, consumerKeys.profile, '/consumer/profile'));
}

export function useNeighborhoods(enabled = true) {
  const api = useApiClient();
  return useQuery(
    cachedGet<Neighborhood[]>(api, consumerKeys.neighborhoods, '/geo/neighborhoods', enabled),
  );
}

export function resolvePlace(api: ApiClient, lat: number, lng: number): Promise<ResolvedPlace> {
  return api.get<ResolvedPlace>('/geo/resolve', { lat, lng });
}

export type LocationBody = { neighborhoodId: string } | { lat: number; lng: number };

export function patchLocation(api: ApiClient, body: LocationBody): Promise<ConsumerProfile> {
  return api.patch<ConsumerProfile>('/consumer/profile', body);
}

/** Saves the customer's area or pin; the profile is read again. */
export function useSaveLocation(options?: MutateOptions<ConsumerProfile, LocationBody>) {
  return useMutate(patchLocation, [consumerKeys.profile], options);
}

export function useHotDeals(neighborhoodId: string | null, enabled: boolean) {
  const api = useApiClient();
  const path = neighborhoodId
    ? `/consumer/hot-deals?neighborhoodId=${encodeURIComponent(neighborhoodId)}`
    : '/consumer/hot-deals';
  return useQuery(
    cachedGet<HotDeal[]>(api, consumerKeys.hotDeals(neighborhoodId ?? 'all'), path, enabled),
  );
}

/** The feed's query string for a zone, and the cursor of the page wanted. */
export function feedPath(
  zone: { neighborhoodId: string } | { lat: number; lng: number } | null,
  cursor: string | null,
): string {
  const params = new URLSearchParams();
  if (zone && 'neighborhoodId' in zone) params.set('neighborhoodId', zone.neighborhoodId);
  else if (zone) {
    params.set('lat', String(zone.lat));
    params.set('lng', String(zone.lng));
  }
  if (cursor) params.set('cursor', cursor);
  const query = params.toString();
  return query ? `/consumer/status/feed?${query}` : '/consumer/status/feed';
}

export function useStatusFeed(
  zoneKey: string,
  zone: { neighborhoodId: string } | { lat: number; lng: number } | null,
  enabled: boolean,
) {
  const api = useApiClient();
  return useInfiniteQuery({
    queryKey: consumerKeys.feed(zoneKey),
    queryFn: ({ pageParam }) => api.get<FeedPage>(feedPath(zone, pageParam)),
    initialPageParam: null as string | null,
    getNextPageParam: (last) => last?.nextCursor || undefined,
    enabled,
  });
}

export function usePoints() {
  const api = useApiClient();
  return useQuery(cachedGet<PointsCard>(api, consumerKeys.points, '/consumer/points'));
}

export function useSuggestions(q: string) {
  const api = useApiClient();
  return useQuery(
    cachedGet<SuggestAnswer>(
      api,
      consumerKeys.suggest(q),
      `/search/suggest?q=${encodeURIComponent(q)}&limit=12`,
      q.length >= 2,
    ),
  );
}

export function useStatusSearch(q: string, position: { lat: number; lng: number } | null) {
  const api = useApiClient();
  const at = position ? `&lat=${position.lat}&lng=${position.lng}` : '';
  return useQuery(
    cachedGet<{ items: StatusSearchItem[]; total: number }>(
      api,
      consumerKeys.statuses(q, position?.lat ?? null, position?.lng ?? null),
      `/search/statuses?q=${encodeURIComponent(q)}&limit=24${at}`,
      q.length >= 2,
    ),
  );
}

export function sendInvite(
  api: ApiClient,
  body: { type: string; refId: string; phone: string },
): Promise<InviteAnswer> {
  return api.post<InviteAnswer>('/consumer/invites', body);
}
