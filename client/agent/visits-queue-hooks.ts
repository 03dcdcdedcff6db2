import { useCallback, useEffect, useMemo, useSyncExternalStore } from 'react';
import { useApiClient } from '../core/api/api-context';
import { useQueryClient } from '@tanstack/react-query';
import { invalidateKeys } from '../core/api/query';
import { useSession } from '../core/session/session-context';
import { onBackOnline, useOnline } from '../core/startup/connectivity';
import { agentKeys } from './agent-api';
import { fieldKeys } from './field-api';
import { offlineVisitsQueue } from './offline-visits-queue';

/** The signed-in agent's queued and held visits, and the queue's operations for them. */
export function useVisitsQueue() {
  const queue = offlineVisitsQueue();
  const snapshot = useSyncExternalStore(queue.subscribe, queue.getSnapshot);
  const { profile } = useSession();
  const userId = profile?.id ?? '';
  const api = useApiClient();
  const queryClient = useQueryClient();
  const online = useOnline();

  const sync = useCallback(async () => {
    if (!userId) return;
    const before = queue.readQueue().length;
    await queue.sync(api, userId);
    if (queue.readQueue().length !== before)
      await invalidateKeys(queryClient, [agentKeys.tasks, fieldKeys.visitsAll]);
  }, [api, queryClient, queue, userId]);

  const mine = useMemo(
    () => ({
      queue: snapshot.queue.filter((v) => v.userId === userId),
      held: snapshot.held.filter((v) => v.userId === userId),
    }),
    [snapshot, userId],
  );

  return {
    ...mine,
    userId,
    online,
    syncing: snapshot.syncing,
    sync,
    retry: async (clientKey: string) => {
      await queue.retryHeld(clientKey, api, userId);
      await invalidateKeys(queryClient, [agentKeys.tasks, fieldKeys.visitsAll]);
    },
    discard: (clientKey: string) => queue.discardHeld(clientKey, userId),
    queuedFor: (taskId: string) => mine.queue.filter((v) => v.taskId === taskId),
  };
}

/** Sends waiting visits when a view opens while online and whenever the system is back online. */
export function useSyncOnOpen(sync: () => Promise<void>) {
  useEffect(() => {
    void sync();
    return onBackOnline(() => void sync());
  }, [sync]);
}
