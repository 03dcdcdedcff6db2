import { listedRoles, roleEntry } from './role-list';
import type { RoleRecord } from './session-types';

const role = (r: string, activated: boolean, isActive = false): RoleRecord => ({
  userRoleId: `ur-${r}`,
  role: r,
  roleName: r,
  isActive,
  activated,
});

describe('listedRoles', () => {
  it.each([
    [role('consumer', false), true],
    [role('kiosk_owner', false), true],
    [role('ground_agent', false), false],
    [role('ground_agent', true), true],
    [role('node_operator', false, true), true],
    [role('outlet_staff', false), false],
  ])('%j listed: %s', (record, listed) => {
    expect(listedRoles([record])).toEqual(listed ? [record] : []);
  });

  it('labels a role it does not know by its roleName with the idle dot', () => {
    expect(roleEntry({ ...role('auditor', true), roleName: 'Auditor' })).toEqual({
      label: 'Auditor',
      icon: 'dot-idle',
    });
    expect(roleEntry(role('kiosk_staff', true)).label).toBe('Retailer (sub-admin)');
  });
});
