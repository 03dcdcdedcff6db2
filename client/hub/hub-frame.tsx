import { CommonSubScreen } from '../core/settings/common-screens';
import { useState, type ReactNode } from 'react';
import { NotificationBell } from '../core/notifications/notification-bell';
import { CashOutWallet } from '../core/payments/cash-out-wallet';
import { RoleSwitcherSheet } from '../core/session/role-switcher';
import { ProfilePromptCard } from '../core/settings/profile-prompt';
import { PhoneFrame } from '../core/startup/phone-frame';
import { Button } from '../core/widgets/button';
import { Icon } from '../core/widgets/icon';
import { Logo } from '../core/widgets/logo';
import { Screen } from '../core/widgets/screen';
import { TabBar } from '../core/widgets/tab-bar';
import { HubDispatch } from './hub-dispatch';
import { HubHome } from './hub-home';
import { HubIncoming } from './hub-incoming';
import { HubNavigationProvider, useHubNavigation } from './hub-navigation';
import { HubParcels } from './hub-parcels';
import { HUB_TABS, hubPlaceFor, hubSubTitle, type HubSubView, type HubTab } from './hub-places';
import './hub.css';

/** The parcel hub console: four tabs, the screens opened over them and Me. */
export function HubFrame() {
  return (
    <HubNavigationProvider>
      <FrameBody />
    </HubNavigationProvider>
  );
}

function FrameBody() {
  const nav = useHubNavigation();
  let body: ReactNode;
  if (nav.meOpen) {
    body = (
      <Screen title="Me" onBack={() => nav.setMeOpen(false)}>
        <HubMe />
      </Screen>
    );
  } else if (nav.sub) {
    body = (
      <Screen title={hubSubTitle(nav.sub)} onBack={nav.back}>
        <SubScreen sub={nav.sub} />
      </Screen>
    );
  } else {
    body = (
      <>
        <Screen
          title={
            <span className="hub-logo">
              <Logo />
            </span>
          }
          right={
            <>
              <button
                type="button"
                className="hub-me-button"
                aria-label="Me"
                onClick={() => nav.setMeOpen(true)}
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
          tabs={HUB_TABS}
          active={nav.tab}
          onChange={(tab) => nav.openTab(tab)}
          label="Hub sections"
        />
      </>
    );
  }
  return (
    <PhoneFrame>
      <div className="hub-console">{body}</div>
    </PhoneFrame>
  );
}

function TabContent({ tab }: { tab: HubTab }) {
  const { openSub } = useHubNavigation();
  switch (tab) {
    case 'home':
      return <HubHome prompt={<ProfilePromptCard onOpen={() => openSub('settings')} />} />;
    case 'incoming':
      return <HubIncoming />;
    case 'parcels':
      return <HubParcels />;
    case 'dispatch':
      return <HubDispatch />;
  }
}

function SubScreen({ sub }: { sub: HubSubView }): ReactNode {
  const { go, openSub } = useHubNavigation();
  return (
    <CommonSubScreen
      sub={sub}
      openSub={openSub}
      resolveTarget={(notification) => {
        const place = hubPlaceFor(notification);
        return place ? () => go(place) : null;
      }}
    />
  );
}

/** "Me": the operator's own wallet with its cash-out, the settings and the other roles. */
function HubMe() {
  const { openSub } = useHubNavigation();
  const [switching, setSwitching] = useState(false);
  return (
    <div className="hub-me">
      <CashOutWallet />
      <ul className="hub-me-list">
        <li>
          <button type="button" className="hub-me-entry" onClick={() => openSub('settings')}>
            <Icon name="settings" decorative />
            <span>Settings</span>
            <span className="hub-chevron" aria-hidden="true">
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
