import type { ApiClient } from '../api/api-client';
import { useCachedGet, useCachedList } from '../api/query';
import type { Meter } from './counter-settings-rules';

// The counter account's own settings: where it stands, its paid capacity and its team.

export interface OutletPlace {
  username?: string | null;
  neighborhood?: { id: string; name?: string | null } | null;
  pendingNeighborhood?: { name?: string | null; town?: { name?: string | null } | null } | null;
}

export interface SubscriptionPlan {
  id: string;
  kind: 'storage' | 'team' | 'territory';
  name: string;
  units: number;
  price: number;
  billingPeriod: string;
}

export interface SubscriptionState {
  storage: Meter;
  team: Meter;
  territory: Meter & {
    county: { id: string; name: string; townCount: number };
    towns: Array<{ id: string; name: string }>;
    serveRadiusKm: number;
  };
  walletBalance: number;
  plans: SubscriptionPlan[];
}

export interface RetailerTeamMember {
  userRoleId: string;
  userId: string;
  name?: string | null;
  username?: string | null;
  role?: string | null;
  online?: boolean;
  lastSeenAt?: string | null;
}

export interface Town {
  id: string;
  label: string;
  regionId?: string | null;
}

export const counterAccountKeys = {
  me: ['kiosk', 'me'] as const,
  neighborhoods: ['geo', 'neighborhoods'] as const,
  towns: ['geo', 'towns'] as const,
  subscription: ['kiosk', 'subscription'] as const,
  team: ['kiosk', 'team'] as const,
};

export function useOutletPlace() {
  return useCachedGet<OutletPlace>(counterAccountKeys.me, '/kiosk/me');
}

export function useNeighborhoodOptions() {
  return useCachedGet<Array<{ id: string; label: string }>>(
    counterAccountKeys.neighborhoods,
    '/geo/neighborhoods',
  );
}

export function useTowns(enabled: boolean) {
  return useCachedList<Town>(counterAccountKeys.towns, '/geo/towns', undefined, undefined, enabled);
}

export function useSubscription() {
  return useCachedGet<SubscriptionState>(counterAccountKeys.subscription, '/kiosk/subscription');
}

export function useRetailerTeam() {
  return useCachedGet<RetailerTeamMember[]>(counterAccountKeys.team, '/kiosk/team');
}

export const saveNeighborhood = (api: ApiClient, neighborhoodId: string) =>
  api.patch<OutletPlace>('/kiosk/me', { neighborhoodId });

export const subscribe = (api: ApiClient, input: { planId: string; payVia: string }) =>
  api.post<{ instructions?: string | null; simulated?: boolean }>('/kiosk/subscription', input);

export const addTown = (api: ApiClient, townId: string) =>
  api.post('/kiosk/subscription/territory', { townId });

export const removeTown = (api: ApiClient, townId: string) =>
  api.del(`/kiosk/subscription/territory/${encodeURIComponent(townId)}`);

export const inviteMember = (api: ApiClient, input: { username: string; pin: string }) =>
  api.post('/kiosk/team', input);

export const removeMember = (api: ApiClient, userRoleId: string) =>
  api.del(`/kiosk/team/${encodeURIComponent(userRoleId)}`);
