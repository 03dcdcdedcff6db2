import { useQuery } from '@tanstack/react-query';
import type { QueryKey } from '@tanstack/react-query';
import { useApiClient } from '../core/api/api-context';
import { cachedGet, cachedList, useMutate } from '../core/api/query';
import type { Amount } from '../core/formats/money';
import type { IdRequirement } from '../core/identity/id-check';
import { staffWalletKeys } from '../core/payments/staff-wallet-api';

export interface AgentProfile {
  code: string;
  status: string;
  functions?: string[] | null;
  isOnDuty: boolean;
  region?: { name?: string | null } | null;
  rating?: number | null;
  maxWeightKg?: number | null;
  currentLoadKg?: number | null;
  vehicle?: {
    silhouette?: string | null;
    description?: string | null;
    typeName?: string | null;
    registration?: string | null;
  } | null;
  lead?: { user?: { fullName?: string | null } | null; code?: string | null } | null;
}

export interface DashboardStop {
  locationName: string;
  lat?: number | null;
  lng?: number | null;
  kind: 'pickup' | 'delivery';
  parcels?: number | null;
  trackingCodes?: string[] | null;
}

export interface Dashboard {
  today?: { earnings?: Amount; pickups?: number | null; deliveries?: number | null } | null;
  nextStop?: {
    kind: string;
    locationName: string;
    trackingCode?: string | null;
    parcels?: number | null;
  } | null;
  stops?: DashboardStop[] | null;
}

interface Named {
  name?: string | null;
}

export interface ParcelAssignment {
  id: string;
  type: string;
  parcel: {
    trackingCode: string;
    originNeighborhood?: Named | null;
    destNeighborhood?: Named | null;
    originKiosk?: Named | null;
    destKiosk?: Named | null;
    originAddress?: string | null;
    destAddress?: string | null;
    originLat?: number | null;
    originLng?: number | null;
    destLat?: number | null;
    destLng?: number | null;
    weight?: number | null;
    containsBatteries?: boolean | null;
    appearanceDescription?: string | null;
  };
  dropOff?: { nodeName?: string | null; pin?: string | null } | null;
}

export interface OutletRef {
  name?: string | null;
  outletCategory?: { id: string | number; code: string; name: string; icon: string } | null;
  neighborhood?: Named | null;
  lat?: number | null;
  lng?: number | null;
}

export interface Customer {
  fullName?: string | null;
  phone?: string | null;
}

export interface OutletRun {
  id: string;
  status: string;
  earning: Amount;
  items?: Array<{ qty: number; itemName: string }> | null;
  kiosk?: OutletRef | null;
  consumer?: Customer | null;
  destNeighborhood?: Named | null;
  deliveryAddress?: string | null;
  destLat?: number | null;
  destLng?: number | null;
  pickupPin?: string | null;
}

export interface DealRun {
  id: string;
  status: string;
  earning: Amount;
  code: string;
  deal?: { title?: string | null } | null;
  outlet?: OutletRef | null;
  consumer?: Customer | null;
  destNeighborhood?: Named | null;
  deliveryAddress?: string | null;
  destLat?: number | null;
  destLng?: number | null;
  pickupPin?: string | null;
}

export interface PartnerDelivery {
  id: string;
  deliveryType: 'agent_delivery' | 'kiosk_pickup' | string;
  pickedUpAt?: string | null;
  items?: Array<{
    id: string;
    qty: number;
    inventory?: {
      name?: string | null;
      warehouse?: {
        name?: string | null;
        address?: string | null;
        lat?: number | null;
        lng?: number | null;
      } | null;
      buyerRequirementIds?: string[] | null;
    } | null;
  }> | null;
  kiosk?: OutletRef | null;
  customer?: Customer | null;
  destNeighborhood?: Named | null;
  deliveryAddress?: string | null;
  deliveryLat?: number | null;
  deliveryLng?: number | null;
  supplierOrders?: Array<{
    id: string;
    code: string;
    status: string;
    supplier?: Named | null;
  }> | null;
}

export interface Agreement {
  summary?: string | null;
  sections?: Array<{ title: string; items: string[] }> | null;
  version: string;
  accepted: boolean;
  acceptedAt?: string | null;
  acceptedVersion?: string | null;
}

export interface AgentIdentity {
  verified: boolean;
  blocked: boolean;
  dueAt?: string | null;
}

