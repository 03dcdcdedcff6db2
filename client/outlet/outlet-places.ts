import type { IconName } from '../core/widgets/icon';

/** The outlet console's tabs, in the order they are shown. */
export const OUTLET_TABS = [
  { key: 'home', label: 'Home', icon: 'home' },
  { key: 'orders', label: 'Orders', icon: 'rider' },
  { key: 'deals', label: 'Deals', icon: 'tag' },
  { key: 'redeem', label: 'Redeem', icon: 'card' },
  { key: 'wallet', label: 'Wallet', icon: 'money-bag' },
] as const satisfies ReadonlyArray<{ key: string; label: string; icon: IconName }>;

export type OutletTab = (typeof OUTLET_TABS)[number]['key'];

/** The screens opened over a tab, with their titles. */
export const OUTLET_SUB_TITLES = {
  notifications: 'Notifications',
  support: 'Support',
  settings: 'Settings',
  terms: 'Terms & Privacy',
  me: 'Me',
} as const;

export type OutletSubView = keyof typeof OUTLET_SUB_TITLES;

export function outletSubTitle(sub: OutletSubView): string {
  return OUTLET_SUB_TITLES[sub];
}

export function outletTabLabel(tab: OutletTab): string {
  return OUTLET_TABS.find((t) => t.key === tab)?.label ?? 'Tawindo';
}

/** A place in the console: a tab (which closes every open screen) or a screen over it. */
export type OutletPlace = { tab: OutletTab } | { sub: OutletSubView };
