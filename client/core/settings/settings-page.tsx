import { NotificationsScreen } from '../notifications/notifications-screen';
import { SupportScreen } from '../notifications/support-screen';
import { useSession } from '../session/session-context';
import { Avatar } from '../widgets/avatar';
import { Screen } from '../widgets/screen';
import { useSubScreenStack } from '../widgets/sub-screen-stack';
import { SettingsScreen, type SettingsScreenProps, type SettingsTarget } from './settings-screen';
import { TermsScreen } from './terms-screen';

const TITLES: Record<SettingsTarget, string> = {
  notifications: 'Notifications',
  support: 'Help & support',
  terms: 'Terms & privacy',
};

/**
 * The settings screen with a header and its own notifications, support and terms screens, for
 * a role view that has none of its own to send them to.
 */
export function SettingsPage({
  onBack,
  ...props
}: { onBack: () => void } & Omit<SettingsScreenProps, 'onNavigate'>) {
  const { sub, setSub } = useSubScreenStack<SettingsTarget>((target) => TITLES[target]);
  return (
    <Screen title="Settings" onBack={onBack}>
      {sub === 'notifications' ? <NotificationsScreen /> : null}
      {sub === 'support' ? <SupportScreen /> : null}
      {sub === 'terms' ? <TermsScreen /> : null}
      {sub === null ? <SettingsScreen {...props} onNavigate={setSub} /> : null}
    </Screen>
  );
}

/** The signed-in user's picture (or initial), for a role view's header. */
export function ProfileAvatar() {
  const { profile } = useSession();
  const src = typeof profile?.avatarUrl === 'string' ? profile.avatarUrl : null;
  return <Avatar src={src} name={profile?.fullName ?? null} size="small" />;
}
