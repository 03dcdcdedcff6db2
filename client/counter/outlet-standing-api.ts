import { useQuery } from '@tanstack/react-query';
import { useApiClient } from '../core/api/api-context';
import { cachedGet } from '../core/api/query';

/** The retailer agreement as the platform has it for this counter. */
export interface RetailerAgreement {
  title?: string | null;
  version?: string | null;
  accepted?: boolean;
  acceptedAt?: string | null;
  /** An earlier version the counter accepted, while a newer one waits. */
  acceptedVersion?: string | null;
  [member: string]: unknown;
}

export interface Clearance {
  applies?: boolean;
  cleared?: boolean;
  /** "all": the whole shop is hidden; otherwise only its controlled products. */
  hold?: string | null;
  blockers?: Array<{ message?: string | null }> | null;
}

export interface CompliancePack {
  clearance?: Clearance | null;
  [member: string]: unknown;
}

/** Cache keys of the counter's standing with the platform: its agreement and its licences. */
export const standingKeys = {
  agreement: ['kiosk', 'agreement'] as const,
  compliance: ['kiosk', 'compliance'] as const,
};

export function useRetailerAgreement() {
  const api = useApiClient();
  return useQuery(cachedGet<RetailerAgreement>(api, standingKeys.agreement, '/kiosk/agreement'));
}

export function useCompliance() {
  const api = useApiClient();
  return useQuery(cachedGet<CompliancePack>(api, standingKeys.compliance, '/kiosk/compliance'));
}
