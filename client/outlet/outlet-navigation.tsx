import { createContext, useContext, useMemo, type ReactNode } from 'react';
import { useTabStack } from '../core/widgets/sub-screen-stack';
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
  const { tab, sub, openTab, openSub, go, back } = useTabStack<OutletTab, OutletSubView>(
    'home',
    outletSubTitle,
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
