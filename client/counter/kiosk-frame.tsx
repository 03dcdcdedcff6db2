import { countedName } from '../core/widgets/count-badge';
import { useQuery } from '@tanstack/react-query';
import { useState, type ReactNode } from 'react';
import { useApiClient } from '../core/api/api-context';
import { cachedGet } from '../core/api/query';
import { formatMoney } from '../core/formats/money';
import { NotificationBell } from '../core/notifications/notification-bell';
import type { SettingsTarget } from '../core/settings/settings-screen';
import { useUnreadNotifications } from '../core/notifications/notifications-api';
import { NotificationsScreen } from '../core/notifications/notifications-screen';
import { SupportScreen } from '../core/notifications/support-screen';
import { useSession } from '../core/session/session-context';
import { DesktopFrame, type NavSection } from '../core/startup/desktop-frame';
import { PhoneFrame } from '../core/startup/phone-frame';
import { Avatar } from '../core/widgets/avatar';
import { CountBadge } from '../core/widgets/count-badge';
import { Icon, type IconName } from '../core/widgets/icon';
import { Logo } from '../core/widgets/logo';
import { Screen } from '../core/widgets/screen';
import { TabBar } from '../core/widgets/tab-bar';
import { useCounterMode } from './counter-mode';
import { kioskKeys, type KioskSettings } from './kiosk-api';
import { KioskCustomerChats, unreadChats, useKioskConversations } from './kiosk-customer-chats';
import { KioskHome } from './kiosk-home';
import { KioskMenu } from './kiosk-menu';
import { KioskNavigationProvider, useKioskNavigation } from './kiosk-navigation';
import { kioskPlaceFor } from './kiosk-notification-target';
import {
  KIOSK_TABS,
  SHOP_GROUP,
  SUB_VIEW_ICONS,
  SUB_VIEW_TITLES,
  TILL_LABEL,
  subViewTitle,
  tabLabel,
  type KioskSubView,
  type KioskTab,
} from './kiosk-places';
import { MyIdScreen } from '../core/identity/my-id-screen';
import { mirrorScope } from './offline-mirror';
import { useWallet } from './restock-api';
import { useWarmMirrors } from './warm-mirrors';
import './kiosk-frame.css';

export interface KioskFrameProps {
  /**
   * The tabs and views that other parts of the counter app provide (the Sell tab, inventory,
   * orders…); the counter app gives every one. The frame draws its own notifications, support,
   * customer chats and My ID when they are not given.
   */
  views?: Partial<Record<Exclude<KioskTab, 'home'> | KioskSubView, ReactNode>>;
  /** The till that fills the window on the Sell tab in the counter layout. */
  counterTill?: ReactNode;
  /** The settings screen, given where it may lead. */
  settings?: (navigate: (target: SettingsTarget) => void) => ReactNode;
  /** The "Finish your account" prompt on Home, given how to open the settings. */
  profilePrompt?: (openSettings: () => void) => ReactNode;
}

/** The counter app: its tabs, the views over them, the menu and both layouts. */
export function KioskFrame(props: KioskFrameProps) {
  return (
    <KioskNavigationProvider>
      <FrameBody {...props} />
    </KioskNavigationProvider>
  );
}

function FrameBody(props: KioskFrameProps) {
  const nav = useKioskNavigation();
  const { counter } = useCounterMode();
  const { profile } = useSession();
  const [menuOpen, setMenuOpen] = useState(false);
  const chats = useKioskConversations();
  const chatBadge = unreadChats(Array.isArray(chats.data) ? chats.data : []);

  useWarmMirrors(mirrorScope(profile));

  const subContent = nav.sub ? <SubViewContent sub={nav.sub} {...props} /> : null;
  const tabContent = <TabContent tab={nav.tab} {...props} />;
  const menu = menuOpen ? (
    <KioskMenu onClose={() => setMenuOpen(false)} badges={{ shopchats: chatBadge }} />
  ) : null;

  if (counter) {
    return (
      <CounterLayout
        till={props.counterTill ?? props.views?.sell}
        subContent={subContent}
        tabContent={tabContent}
        chatBadge={chatBadge}
        onMenu={() => setMenuOpen(true)}
      >
        {menu}
      </CounterLayout>
    );
  }
  return (
    <PhoneLayout subContent={subContent} tabContent={tabContent} onMenu={() => setMenuOpen(true)}>
      {menu}
    </PhoneLayout>
  );
}

function TabContent({ tab, views, profilePrompt }: { tab: KioskTab } & KioskFrameProps) {
  const { openSub } = useKioskNavigation();
  if (tab === 'home') return <KioskHome prompt={profilePrompt?.(() => openSub('settings'))} />;
  return <>{views?.[tab]}</>;
}

function SubViewContent({ sub, views, settings }: { sub: KioskSubView } & KioskFrameProps) {
  const { go, openSub } = useKioskNavigation();
  switch (sub) {
    case 'notifications':
      return (
        <NotificationsScreen
          resolveTarget={(notification) => {
            const place = kioskPlaceFor(notification);
            return place ? () => go(place) : null;
          }}
        />
      );
    case 'support':
      return views?.support ?? <SupportScreen />;
    case 'shopchats':
      return views?.shopchats ?? <KioskCustomerChats />;
    case 'identity':
      return views?.identity ?? <MyIdScreen />;
    case 'settings':
      return settings?.((target) => openSub(target)) ?? views?.settings;
    default:
      return <>{views?.[sub]}</>;
  }
}

