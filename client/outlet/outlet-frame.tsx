import { CommonSubScreen, isCommonSubView } from '../core/settings/common-screens';
import type { ReactNode } from 'react';
import { ConsoleFrame, ConsoleLogo, ConsoleMe } from '../core/settings/console-frame';
import { ProfilePromptCard } from '../core/settings/profile-prompt';
import { OutletDeals } from './outlet-deals';
import { OutletHome } from './outlet-home';
import { OutletNavigationProvider, useOutletNavigation } from './outlet-navigation';
import { outletPlaceFor } from './outlet-notification-target';
import { OutletOrders } from './outlet-orders';
import {
  OUTLET_TABS,
  outletSubTitle,
  outletTabLabel,
  type OutletSubView,
  type OutletTab,
} from './outlet-places';
import { OutletRedeem } from './outlet-redeem';
import { OutletWalletTab } from './outlet-wallet';
import './outlet.css';

/** The outlet console: five tabs and the screens opened over them. */
export function OutletFrame() {
  return (
    <OutletNavigationProvider>
      <FrameBody />
    </OutletNavigationProvider>
  );
}

function FrameBody() {
  const nav = useOutletNavigation();
  return (
    <ConsoleFrame
      className="outlet-console"
      sub={
        nav.sub
          ? {
              title: outletSubTitle(nav.sub),
              onBack: nav.back,
              content: <SubScreen sub={nav.sub} />,
            }
          : null
      }
      title={nav.tab === 'home' ? <ConsoleLogo /> : outletTabLabel(nav.tab)}
      onMe={() => nav.openSub('me')}
      onBell={() => nav.openSub('notifications')}
      tabs={OUTLET_TABS}
      tab={nav.tab}
      onTab={nav.openTab}
      tabsLabel="Outlet sections"
    >
      {/* Keyed by tab, so a tab's forms are discarded when another tab is shown. */}
      <TabContent key={nav.tab} tab={nav.tab} />
    </ConsoleFrame>
  );
}

function TabContent({ tab }: { tab: OutletTab }) {
  const { openSub } = useOutletNavigation();
  switch (tab) {
    case 'home':
      return <OutletHome prompt={<ProfilePromptCard onOpen={() => openSub('settings')} />} />;
    case 'orders':
      return <OutletOrders />;
    case 'deals':
      return <OutletDeals />;
    case 'redeem':
      return <OutletRedeem />;
    case 'wallet':
      return <OutletWalletTab />;
  }
}

function SubScreen({ sub }: { sub: OutletSubView }): ReactNode {
  const { go, openSub } = useOutletNavigation();
  if (isCommonSubView(sub)) {
    return (
      <CommonSubScreen
        sub={sub}
        openSub={openSub}
        resolveTarget={(notification) => {
          const place = outletPlaceFor(notification);
          return place ? () => go(place) : null;
        }}
      />
    );
  }
  return <OutletMe />;
}

/** "Me": the way to the settings and to the other accounts and roles. */
function OutletMe() {
  const { openSub } = useOutletNavigation();
  return <ConsoleMe onSettings={() => openSub('settings')} />;
}
