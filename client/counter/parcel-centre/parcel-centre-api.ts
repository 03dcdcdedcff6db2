import type { ApiClient } from '../../core/api/api-client';
import { useCachedGet } from '../../core/api/query';
import type { IdRequirement } from '../../core/identity/id-check';

export interface ParcelCentreState {
  status: 'approved' | 'pending' | 'declined' | 'none' | string;
  note?: string | null;
  requirements?: {
    images?: boolean;
    idNumber?: boolean;
    idPhoto?: boolean;
    workingHours?: boolean;
  };
  agreement?: {
    title?: string | null;
    summary?: string | null;
    sections?: Array<{ title?: string | null; items?: string[] | null }> | null;
    version?: string | null;
  } | null;
}

export interface InboundParcel {
  id: string;
  trackingCode: string;
  receiverName?: string | null;
  receiverPhone?: string | null;
  weight?: number | null;
  status?: string | null;
}

export const parcelCentreKeys = {
  state: ['kiosk', 'parcel-center'] as const,
  me: ['kiosk', 'me'] as const,
  inbound: ['kiosk', 'parcels', 'inbound'] as const,
  receiver: (id: string) => ['kiosk', 'parcels', 'receiver', id] as const,
};

export function useParcelCentre() {
  return useCachedGet<ParcelCentreState>(parcelCentreKeys.state, '/kiosk/parcel-center');
}

export function useInbound(enabled: boolean) {
  return useCachedGet<InboundParcel[]>(parcelCentreKeys.inbound, '/kiosk/parcels/inbound', enabled);
}

export function useReceiverIdentity(id: string) {
  return useCachedGet<IdRequirement>(
    parcelCentreKeys.receiver(id),
    `/kiosk/parcels/${encodeURIComponent(id)}/receiver-identity`,
  );
}

export const applyForCentre = (api: ApiClient, body: Record<string, unknown>) =>
  api.post('/kiosk/parcel-center/apply', body);

export const releaseParcel = (
  api: ApiClient,
  input: { id: string; body: Record<string, unknown> },
) => api.post(`/kiosk/parcels/${encodeURIComponent(input.id)}/release`, input.body);

export const requestRider = (api: ApiClient, id: string) =>
  api.post<{ collectionPin?: string | null }>(
    `/kiosk/parcels/${encodeURIComponent(id)}/handover`,
    {},
  );

export const deactivateCentre = (api: ApiClient) => api.post('/kiosk/parcel-center/deactivate', {});
