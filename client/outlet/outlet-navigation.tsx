import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from 'react';
import { useSubScreenStack } from '../core/widgets/sub-screen-stack';
import {
  outletSubTitle,
  type OutletPlace,
  type OutletSubView,
  type OutletTab,
} from './outlet-places';

export interface OutletNavigation {
  tab: OutletTab;
  /** The screen open over the tab, or null. */
  sub: OutletSubView | null;
  /** Shows a tab; every open screen closes. */
  openTab: (tab: OutletTab) => void;
  openSub: (sub: OutletSubView) => void;
  go: (place: OutletPlace) => void;
  back: () => boolean;
}

const NavigationContext = createContext<OutletNavigation | null>(null);

/** The console's place: its tab and the stack of screens over it. */
export function OutletNavigationProvider({ children }: { children: ReactNode }) {
  const [tab, setTab] = useState<OutletTab>('home');
  const { sub, setSub, back } = useSubScreenStack<OutletSubView>(outletSubTitle);

  const openTab = useCallback(
    (next: OutletTab) => {
      setSub(null);
      setTab(next);
    },
    [setSub],
  );
  const openSub = useCallback((next: OutletSubView) => setSub(next), [setSub]);
  const go = useCallback(
    (place: OutletPlace) => ('tab' in place ? openTab(place.tab) : openSub(place.sub)),
    [openTab, openSub],
  );
  const value = useMemo(
    () => ({ tab, sub, openTab, openSub, go, back }),
    [tab, sub, openTab, openSub, go, back],
  );
  return <NavigationContext.Provider value={value}>{children}</NavigationContext.Provider>;
}

export function useOutletNavigation(): OutletNavigation {
  const navigation = useContext(NavigationContext);
  if (!navigation) throw new Error('useOutletNavigation needs an OutletNavigationProvider');
  return navigation;
}
