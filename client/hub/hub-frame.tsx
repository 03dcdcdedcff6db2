import type { ReactNode } from 'react';
import { CommonSubScreen } from '../core/settings/common-screens';
import { ConsoleFrame, ConsoleLogo, ConsoleMe } from '../core/settings/console-frame';
import { CashOutWallet } from '../core/payments/cash-out-wallet';
import { ProfilePromptCard } from '../core/settings/profile-prompt';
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
  const sub = nav.meOpen
    ? { title: 'Me', onBack: () => nav.setMeOpen(false), content: <HubMe /> }
    : nav.sub
      ? { title: hubSubTitle(nav.sub), onBack: nav.back, content: <SubScreen sub={nav.sub} /> }
      : null;
  return (
    <ConsoleFrame
      className="hub-console"
      sub={sub}
      title={<ConsoleLogo />}
      onMe={() => nav.setMeOpen(true)}
      onBell={() => nav.openSub('notifications')}
      tabs={HUB_TABS}
      tab={nav.tab}
      onTab={(tab) => nav.openTab(tab)}
      tabsLabel="Hub sections"
    >
      {/* Keyed by tab, so a tab's forms are discarded when another tab is shown. */}
      <TabContent key={nav.tab} tab={nav.tab} />
    </ConsoleFrame>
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
  return (
    <ConsoleMe onSettings={() => openSub('settings')}>
      <CashOutWallet />
    </ConsoleMe>
  );
}
