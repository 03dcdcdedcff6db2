import { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from 'react';
import { useSubScreenStack } from '../core/widgets/sub-screen-stack';
import {
  hubSubTitle,
  type HubPlace,
  type HubSubView,
  type HubTab,
  type ParcelsMode,
} from './hub-places';

export interface HubNavigation {
  tab: HubTab;
  /** The Parcels tab's mode, kept while other tabs are shown. */
  parcelsMode: ParcelsMode;
  setParcelsMode: (mode: ParcelsMode) => void;
  /** The screen open over the tab, or null. */
  sub: HubSubView | null;
  meOpen: boolean;
  /** Shows a tab; every open screen and Me close. */
  openTab: (tab: HubTab, parcels?: ParcelsMode) => void;
  openSub: (sub: HubSubView) => void;
  setMeOpen: (open: boolean) => void;
  go: (place: HubPlace) => void;
  back: () => boolean;
}

const NavigationContext = createContext<HubNavigation | null>(null);

/** The console's place: its tab, the stack of screens over it and whether Me is open. */
export function HubNavigationProvider({ children }: { children: ReactNode }) {
  const [tab, setTab] = useState<HubTab>('home');
  const [parcelsMode, setParcelsMode] = useState<ParcelsMode>('shelf');
  const [meOpen, setMeOpen] = useState(false);
  const { sub, setSub, back } = useSubScreenStack<HubSubView>(hubSubTitle);

  const openTab = useCallback(
    (next: HubTab, parcels?: ParcelsMode) => {
      setSub(null);
      setMeOpen(false);
      if (parcels) setParcelsMode(parcels);
      setTab(next);
    },
    [setSub],
  );
  const openSub = useCallback(
    (next: HubSubView) => {
      setMeOpen(false);
      setSub(next);
    },
    [setSub],
  );
  const go = useCallback(
    (place: HubPlace) => ('tab' in place ? openTab(place.tab, place.parcels) : openSub(place.sub)),
    [openTab, openSub],
  );
  const value = useMemo(
    () => ({
      tab,
      parcelsMode,
      setParcelsMode,
      sub,
      meOpen,
      openTab,
      openSub,
      setMeOpen,
      go,
      back,
    }),
    [tab, parcelsMode, sub, meOpen, openTab, openSub, go, back],
  );
  return <NavigationContext.Provider value={value}>{children}</NavigationContext.Provider>;
}

export function useHubNavigation(): HubNavigation {
  const navigation = useContext(NavigationContext);
  if (!navigation) throw new Error('useHubNavigation needs a HubNavigationProvider');
  return navigation;
}
