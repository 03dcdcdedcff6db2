import { useEffect, type ReactNode } from 'react';
import { NotificationBell } from '../core/notifications/notification-bell';
import { NotificationsScreen } from '../core/notifications/notifications-screen';
import { SupportScreen } from '../core/notifications/support-screen';
import { SettingsScreen, type SettingsTarget } from '../core/settings/settings-screen';
import { useSession } from '../core/session/session-context';
import { DesktopFrame, type NavSection } from '../core/startup/desktop-frame';
import { FormatSwitch } from '../core/startup/format-switch';
import { useLayoutFormat } from '../core/startup/layout-format';
import {
  onLinkArrived,
  takePendingPurchase,
  takeSharedLink,
  takeSharedStatus,
} from '../core/startup/link-router';
import { PhoneFrame } from '../core/startup/phone-frame';
import { Avatar } from '../core/widgets/avatar';
import { Logo } from '../core/widgets/logo';
import { Screen } from '../core/widgets/screen';
import { TabBar } from '../core/widgets/tab-bar';
import { CartProvider } from './cart/cart-context';
import { SideCart } from './cart/cart-lines';
import { CartTab } from './cart/cart-tab';
import { SavedAddressesView } from './cart/home-address';
import { DealsTab } from './shop/deals-tab';
import { FavouritesView } from './shop/favourites-view';
import { OutletsView } from './shop/outlets-view';
import { ConsumerHome } from './consumer-home';
import {
  ConsumerNavigationProvider,
  useConsumerNavigation,
  type ConsumerNavigation,
} from './consumer-navigation';
import { consumerPlaceFor } from './consumer-notification-target';
import {
  CONSUMER_TABS,
  RAIL_GROUPS,
  SUB_VIEW_ICONS,
  subViewTitle,
  tabLabel,
  type ConsumerSubView,
  type ConsumerTab,
} from './consumer-places';
import { ConsumerOverlays } from './consumer-overlays';
import './consumer-frame.css';

/** The views the consumer app's folders provide; the frame draws the others itself. */
export type ProvidedView =
  Exclude<ConsumerTab, 'home' | 'cart' | 'deals'> | Exclude<ConsumerSubView, FrameView>;
/** Views the frame draws unless the app gives its own. */
type FrameView = 'notifications' | 'support' | 'settings' | 'home-address' | 'favorites' | 'shop';

export interface ConsumerFrameProps {
  /** Every tab and view the frame does not draw itself, and any of its own to replace. */
  views: Record<ProvidedView, ReactNode> &
    Partial<Record<Exclude<FrameView, 'notifications' | 'settings'>, ReactNode>>;
  /** The settings screen, given where it may lead (the core settings screen by default). */
  settings?: (navigate: (target: SettingsTarget) => void) => ReactNode;
  /** The "Finish your account" prompt on Home: its address step opens the address view. */
  profilePrompt?: (open: (step: 'address' | 'name') => void) => ReactNode;
}

/** The greeting's name: the first word of the trimmed full name. */
export function firstName(fullName: string | null | undefined): string | null {
  const word = (fullName ?? '').trim().split(/\s+/)[0];
  return word ? word : null;
}

/** The consumer app: its tabs, the views over them, the rail, the side cart and both layouts. */
export function ConsumerFrame(props: ConsumerFrameProps) {
  return (
    <ConsumerNavigationProvider>
      <CartProvider>
        <FrameBody {...props} />
      </CartProvider>
    </ConsumerNavigationProvider>
  );
}

/** Takes what links brought, each once: on first display and after every link. */
function useIncomingTargets(nav: ConsumerNavigation, openSharedStatus: (id: string) => void) {
  const { go, openDeals, openShop } = nav;
  useEffect(() => {
    const take = () => {
      const shared = takeSharedLink();
      if (shared) go({ target: shared });
      const status = takeSharedStatus();
      if (status) openSharedStatus(status);
      const purchase = takePendingPurchase();
      if (purchase) {
        if (purchase.source === 'hq') openDeals('products', purchase.name);
        else openShop(purchase.kioskId, purchase.name);
      }
    };
    take();
    return onLinkArrived(take);
  }, [go, openDeals, openShop, openSharedStatus]);
}

function FrameBody(props: ConsumerFrameProps) {
  const nav = useConsumerNavigation();
  const { desktop } = useLayoutFormat();
  const { openViewer } = nav;
  useIncomingTargets(nav, (id) => openViewer({ source: { type: 'shared', postId: id } }));

  const subContent = nav.sub ? <SubViewContent sub={nav.sub} {...props} /> : null;
  const tabContent = <TabContent tab={nav.tab} {...props} />;
  const layout = desktop ? (
    <DesktopLayout subContent={subContent} tabContent={tabContent} />
  ) : (
    <PhoneLayout subContent={subContent} tabContent={tabContent} />
  );
  return (
    <>
      {layout}
      <ConsumerOverlays />
    </>
  );
}

