import { useQuery } from '@tanstack/react-query';
import { useApiClient } from '../../core/api/api-context';
import { cachedGet, useMutate } from '../../core/api/query';
import type { PostableProduct } from './status-post-rules';

export interface CounterPost {
  id: string;
  kind?: string | null;
  url?: string | null;
  posterUrl?: string | null;
  durationMs?: number | null;
  item?: { name?: string | null; price?: number | string | null } | null;
  caption?: string | null;
  state?: string | null;
  views?: number | null;
  likes?: number | null;
  expiresAt: string;
}

export interface CounterStatusList {
  items?: CounterPost[] | null;
  maxLive?: number | null;
  maxVideoSeconds?: number | null;
  maxPerProduct?: number | null;
  ttlDays?: number | null;
}

export const counterStatusKeys = {
  all: ['kiosk', 'status'] as const,
  products: ['kiosk', 'status', 'products'] as const,
};

export function useCounterStatus() {
  const api = useApiClient();
  return useQuery(cachedGet<CounterStatusList>(api, counterStatusKeys.all, '/kiosk/status'));
}

/** Asked only while the post sheet is open. */
export function usePostableProducts(enabled: boolean) {
  const api = useApiClient();
  return useQuery(
    cachedGet<PostableProduct[]>(
      api,
      counterStatusKeys.products,
      '/kiosk/status/products',
      enabled,
    ),
  );
}

export interface NewPost {
  file: Blob;
  subjectId: string;
  caption: string;
  poster: Blob | null;
  durationMs: number | null;
}

export function usePostStatus() {
  return useMutate(
    (api, post: NewPost) =>
      api.upload(
        '/kiosk/status',
        post.file,
        {
          subjectId: post.subjectId,
          caption: post.caption.trim() || undefined,
          durationMs: post.durationMs !== null ? String(Math.round(post.durationMs)) : undefined,
        },
        { poster: post.poster },
      ),
    [counterStatusKeys.all],
  );
}

export function useRemovePost() {
  return useMutate(
    (api, id: string) => api.del(`/kiosk/status/${encodeURIComponent(id)}`),
    [counterStatusKeys.all],
  );
}
