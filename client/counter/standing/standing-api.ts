import type { ApiClient } from '../../core/api/api-client';
import { useCachedGet } from '../../core/api/query';
import type { Licence } from './standing-rules';

export interface AgreementText {
  title?: string | null;
  summary?: string | null;
  sections?: Array<{ title?: string | null; items?: string[] | null }> | null;
  version?: string | null;
  accepted?: boolean;
  acceptedAt?: string | null;
  acceptedVersion?: string | null;
}

export interface ChecklistEntry {
  licenseType: {
    id: string;
    name: string;
    issuingAuthority?: string | null;
    legalBasis?: string | null;
    description?: string | null;
    hasExpiry?: boolean;
    scope?: string | null;
  };
  license?: Licence | null;
  satisfied?: boolean;
  requirement?: string | null;
  note?: string | null;
}

export interface CompliancePackFull {
  clearance?: {
    applies?: boolean;
    cleared?: boolean;
    hold?: string | null;
    blockers?: Array<{ message?: string | null }> | null;
  } | null;
  category?: { name?: string | null; icon?: string | null; licenseNote?: string | null } | null;
  checklist?: ChecklistEntry[] | null;
  otherDocuments?: Licence[] | null;
  sla?: AgreementText | null;
}

export interface Distributor {
  id: string;
  name: string;
  distanceKm?: number | null;
  neighborhood?: { name?: string | null } | null;
  contactPhone?: string | null;
}

export interface TokenRedemption {
  kioskAmount?: number | string | null;
  cashValue?: number | string | null;
  inventoryBatch?: {
    product?: { name?: string | null } | null;
    campaign?: { name?: string | null } | null;
    unitsTotal?: number | null;
    pointsPool?: number | null;
  } | null;
}

export interface VisitToConfirm {
  id: string;
  campaign?: { name?: string | null; manufacturer?: { name?: string | null } | null } | null;
  startedAt?: string | null;
  agent?: { code?: string | null; user?: { fullName?: string | null } | null } | null;
}

export const standingViewKeys = {
  agreement: ['kiosk', 'agreement'] as const,
  compliance: ['kiosk', 'compliance'] as const,
  campaigns: ['kiosk', 'campaigns'] as const,
  inventory: ['kiosk', 'inventory'] as const,
  tokenClaims: ['kiosk', 'token-claims'] as const,
  visits: ['kiosk', 'campaign-visits'] as const,
  distributors: (productId: string) => ['kiosk', 'wholesalers', 'nearby', productId] as const,
};

export function useAgreementText() {
  return useCachedGet<AgreementText>(standingViewKeys.agreement, '/kiosk/agreement');
}

export function useCompliancePack() {
  return useCachedGet<CompliancePackFull>(standingViewKeys.compliance, '/kiosk/compliance');
}

export function useVisits() {
  return useCachedGet<VisitToConfirm[]>(standingViewKeys.visits, '/kiosk/campaign-visits');
}

export function useDistributors(productId: string) {
  return useCachedGet<Distributor[]>(
    standingViewKeys.distributors(productId),
    `/kiosk/wholesalers/nearby?productId=${encodeURIComponent(productId)}&limit=15`,
  );
}

export const acceptAgreement = (api: ApiClient, version: string) =>
  api.post('/kiosk/agreement/accept', { version });

export const acceptObligations = (api: ApiClient, version: string) =>
  api.post('/kiosk/compliance/sla/accept', { version });

export const redeemToken = (api: ApiClient, input: { code: string; key: string }) =>
  api.post<TokenRedemption>(
    '/kiosk/tokens/redeem',
    { code: input.code },
    { 'Idempotency-Key': input.key },
  );

export const answerVisit = (
  api: ApiClient,
  input: { id: string; response: string; note?: string },
) =>
  api.post(`/kiosk/campaign-visits/${encodeURIComponent(input.id)}/confirm`, {
    response: input.response,
    ...(input.note ? { note: input.note } : {}),
  });

export interface LicenceInput {
  licenseTypeId: string;
  licenseNumber: string;
  holderName: string;
  issuingOffice?: string;
  validFrom?: string;
  validTo?: string;
  images: string[];
}

export const sendLicence = (api: ApiClient, input: { id?: string; body: LicenceInput }) =>
  input.id
    ? api.patch<Licence>(`/kiosk/compliance/licenses/${encodeURIComponent(input.id)}`, input.body)
    : api.post<Licence>('/kiosk/compliance/licenses', input.body);
