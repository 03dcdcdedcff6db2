import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from 'react';
import type { ViewerSource } from '../core/status/status-types';
import { useTabStack } from '../core/widgets/sub-screen-stack';
import {
  subViewTitle,
  type ConsumerPlace,
  type ConsumerSubView,
  type ConsumerTab,
  type DealsFilter,
  type TargetKind,
} from './consumer-places';

/** The status viewer as the frame opens it, with where its two actions lead. */
export interface OpenViewer {
  /** A given source, the customer's own feed opened at a reel, or a shared post's id. */
  source:
    ViewerSource | { type: 'consumer-feed'; start: number } | { type: 'shared'; postId: string };
  /** Shown above a search's posts. */
  title?: string;
  onOpenOutlet?: (outletId: string) => void;
  onOpenItem?: (subject: string, itemId: string) => void;
}

export interface ConsumerNavigation {
  tab: ConsumerTab;
  /** The view open over the tab, or null. */
  sub: ConsumerSubView | null;
  depth: number;
  dealsFilter: DealsFilter;
  dealsSearch: string;
  /** The outlet the Outlets view opens on, and the product search within it. */
  shop: { outletId: string | null; search: string };
  /** The shared item whose sheet is open. */
  target: { kind: TargetKind; id: string } | null;
  viewer: OpenViewer | null;
  /** The service whose booking sheet is open (opened from search). */
  service: string | null;
  searchOpen: boolean;
  /** The outlet whose chat the chats view opens on its Outlets tab (from "Chat with outlet"). */
  outletChat: string | null;
  openTab: (tab: ConsumerTab) => void;
  openSub: (sub: ConsumerSubView) => void;
  openDeals: (filter: DealsFilter, search?: string) => void;
  openShop: (outletId: string | null, search?: string) => void;
  openTarget: (target: { kind: TargetKind; id: string } | null) => void;
  openViewer: (viewer: OpenViewer | null) => void;
  openService: (id: string | null) => void;
  setSearchOpen: (open: boolean) => void;
  /** Opens the chats on the outlet's conversation; null once the chats view has taken it. */
  openOutletChat: (kioskId: string | null) => void;
  go: (place: ConsumerPlace) => void;
  back: () => boolean;
}

const NavigationContext = createContext<ConsumerNavigation | null>(null);

/** The consumer app's place: the tab, the views over it and what the frame holds open. */
export function ConsumerNavigationProvider({
  initialTab = 'home',
  children,
}: {
  initialTab?: ConsumerTab;
  children: ReactNode;
}) {
  const { tab, sub, depth, setSub, back, openTab, openSub } = useTabStack<
    ConsumerTab,
    ConsumerSubView
  >(initialTab, subViewTitle);
  const [dealsFilter, setDealsFilter] = useState<DealsFilter>('products');
  const [dealsSearch, setDealsSearch] = useState('');
  const [shop, setShop] = useState<{ outletId: string | null; search: string }>({
    outletId: null,
    search: '',
  });
  const [target, openTarget] = useState<{ kind: TargetKind; id: string } | null>(null);
  const [viewer, openViewer] = useState<OpenViewer | null>(null);
  const [service, openService] = useState<string | null>(null);
  const [searchOpen, setSearchOpen] = useState(false);
  const [outletChat, setOutletChat] = useState<string | null>(null);

  const openDeals = useCallback(
    (filter: DealsFilter, search = '') => {
      setDealsFilter(filter);
      setDealsSearch(search);
      openTab('deals');
    },
    [openTab],
  );
  const openShop = useCallback(
    (outletId: string | null, search = '') => {
      setShop({ outletId, search });
      setSub('shop');
    },
    [setSub],
  );
  const openOutletChat = useCallback(
    (kioskId: string | null) => {
      setOutletChat(kioskId);
      if (kioskId) setSub('chats');
    },
    [setSub],
  );
  const go = useCallback(
    (place: ConsumerPlace) => {
      if ('tab' in place) openTab(place.tab);
      else if ('sub' in place) openSub(place.sub);
      else if ('deals' in place) openDeals(place.deals, place.search);
      else if ('shop' in place) openShop(place.shop, place.search);
      else if (place.target.kind === 'outlet') openShop(place.target.id);
      else openTarget(place.target);
    },
    [openTab, openSub, openDeals, openShop],
  );

  const value = useMemo(
    () => ({
      tab,
      sub,
      depth,
      dealsFilter,
      dealsSearch,
      shop,
      target,
      viewer,
      service,
      searchOpen,
      outletChat,
      openTab,
      openSub,
      openDeals,
      openShop,
      openTarget,
      openViewer,
      openService,
      setSearchOpen,
      openOutletChat,
      go,
      back,
    }),
    [
      tab,
      sub,
      depth,
      dealsFilter,
      dealsSearch,
      shop,
      target,
      viewer,
      service,
      searchOpen,
      outletChat,
      openTab,
      openSub,
      openDeals,
      openShop,
      openOutletChat,
      go,
      back,
    ],
  );
  return <NavigationContext.Provider value={value}>{children}</NavigationContext.Provider>;
}

/** The navigation where a view may also be shown outside the consumer frame. */
export function useConsumerNavigationIfAny(): ConsumerNavigation | null {
  return useContext(NavigationContext);
}

export function useConsumerNavigation(): ConsumerNavigation {
  const navigation = useContext(NavigationContext);
  if (!navigation) throw new Error('useConsumerNavigation needs a ConsumerNavigationProvider');
  return navigation;
}
