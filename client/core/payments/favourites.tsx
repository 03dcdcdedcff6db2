import { useQuery, useQueryClient } from '@tanstack/react-query';
import { createContext, useCallback, useContext, useRef, useState, type ReactNode } from 'react';
import { useApiClient } from '../api/api-context';
import { invalidateKeys } from '../api/query';
import { Icon } from '../widgets/icon';
import './payments.css';

export interface FavouriteTarget {
  kind: string;
  id: string;
  statusId?: string | null;
}

export const favouriteKeys = {
  all: ['consumer', 'favorites'] as const,
  keys: ['consumer', 'favorites', 'keys'] as const,
};

const KEYS_FRESH_MS = 5 * 60 * 1000;

export function favouriteKey(target: FavouriteTarget): string {
  return `${target.kind}:${target.id}`;
}

function favouritePath(target: FavouriteTarget): string {
  return `/consumer/favorites/${encodeURIComponent(target.kind)}/${encodeURIComponent(target.id)}`;
}

interface Favourites {
  kept(target: FavouriteTarget): boolean;
  toggle(target: FavouriteTarget): Promise<void>;
  busy: boolean;
}

// One toggle at a time across the whole service, wherever its buttons are.
const ToggleLock = createContext<{ running: boolean } | null>(null);

/** Optional: shares the one-toggle-at-a-time rule between every favourite button under it. */
export function FavouritesProvider({ children }: { children: ReactNode }) {
  const lock = useRef({ running: false });
  return <ToggleLock.Provider value={lock.current}>{children}</ToggleLock.Provider>;
}

const fallbackLock = { running: false };

/** Usage: `const favourites = useFavourites(); favourites.kept(target)`. */
export function useFavourites(): Favourites {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const lock = useContext(ToggleLock) ?? fallbackLock;
  const [busy, setBusy] = useState(false);
  const keys = useQuery({
    queryKey: favouriteKeys.keys,
    queryFn: () => api.get<{ keys: string[] }>('/consumer/favorites/keys'),
    staleTime: KEYS_FRESH_MS,
  });
  const list = keys.data?.keys;

  const kept = useCallback(
    (target: FavouriteTarget) => (list ?? []).includes(favouriteKey(target)),
    [list],
  );

  const toggle = useCallback(
    async (target: FavouriteTarget) => {
      if (lock.running) return;
      lock.running = true;
      setBusy(true);
      const key = favouriteKey(target);
      const before = queryClient.getQueryData<{ keys: string[] }>(favouriteKeys.keys);
      const wasKept = (before?.keys ?? []).includes(key);
      await queryClient.cancelQueries({ queryKey: favouriteKeys.keys });
      queryClient.setQueryData<{ keys: string[] }>(favouriteKeys.keys, {
        keys: wasKept
          ? (before?.keys ?? []).filter((k) => k !== key)
          : [...(before?.keys ?? []), key],
      });
      try {
        if (wasKept) await api.del(favouritePath(target));
        else
          await api.put(
            favouritePath(target),
            target.statusId ? { statusId: target.statusId } : {},
          );
        await invalidateKeys(queryClient, [favouriteKeys.all]);
      } catch {
        // silent: the bookmark flips back
        queryClient.setQueryData(favouriteKeys.keys, before);
      } finally {
        lock.running = false;
        setBusy(false);
      }
    },
    [api, queryClient, lock],
  );

  return { kept, toggle, busy };
}

/**
 * Usage: `<FavouriteButton target={{ kind: 'deal', id: deal.id }} look="overlay" />` over a
 * picture, or `look="pill"` in a row; its click does not reach the card.
 */
export function FavouriteButton({
  target,
  look = 'pill',
}: {
  target: FavouriteTarget;
  look?: 'pill' | 'overlay';
}) {
  const favourites = useFavourites();
  const isKept = favourites.kept(target);
  const name = isKept ? 'Kept — tap to remove from Favorites' : 'Keep this in Favorites';
  return (
    <button
      type="button"
      className={`tw-favourite tw-favourite-${look}`}
      aria-pressed={isKept}
      aria-label={name}
      title={name}
      onClick={(event) => {
        event.stopPropagation();
        event.preventDefault();
        void favourites.toggle(target);
      }}
    >
      <Icon name={isKept ? 'bookmark-filled' : 'bookmark'} decorative />
    </button>
  );
}