export const agentKeys = {
  all: ['agent'] as const,
  profile: ['agent', 'profile'] as const,
  dashboard: ['agent', 'dashboard'] as const,
  offers: ['agent', 'offers'] as const,
  active: ['agent', 'active'] as const,
  shopAvailable: ['agent', 'shop-available'] as const,
  dealAvailable: ['agent', 'deal-available'] as const,
  hqAvailable: ['agent', 'hq-available'] as const,
  shopRuns: ['agent', 'shop-runs'] as const,
  dealRuns: ['agent', 'deal-deliveries'] as const,
  hqDeliveries: ['agent', 'hq-deliveries'] as const,
  earnings: ['agent', 'earnings'] as const,
  agreement: ['agent', 'agreement'] as const,
  identity: ['agent', 'identity'] as const,
  tasks: ['agent', 'campaign', 'tasks'] as const,
  assignmentIdentity: (id: string) => ['agent', 'assignment-identity', id] as const,
};

const PAGE = { page: 1, limit: 20 };
export const OFFERS_QUERY = { ...PAGE, status: 'offered' };
export const ACTIVE_QUERY = { ...PAGE, status: 'accepted' };
const OFFERS_MS = 15_000;
const AVAILABLE_MS = 30_000;
const ACTIVE_PARCELS_MS = 30_000;
const ACTIVE_RUNS_MS = 15_000;

/** Deliveries pay the agent: the dashboard, the earnings and the wallet change. */
const PAID: readonly QueryKey[] = [agentKeys.earnings, agentKeys.dashboard, staffWalletKeys.wallet];

export function useAgentProfile() {
  const api = useApiClient();
  return useQuery(cachedGet<AgentProfile>(api, agentKeys.profile, '/agent/profile'));
}

export function useDashboard(enabled = true) {
  const api = useApiClient();
  return useQuery(cachedGet<Dashboard>(api, agentKeys.dashboard, '/agent/dashboard', enabled));
}

export function useAgreement() {
  const api = useApiClient();
  return useQuery(cachedGet<Agreement>(api, agentKeys.agreement, '/agent/agreement'));
}

export function useAgentIdentity() {
  const api = useApiClient();
  return useQuery(cachedGet<AgentIdentity>(api, agentKeys.identity, '/agent/identity'));
}

/** The campaign task list decides whether the Tasks tab shows for a delivering agent. */
export function useCampaignTasks(enabled: boolean) {
  const api = useApiClient();
  return useQuery({
    ...cachedList<unknown>(
      api,
      agentKeys.tasks,
      '/agent/campaign/tasks',
      undefined,
      undefined,
      enabled,
    ),
    retry: false,
  });
}

/** The four offer lists; `active` says the Active tab is open (its taken lists refresh faster). */
export function useOffers() {
  const api = useApiClient();
  const parcels = useQuery(
    cachedList<ParcelAssignment>(
      api,
      agentKeys.offers,
      '/agent/assignments',
      OFFERS_QUERY,
      OFFERS_MS,
    ),
  );
  const outlet = useQuery(
    cachedList<OutletRun>(
      api,
      agentKeys.shopAvailable,
      '/agent/shop-runs/available',
      PAGE,
      AVAILABLE_MS,
    ),
  );
  const deal = useQuery(
    cachedList<DealRun>(
      api,
      agentKeys.dealAvailable,
      '/agent/deal-deliveries/available',
      PAGE,
      AVAILABLE_MS,
    ),
  );
  const partner = useQuery(
    cachedList<PartnerDelivery>(
      api,
      agentKeys.hqAvailable,
      '/agent/hq-deliveries/available',
      PAGE,
      AVAILABLE_MS,
    ),
  );
  return { parcels, outlet, deal, partner };
}

export function useTakenJobs(onActiveTab: boolean) {
  const api = useApiClient();
  const parcels = useQuery(
    cachedList<ParcelAssignment>(
      api,
      agentKeys.active,
      '/agent/assignments',
      ACTIVE_QUERY,
      onActiveTab ? ACTIVE_PARCELS_MS : undefined,
    ),
  );
  const refresh = onActiveTab ? ACTIVE_RUNS_MS : undefined;
  const outlet = useQuery(
    cachedList<OutletRun>(api, agentKeys.shopRuns, '/agent/shop-runs', PAGE, refresh),
  );
  const deal = useQuery(
    cachedList<DealRun>(api, agentKeys.dealRuns, '/agent/deal-deliveries', PAGE, refresh),
  );
  const partner = useQuery(
    cachedList<PartnerDelivery>(api, agentKeys.hqDeliveries, '/agent/hq-deliveries', PAGE, refresh),
  );
  return { parcels, outlet, deal, partner };
}

