import { CommonSubScreen, isCommonSubView } from '../core/settings/common-screens';
import { useState, type ReactNode } from 'react';
import { NotificationBell } from '../core/notifications/notification-bell';
import { RoleSwitcherSheet } from '../core/session/role-switcher';
import { ProfilePromptCard } from '../core/settings/profile-prompt';
import { PhoneFrame } from '../core/startup/phone-frame';
import { Button } from '../core/widgets/button';
import { Icon } from '../core/widgets/icon';
import { Logo } from '../core/widgets/logo';
import { Screen } from '../core/widgets/screen';
import { TabBar } from '../core/widgets/tab-bar';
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
    <PhoneFrame>
      <div className="outlet-console">
        {nav.sub ? (
          <Screen title={outletSubTitle(nav.sub)} onBack={nav.back}>
            <SubScreen sub={nav.sub} />
          </Screen>
        ) : (
          <>
            <Screen
              title={
                nav.tab === 'home' ? (
                  <span className="outlet-logo">
                    <Logo />
                  </span>
                ) : (
                  outletTabLabel(nav.tab)
                )
              }
              right={
                <>
                  <button
                    type="button"
                    className="outlet-me-button"
                    aria-label="Me"
                    onClick={() => nav.openSub('me')}
                  >
                    <Icon name="user" decorative />
                  </button>
                  <NotificationBell onOpen={() => nav.openSub('notifications')} />
                </>
              }
            >
              {/* Keyed by tab, so a tab's forms are discarded when another tab is shown. */}
              <TabContent key={nav.tab} tab={nav.tab} />
            </Screen>
            <TabBar
              tabs={OUTLET_TABS}
              active={nav.tab}
              onChange={nav.openTab}
              label="Outlet sections"
            />
          </>
        )}
      </div>
    </PhoneFrame>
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
  const [switching, setSwitching] = useState(false);
  return (
    <div className="outlet-me">
      <ul className="outlet-me-list">
        <li>
          <button type="button" className="outlet-me-entry" onClick={() => openSub('settings')}>
            <Icon name="settings" decorative />
            <span>Settings</span>
            <span className="outlet-chevron" aria-hidden="true">
              ›
            </span>
          </button>
        </li>
      </ul>
      <Button onClick={() => setSwitching(true)}>Switch account / role</Button>
      {switching ? <RoleSwitcherSheet onClose={() => setSwitching(false)} /> : null}
    </div>
  );
}
