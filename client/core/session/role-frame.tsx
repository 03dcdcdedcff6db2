import { useState, type ReactNode } from 'react';
import { ProfileAvatar, SettingsPage } from '../settings/settings-page';
import { PhoneFrame } from '../startup/phone-frame';
import { Button } from '../widgets/button';
import { roleLabel } from './role-list';
import { SwitchAccountButton } from './role-switcher';
import { useSession } from './session-context';
import '../../assets/session.css';

/**
 * A plain frame for a role view whose own frame is still to come; `children` are the shared
 * pieces the role already has (the staff wallet).
 */
export function RoleFrame({ title, children }: { title: string; children?: ReactNode }) {
  const { profile, role } = useSession();
  const [settings, setSettings] = useState(false);
  if (settings) {
    return (
      <PhoneFrame>
        <SettingsPage onBack={() => setSettings(false)} />
      </PhoneFrame>
    );
  }
  return (
    <PhoneFrame>
      <div className="role-app">
        <ProfileAvatar />
        <h1>{title}</h1>
        <p className="hint">
          {profile?.fullName ? `${profile.fullName} · ` : ''}
          {roleLabel(role ?? '')}
        </p>
        <Button variant="ghost" icon="settings" onClick={() => setSettings(true)}>
          Settings
        </Button>
        <SwitchAccountButton />
        {children}
      </div>
    </PhoneFrame>
  );
}
