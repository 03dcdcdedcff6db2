import type { ApiClient } from '../../core/api/api-client';
import { useCachedGet, useCachedList, useMutate } from '../../core/api/query';
import type { CardDetails } from '../../core/payments/card-rules';
import { paymentMethodKeys } from '../../core/payments/payments-api';
import { usePinGuardedWrite } from '../../core/payments/pin-guarded';
import { pointsKeys } from './points-api';

export interface TokenClaim {
  id: string;
  token?: { product?: { name?: string | null } | null } | null;
  points: number;
  at?: string;
}

export interface ClaimAnswer {
  points: number;
  product?: string | null;
  kesValue?: number | string | null;
}

export interface Referral {
  code: string;
  referredCount: number;
  pointsEarned: number;
}

export interface PartnerPoints {
  partnerId: string;
  partnerName: string;
  balance: number;
}

export interface SponsoredReward {
  beneficiaryId: string;
  rewardId: string;
  title: string;
  sponsor: string;
  frequency: string;
  description?: string | null;
  benefitPoints?: number | null;
  benefitProduct?: string | null;
  benefitProductQty?: number | null;
  restrictionNote?: string | null;
  partner?: { name: string } | null;
  redeemInApp?: boolean;
}

export interface RewardBranch {
  id: string;
  name: string;
  neighborhood?: string | null;
  code?: string | null;
  distanceKm?: number | null;
}

export interface Contact {
  id: string;
  name: string;
  phone: string;
  linkedUserId?: string | null;
}

export const loyaltyKeys = {
  tokenClaims: ['consumer', 'token-claims'] as const,
  referral: ['consumer', 'referral'] as const,
  partnerPoints: ['consumer', 'partner-points'] as const,
  clientRewards: ['consumer', 'client-rewards'] as const,
  branches: (rewardId: string, lat: number, lng: number) =>
    ['consumer', 'client-rewards', rewardId, 'outlets', String(lat), String(lng)] as const,
  contacts: ['me', 'contacts'] as const,
};

export function useTokenClaims() {
  return useCachedList<TokenClaim>(loyaltyKeys.tokenClaims, '/consumer/token-claims');
}

export function useClaimToken() {
  return useMutate(
    (api, code: string) => api.post<ClaimAnswer>('/consumer/token-claims', { code }),
    [loyaltyKeys.tokenClaims, pointsKeys.points, pointsKeys.txns],
  );
}

export function useReferral() {
  return useCachedGet<Referral>(loyaltyKeys.referral, '/consumer/referral');
}

export function usePartnerPoints() {
  return useCachedGet<PartnerPoints[]>(loyaltyKeys.partnerPoints, '/consumer/partner-points');
}

export function useSponsoredRewards() {
  return useCachedGet<SponsoredReward[]>(loyaltyKeys.clientRewards, '/consumer/client-rewards');
}

export function useRedeemSponsored() {
  return useMutate(
    (api, rewardId: string) =>
      api.post<{ points: number }>('/consumer/client-rewards/redeem', { rewardId }),
    [loyaltyKeys.clientRewards, pointsKeys.points, pointsKeys.txns],
  );
}

export function useRewardBranches(rewardId: string, position: { lat: number; lng: number } | null) {
  const lat = position?.lat ?? 0;
  const lng = position?.lng ?? 0;
  return useCachedList<RewardBranch>(
    loyaltyKeys.branches(rewardId, lat, lng),
    `/consumer/client-rewards/${encodeURIComponent(rewardId)}/outlets`,
    { lat, lng },
    undefined,
    position !== null,
  );
}

export function useContacts(enabled = true) {
  return useCachedList<Contact>(
    loyaltyKeys.contacts,
    '/me/contacts',
    { page: 1, limit: 100 },
    undefined,
    enabled,
  );
}

/** Sent as a plain request (see `usePinGuardedWrite`): neither the card nor the PIN is kept. */
function addCard(api: ApiClient, input: { card: CardDetails; pin: string; isDefault: boolean }) {
  return api.post('/me/payment-methods/card', input);
}

const CARD_MARKS = [paymentMethodKeys.all];

export function useAddCard() {
  return usePinGuardedWrite(addCard, CARD_MARKS);
}

export function useMakeDefaultCard() {
  return useMutate(
    (api, id: string) =>
      api.patch(`/me/payment-methods/${encodeURIComponent(id)}`, { isDefault: true }),
    CARD_MARKS,
  );
}

export function useRemoveCard() {
  return useMutate(
    (api, id: string) => api.del(`/me/payment-methods/${encodeURIComponent(id)}`),
    CARD_MARKS,
  );
}