function TabContent({ tab, views, profilePrompt }: { tab: ConsumerTab } & ConsumerFrameProps) {
  const nav = useConsumerNavigation();
  if (tab === 'home') {
    return (
      <ConsumerHome
        prompt={profilePrompt?.((step) =>
          nav.openSub(step === 'address' ? 'home-address' : 'settings'),
        )}
      />
    );
  }
  if (tab === 'cart') return <CartTab />;
  if (tab === 'deals') return <DealsTab />;
  return <>{views[tab]}</>;
}

function SubViewContent({ sub, views, settings }: { sub: ConsumerSubView } & ConsumerFrameProps) {
  const nav = useConsumerNavigation();
  switch (sub) {
    case 'notifications':
      return (
        <NotificationsScreen
          resolveTarget={(notification) => {
            const place = consumerPlaceFor(notification);
            return place ? () => nav.go(place) : null;
          }}
        />
      );
    case 'support':
      return views.support ?? <SupportScreen />;
    case 'settings':
      return (
        settings?.((target) => nav.openSub(target)) ?? (
          <SettingsScreen onNavigate={(target) => nav.openSub(target)} />
        )
      );
    case 'home-address':
      return views['home-address'] ?? <SavedAddressesView />;
    case 'favorites':
      return views.favorites ?? <FavouritesView />;
    case 'shop':
      return views.shop ?? <OutletsView />;
    default:
      return <>{views[sub]}</>;
  }
}

function Greeting() {
  const { profile } = useSession();
  const name = firstName(profile?.fullName);
  return name ? <span className="consumer-greeting">Hi, {name}</span> : null;
}

function HeaderButtons() {
  const nav = useConsumerNavigation();
  const { profile } = useSession();
  return (
    <>
      <button
        type="button"
        className="consumer-head-button"
        aria-label="Me"
        onClick={() => nav.openSub('profile')}
      >
        <Avatar
          src={profile?.avatarUrl as string | undefined}
          name={profile?.fullName}
          size="small"
        />
      </button>
      <NotificationBell onOpen={() => nav.openSub('notifications')} />
    </>
  );
}

function PhoneLayout({ subContent, tabContent }: { subContent: ReactNode; tabContent: ReactNode }) {
  const nav = useConsumerNavigation();
  return (
    <PhoneFrame>
      <div className="consumer-phone">
        {nav.sub ? (
          <Screen title={subViewTitle(nav.sub)} onBack={nav.back}>
            {subContent}
          </Screen>
        ) : (
          <>
            <Screen
              title={
                <span className="consumer-title">
                  <span className="consumer-phone-logo">
                    <Logo />
                  </span>
                  <Greeting />
                </span>
              }
              right={<HeaderButtons />}
            >
              {tabContent}
            </Screen>
            <TabBar
              tabs={CONSUMER_TABS}
              active={nav.tab}
              onChange={nav.openTab}
              label="Customer sections"
            />
          </>
        )}
      </div>
    </PhoneFrame>
  );
}

type NavKey = `tab:${ConsumerTab}` | `sub:${ConsumerSubView}`;

function DesktopLayout({
  subContent,
  tabContent,
}: {
  subContent: ReactNode;
  tabContent: ReactNode;
}) {
  const nav = useConsumerNavigation();
  const sections: NavSection<NavKey>[] = [
    {
      entries: CONSUMER_TABS.map((t) => ({
        key: `tab:${t.key}` as const,
        label: t.label,
        icon: t.icon,
      })),
    },
    ...RAIL_GROUPS.map((group) => ({
      label: group.label,
      entries: group.entries.map((entry) => ({
        key: `sub:${entry.sub}` as const,
        label: entry.label,
        icon: SUB_VIEW_ICONS[entry.sub],
      })),
    })),
  ];
  // A tab is marked only while no view is open over it.
  const active: NavKey = nav.sub ? `sub:${nav.sub}` : `tab:${nav.tab}`;
  const navigate = (key: NavKey) => {
    const [kind, name] = key.split(':') as ['tab', ConsumerTab] | ['sub', ConsumerSubView];
    if (kind === 'tab') nav.openTab(name);
    else nav.openSub(name);
  };

  const main = nav.sub ? (
    <Screen title={subViewTitle(nav.sub)} onBack={nav.back}>
      {subContent}
    </Screen>
  ) : (
    <Screen
      title={
        <span className="consumer-title">
          {tabLabel(nav.tab)}
          <Greeting />
        </span>
      }
      right={<HeaderButtons />}
    >
      {tabContent}
    </Screen>
  );

  return (
    <DesktopFrame
      sections={sections}
      active={active}
      onNavigate={navigate}
      navFooter={<FormatSwitch />}
      panel={
        <div className="consumer-side-cart">
          <SideCart onCheckout={() => nav.openTab('cart')} />
        </div>
      }
    >
      {main}
    </DesktopFrame>
  );
}
