import { RoleFrame } from './role-frame';

/**
 * A stand-in for a role module in the session's tests, so that routing is tested without the
 * role views' own reads: `vi.mock('../../counter/kiosk-app', () => roleViewStub('Counter'))`.
 */
export function roleViewStub(title: string) {
  return { default: () => <RoleFrame title={title} /> };
}
