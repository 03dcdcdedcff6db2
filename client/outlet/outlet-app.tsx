import { RoleFrame } from '../core/session/role-frame';

/** The outlet app; its frame and tabs arrive with their own work. */
export default function OutletApp() {
  return <RoleFrame title="Partner outlet" />;
}
