import { useQuery } from '@tanstack/react-query';
import { useApiClient } from '../core/api/api-context';
import { cachedGet, cachedList, useMutate } from '../core/api/query';
import type { Amount } from '../core/formats/money';
import type { ExpectedParcel, HubParcel, ReceiveOutcome } from './hub-rules';

export interface NodeEarnings {
  summary?: { total?: Amount; parcels?: number | null } | null;
}

export interface NodeProfile {
  id?: string;
  name?: string | null;
  neighborhood?: { id: string; name?: string | null; label?: string | null } | null;
}

export interface FleetVehicle {
  id: string;
  registration: string;
  type: string;
}

export interface FleetManifest {
  expected?: ExpectedParcel[] | null;
  route?: { name?: string | null } | null;
}

export interface FleetRoute {
  id: string;
  name: string;
  destNode?: { name?: string | null } | null;
}

export interface AvailableAgent {
  id: string;
  code: string;
  user?: { fullName?: string | null } | null;
}

export interface ReceiveResult {
  received?: number;
  flagged?: number;
}

/** Cache keys of the hub console; marking `parcels` stale refreshes every shelf list. */
export const hubKeys = {
  all: ['node'] as const,
  earnings: ['node', 'earnings'] as const,
  incoming: ['node', 'incoming'] as const,
  parcels: ['node', 'parcels'] as const,
  shelf: (status: string) => ['node', 'parcels', status] as const,
  awaitingDispatch: ['node', 'parcels', 'awaiting_dispatch'] as const,
  vehicles: ['node', 'vehicles'] as const,
  manifest: (vehicleId: string) => ['node', 'fleet-manifest', vehicleId] as const,
  me: ['node', 'me'] as const,
  routes: ['node', 'routes'] as const,
  outbound: ['node', 'outbound'] as const,
  agents: ['node', 'agents'] as const,
};

const SHELF_PAGE = { page: 1, limit: 50 };

function keyed(key: string) {
  return { 'Idempotency-Key': key };
}

function parcelPath(id: string, action: string): string {
  return `/node/parcels/${encodeURIComponent(id)}/${action}`;
}

export function useNodeEarnings() {
  const api = useApiClient();
  return useQuery(cachedGet<NodeEarnings>(api, hubKeys.earnings, '/node/earnings'));
}

export function useIncoming() {
  const api = useApiClient();
  return useQuery(cachedGet<HubParcel[]>(api, hubKeys.incoming, '/node/incoming'));
}

/** Only the list total is read: the number of parcels at the hub. */
export function useShelfCount() {
  const api = useApiClient();
  return useQuery(
    cachedList<HubParcel>(api, hubKeys.parcels, '/node/parcels', { page: 1, limit: 1 }),
  );
}

/** The parcels at the hub, of one status or (empty text) all. */
export function useShelf(status: string) {
  const api = useApiClient();
  return useQuery(
    cachedList<HubParcel>(
      api,
      hubKeys.shelf(status),
      '/node/parcels',
      status ? { ...SHELF_PAGE, status } : SHELF_PAGE,
    ),
  );
}

export function useAwaitingDispatch() {
  const api = useApiClient();
  return useQuery(
    cachedList<HubParcel>(api, hubKeys.awaitingDispatch, '/node/parcels', {
      ...SHELF_PAGE,
      status: 'awaiting_dispatch',
    }),
  );
}

export function useVehicles() {
  const api = useApiClient();
  return useQuery(cachedGet<FleetVehicle[]>(api, hubKeys.vehicles, '/node/vehicles'));
}

export function useManifest(vehicleId: string) {
  const api = useApiClient();
  return useQuery(
    cachedGet<FleetManifest>(
      api,
      hubKeys.manifest(vehicleId),
      `/node/incoming/fleet/${encodeURIComponent(vehicleId)}`,
      vehicleId !== '',
    ),
  );
}

export function useNodeProfile() {
  const api = useApiClient();
  return useQuery(cachedGet<NodeProfile>(api, hubKeys.me, '/node/me'));
}

export function useRoutes() {
  const api = useApiClient();
  return useQuery(cachedGet<FleetRoute[]>(api, hubKeys.routes, '/node/routes'));
}

export function useOutbound() {
  const api = useApiClient();
  return useQuery(cachedGet<HubParcel[]>(api, hubKeys.outbound, '/node/outbound'));
}

export function useAvailableAgents() {
  const api = useApiClient();
  return useQuery(cachedGet<AvailableAgent[]>(api, hubKeys.agents, '/node/agents/available'));
}

export function useAcceptCustody() {
  return useMutate(
    (api, { id, pin, key }: { id: string; pin: string; key: string }) =>
      api.post<HubParcel>(`/node/incoming/${encodeURIComponent(id)}/accept`, { pin }, keyed(key)),
    [hubKeys.incoming, hubKeys.parcels, hubKeys.earnings],
  );
}

export function useReceiveFleet() {
  return useMutate(
    (
      api,
      {
        vehicleId,
        items,
        key,
      }: {
        vehicleId: string;
        items: Array<{ parcelId: string; outcome: ReceiveOutcome }>;
        key: string;
      },
    ) =>
      api.post<ReceiveResult>(
        `/node/incoming/fleet/${encodeURIComponent(vehicleId)}/receive`,
        { items },
        keyed(key),
      ),
    [hubKeys.incoming, hubKeys.parcels, hubKeys.earnings, hubKeys.outbound],
  );
}

export function useHold() {
  return useMutate(
    (api, { id, reason, notes }: { id: string; reason: string; notes: string }) =>
      api.post<HubParcel>(parcelPath(id, 'hold'), notes === '' ? { reason } : { reason, notes }),
    [hubKeys.parcels, hubKeys.outbound],
  );
}

export function useResolveHold() {
  return useMutate(
    (api, id: string) => api.post<HubParcel>(parcelPath(id, 'resolve-hold'), {}),
    [hubKeys.parcels, hubKeys.outbound],
  );
}

export type DispatchRequest =
  | { parcelIds: string[]; routeId: string; vehicleId: string }
  | { parcelIds: string[]; agentId: string };

export function useDispatch() {
  return useMutate(
    (api, { request, key }: { request: DispatchRequest; key: string }) =>
      api.post<unknown>('/node/dispatches', request, keyed(key)),
    [hubKeys.outbound, hubKeys.parcels],
  );
}