export function useAssignmentIdentity(id: string) {
  const api = useApiClient();
  return useQuery(
    cachedGet<IdRequirement>(
      api,
      agentKeys.assignmentIdentity(id),
      `/agent/assignments/${encodeURIComponent(id)}/identity`,
    ),
  );
}

const path = (base: string, id: string, action: string) =>
  `${base}/${encodeURIComponent(id)}/${action}`;

export function useSetDuty() {
  return useMutate(
    (api, onDuty: boolean) => api.patch('/agent/duty', { isOnDuty: onDuty, isOnline: onDuty }),
    // Offers depend on duty, so they are asked again at once.
    [
      agentKeys.profile,
      agentKeys.offers,
      agentKeys.shopAvailable,
      agentKeys.dealAvailable,
      agentKeys.hqAvailable,
    ],
  );
}

export function useSetWeightLimit() {
  return useMutate(
    (api, maxWeightKg: number) => api.patch('/agent/weight-limit', { maxWeightKg }),
    [agentKeys.profile],
  );
}

export function useAcceptAgreement() {
  return useMutate(
    (api, version: string) => api.post('/agent/agreement/accept', { version }),
    [agentKeys.agreement, agentKeys.profile],
  );
}

export type OfferKind = 'parcel' | 'outlet' | 'deal' | 'partner';

const OFFER_ACTIONS: Record<
  OfferKind,
  { base: string; take: string; pass: string; keys: readonly QueryKey[] }
> = {
  parcel: {
    base: '/agent/assignments',
    take: 'accept',
    pass: 'decline',
    keys: [agentKeys.offers, agentKeys.active, agentKeys.dashboard],
  },
  outlet: {
    base: '/agent/shop-runs',
    take: 'claim',
    pass: 'pass',
    keys: [agentKeys.shopAvailable, agentKeys.shopRuns, agentKeys.dashboard],
  },
  deal: {
    base: '/agent/deal-deliveries',
    take: 'claim',
    pass: 'pass',
    keys: [agentKeys.dealAvailable, agentKeys.dealRuns, agentKeys.dashboard],
  },
  partner: {
    base: '/agent/hq-deliveries',
    take: 'accept',
    pass: 'pass',
    keys: [agentKeys.hqAvailable, agentKeys.hqDeliveries, agentKeys.dashboard],
  },
};

/** Taking or passing an offer of one kind. */
export function useOfferAnswer(kind: OfferKind) {
  const action = OFFER_ACTIONS[kind];
  return useMutate(
    (api, input: { id: string; take: boolean }) =>
      api.post(path(action.base, input.id, input.take ? action.take : action.pass), {}),
    action.keys,
  );
}

export function useParcelHandover() {
  return useMutate(
    (
      api,
      input: {
        id: string;
        step: 'pickup' | 'deliver';
        pin: string;
        idNumber?: string;
        idName?: string;
      },
    ) => {
      const { id, step, ...body } = input;
      return api.post(path('/agent/assignments', id, step), body);
    },
    [agentKeys.active, ...PAID],
  );
}

export function useRunDelivery(kind: 'outlet' | 'deal') {
  const base = kind === 'outlet' ? '/agent/shop-runs' : '/agent/deal-deliveries';
  const keys =
    kind === 'outlet'
      ? [agentKeys.shopRuns, agentKeys.shopAvailable]
      : [agentKeys.dealRuns, agentKeys.dealAvailable];
  return useMutate(
    (api, input: { id: string; pin: string }) =>
      api.post(path(base, input.id, 'deliver'), { pin: input.pin }),
    [...keys, ...PAID],
  );
}

export function useConsumeSupplierOrder() {
  return useMutate(
    (api, input: { supplierOrderId: string; pickupCode: string }) =>
      api.post('/agent/supplier-orders/consume', input),
    [agentKeys.hqDeliveries],
  );
}

export function usePartnerPickup() {
  return useMutate(
    (api, id: string) => api.post(path('/agent/hq-deliveries', id, 'pickup'), {}),
    [agentKeys.hqDeliveries, agentKeys.dashboard],
  );
}

export function usePartnerDropoff() {
  return useMutate(
    (api, input: { id: string; pin?: string; recipientIsAdult?: boolean }) => {
      const { id, ...body } = input;
      return api.post(path('/agent/hq-deliveries', id, 'dropoff'), body);
    },
    [agentKeys.hqDeliveries, ...PAID],
  );
}
