import { useQuery } from '@tanstack/react-query';
import { useApiClient } from '../core/api/api-context';
import { cachedGet, useMutate } from '../core/api/query';

export interface ServiceCategory {
  id: string;
  name: string;
  icon?: string | null;
  allowed?: boolean;
  requiresLicense?: boolean;
  blockedReason?: string | null;
}

export interface KioskService {
  id: string;
  name: string;
  description?: string | null;
  durationMinutes?: number | null;
  price?: number | string | null;
  depositPercent?: number | null;
  category?: { id: string; name?: string | null; icon?: string | null } | null;
  imageUrl?: string | null;
  images?: string[] | null;
  tags?: string[] | null;
  status?: string | null;
}

export interface Closure {
  id: string;
  startsAt: string;
  endsAt: string;
  reason?: string | null;
}

export interface ServicePack {
  /** Bookable services are switched on for the outlet. */
  enabled?: boolean;
  message?: string | null;
  note?: string | null;
  request?: {
    status?: string | null;
    canRequest?: boolean;
    intent?: string | null;
    requestedAt?: string | null;
  } | null;
  services?: KioskService[] | null;
  categories?: ServiceCategory[] | null;
  blockedCategories?: Array<{ categoryId: string; name: string; message?: string | null }> | null;
  closures?: Closure[] | null;
  capacity?: number | null;
  bufferMinutes?: number | null;
  leadMinutes?: number | null;
}

export interface Booking {
  id: string;
  code?: string | null;
  serviceName?: string | null;
  startsAt: string;
  endsAt?: string | null;
  status?: string | null;
  customer?: { fullName?: string | null; phone?: string | null } | null;
  customerNote?: string | null;
  depositAmount?: number | string | null;
  balanceDue?: number | string | null;
  holdExpiresAt?: string | null;
  penaltyAmount?: number | string | null;
  [member: string]: unknown;
}

export interface Diary {
  bookings?: Booking[] | null;
}

export const serviceKeys = {
  all: ['kiosk', 'services'] as const,
  diary: ['kiosk', 'services', 'diary'] as const,
};

export function useServicePack() {
  const api = useApiClient();
  return useQuery(cachedGet<ServicePack>(api, serviceKeys.all, '/kiosk/services'));
}

/** The diary, read only while services are on. */
export function useDiary(enabled: boolean) {
  const api = useApiClient();
  return useQuery(cachedGet<Diary>(api, serviceKeys.diary, '/kiosk/services/diary', enabled));
}

/** Bookings still waiting for their deposit. */
export function heldBookings(diary: Diary | undefined): number {
  return (diary?.bookings ?? []).filter((booking) => booking.status === 'held').length;
}

const servicePath = (id: string) => `/kiosk/services/${encodeURIComponent(id)}`;

export function useRequestServices() {
  return useMutate(
    (api, intent: string) => api.post('/kiosk/services/request', { intent: intent.trim() }),
    [serviceKeys.all],
  );
}

export function useSaveService(id: string | null) {
  return useMutate(
    (api, body: Record<string, unknown>) =>
      id ? api.patch(servicePath(id), body) : api.post('/kiosk/services', body),
    [serviceKeys.all],
  );
}

export function useDeleteService() {
  return useMutate((api, id: string) => api.del(servicePath(id)), [serviceKeys.all]);
}

export function useSaveServiceSettings() {
  return useMutate(
    (
      api,
      body: { serviceCapacity: number; serviceBufferMinutes: number; serviceLeadMinutes: number },
    ) => api.patch('/kiosk/services/settings', body),
    [serviceKeys.all],
  );
}

export function useBlockTime() {
  return useMutate(
    (api, body: { startsAt: string; endsAt: string; reason: string }) =>
      api.post<{ clashingBookings?: number }>('/kiosk/services/closures', body),
    [serviceKeys.all, serviceKeys.diary],
  );
}

export function useRemoveClosure() {
  return useMutate(
    (api, id: string) => api.del(`/kiosk/services/closures/${encodeURIComponent(id)}`),
    [serviceKeys.all],
  );
}

export type BookingAction = 'complete' | 'no-show' | 'cancel';

export function useBookingAction() {
  return useMutate(
    (api, { id, action }: { id: string; action: BookingAction }) =>
      api.post(`/kiosk/services/bookings/${encodeURIComponent(id)}/${action}`),
    [serviceKeys.diary, serviceKeys.all],
  );
}
