import { createContext, useContext, useMemo, type ReactNode } from 'react';
import { useTabStack } from '../core/widgets/sub-screen-stack';
import { subViewTitle, type KioskPlace, type KioskSubView, type KioskTab } from './kiosk-places';

export interface KioskNavigation {
  tab: KioskTab;
  /** The view open over the tab, or null. */
  sub: KioskSubView | null;
  /** How many views are open over the tab. */
  depth: number;
  /** Shows a tab; every open view closes. */
  openTab: (tab: KioskTab) => void;
  /** Opens a view over the current one (the view already on top stays as it is). */
  openSub: (sub: KioskSubView) => void;
  go: (place: KioskPlace) => void;
  /** Closes the top view; false when none was open. */
  back: () => boolean;
}

const NavigationContext = createContext<KioskNavigation | null>(null);

/**
 * The counter app's place: its tab and the stack of views over it. While a view is open the
 * header's back action closes it and the header shows its title.
 */
export function KioskNavigationProvider({
  initialTab = 'home',
  children,
}: {
  initialTab?: KioskTab;
  children: ReactNode;
}) {
  const { tab, sub, depth, openTab, openSub, go, back } = useTabStack<KioskTab, KioskSubView>(
    initialTab,
    subViewTitle,
  );

  const value = useMemo(
    () => ({ tab, sub, depth, openTab, openSub, go, back }),
    [tab, sub, depth, openTab, openSub, go, back],
  );
  return <NavigationContext.Provider value={value}>{children}</NavigationContext.Provider>;
}

export function useKioskNavigation(): KioskNavigation {
  const navigation = useContext(NavigationContext);
  if (!navigation) throw new Error('useKioskNavigation needs a KioskNavigationProvider');
  return navigation;
}
