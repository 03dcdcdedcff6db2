import { useQuery } from '@tanstack/react-query';
import type { QueryParams } from '../core/api/api-client';
import { useApiClient } from '../core/api/api-context';
import { cachedGet, cachedList, useMutate } from '../core/api/query';
import type { Amount } from '../core/formats/money';
import { agentKeys } from './agent-api';
import type { Bucket, Compensation } from './field-rules';
import type { VisitFix } from './offline-visits-queue';

interface Named {
  name?: string | null;
}

export interface CampaignTask {
  id: string;
  bucket: Bucket;
  campaign: {
    name: string;
    manufacturer?: { name?: string | null; logoUrl?: string | null } | null;
  };
  town?: Named | null;
  zones?: Array<{ neighborhood: { id: string; name: string } }> | null;
  startsAt: string;
  endsAt: string;
  overdue?: boolean;
  recordingOpen?: boolean;
  targetRetailerCount: number;
  uniqueRetailers: number;
  remaining?: number;
  progressPercent: number;
  visitsPendingReview?: number;
  earnedAmount?: Amount;
  compensation?: Compensation | null;
  canSell?: boolean;
  supplier?: Named | null;
  products?: TaskProduct[] | null;
  briefing?: string | null;
  evidence?: {
    requirePhoto?: boolean;
    requireRetailerPin?: boolean;
    requireRetailerConfirmation?: boolean;
    verificationLevel?: string | null;
  } | null;
}

export interface TaskProduct {
  id: string;
  unitPrice?: number | string | null;
  campaignProduct: {
    id: string;
    product: {
      name: string;
      sku?: string | null;
      imageUrl?: string | null;
      kioskCashbackPerBatch?: Amount;
    };
  };
}

export interface CampaignVisit {
  id: string;
  status: string;
  verification?: string | null;
  kiosk?: { id: string; name: string } | null;
  prospect?: { id: string; name: string } | null;
  startedAt: string;
  outcome?: string | null;
}

export interface AreaShop {
  id: string;
  name: string;
  code?: string | null;
  username?: string | null;
  outletCategory?: { icon?: string | null; name?: string | null } | null;
  neighborhood?: Named | null;
  visitedOnCampaign?: number | null;
}

export interface VehicleRecord {
  id: string;
  status: 'pending' | 'verified' | 'rejected' | 'retired';
  isActive: boolean;
  vehicleType?: { name?: string | null; silhouette?: string | null } | null;
  brand?: Named | null;
  model?: Named | null;
  modelOther?: string | null;
  color?: string | null;
  registration?: string | null;
  rejectionReason?: string | null;
}

export interface Vehicles {
  current?: {
    silhouette?: string | null;
    description?: string | null;
    typeName?: string | null;
    registration?: string | null;
    verified?: boolean;
  } | null;
  vehicles?: VehicleRecord[] | null;
}

export interface VehicleType {
  id: string;
  name: string;
  silhouette: string;
  maxWeightKg?: number | null;
  requiresRegistration?: boolean;
  requiresLogbook?: boolean;
}

export interface VehicleCatalog {
  types: VehicleType[];
  brands: Array<{ id: string; name: string }>;
  models: Array<{ id: string; label: string; brandId: string; vehicleTypeId: string | null }>;
}

export interface Earnings {
  summary?: { total?: Amount } | null;
  lines?: Array<{
    id: string;
    feeType: string;
    amount: Amount;
    parcel?: { trackingCode?: string | null } | null;
  }> | null;
  fieldTeam?: {
    commissionTotal?: Amount;
    overrideTotal?: Amount;
    lines?: Array<{
      id: string;
      kind: string;
      amount: Amount;
      kiosk?: Named | null;
      product?: Named | null;
    }> | null;
  } | null;
}

export interface Team {
  summary?: {
    overrideEarned?: Amount;
    ownCommission?: Amount;
    teamSize?: number | null;
    teamKiosksOnboarded?: number | null;
  } | null;
  members?: Array<{
    id: string;
    name: string;
    code: string;
    functions?: string[] | null;
    status: string;
    kiosksOnboarded?: number | null;
    redemptionVolume?: Amount;
    myOverride?: Amount;
  }> | null;
}

