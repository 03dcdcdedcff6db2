import { useQuery } from '@tanstack/react-query';
import type { ApiClient } from '../core/api/api-client';
import { useApiClient } from '../core/api/api-context';
import { cachedGet } from '../core/api/query';
import type { Amount } from '../core/formats/money';

export interface CampaignProduct {
  id: string;
  name: string;
  sku?: string | null;
  batchSize?: number | null;
  retailerCashbackPerBatch?: Amount;
  kioskCashbackPerBatch?: Amount;
  pointsPerUnit?: number | null;
  imageUrl?: string | null;
  category?: string | { name?: string | null } | null;
  description?: string | null;
}

export interface Campaign {
  id: string;
  name: string;
  manufacturer?: { name?: string | null } | null;
  endDate?: string | null;
  products?: CampaignProduct[] | null;
}

export const campaignKeys = {
  all: ['kiosk', 'campaigns'] as const,
};

export const CAMPAIGNS_PATH = '/kiosk/campaigns';

export function campaignsQuery(api: ApiClient) {
  return cachedGet<Campaign[]>(api, campaignKeys.all, CAMPAIGNS_PATH);
}

export function useCampaigns() {
  const api = useApiClient();
  return useQuery(campaignsQuery(api));
}
