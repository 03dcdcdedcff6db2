import type { IconName } from '../core/widgets/icon';

/** The consumer app's tabs, in the order they are shown. */
export const CONSUMER_TABS = [
  { key: 'home', label: 'Home', icon: 'home' },
  { key: 'deals', label: 'Deals', icon: 'deals' },
  { key: 'status', label: 'Status', icon: 'status' },
  { key: 'send', label: 'Parcels', icon: 'parcel' },
  { key: 'cart', label: 'Cart', icon: 'cart' },
] as const satisfies ReadonlyArray<{ key: string; label: string; icon: IconName }>;

export type ConsumerTab = (typeof CONSUMER_TABS)[number]['key'];

/** The views opened over a tab, with the title their header shows. */
export const SUB_VIEW_TITLES = {
  shop: 'Outlets',
  orders: 'My Orders',
  bookings: 'My bookings',
  causes: 'Causes',
  chats: 'Chats',
  wallet: 'Wallet',
  rewards: 'Rewards',
  favorites: 'Favorites',
  cards: 'My cards',
  referral: 'Refer & earn',
  profile: 'Me',
  identity: 'My ID',
  'home-address': 'Home address',
  invoices: 'Invoices',
  installments: 'Ruvasi',
  notifications: 'Notifications',
  support: 'Support',
  settings: 'Settings',
  terms: 'Terms & Privacy',
  'claim-token': 'Claim a token',
} as const;

export type ConsumerSubView = keyof typeof SUB_VIEW_TITLES;

/** The Deals tab's filters. */
export type DealsFilter = 'products' | 'events' | 'stays';

/** Kinds of item a shared link or an invite points at. */
export type TargetKind = 'deal' | 'event' | 'stay' | 'product' | 'outlet' | 'cause';

/**
 * A place in the consumer app: a tab (closing every open view), a view over it, the Deals tab
 * with a filter and search text, an outlet's page, or a shared item.
 */
export type ConsumerPlace =
  | { tab: ConsumerTab }
  | { sub: ConsumerSubView }
  | { deals: DealsFilter; search?: string }
  | { shop: string | null; search?: string }
  | { target: { kind: TargetKind; id: string } };

export const FALLBACK_TITLE = 'Home';

export function subViewTitle(sub: ConsumerSubView | null | undefined): string {
  return (sub && SUB_VIEW_TITLES[sub]) || FALLBACK_TITLE;
}

export function tabLabel(tab: ConsumerTab | null | undefined): string {
  return CONSUMER_TABS.find((t) => t.key === tab)?.label ?? FALLBACK_TITLE;
}

export const SUB_VIEW_ICONS: Readonly<Record<ConsumerSubView, IconName>> = {
  shop: 'outlet',
  orders: 'receipt',
  bookings: 'calendar',
  causes: 'cause',
  chats: 'chat',
  wallet: 'wallet',
  rewards: 'trophy',
  favorites: 'heart',
  cards: 'card',
  referral: 'gift',
  profile: 'user',
  identity: 'id-card',
  'home-address': 'house-simple',
  invoices: 'documents',
  installments: 'calendar',
  notifications: 'bell',
  support: 'support',
  settings: 'settings',
  terms: 'file',
  'claim-token': 'token-batch',
};

/** The desktop rail's groups under the tabs, with the rail's own labels. */
export const RAIL_GROUPS: ReadonlyArray<{
  label?: string;
  entries: ReadonlyArray<{ sub: ConsumerSubView; label: string }>;
}> = [
  { label: 'Browse', entries: [{ sub: 'shop', label: 'Outlets' }] },
  {
    label: 'Your account',
    entries: [
      { sub: 'profile', label: 'Me' },
      { sub: 'orders', label: 'My orders' },
      { sub: 'bookings', label: 'My bookings' },
      { sub: 'chats', label: 'Chats' },
      { sub: 'wallet', label: 'Wallet & points' },
      { sub: 'rewards', label: 'Rewards' },
      { sub: 'favorites', label: 'Favorites' },
    ],
  },
  {
    entries: [
      { sub: 'support', label: 'Help & support' },
      { sub: 'settings', label: 'Settings' },
    ],
  },
];

/** Where a status item leads: a stay to the stays, an experience to the events, else products. */
export function dealsFilterForSubject(subject: string | null | undefined): DealsFilter {
  if (subject === 'stay') return 'stays';
  if (subject === 'experience') return 'events';
  return 'products';
}
