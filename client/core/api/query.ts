import {
  QueryClient,
  queryOptions,
  useMutation,
  useQuery,
  useQueryClient,
  type QueryKey,
  type UseMutationOptions,
} from '@tanstack/react-query';
import type { ApiClient, QueryParams } from './api-client';
import { useApiClient } from './api-context';

export const FRESH_MS = 30_000;
/** Reference data under "geo" keys (countries, places) barely changes. */
export const GEO_FRESH_MS = 24 * 60 * 60 * 1000;

/** The shared query cache: one retry, no refetch on focus, 30 s fresh, "geo" keys a day. */
export function createQueryClient(): QueryClient {
  const queryClient = new QueryClient({
    defaultOptions: {
      queries: { retry: 1, refetchOnWindowFocus: false, staleTime: FRESH_MS },
    },
  });
  // Kept as long as they stay fresh, so a day-old list is not fetched again after a few minutes.
  queryClient.setQueryDefaults(['geo'], { staleTime: GEO_FRESH_MS, gcTime: GEO_FRESH_MS });
  return queryClient;
}

/** A cached read of `get(path)` under `key`. */
export function cachedGet<T>(
  api: ApiClient,
  key: QueryKey,
  path: string,
  enabled = true,
  refetchInterval?: number,
) {
  return queryOptions({
    queryKey: key,
    queryFn: () => api.get<T>(path),
    enabled,
    refetchInterval,
  });
}

/** A cached paged read of `list(path, query)`; the query object is the last key part. */
export function cachedList<T>(
  api: ApiClient,
  key: QueryKey,
  path: string,
  query?: QueryParams,
  refetchInterval?: number,
  enabled = true,
) {
  return queryOptions({
    queryKey: query ? [...key, query] : key,
    queryFn: () => api.list<T>(path, query),
    enabled,
    refetchInterval,
  });
}

export function useCachedGet<T>(
  key: QueryKey,
  path: string,
  enabled = true,
  refetchInterval?: number,
) {
  const api = useApiClient();
  return useQuery(cachedGet<T>(api, key, path, enabled, refetchInterval));
}

export function useCachedList<T>(
  key: QueryKey,
  path: string,
  query?: QueryParams,
  refetchInterval?: number,
  enabled = true,
) {
  const api = useApiClient();
  return useQuery(cachedList<T>(api, key, path, query, refetchInterval, enabled));
}

/**
 * Marks stale every cached read whose key begins with one of `keys`; the ones on screen are
 * fetched again. Resolves when those refetches have ended.
 */
export async function invalidateKeys(queryClient: QueryClient, keys: readonly QueryKey[]) {
  await Promise.all(keys.map((queryKey) => queryClient.invalidateQueries({ queryKey })));
}

export type MutateOptions<R, I> = Omit<UseMutationOptions<R, Error, I>, 'mutationFn'>;

/** Mutation options: run `operation`, then invalidate the listed key prefixes. */
export function mutate<R, I = void>(
  api: ApiClient,
  queryClient: QueryClient,
  operation: (api: ApiClient, input: I) => Promise<R>,
  invalidate: readonly QueryKey[],
  options: MutateOptions<R, I> = {},
): UseMutationOptions<R, Error, I> {
  return {
    ...options,
    mutationFn: (input: I) => operation(api, input),
    onSuccess: async (...args) => {
      await invalidateKeys(queryClient, invalidate);
      await options.onSuccess?.(...args);
    },
  };
}

export function useMutate<R, I = void>(
  operation: (api: ApiClient, input: I) => Promise<R>,
  invalidate: readonly QueryKey[],
  options?: MutateOptions<R, I>,
) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  return useMutation(mutate(api, queryClient, operation, invalidate, options));
}
