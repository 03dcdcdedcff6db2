import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef } from 'react';
import type { ApiClient, ListEnvelope } from '../api/api-client';
import { useApiClient } from '../api/api-context';
import { cachedList, useMutate } from '../api/query';
import { onResume } from '../startup/resume';
import {
  pageAllRead,
  pageWithRead,
  pageWithout,
  pageWithoutRead,
  updateEveryAnswer,
} from './notification-cache';

export interface AppNotification {
  id: string;
  title: string;
  body: string;
  type: string;
  referenceType?: string | null;
  referenceId?: string | null;
  readAt?: string | null;
  createdAt: string;
}

/** The whole envelope of GET /notifications. */
export interface NotificationPage extends ListEnvelope<AppNotification> {
  unreadCount: number;
}

export type NotificationMode = 'all' | 'unread';

export const NOTIFICATIONS_POLL_MS = 30_000;
export const NOTIFICATIONS_PAGE = 20;

export const notificationKeys = {
  all: ['notifications'] as const,
  list: (mode: NotificationMode, limit: number) => ['notifications', 'list', mode, limit] as const,
};

function notificationPath(id: string): string {
  return `/notifications/${encodeURIComponent(id)}`;
}

/** The bell's read: the first page of GET /notifications, polled every 30 seconds. */
export function unreadNotifications(api: ApiClient) {
  return {
    ...cachedList<AppNotification>(
      api,
      notificationKeys.all,
      '/notifications',
      undefined,
      NOTIFICATIONS_POLL_MS,
    ),
    select: (page: ListEnvelope<AppNotification>) => unreadCountOf(page),
  };
}

export function unreadCountOf(page: ListEnvelope<AppNotification> | undefined): number {
  const count = page?.unreadCount;
  return typeof count === 'number' && count > 0 ? count : 0;
}

/** Runs `refetch` each time the window comes back, for reads that must be current on return. */
export function useRefetchOnResume(refetch: () => unknown): void {
  const latest = useRef(refetch);
  useEffect(() => {
    latest.current = refetch;
  });
  useEffect(() => onResume(() => void latest.current()), []);
}

/** The number for the bell: 0 until the first answer. */
export function useUnreadNotifications(): number {
  const api = useApiClient();
  const query = useQuery(unreadNotifications(api));
  useRefetchOnResume(query.refetch);
  return query.data ?? 0;
}

/** One page of the notifications screen, keeping the last answer of the same mode while more load. */
export function useNotificationList(mode: NotificationMode, limit: number) {
  const api = useApiClient();
  const options = cachedList<AppNotification>(
    api,
    notificationKeys.list(mode, limit),
    '/notifications',
    {
      page: 1,
      limit,
      unread: mode === 'unread' ? true : undefined,
    },
  );
  const query = useQuery({
    ...options,
    placeholderData: (previous, previousQuery) =>
      previousQuery?.queryKey[2] === mode ? previous : undefined,
  });
  useRefetchOnResume(query.refetch);
  return {
    ...query,
    page: query.data as NotificationPage | undefined,
  };
}

/**
 * The four changes of the notifications screen. Each shows at once in every cached answer; the
 * request follows, and every notifications read is marked stale afterwards so the bell follows.
 */
export function useNotificationChanges() {
  const queryClient = useQueryClient();
  const invalidate = [notificationKeys.all];
  const refetchAfterFailure = () =>
    void queryClient.invalidateQueries({ queryKey: notificationKeys.all });

  const markRead = useMutate(
    (api, id: string) => api.post<unknown>(`${notificationPath(id)}/read`),
    invalidate,
  );
  const remove = useMutate((api, id: string) => api.del<unknown>(notificationPath(id)), invalidate);
  const readAll = useMutate((api) => api.post<unknown>('/notifications/read-all'), invalidate);
  const clearRead = useMutate(
    (api) => api.request<unknown>('DELETE', '/notifications', { query: { scope: 'read' } }),
    invalidate,
  );

  /**
   * A poll already on its way must not put back what the person just changed, so it is
   * cancelled (and its revert settled) before the change is written into the cache.
   */
  const optimistic = async (change: (page: NotificationPage) => NotificationPage) => {
    await queryClient.cancelQueries({ queryKey: notificationKeys.all });
    updateEveryAnswer(queryClient, change);
  };

  return {
    async markRead(item: AppNotification, now = new Date().toISOString()) {
      await optimistic((page) => pageWithRead(page, item, now));
      markRead.mutate(item.id, { onError: refetchAfterFailure });
    },
    async dismiss(item: AppNotification) {
      await optimistic((page) => pageWithout(page, item));
      remove.mutate(item.id, { onError: refetchAfterFailure });
    },
    async markAllRead(now = new Date().toISOString()) {
      await optimistic((page) => pageAllRead(page, now));
      readAll.mutate(undefined, { onError: refetchAfterFailure });
    },
    /** Resolves when the platform has removed the read notices; rejects with its error. */
    async clearRead() {
      await clearRead.mutateAsync(undefined);
      updateEveryAnswer(queryClient, pageWithoutRead);
    },
    clearing: clearRead.isPending,
  };
}
