import { useQuery } from '@tanstack/react-query';
import { useEffect } from 'react';
import { useApiClient } from '../core/api/api-context';
import { cachedList } from '../core/api/query';
import { useOfflineMirror } from './offline-mirror';
import { campaignsQuery } from './promotions-api';

/** The till's book was once kept under this key; the offline mirror holds it now. */
export const OBSOLETE_TILL_BOOK_KEY = 'tw_till_book';

/** How long a warmed copy counts as fresh. */
export const WARM_FRESH_MS = 5 * 60_000;

export const WARMED_MIRRORS = {
  inventoryLocal: 'kiosk.inventory.local',
  inventoryActivated: 'kiosk.inventory.activated',
  campaigns: 'kiosk.campaigns',
} as const;

const FIRST_PAGE = { page: 1, limit: 100 };

export function forgetObsoleteTillBook(store?: Pick<Storage, 'removeItem'>): void {
  try {
    (store ?? localStorage).removeItem(OBSOLETE_TILL_BOOK_KEY);
  } catch {
    // A store that cannot be reached holds nothing to forget.
  }
}

/**
 * Reads the shelves, the promo batches and the promotions as soon as the counter app opens, so
 * stored copies exist before the connection is first lost. The reads share their cache keys with
 * the views that show them.
 */
export function useWarmMirrors(scope: string | null): void {
  const api = useApiClient();
  const local = useQuery({
    ...cachedList(api, ['kiosk', 'inventory', 'local'], '/kiosk/inventory/local', FIRST_PAGE),
    staleTime: WARM_FRESH_MS,
  });
  const activated = useQuery({
    ...cachedList(
      api,
      ['kiosk', 'inventory', 'activated'],
      '/kiosk/inventory/activated',
      FIRST_PAGE,
    ),
    staleTime: WARM_FRESH_MS,
  });
  const campaigns = useQuery({ ...campaignsQuery(api), staleTime: WARM_FRESH_MS });
  useOfflineMirror(WARMED_MIRRORS.inventoryLocal, local, scope);
  useOfflineMirror(WARMED_MIRRORS.inventoryActivated, activated, scope);
  useOfflineMirror(WARMED_MIRRORS.campaigns, campaigns, scope);

  useEffect(() => forgetObsoleteTillBook(), []);
}
