import { useState, type ReactNode } from 'react';
import { errorMessage } from '../api/api-error';
import { useSession } from '../session/session-context';
import { Button } from '../widgets/button';
import { Spinner } from '../widgets/spinner';
import { AccountSheet, type AccountAction } from './account-sheet';
import { DevicesSection } from './devices-section';
import { NameSection } from './name-section';
import type { ImageTools } from './picture-prep';
import { AppearanceSection, NotificationSection } from './preference-sections';
import { ProfilePictureSection } from './profile-picture-section';
import { PhoneSheet, PinSheet } from './security-sheets';
import { useConsumerProfile, useNotificationPrefs, useOutletAccount } from './settings-api';
import { ErrorLine, Section, SettingsRow, SuccessLine } from './settings-parts';
import { ConsumerUsername, OutletUsername } from './username-editor';
import './settings.css';

export type SettingsTarget = 'notifications' | 'support' | 'terms';

export interface SettingsScreenProps {
  /** Opens the role view's own notifications, support or terms screen. */
  onNavigate?: (target: SettingsTarget) => void;
  /** The counter view's choice of the full-window till, under "Appearance". */
  counterLayout?: ReactNode;
  /** The counter account's own sections (neighbourhood, opening hours, subscriptions, team). */
  counterSections?: ReactNode;
  /** The picture decoder and encoder; the web view's own unless a test passes others. */
  imageTools?: ImageTools;
}

const COUNTER_ROLES = new Set(['kiosk_owner', 'kiosk_staff']);

function ConsumerUsernameSection() {
  const { data, error } = useConsumerProfile(true);
  if (error) return <ErrorLine message={errorMessage(error)} />;
  return data ? <ConsumerUsername current={data.username} /> : null;
}

function OutletUsernameSection() {
  const { data, error } = useOutletAccount(true);
  if (error) return <ErrorLine message={errorMessage(error)} />;
  return data ? <OutletUsername current={data.username} /> : null;
}

function SecuritySection() {
  const { refreshProfile } = useSession();
  const [sheet, setSheet] = useState<'pin' | 'phone' | null>(null);
  const [message, setMessage] = useState<string | undefined>();
  const close = () => setSheet(null);
  return (
    <Section title="Security">
      <SettingsRow
        icon="key"
        title="Account PIN"
        hint="Create or change your PIN (2FA required)"
        onClick={() => {
          setMessage(undefined);
          setSheet('pin');
        }}
      />
      <SettingsRow
        icon="mobile"
        title="Phone number"
        hint="Change your number (2FA to current number)"
        onClick={() => {
          setMessage(undefined);
          setSheet('phone');
        }}
      />
      <SuccessLine message={message} />
      {sheet === 'pin' ? (
        <PinSheet
          onClose={close}
          onDone={(text) => {
            close();
            setMessage(text);
          }}
        />
      ) : null}
      {sheet === 'phone' ? (
        <PhoneSheet
          onClose={close}
          onDone={(text) => {
            close();
            setMessage(text);
            // The profile carries the number; the rest of the app reads it from there.
            void refreshProfile();
          }}
        />
      ) : null}
      <DevicesSection />
    </Section>
  );
}

function AccountSection() {
  const [action, setAction] = useState<AccountAction | null>(null);
  return (
    <Section title="Account">
      <SettingsRow
        title="Freeze account"
        hint="Temporarily disable — reactivate via support"
        onClick={() => setAction('freeze')}
      />
      <SettingsRow
        tone="danger"
        title="Delete account"
        hint="Permanently close your account"
        onClick={() => setAction('delete')}
      />
      {action ? <AccountSheet action={action} onClose={() => setAction(null)} /> : null}
    </Section>
  );
}

/** The one settings screen of every role view: profile, appearance, notifications, security. */
export function SettingsScreen({
  onNavigate,
  counterLayout,
  counterSections,
  imageTools,
}: SettingsScreenProps) {
  const { role } = useSession();
  const prefs = useNotificationPrefs();

  if (prefs.isPending) return <Spinner label="Loading settings" />;
  if (prefs.isError) {
    return (
      <div className="settings-screen">
        <ErrorLine message={errorMessage(prefs.error)} />
        <Button variant="ghost" onClick={() => void prefs.refetch()}>
          Retry
        </Button>
      </div>
    );
  }

  return (
    <div className="settings-screen">
      <ProfilePictureSection imageTools={imageTools} />
      <NameSection />
      <AppearanceSection counterLayout={counterLayout} />
      <NotificationSection
        prefs={prefs.data}
        onOpenNotifications={onNavigate ? () => onNavigate('notifications') : undefined}
      />
      {role === 'consumer' ? <ConsumerUsernameSection /> : null}
      {role === 'kiosk_owner' ? <OutletUsernameSection /> : null}
      {role !== null && COUNTER_ROLES.has(role) ? counterSections : null}
      <SecuritySection />
      {onNavigate ? (
        <Section title="Help & legal">
          {role === 'consumer' ? null : (
            <SettingsRow icon="chat" title="Help & support" onClick={() => onNavigate('support')} />
          )}
          <SettingsRow icon="file" title="Terms & privacy" onClick={() => onNavigate('terms')} />
        </Section>
      ) : null}
      <AccountSection />
    </div>
  );
}