export interface Onboarding {
  id: string;
  kiosk?: Named | null;
  kioskName?: string | null;
  status: string;
  feeStatus?: string | null;
  rejectionReason?: string | null;
}

export interface Wholesaler {
  id: string;
  name: string;
  neighborhood?: Named | null;
  contactPhone?: string | null;
  approvalStatus: 'pending' | 'approved' | 'rejected';
  rejectionReason?: string | null;
  products?: Array<{
    product?: { id?: string | null; name?: string | null } | null;
    status: string;
  }> | null;
}

export interface Campaign {
  id: string;
  name: string;
  manufacturer?: Named | null;
  endDate?: string | null;
  products?: Array<{
    id: string;
    name: string;
    sku?: string | null;
    batchSize?: number | null;
    retailerCashbackPerBatch?: Amount;
    kioskCashbackPerBatch?: Amount;
    pointsPerUnit?: number | null;
  }> | null;
}

export interface StockPoll {
  id: string;
  wholesaler?: { name?: string | null; neighborhood?: Named | null } | null;
  campaign?: { name?: string | null; products?: Named[] | null } | null;
  answer?: 'yes' | 'no' | null;
  dueAgain?: boolean | null;
  remindAt?: string | null;
  lockedForMe?: boolean | null;
  assignedAgent?: {
    id?: string | null;
    code?: string | null;
    user?: { fullName?: string | null } | null;
  } | null;
  answeredByAgent?: {
    id?: string | null;
    code?: string | null;
    functions?: string[] | null;
  } | null;
}

export const fieldKeys = {
  visits: (taskId: string) => ['agent', 'campaign', 'visits', taskId] as const,
  visitsAll: ['agent', 'campaign', 'visits'] as const,
  retailers: (taskId: string) => ['agent', 'campaign', 'retailers', taskId] as const,
  vehicles: ['agent', 'vehicles'] as const,
  catalog: ['vehicle-catalog'] as const,
  team: ['agent', 'team'] as const,
  regions: ['geo', 'regions'] as const,
  neighborhoods: ['geo', 'neighborhoods'] as const,
  onboardings: ['agent', 'onboardings'] as const,
  wholesalers: ['agent', 'wholesalers'] as const,
  campaigns: ['agent', 'campaigns'] as const,
  polls: ['agent', 'polls'] as const,
};

export const ONBOARDINGS_QUERY = { page: 1, limit: 30 };

export function useTasks() {
  const api = useApiClient();
  return useQuery(cachedList<CampaignTask>(api, agentKeys.tasks, '/agent/campaign/tasks'));
}

export function useTaskVisits(taskId: string) {
  const api = useApiClient();
  return useQuery(
    cachedList<CampaignVisit>(api, fieldKeys.visits(taskId), '/agent/campaign/visits', {
      taskId,
    }),
  );
}

export function useAreaShops(taskId: string, search: string, unvisited: boolean) {
  const api = useApiClient();
  const query: QueryParams = { page: 1, limit: 50 };
  if (search.trim() !== '') query.search = search.trim();
  if (unvisited) query.unvisited = 'true';
  return useQuery(
    cachedList<AreaShop>(
      api,
      fieldKeys.retailers(taskId),
      `/agent/campaign/tasks/${encodeURIComponent(taskId)}/retailers`,
      query,
    ),
  );
}

const visitKeys = (taskId: string) => [fieldKeys.visits(taskId), agentKeys.tasks];

export function useStartVisit(taskId: string) {
  return useMutate(
    (
      api,
      input: {
        clientKey: string;
        kioskId?: string;
        prospectId?: string;
        startedAt: string;
        fix?: VisitFix;
        device?: { platform: string; ua: string };
      },
    ) => api.post<CampaignVisit>('/agent/campaign/visits/start', { taskId, ...input }),
    visitKeys(taskId),
  );
}

export function useCancelVisit(taskId: string) {
  return useMutate(
    (api, visitId: string) =>
      api.post(`/agent/campaign/visits/${encodeURIComponent(visitId)}/cancel`, {}),
    visitKeys(taskId),
  );
}

