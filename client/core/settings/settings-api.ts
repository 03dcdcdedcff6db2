import type { ApiClient } from '../api/api-client';
import { useCachedGet } from '../api/query';

// The settings screen's reads and writes against the platform.

export interface NotificationPrefs {
  in_app: boolean;
  push: boolean;
  sms: boolean;
}

export type NotificationChannel = keyof NotificationPrefs;

export interface DeviceRecord {
  id: string;
  label: string;
  current: boolean;
  lastSeenAt: string;
  biometric?: boolean;
}

export interface LegalSection {
  title: string;
  items: string[];
}

export interface LegalDocument {
  title: string;
  summary: string;
  version: string;
  sections: LegalSection[];
}

export type AgreementName = 'terms' | 'privacy';

export interface Message {
  message?: string;
}

export const settingsKeys = {
  notificationPrefs: ['me', 'notification-prefs'] as const,
  devices: ['my-devices'] as const,
  consumerProfile: ['consumer', 'profile'] as const,
  outlet: ['kiosk', 'me'] as const,
  addresses: ['consumer', 'addresses'] as const,
  agreement: (name: AgreementName) => ['agreement', name] as const,
};

export function useNotificationPrefs() {
  return useCachedGet<NotificationPrefs>(settingsKeys.notificationPrefs, '/me/notification-prefs');
}

export function setNotificationChannel(
  api: ApiClient,
  channel: NotificationChannel,
  on: boolean,
): Promise<NotificationPrefs> {
  return api.put<NotificationPrefs>('/me/notification-prefs', { [channel]: on });
}

export function useMyDevices() {
  return useCachedGet<{ devices?: DeviceRecord[] }>(settingsKeys.devices, '/me/devices');
}

export function useConsumerProfile(enabled: boolean) {
  return useCachedGet<{ username?: string | null }>(
    settingsKeys.consumerProfile,
    '/consumer/profile',
    enabled,
  );
}

export function useOutletAccount(enabled: boolean) {
  return useCachedGet<{ username?: string | null }>(settingsKeys.outlet, '/kiosk/me', enabled);
}

export function useAgreement(name: AgreementName) {
  return useCachedGet<LegalDocument>(settingsKeys.agreement(name), `/agreements/${name}`);
}

export function useSavedAddresses(enabled: boolean) {
  return useCachedGet<unknown>(settingsKeys.addresses, '/consumer/addresses', enabled);
}

/** The uploaded picture's address, as the platform hands it out. */
export async function uploadAvatar(
  api: ApiClient,
  picture: Blob,
  onProgress: (fraction: number) => void,
): Promise<string> {
  const file = new File([picture], 'profile.jpg', { type: 'image/jpeg' });
  const answer = await api.upload<{ url: string }>('/media/avatar', file, {}, {}, { onProgress });
  return answer.url;
}

// PIN-bearing writes go straight through the client, never through the mutation cache, which
// would keep their input after the request.

export function freezeAccount(api: ApiClient, pin: string): Promise<Message> {
  return api.post<Message>('/me/freeze', { pin });
}

export function closeAccount(api: ApiClient, pin: string): Promise<Message> {
  return api.del<Message>('/me', { pin });
}

export function changePin(api: ApiClient, otp: string, newPin: string): Promise<Message> {
  return api.put<Message>('/me/pin', { otp, newPin });
}
