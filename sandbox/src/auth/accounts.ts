import { randomInt } from 'node:crypto';
import { Problem } from '../http/problem';
import type { Services } from '../services';
import { SESSION_EXPIRED } from './sessions';

export type Role =
  | 'consumer'
  | 'kiosk_owner'
  | 'kiosk_staff'
  | 'ground_agent'
  | 'node_operator'
  | 'outlet_staff'
  | 'platform_admin';

export const ROLE_NAMES: Record<Role, string> = {
  consumer: 'Customer',
  kiosk_owner: 'Retailer',
  kiosk_staff: 'Retailer (sub-admin)',
  ground_agent: 'Agent',
  node_operator: 'Node Operator',
  outlet_staff: 'Partner Outlet',
  platform_admin: 'Admin',
};

export interface UserRow {
  id: string;
  phone: string;
  full_name: string;
  pin_hash: string;
  pin_change_required: number;
  imported_from: string | null;
  avatar_url: string | null;
  referral_code: string;
  referred_by: string | null;
  status: 'active' | 'frozen';
  created_at: string;
}

interface RoleRow {
  id: string;
  role: Role;
  org_id: string | null;
  org_name: string | null;
  activated: number;
  is_default: number;
}

export interface RoleRecord {
  userRoleId: string;
  role: string;
  roleName: string;
  orgId: string | null;
  orgName?: string;
  isActive: boolean;
  activated: boolean;
}

export function findUserByPhone(services: Services, phone: string): UserRow | undefined {
  return services.db.prepare('SELECT * FROM users WHERE phone = ?').get(phone) as
    UserRow | undefined;
}

export function findUser(services: Services, id: string): UserRow | undefined {
  return services.db.prepare('SELECT * FROM users WHERE id = ?').get(id) as UserRow | undefined;
}

function roleRows(services: Services, userId: string): RoleRow[] {
  return services.db
    .prepare(
      `SELECT r.id, r.role, r.org_id, o.name AS org_name, r.activated, r.is_default
       FROM user_roles r LEFT JOIN organisations o ON o.id = r.org_id
       WHERE r.user_id = ? ORDER BY r.position, r.created_at`,
    )
    .all(userId) as RoleRow[];
}

/** The user's roles, `isActive` marking the one the caller's token was issued for. */
export function roleRecords(
  services: Services,
  userId: string,
  activeUserRoleId: string,
): RoleRecord[] {
  return roleRows(services, userId).map((row) => {
    const record: RoleRecord = {
      userRoleId: row.id,
      role: row.role,
      roleName: ROLE_NAMES[row.role] ?? row.role,
      orgId: row.org_id,
      isActive: row.id === activeUserRoleId,
      activated: row.activated === 1,
    };
    if (row.org_name) record.orgName = row.org_name;
    return record;
  });
}

/** The role a fresh sign-in opens with: the one last switched to, else the first. */
export function defaultRoleId(services: Services, userId: string): string {
  const rows = roleRows(services, userId);
  const chosen = rows.find((row) => row.is_default === 1) ?? rows[0];
  if (!chosen) throw Problem.forbidden('This account has no role yet. Contact Tawindo support.');
  return chosen.id;
}

export function makeDefaultRole(services: Services, userId: string, userRoleId: string): void {
  services.db
    .prepare(
      'UPDATE user_roles SET is_default = CASE WHEN id = ? THEN 1 ELSE 0 END WHERE user_id = ?',
    )
    .run(userRoleId, userId);
}

/** The `/me` answer for a user seen through one of their roles. */
export function profile(
  services: Services,
  userId: string,
  userRoleId: string,
): Record<string, unknown> {
  const user = findUser(services, userId);
  const roles = user ? roleRecords(services, userId, userRoleId) : [];
  const active = roles.find((role) => role.isActive);
  // A role removed since the token was issued leaves the token without meaning.
  if (!user || !active) throw Problem.unauthorized(SESSION_EXPIRED);
  const answer: Record<string, unknown> = {
    id: user.id,
    fullName: user.full_name,
    phone: user.phone,
    avatarUrl: user.avatar_url,
    referralCode: user.referral_code,
    status: user.status,
    createdAt: user.created_at,
    userRoleId: active.userRoleId,
    activeRole: active,
    roles,
    pinChangeRequired: user.pin_change_required === 1,
  };
  if (user.imported_from) answer.importedFrom = user.imported_from;
  return answer;
}

const REFERRAL_ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';

/** A fresh 8-character referral code not held by anyone yet. */
export function newReferralCode(services: Services): string {
  for (;;) {
    let code = '';
    for (let i = 0; i < 8; i += 1) code += REFERRAL_ALPHABET[randomInt(REFERRAL_ALPHABET.length)];
    const taken = services.db.prepare('SELECT 1 FROM users WHERE referral_code = ?').get(code);
    if (!taken) return code;
  }
}
