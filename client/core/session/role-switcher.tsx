import { useState } from 'react';
import type { TokenPair } from '../api/api-client';
import { useQuery } from '@tanstack/react-query';
import { cachedGet } from '../api/query';
import { Button } from '../widgets/button';
import { Icon } from '../widgets/icon';
import { Sheet } from '../widgets/sheet';
import { Spinner } from '../widgets/spinner';
import { reloadApp } from './reload-app';
import { listedRoles, roleEntry } from './role-list';
import { useSession } from './session-context';
import type { RoleRecord } from './session-types';
import '../../assets/session.css';

const SWITCH_FAILED = 'Could not switch — please try again.';

/** The "Switch account" sheet: the user's roles, and signing out. */
export function RoleSwitcherSheet({ onClose }: { onClose: () => void }) {
  const { client, role: currentRole, logout } = useSession();
  // Read only while the sheet is open, and afresh at every opening.
  const roles = useQuery({
    ...cachedGet<RoleRecord[]>(client, ['me', 'roles'], '/me/roles'),
    refetchOnMount: 'always',
  });
  const [switching, setSwitching] = useState<string | null>(null);
  const [error, setError] = useState('');

  const choose = async (record: RoleRecord) => {
    if (switching) return;
    setSwitching(record.userRoleId);
    setError('');
    try {
      const answer = await client.post<{ tokens: TokenPair }>('/me/switch-role', {
        userRoleId: record.userRoleId,
        refreshToken: client.getTokens()?.refreshToken,
      });
      client.setTokens({
        accessToken: answer.tokens.accessToken,
        refreshToken: answer.tokens.refreshToken,
      });
      // The whole client starts again in the new role.
      reloadApp();
    } catch {
      setError(SWITCH_FAILED);
      setSwitching(null);
    }
  };

  const list = Array.isArray(roles.data) ? listedRoles(roles.data) : [];

  return (
    <Sheet title="Switch account" onClose={onClose}>
      {roles.isPending ? (
        <div className="sheet-loading">
          <Spinner />
        </div>
      ) : (
        <ul className="role-list">
          {list.map((record) => {
            const { label, icon } = roleEntry(record);
            const active = record.isActive && record.role === currentRole;
            const chosen = switching === record.userRoleId;
            const classes = ['role-entry'];
            if (record.isActive) classes.push('highlighted');
            if (switching && !chosen) classes.push('dimmed');
            return (
              <li key={record.userRoleId}>
                <button
                  type="button"
                  className={classes.join(' ')}
                  disabled={active || switching !== null}
                  aria-current={active ? 'true' : undefined}
                  onClick={() => void choose(record)}
                >
                  <Icon name={icon} decorative />
                  <span className="role-text">
                    <span className="role-label">{chosen ? 'Switching…' : label}</span>
                    {record.orgName ? <span className="role-org">{record.orgName}</span> : null}
                  </span>
                  {active ? <span className="tag">Active</span> : null}
                </button>
              </li>
            );
          })}
        </ul>
      )}
      {roles.isError ? (
        <p className="form-error" role="alert">
          Could not load your accounts — please try again.
        </p>
      ) : null}
      {error ? (
        <p className="form-error" role="alert">
          {error}
        </p>
      ) : null}
      <Button variant="ghost" disabled={switching !== null} onClick={() => void logout()}>
        Sign out
      </Button>
    </Sheet>
  );
}

/** The full-width primary button role views put in their menus. */
export function SwitchAccountButton() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <Button onClick={() => setOpen(true)}>Switch account</Button>
      {open ? <RoleSwitcherSheet onClose={() => setOpen(false)} /> : null}
    </>
  );
}
