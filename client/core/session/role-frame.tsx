import { PhoneFrame } from '../startup/phone-frame';
import { roleLabel } from './role-list';
import { SwitchAccountButton } from './role-switcher';
import { useSession } from './session-context';
import '../../assets/session.css';

/** A plain frame for a role view whose own frame is still to come. */
export function RoleFrame({ title }: { title: string }) {
  const { profile, role } = useSession();
  return (
    <PhoneFrame>
      <div className="role-app">
        <h1>{title}</h1>
        <p className="hint">
          {profile?.fullName ? `${profile.fullName} · ` : ''}
          {roleLabel(role ?? '')}
        </p>
        <SwitchAccountButton />
      </div>
    </PhoneFrame>
  );
}
