import type { QueryKey } from '@tanstack/react-query';
import type { ApiClient } from '../api/api-client';
import type { SavedDay, WeekHours } from './hours-rules';

export const KIOSK_HOURS_PATH = '/kiosk/opening-hours';

export const hoursKeys = {
  kiosk: ['kiosk', 'opening-hours'] as const,
};

export function saveHours(api: ApiClient, path: string, days: SavedDay[]): Promise<WeekHours> {
  return api.put<WeekHours>(path, { days });
}

export type HoursSource = { path: string; key: QueryKey };
