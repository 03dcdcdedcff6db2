import { RoleFrame } from '../core/session/role-frame';

/** The consumer app; its frame and tabs arrive with their own work. */
export default function ConsumerApp() {
  return <RoleFrame title="Customer" />;
}
