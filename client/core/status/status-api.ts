import { useQuery, type QueryKey } from '@tanstack/react-query';
import type { ApiClient } from '../api/api-client';
import { useApiClient } from '../api/api-context';
import { cachedGet } from '../api/query';
import type { StatusOutlet, StatusPost } from './status-types';

export const statusKeys = {
  outlet: (kioskId: string) => ['kiosks', kioskId, 'status'] as const,
  reel: (subject: string, id: string) => ['status', 'reel', subject, id] as const,
  shared: (id: string) => ['status', 'shared', id] as const,
};

/** Every cached list that may hold `post`: its outlet's, the item reels and the feeds. */
export function statusListKeys(post: StatusPost): QueryKey[] {
  return [
    ...(post.outlet ? [statusKeys.outlet(post.outlet.id)] : []),
    ['status'],
    ['consumer', 'status'],
  ];
}

function items(answer: { items?: unknown } | null | undefined): StatusPost[] {
  return Array.isArray(answer?.items) ? (answer.items as StatusPost[]) : [];
}

/** The posts of one pane: an outlet's or an item's; nothing to fetch for given posts. */
export function usePanePosts(
  fetch:
    { type: 'outlet'; kioskId: string } | { type: 'subject'; subject: string; id: string } | null,
  enabled: boolean,
) {
  const api = useApiClient();
  const outlet = useQuery({
    ...cachedGet<{ items?: StatusPost[]; outlet?: StatusOutlet }>(
      api,
      statusKeys.outlet(fetch?.type === 'outlet' ? fetch.kioskId : ''),
      `/kiosks/${encodeURIComponent(fetch?.type === 'outlet' ? fetch.kioskId : '')}/status`,
      enabled && fetch?.type === 'outlet',
    ),
    select: items,
  });
  const subject = useQuery({
    ...cachedGet<{ items?: StatusPost[] }>(
      api,
      statusKeys.reel(
        fetch?.type === 'subject' ? fetch.subject : '',
        fetch?.type === 'subject' ? fetch.id : '',
      ),
      fetch?.type === 'subject'
        ? `/status/reel/${encodeURIComponent(fetch.subject)}/${encodeURIComponent(fetch.id)}`
        : '/status/reel',
      enabled && fetch?.type === 'subject',
    ),
    select: items,
  });
  return fetch?.type === 'outlet' ? outlet : subject;
}

export function useSharedPost(id: string) {
  const api = useApiClient();
  return useQuery(
    cachedGet<StatusPost>(api, statusKeys.shared(id), `/status/${encodeURIComponent(id)}`),
  );
}

export function markSeen(api: ApiClient, id: string): Promise<unknown> {
  return api.post(`/status/${encodeURIComponent(id)}/seen`, { watched: true });
}

export function setLike(api: ApiClient, id: string, liked: boolean): Promise<{ likes?: unknown }> {
  const path = `/status/${encodeURIComponent(id)}/like`;
  return liked ? api.post(path) : api.del(path);
}
