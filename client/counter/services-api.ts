import { useQuery } from '@tanstack/react-query';
import { useApiClient } from '../core/api/api-context';
import { cachedGet } from '../core/api/query';

export interface ServicePack {
  /** Bookable services are switched on for the outlet. */
  enabled?: boolean;
  [member: string]: unknown;
}

export interface Booking {
  id: string;
  status?: string | null;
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
