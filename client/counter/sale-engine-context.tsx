import { useQuery, useQueryClient } from '@tanstack/react-query';
import {
  createContext,
  useContext,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from 'react';
import { useApiClient } from '../core/api/api-context';
import { cachedGet, invalidateKeys } from '../core/api/query';
import { isOnline, onBackOnline, useOnline } from '../core/startup/connectivity';
import { kioskKeys, type KioskSettings } from './kiosk-api';
import { useOfflineMirror, type MirrorView } from './offline-mirror';
import {
  offlineSalesQueue,
  type OfflineSalesQueue,
  type OfflineSalesSnapshot,
} from './offline-sales-queue';
import { SaleEngine, type SaleEngineSnapshot } from './sale-engine-store';
import { fetchTillBook, TILL_BOOK_MIRROR_NAME, tillBookCodec, type TillBook } from './till-book';
import { prepareTillSearch } from './till-search';

/** How long a fetched till book counts as fresh. */
export const TILL_BOOK_FRESH_MS = 60_000;

export interface TillContext {
  engine: SaleEngine;
  queue: OfflineSalesQueue;
  /** The till book to sell from: live, else the stored copy. */
  book: MirrorView<TillBook>;
  /** Fetches the till book again (the "Prices from" chip, a taught barcode). */
  refetchBook: () => void;
  settings: KioskSettings | undefined;
  online: boolean;
  /** Posts the queued sales (ignored offline or while a sync runs). */
  sync: () => void;
}

const TillContextValue = createContext<TillContext | null>(null);

interface SaleEngineProviderProps {
  /** The offline mirror's scope of the signed-in user (`mirrorScope`); null reads nothing. */
  scope: string | null;
  queue?: OfflineSalesQueue;
  children: ReactNode;
}

/**
 * Holds the one sale engine of the counter app and keeps it fed: the till book (with its stored
 * copy), the counter settings, the reservations of the offline queue and the online state. It
 * sits above both till layouts so a sale survives switching tabs or layouts. It also syncs the
 * offline queue when the till starts online and whenever the system is back online.
 */
export function SaleEngineProvider({
  scope,
  queue: givenQueue,
  children,
}: SaleEngineProviderProps) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const online = useOnline();
  const queue = givenQueue ?? offlineSalesQueue();
  const queueSnapshot = useSyncExternalStore(queue.subscribe, queue.getSnapshot);

  const bookQuery = useQuery({
    queryKey: kioskKeys.tillBook,
    queryFn: () => fetchTillBook(api),
    staleTime: TILL_BOOK_FRESH_MS,
    retry: false,
  });
  const book = useOfflineMirror<TillBook>(TILL_BOOK_MIRROR_NAME, bookQuery, scope, tillBookCodec);
  const settingsQuery = useQuery(cachedGet<KioskSettings>(api, kioskKeys.me, '/kiosk/me'));

  const [engine] = useState(
    () =>
      new SaleEngine({
        api,
        queue,
        isOnline,
        onRecorded: () => void invalidateKeys(queryClient, [kioskKeys.sales, kioskKeys.inventory]),
      }),
  );

  useLayoutEffect(() => {
    engine.setInputs({
      book: book.data ?? null,
      reserved: queueSnapshot.reserved,
      online,
      tillPromptsEnabled: settingsQuery.data?.tillPromptsEnabled === true,
    });
  }, [engine, book.data, queueSnapshot.reserved, online, settingsQuery.data]);

  // Both layouts search and scan through the book's index: have it ready before the first key.
  const rows = book.data?.rows;
  useEffect(() => (rows ? prepareTillSearch(rows) : undefined), [rows]);

  useEffect(() => {
    if (isOnline()) void queue.sync(api);
    return onBackOnline(() => void queue.sync(api));
  }, [api, queue]);

  // Posted sales leave the queue and give back their reservation; the stock the till shows
  // must then come from the platform, which has taken those units off the shelf.
  const postedSeen = useRef(queueSnapshot.posted);
  useEffect(() => {
    if (queueSnapshot.posted === postedSeen.current) return;
    postedSeen.current = queueSnapshot.posted;
    void invalidateKeys(queryClient, [kioskKeys.sales, kioskKeys.inventory, kioskKeys.till]);
  }, [queueSnapshot.posted, queryClient]);

  const { refetch } = bookQuery;
  const value = useMemo<TillContext>(
    () => ({
      engine,
      queue,
      book,
      refetchBook: () => void refetch(),
      settings: settingsQuery.data,
      online,
      sync: () => void queue.sync(api),
    }),
    [engine, queue, book, refetch, settingsQuery.data, online, api],
  );
  return <TillContextValue.Provider value={value}>{children}</TillContextValue.Provider>;
}

export function useTill(): TillContext {
  const context = useContext(TillContextValue);
  if (!context) throw new Error('useTill needs a SaleEngineProvider');
  return context;
}

/** The sale engine's snapshot, re-rendering on every change of the sale. */
export function useSaleEngine(): { engine: SaleEngine; sale: SaleEngineSnapshot } {
  const { engine } = useTill();
  const sale = useSyncExternalStore(engine.subscribe, engine.getSnapshot);
  return { engine, sale };
}

/** The offline queue's read-outs: queued and held sales, syncing, reservations. */
export function useOfflineSales(): OfflineSalesSnapshot {
  const { queue } = useTill();
  return useSyncExternalStore(queue.subscribe, queue.getSnapshot);
}
