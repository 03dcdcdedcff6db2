import { useQuery } from '@tanstack/react-query';
import { useApiClient } from '../api/api-context';
import type { RoadRoute } from './route-rules';

export interface MapsConfig {
  provider?: string | null;
  /** Handed out at run time by the platform; never stored by the client. */
  googleMapsApiKey?: string | null;
}

export const routeKeys = {
  mapsConfig: ['geo', 'maps-config'] as const,
  route: (points: string) => ['geo', 'route', points] as const,
};

/** The map provider, read only while a sheet that draws a map is open. */
export function useMapsConfig(enabled = true) {
  const api = useApiClient();
  return useQuery({
    queryKey: routeKeys.mapsConfig,
    queryFn: () => api.get<MapsConfig>('/geo/maps-config'),
    enabled,
  });
}

/** The road route through `points`; a failure leaves the straight-line estimate in place. */
export function useRoadRoute(points: string | null) {
  const api = useApiClient();
  return useQuery({
    queryKey: routeKeys.route(points ?? ''),
    queryFn: () => api.get<RoadRoute>('/geo/route', { points: points ?? '' }),
    enabled: points !== null,
    retry: false,
  });
}
