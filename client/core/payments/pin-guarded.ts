import { useQueryClient, type QueryKey } from '@tanstack/react-query';
import { useCallback } from 'react';
import type { ApiClient } from '../api/api-client';
import { useApiClient } from '../api/api-context';
import { invalidateKeys } from '../api/query';

/**
 * A write that carries the account PIN. It is sent as a plain request rather than through the
 * mutation cache, which would keep its input (the PIN) in memory after the request; on success
 * the named key prefixes are marked stale as any mutation would. Callers pass module-level
 * constants, so the returned function stays the same.
 */
export function usePinGuardedWrite<R, I>(
  operation: (api: ApiClient, input: I) => Promise<R>,
  invalidate: readonly QueryKey[],
): (input: I) => Promise<R> {
  const api = useApiClient();
  const queryClient = useQueryClient();
  return useCallback(
    async (input: I) => {
      const answer = await operation(api, input);
      await invalidateKeys(queryClient, invalidate);
      return answer;
    },
    [api, queryClient, operation, invalidate],
  );
}
