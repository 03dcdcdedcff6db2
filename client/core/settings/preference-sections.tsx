import { useQueryClient } from '@tanstack/react-query';
import { useState, type ReactNode } from 'react';
import { useApiClient } from '../api/api-context';
import { errorMessage } from '../api/api-error';
import { FormatSwitch } from '../startup/format-switch';
import { useLayoutFormat } from '../startup/layout-format';
import { setTheme, useTheme } from '../startup/theme';
import { Icon } from '../widgets/icon';
import {
  setNotificationChannel,
  settingsKeys,
  type NotificationChannel,
  type NotificationPrefs,
} from './settings-api';
import { ErrorLine, Section, SettingsRow, SwitchRow } from './settings-parts';

/** Theme, layout and (in the counter view) the counter layout choice. */
export function AppearanceSection({ counterLayout }: { counterLayout?: ReactNode }) {
  const theme = useTheme();
  const { offered } = useLayoutFormat();
  const light = theme === 'light';
  return (
    <Section title="Appearance">
      <SwitchRow
        title={
          <>
            <Icon name={light ? 'sun' : 'moon'} decorative />
            {light ? ' Light mode' : ' Dark mode'}
          </>
        }
        hint="Switch between light and dark themes"
        checked={light}
        onToggle={() => setTheme(light ? 'dark' : 'light')}
      />
      {offered ? (
        <div className="settings-switch-row">
          <span className="settings-row-text">
            <span className="settings-row-title">
              <Icon name="desktop" decorative /> Layout
            </span>
            <span className="settings-row-hint">
              Use the width of this window, or keep the phone layout
            </span>
          </span>
          <FormatSwitch />
        </div>
      ) : null}
      {counterLayout}
    </Section>
  );
}

const CHANNELS: { channel: NotificationChannel; title: string; hint: string }[] = [
  { channel: 'in_app', title: 'In-app', hint: 'Notifications inside the app' },
  { channel: 'push', title: 'Push', hint: 'Push notifications to your device' },
  { channel: 'sms', title: 'SMS', hint: 'Text messages for important updates' },
];

/** The notification channels; each switch sends only its own channel. */
export function NotificationSection({
  prefs,
  onOpenNotifications,
}: {
  prefs: NotificationPrefs;
  onOpenNotifications?: () => void;
}) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const [changing, setChanging] = useState<NotificationChannel | null>(null);
  const [error, setError] = useState('');

  const toggle = async (channel: NotificationChannel) => {
    setChanging(channel);
    setError('');
    try {
      await setNotificationChannel(api, channel, !prefs[channel]);
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      // Read again either way: the platform's answer is what the switches show.
      await queryClient.invalidateQueries({ queryKey: settingsKeys.notificationPrefs });
      setChanging(null);
    }
  };

  return (
    <Section title="Notifications">
      {onOpenNotifications ? (
        <SettingsRow
          icon="bell"
          title="My notifications"
          hint="Everything the platform has sent you"
          onClick={onOpenNotifications}
        />
      ) : null}
      {CHANNELS.map(({ channel, title, hint }) => (
        <SwitchRow
          key={channel}
          title={title}
          hint={hint}
          checked={prefs[channel] === true}
          disabled={changing !== null}
          onToggle={() => void toggle(channel)}
        />
      ))}
      <ErrorLine message={error} />
    </Section>
  );
}
