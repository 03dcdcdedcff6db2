import { useQuery } from '@tanstack/react-query';
import type { ApiClient } from '../api/api-client';
import { useApiClient } from '../api/api-context';
import { useCachedGet, useCachedList } from '../api/query';
import type { Amount } from '../formats/money';
import type { IdRequirement } from '../identity/id-check';

export interface ServiceTier {
  id: string;
  code: string;
  name: string;
}

export interface ServiceType {
  code: string;
  name?: string | null;
}

/** An area a parcel leaves from or goes to, with its centre when the platform knows it. */
export interface ParcelArea {
  id: string;
  name?: string | null;
  label: string;
  lat?: number | null;
  lng?: number | null;
}

export interface NearbyKiosk {
  id: string;
  name: string;
  distanceKm: number | string;
}

export interface ParcelQuote {
  quoteId: string;
  price: Amount;
  breakdown?: { base?: Amount; conditionSurcharge?: Amount } | null;
}

export interface ParcelPayment {
  mode?: 'stk' | 'paybill' | 'card' | 'settled' | string | null;
  phone?: string | null;
  paybill?: string | null;
  account?: string | null;
  amount?: Amount;
}

export interface ParcelBooking {
  id: string;
  trackingCode: string;
  paymentStatus: 'pending' | 'paid' | 'failed' | string;
  payment?: ParcelPayment | null;
  pickup?: { offered?: boolean; pickupPin?: string | null } | null;
  atNode?: { name: string } | null;
  transfer?: { toNode?: { name: string } | null } | null;
  itinerary?: { etaMinutes?: number | null } | null;
}

export interface PaymentStatusAnswer {
  paymentStatus: 'pending' | 'paid' | 'failed' | string;
  booked?: boolean;
  pickup?: ParcelBooking['pickup'];
  atNode?: ParcelBooking['atNode'];
  transfer?: ParcelBooking['transfer'];
  etaMinutes?: number | null;
}

export interface TrackedParcel {
  trackingCode: string;
  status: string;
  statusLabel?: string | null;
  originNeighborhood?: { name: string } | null;
  destNeighborhood?: { name: string } | null;
  lastHandover?: {
    label?: string | null;
    area?: string | null;
    town?: string | null;
    at?: string | null;
  } | null;
  liveTracking?: boolean | null;
  rider?: {
    name: string;
    code?: string | null;
    phone?: string | null;
    vehicle?: string | null;
  } | null;
  eta?: string | null;
}

export interface SentParcel {
  id: string;
  trackingCode: string;
  status: string;
  receiverName?: string | null;
  destNeighborhood?: { name: string } | null;
  flagged?: boolean;
  awaitingRider?: boolean;
}

export interface ReceivedParcel {
  id: string;
  trackingCode: string;
  status: string;
  senderName?: string | null;
  originNeighborhood?: { name: string } | null;
  deliveredAt?: string | null;
}

/** The party-identity answer for a walk-in sender's phone. */
export type PartyIdentity = IdRequirement;

export const parcelKeys = {
  all: ['parcels'] as const,
  tiers: ['parcels', 'tiers'] as const,
  types: ['parcels', 'types'] as const,
  mine: ['parcels', 'mine'] as const,
  received: ['parcels', 'received'] as const,
  partyIdentity: (phone: string) => ['parcels', 'party-identity', phone] as const,
  tracked: (code: string) => ['parcels', 'track', code] as const,
};

export const geoKeys = {
  neighborhoods: ['geo', 'neighborhoods'] as const,
  nearbyKiosks: (lat: number, lng: number, q: string) =>
    ['geo', 'nearby', 'kiosk', lat, lng, q] as const,
};

export const NEARBY_RADIUS_KM = 25;
export const NEARBY_LIMIT = 20;

export function useServiceTiers() {
  return useCachedGet<ServiceTier[]>(parcelKeys.tiers, '/parcels/service-tiers');
}

export function useServiceTypes() {
  return useCachedGet<ServiceType[]>(parcelKeys.types, '/parcels/service-types');
}

export function useParcelAreas() {
  return useCachedGet<ParcelArea[]>(geoKeys.neighborhoods, '/geo/neighborhoods');
}

export function useNearbyKiosks(centre: { lat: number; lng: number } | null, q: string) {
  const api = useApiClient();
  return useQuery({
    queryKey: geoKeys.nearbyKiosks(centre?.lat ?? 0, centre?.lng ?? 0, q),
    queryFn: () =>
      api.get<NearbyKiosk[]>('/geo/nearby', {
        type: 'kiosk',
        lat: centre?.lat,
        lng: centre?.lng,
        radiusKm: NEARBY_RADIUS_KM,
        limit: NEARBY_LIMIT,
        q: q || undefined,
      }),
    enabled: centre !== null,
  });
}

export function usePartyIdentity(endpoint: string, phone: string, enabled: boolean) {
  const api = useApiClient();
  return useQuery({
    queryKey: parcelKeys.partyIdentity(phone),
    queryFn: () => api.get<PartyIdentity>(`${endpoint}/identity`, { phone }),
    enabled,
  });
}

export function useSentParcels() {
  return useCachedList<SentParcel>(parcelKeys.mine, '/parcels/mine');
}

export function useReceivedParcels() {
  return useCachedList<ReceivedParcel>(parcelKeys.received, '/parcels/received');
}

export function useTrackedParcel(code: string) {
  const api = useApiClient();
  return useQuery({
    queryKey: parcelKeys.tracked(code),
    queryFn: () => api.get<TrackedParcel>(`/parcels/${encodeURIComponent(code)}`),
    enabled: code !== '',
    retry: false,
  });
}

export interface QuoteBody {
  weight: number;
  serviceTierId: string;
  originNeighborhoodId: string;
  destNeighborhoodId: string;
  packages: ParcelPackage[];
}

export interface ParcelPackage {
  serviceTypeCode: string;
  weight: number;
  condition: string;
}

export function requestQuote(api: ApiClient, body: QuoteBody) {
  return api.post<ParcelQuote>('/parcels/quote', body);
}

export function bookParcel(
  api: ApiClient,
  endpoint: string,
  body: Record<string, unknown>,
  idempotencyKey: string,
) {
  return api.post<ParcelBooking>(endpoint, body, { 'Idempotency-Key': idempotencyKey });
}

export function paymentStatus(api: ApiClient, id: string) {
  return api.get<PaymentStatusAnswer>(`/parcels/${encodeURIComponent(id)}/payment-status`);
}

export function retryPayment(api: ApiClient, id: string) {
  return api.post<ParcelPayment>(`/parcels/${encodeURIComponent(id)}/payment/retry`, {});
}

export function receiptPath(code: string): string {
  return `/parcels/${encodeURIComponent(code)}/receipt`;
}
