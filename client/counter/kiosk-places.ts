import type { IconName } from '../core/widgets/icon';

/** The counter app's tabs, in the order they are shown. */
export const KIOSK_TABS = [
  { key: 'home', label: 'Home', icon: 'home' },
  { key: 'sell', label: 'Sell', icon: 'money-bag' },
  { key: 'parcels', label: 'Parcels', icon: 'parcel' },
  { key: 'buy', label: 'Buy', icon: 'shopping-bag' },
  { key: 'inventory', label: 'Inventory', icon: 'archive' },
] as const satisfies ReadonlyArray<{ key: string; label: string; icon: IconName }>;

export type KioskTab = (typeof KIOSK_TABS)[number]['key'];

/** The Sell tab's label in the counter layout's side menu. */
export const TILL_LABEL = 'Till';

/** The views opened over a tab, with the title their header shows. */
export const SUB_VIEW_TITLES = {
  notifications: 'Notifications',
  support: 'Support',
  settings: 'Settings',
  terms: 'Terms & Privacy',
  profile: 'Me',
  orders: 'Customer orders',
  redeem: 'Point redemptions',
  campaigns: 'Manufacturer promotions',
  reports: 'Reports',
  hqcart: 'Partner stock cart',
  walletapprovals: 'Wallet approvals',
  shopchats: 'Customer chats',
  compliance: 'Licences & compliance',
  agreement: 'Retailer agreement',
  identity: 'My ID',
  services: 'Services & bookings',
  campaignvisits: 'Confirm agent visits',
} as const;

export type KioskSubView = keyof typeof SUB_VIEW_TITLES;

/** What the header shows when a view has no title of its own. */
export const FALLBACK_TITLE = 'Tawindo';

export function subViewTitle(sub: KioskSubView | null | undefined): string {
  return (sub && SUB_VIEW_TITLES[sub]) || FALLBACK_TITLE;
}

export function tabLabel(tab: KioskTab): string {
  return KIOSK_TABS.find((t) => t.key === tab)?.label ?? FALLBACK_TITLE;
}

/** A place in the counter app: a tab (which closes every open view) or a view over it. */
export type KioskPlace = { tab: KioskTab } | { sub: KioskSubView };

export const SUB_VIEW_ICONS: Readonly<Record<KioskSubView, IconName>> = {
  notifications: 'bell',
  support: 'support',
  settings: 'settings',
  terms: 'file',
  profile: 'user',
  orders: 'cart',
  redeem: 'points',
  campaigns: 'manufacturer',
  reports: 'chart-bar',
  hqcart: 'shopping-bag',
  walletapprovals: 'wallet',
  shopchats: 'chat',
  compliance: 'scroll',
  agreement: 'signature',
  identity: 'id-card',
  services: 'calendar',
  campaignvisits: 'clipboard',
};

/** The counter layout's "Shop" group, in its order. */
export const SHOP_GROUP: readonly KioskSubView[] = [
  'orders',
  'shopchats',
  'services',
  'redeem',
  'reports',
];

/** The menu's groups: every view the counter app opens. */
export const MENU_GROUPS: ReadonlyArray<{ label: string; entries: readonly KioskSubView[] }> = [
  {
    label: 'Shop',
    entries: [
      'orders',
      'shopchats',
      'services',
      'redeem',
      'reports',
      'campaigns',
      'campaignvisits',
      'hqcart',
      'walletapprovals',
    ],
  },
  { label: 'Outlet', entries: ['compliance', 'agreement', 'identity'] },
  { label: 'Account', entries: ['profile', 'notifications', 'settings', 'support', 'terms'] },
];
