import { Problem } from '../http/problem';
import type { RouteContext } from '../http/router';

const KIOSK_ROLES = new Set(['kiosk_owner', 'kiosk_staff']);

export const NOT_A_COUNTER = 'Only counter accounts can use the till.';

export interface KioskCaller {
  userId: string;
  orgId: string;
  orgName: string;
  role: 'kiosk_owner' | 'kiosk_staff';
}

/** The counter the caller's token was issued for; every kiosk route works inside it. */
export function kioskCaller(ctx: RouteContext): KioskCaller {
  const auth = ctx.user();
  const row = ctx.services.db
    .prepare(
      `SELECT r.role, r.org_id, o.name AS org_name FROM user_roles r
       JOIN organisations o ON o.id = r.org_id WHERE r.id = ? AND r.user_id = ?`,
    )
    .get(auth.userRoleId, auth.userId) as
    { role: string; org_id: string; org_name: string } | undefined;
  if (!row || !KIOSK_ROLES.has(row.role)) throw Problem.forbidden(NOT_A_COUNTER);
  return {
    userId: auth.userId,
    orgId: row.org_id,
    orgName: row.org_name,
    role: row.role as KioskCaller['role'],
  };
}

export function round2(value: number): number {
  return Math.round((value + Number.EPSILON) * 100) / 100;
}

// Lives beside the body reader; kept here too because most route files import it from here.
export { amountOf } from '../http/validate';