export function useCreateProspect() {
  return useMutate(
    (api, body: Record<string, unknown>) =>
      api.post<{ id: string; possibleDuplicates?: Array<{ name: string; metres: number }> }>(
        '/agent/campaign/prospects',
        body,
      ),
    [],
  );
}

export function useVehicles() {
  const api = useApiClient();
  return useQuery(cachedGet<Vehicles>(api, fieldKeys.vehicles, '/agent/vehicles'));
}

export function useVehicleCatalog() {
  const api = useApiClient();
  return useQuery(cachedGet<VehicleCatalog>(api, fieldKeys.catalog, '/vehicle-catalog'));
}

const VEHICLE_KEYS = [fieldKeys.vehicles, agentKeys.profile];

export function useRegisterVehicle() {
  return useMutate(
    (api, body: Record<string, unknown>) => api.post('/agent/vehicles', body),
    VEHICLE_KEYS,
  );
}

export type VehicleAction = 'use' | 'retire' | 'withdraw' | 'bicycle';

export function useVehicleAction() {
  return useMutate((api, input: { action: VehicleAction; id?: string }) => {
    const id = encodeURIComponent(input.id ?? '');
    switch (input.action) {
      case 'bicycle':
        return api.post('/agent/vehicles/use-bicycle', {});
      case 'withdraw':
        return api.del(`/agent/vehicles/${id}`);
      default:
        return api.post(`/agent/vehicles/${id}/${input.action}`, {});
    }
  }, VEHICLE_KEYS);
}

export function useEarnings() {
  const api = useApiClient();
  return useQuery(cachedGet<Earnings>(api, agentKeys.earnings, '/agent/earnings'));
}

export function useTeam() {
  const api = useApiClient();
  return useQuery(cachedGet<Team>(api, fieldKeys.team, '/agent/team'));
}

export function useRegions(enabled: boolean) {
  const api = useApiClient();
  return useQuery(
    cachedGet<Array<{ id: string; name: string }>>(api, fieldKeys.regions, '/geo/regions', enabled),
  );
}

export function useOnboardAgent() {
  return useMutate(
    (api, body: { phone: string; fullName: string; regionId: string; functions: string[] }) =>
      api.post('/agent/team', body),
    [fieldKeys.team],
  );
}

export function useNeighbourhoods(enabled = true) {
  const api = useApiClient();
  return useQuery(
    cachedGet<Array<{ id: string; name?: string; label: string; lat?: number; lng?: number }>>(
      api,
      fieldKeys.neighborhoods,
      '/geo/neighborhoods',
      enabled,
    ),
  );
}

export function useOnboardings() {
  const api = useApiClient();
  return useQuery(
    cachedList<Onboarding>(api, fieldKeys.onboardings, '/agent/onboardings', ONBOARDINGS_QUERY),
  );
}

export function useOnboardRetailer() {
  return useMutate(
    (api, body: Record<string, unknown>) => api.post('/agent/onboardings', body),
    [fieldKeys.onboardings],
  );
}

export function useWholesalers() {
  const api = useApiClient();
  return useQuery(cachedGet<Wholesaler[]>(api, fieldKeys.wholesalers, '/agent/wholesalers'));
}

export function useOnboardWholesaler() {
  return useMutate(
    (api, body: Record<string, unknown>) => api.post('/agent/wholesalers', body),
    [fieldKeys.wholesalers],
  );
}

export function useProposeProducts() {
  return useMutate(
    (api, input: { id: string; productIds: string[] }) =>
      api.post(`/agent/wholesalers/${encodeURIComponent(input.id)}/products`, {
        productIds: input.productIds,
      }),
    [fieldKeys.wholesalers],
  );
}

export function useCampaigns(enabled = true) {
  const api = useApiClient();
  return useQuery(cachedGet<Campaign[]>(api, fieldKeys.campaigns, '/agent/campaigns', enabled));
}

export function usePolls() {
  const api = useApiClient();
  return useQuery(cachedGet<StockPoll[]>(api, fieldKeys.polls, '/agent/polls'));
}

export function useAnswerPoll() {
  return useMutate(
    (api, input: { id: string; answer: 'yes' | 'no' }) =>
      api.post(`/agent/polls/${encodeURIComponent(input.id)}/answer`, { answer: input.answer }),
    [fieldKeys.polls],
  );
}
