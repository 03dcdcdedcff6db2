import type { IconName } from '../core/widgets/icon';

/** The hub console's tabs, in the order they are shown. */
export const HUB_TABS = [
  { key: 'home', label: 'Home', icon: 'home' },
  { key: 'incoming', label: 'Incoming', icon: 'inbox' },
  { key: 'parcels', label: 'Parcels', icon: 'parcel' },
  { key: 'dispatch', label: 'Dispatch', icon: 'outbox' },
] as const satisfies ReadonlyArray<{ key: string; label: string; icon: IconName }>;

export type HubTab = (typeof HUB_TABS)[number]['key'];

/** The screens opened over a tab, with their titles. */
export const HUB_SUB_TITLES = {
  notifications: 'Notifications',
  support: 'Support',
  settings: 'Settings',
  terms: 'Terms & Privacy',
} as const;

export type HubSubView = keyof typeof HUB_SUB_TITLES;

export function hubSubTitle(sub: HubSubView): string {
  return HUB_SUB_TITLES[sub];
}

export type ParcelsMode = 'send' | 'shelf';

/** A place in the console: a tab (closing every open screen) or a screen over it. */
export type HubPlace = { tab: HubTab; parcels?: ParcelsMode } | { sub: HubSubView };

/** The members of a notification that say what it is about. */
export interface NotificationReference {
  type?: string | null;
}

const BY_TYPE: Readonly<Record<string, HubPlace>> = {
  parcel: { tab: 'incoming' },
  wallet: { tab: 'home' },
  support: { sub: 'support' },
};

/** Where a tapped notification leads in the hub console; anything else leads nowhere. */
export function hubPlaceFor(notification: NotificationReference): HubPlace | null {
  const type = notification.type;
  return type && Object.hasOwn(BY_TYPE, type) ? BY_TYPE[type] : null;
}
