import { NotificationsScreen, type ResolveTarget } from '../notifications/notifications-screen';
import { SupportScreen } from '../notifications/support-screen';
import { SettingsScreen, type SettingsTarget } from './settings-screen';
import { TermsScreen } from './terms-screen';

/** The sub-views every console has, drawn the same way in each. */
export type CommonSubView = 'notifications' | 'support' | 'settings' | 'terms';

const COMMON: ReadonlySet<string> = new Set(['notifications', 'support', 'settings', 'terms']);

export function isCommonSubView(sub: string): sub is CommonSubView {
  return COMMON.has(sub);
}

/**
 * Usage: `if (isCommonSubView(sub)) return <CommonSubScreen sub={sub} resolveTarget={…}
 * openSub={openSub} />` in a console's sub-view switch; `resolveTarget` says where a
 * notification leads in that console.
 */
export function CommonSubScreen({
  sub,
  resolveTarget,
  openSub,
}: {
  sub: CommonSubView;
  resolveTarget: ResolveTarget;
  openSub: (target: SettingsTarget) => void;
}) {
  switch (sub) {
    case 'notifications':
      return <NotificationsScreen resolveTarget={resolveTarget} />;
    case 'support':
      return <SupportScreen />;
    case 'settings':
      return <SettingsScreen onNavigate={openSub} />;
    case 'terms':
      return <TermsScreen />;
  }
}
