import type { IconName } from '../widgets/icon';
import type { RoleRecord } from './session-types';

const ROLE_ENTRIES = new Map<string, { label: string; icon: IconName }>([
  ['consumer', { label: 'Customer', icon: 'shopping-bag' }],
  ['kiosk_owner', { label: 'Retailer', icon: 'outlet' }],
  ['kiosk_staff', { label: 'Retailer (sub-admin)', icon: 'staff' }],
  ['ground_agent', { label: 'Agent', icon: 'rider' }],
  ['node_operator', { label: 'Node Operator', icon: 'office' }],
  ['outlet_staff', { label: 'Partner Outlet', icon: 'mall' }],
  ['platform_admin', { label: 'Admin', icon: 'settings' }],
]);

// Work roles that a person must first activate before they can switch into them.
const NEEDS_ACTIVATION = new Set(['node_operator', 'outlet_staff', 'ground_agent']);

/** The roles the switcher lists, in the order the platform gave them. */
export function listedRoles(roles: readonly RoleRecord[]): RoleRecord[] {
  return roles.filter((r) => !NEEDS_ACTIVATION.has(r.role) || r.activated || r.isActive);
}

export function roleEntry(record: RoleRecord): { label: string; icon: IconName } {
  return ROLE_ENTRIES.get(record.role) ?? { label: record.roleName, icon: 'dot-idle' };
}

/** The label of a role value, or the value itself for a role without one. */
export const roleLabel = (role: string): string => ROLE_ENTRIES.get(role)?.label ?? role;
