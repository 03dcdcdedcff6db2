import type { ApiClient } from '../api/api-client';
import { useCachedGet, useMutate } from '../api/query';

export type IdentityStatus = 'not_submitted' | 'pending' | 'verified' | 'rejected';
export type DocumentType = 'national_id' | 'passport' | 'alien_id';

export const DOCUMENT_TYPES: ReadonlyArray<{ value: DocumentType; label: string }> = [
  { value: 'national_id', label: 'National ID' },
  { value: 'passport', label: 'Passport' },
  { value: 'alien_id', label: 'Foreign national certificate' },
];

/** The user's own identity check, as GET /me/identity answers it. */
export interface IdentityState {
  status: IdentityStatus | string;
  documentType?: DocumentType | string | null;
  documentName?: string | null;
  documentLabel?: string | null;
  documentNumberMasked?: string | null;
  submittedAt?: string | null;
  reviewedAt?: string | null;
  counterCheckedAt?: string | null;
  rejectionReason?: string | null;
  requestedAt?: string | null;
  requestReason?: string | null;
}

export const identityKeys = {
  mine: ['me', 'identity'] as const,
};

/** What a new identity submission changes elsewhere: the agent's and the counter's gates. */
export const IDENTITY_SENT_STALE = [
  identityKeys.mine,
  ['agent', 'identity'],
  ['kiosk', 'profile'],
  ['kiosk', 'parcel-center'],
] as const;

/** Usage: `const { data: identity } = useIdentity();` then `<IdentityStatusLine identity={identity} />`. */
export function useIdentity(enabled = true) {
  return useCachedGet<IdentityState>(identityKeys.mine, '/me/identity', enabled);
}

export interface IdentitySubmission {
  documentType: DocumentType;
  documentNumber: string;
  documentName: string;
  idPicture: File;
  selfie: File;
}

export function sendIdentity(api: ApiClient, submission: IdentitySubmission) {
  return api.upload<IdentityState>(
    '/me/identity',
    submission.idPicture,
    {
      documentType: submission.documentType,
      documentNumber: submission.documentNumber,
      documentName: submission.documentName,
    },
    { selfie: submission.selfie },
  );
}

export function useSendIdentity() {
  return useMutate(sendIdentity, IDENTITY_SENT_STALE);
}
