import { useQuery } from '@tanstack/react-query';
import { useApiClient } from '../core/api/api-context';
import { cachedGet } from '../core/api/query';

export interface TeamMember {
  userRoleId: string;
  userId: string;
  name?: string | null;
  username?: string | null;
  role?: string | null;
  online?: boolean;
  lastSeenAt?: string | null;
}

export const teamKeys = {
  all: ['kiosk', 'team'] as const,
};

export function useKioskTeam() {
  const api = useApiClient();
  return useQuery(cachedGet<TeamMember[]>(api, teamKeys.all, '/kiosk/team'));
}
