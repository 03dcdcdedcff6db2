import { RoleFrame } from '../core/session/role-frame';

/** The field agent app; its frame and tabs arrive with their own work. */
export default function AgentApp() {
  return <RoleFrame title="Field agent" />;
}
