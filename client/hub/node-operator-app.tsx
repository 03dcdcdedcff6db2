import { RoleFrame } from '../core/session/role-frame';

/** The parcel hub app; its frame and tabs arrive with their own work. */
export default function NodeOperatorApp() {
  return <RoleFrame title="Parcel hub" />;
}