function BalanceChip() {
  const { openSub } = useKioskNavigation();
  const wallet = useWallet();
  const text = wallet.data ? `Bal: ${formatMoney(wallet.data.available)}` : 'Bal: —';
  return (
    <button type="button" className="kiosk-balance" onClick={() => openSub('profile')}>
      {text}
    </button>
  );
}

function PhoneLayout({
  subContent,
  tabContent,
  onMenu,
  children,
}: {
  subContent: ReactNode;
  tabContent: ReactNode;
  onMenu: () => void;
  children: ReactNode;
}) {
  const nav = useKioskNavigation();
  const { offered, setCounter } = useCounterMode();
  const { profile } = useSession();
  return (
    <PhoneFrame>
      <div className="kiosk-phone">
        {nav.sub ? (
          <Screen title={subViewTitle(nav.sub)} onBack={nav.back}>
            {subContent}
          </Screen>
        ) : (
          <>
            {offered ? (
              <button type="button" className="kiosk-open-counter" onClick={() => setCounter(true)}>
                <Icon name="receipt" decorative />
                Open the counter
              </button>
            ) : null}
            <Screen
              title={
                <span className="kiosk-phone-logo">
                  <Logo />
                </span>
              }
              right={
                <>
                  <BalanceChip />
                  <button
                    type="button"
                    className="kiosk-head-button"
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
                  <button
                    type="button"
                    className="kiosk-head-button"
                    aria-label="Menu"
                    onClick={onMenu}
                  >
                    <Icon name="menu" decorative />
                  </button>
                </>
              }
            >
              {tabContent}
            </Screen>
            <TabBar
              tabs={KIOSK_TABS}
              active={nav.tab}
              onChange={nav.openTab}
              label="Counter sections"
            />
          </>
        )}
      </div>
      {children}
    </PhoneFrame>
  );
}

type NavKey = `tab:${KioskTab}` | `sub:${KioskSubView}`;

function FooterEntry({
  icon,
  label,
  name,
  badge,
  active,
  onClick,
}: {
  icon: IconName;
  label: string;
  /** The accessible name, when it says more than the label and its badge. */
  name?: string;
  badge?: number;
  active?: boolean;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      className={active ? 'tw-navitem is-active' : 'tw-navitem'}
      aria-current={active ? 'page' : undefined}
      aria-label={name ?? countedName(label, badge)}
      onClick={onClick}
    >
      <Icon name={icon} decorative />
      <span className="tw-navitem-label">{label}</span>
      <CountBadge count={badge} />
    </button>
  );
}

function CounterLayout({
  till,
  subContent,
  tabContent,
  chatBadge,
  onMenu,
  children,
}: {
  till: ReactNode;
  subContent: ReactNode;
  tabContent: ReactNode;
  chatBadge: number;
  onMenu: () => void;
  children: ReactNode;
}) {
  const nav = useKioskNavigation();
  const api = useApiClient();
  const { setCounter } = useCounterMode();
  const unread = useUnreadNotifications();
  const outlet = useQuery(cachedGet<KioskSettings>(api, kioskKeys.me, '/kiosk/me'));

  const sections: NavSection<NavKey>[] = [
    {
      entries: KIOSK_TABS.map((tab) => ({
        key: `tab:${tab.key}` as const,
        label: tab.key === 'sell' ? TILL_LABEL : tab.label,
        icon: tab.icon,
      })),
    },
    {
      label: 'Shop',
      entries: SHOP_GROUP.map((sub) => ({
        key: `sub:${sub}` as const,
        label: SUB_VIEW_TITLES[sub],
        icon: SUB_VIEW_ICONS[sub],
        badge: sub === 'shopchats' ? chatBadge : undefined,
      })),
    },
  ];
  const active: NavKey = nav.sub ? `sub:${nav.sub}` : `tab:${nav.tab}`;
  const tillShown = nav.sub === null && nav.tab === 'sell';

  const navigate = (key: NavKey) => {
    const [kind, name] = key.split(':') as ['tab', KioskTab] | ['sub', KioskSubView];
    if (kind === 'tab') nav.openTab(name);
    else nav.openSub(name);
  };

  let main: ReactNode;
  if (nav.sub) {
    main = (
      <Screen title={subViewTitle(nav.sub)} onBack={nav.back}>
        {subContent}
      </Screen>
    );
  } else if (tillShown) {
    main = <div className="kiosk-till-area">{till}</div>;
  } else {
    main = <Screen title={tabLabel(nav.tab)}>{tabContent}</Screen>;
  }

  return (
    <div className={tillShown ? 'kiosk-counter is-till' : 'kiosk-counter'}>
      <DesktopFrame
        sections={sections}
        active={active}
        onNavigate={navigate}
        // The line is kept while the name loads, so the menu under it does not drop when it lands.
        brand={outlet.data?.name ?? (outlet.isLoading ? '\u00a0' : undefined)}
        navFooter={
          <>
            <FooterEntry
              icon="bell"
              label={SUB_VIEW_TITLES.notifications}
              // Named like the bell of the phone layout.
              name={unread > 0 ? `Notifications, ${unread} unread` : 'Notifications'}
              badge={unread}
              active={nav.sub === 'notifications'}
              onClick={() => nav.openSub('notifications')}
            />
            <FooterEntry
              icon="user"
              label={SUB_VIEW_TITLES.profile}
              active={nav.sub === 'profile'}
              onClick={() => nav.openSub('profile')}
            />
            <FooterEntry icon="menu" label="Menu" onClick={onMenu} />
            <FooterEntry icon="door" label="Leave the counter" onClick={() => setCounter(false)} />
          </>
        }
      >
        {main}
      </DesktopFrame>
      {children}
    </div>
  );
}
