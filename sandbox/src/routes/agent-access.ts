import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import type { RouteContext } from '../http/router';
import type { Services } from '../services';

export const NOT_AN_AGENT = 'Only field agents can do this.';
export const JOB_NOT_FOUND = 'That job is not offered to you or has been taken.';

export interface AgentCaller {
  userId: string;
  fullName: string;
  code: string;
}

export interface AgentProfileRow {
  user_id: string;
  code: string;
  status: string;
  functions: string;
  is_on_duty: number;
  region_name: string | null;
  rating: number | null;
  max_weight_kg: number | null;
  vehicle_type_name: string | null;
  vehicle_description: string | null;
  vehicle_registration: string | null;
  vehicle_silhouette: string | null;
  lead_user_id: string | null;
  tracking_active: number;
  id_due_at: number | null;
}

/** An agent's code as riders and hubs show it. */
export function agentCodeOf(referralCode: string): string {
  return `AG-${referralCode.slice(-3)}`;
}

/** The caller as a field agent; an agent without a delivery profile yet gets a plain one. */
export function agentCaller(ctx: RouteContext): AgentCaller {
  const auth = ctx.user();
  const { db } = ctx.services;
  const row = db
    .prepare(
      `SELECT r.role, u.full_name, u.referral_code FROM user_roles r JOIN users u ON u.id = r.user_id
       WHERE r.id = ? AND r.user_id = ?`,
    )
    .get(auth.userRoleId, auth.userId) as
    { role: string; full_name: string; referral_code: string } | undefined;
  if (!row || row.role !== 'ground_agent') throw Problem.forbidden(NOT_AN_AGENT);
  const profile = agentProfile(db, auth.userId);
  if (profile) return { userId: auth.userId, fullName: row.full_name, code: profile.code };
  const code = agentCodeOf(row.referral_code);
  db.prepare('INSERT INTO agent_profiles (user_id, code) VALUES (?, ?)').run(auth.userId, code);
  return { userId: auth.userId, fullName: row.full_name, code };
}

export function agentProfile(db: Db, userId: string): AgentProfileRow | undefined {
  return db.prepare('SELECT * FROM agent_profiles WHERE user_id = ?').get(userId) as
    AgentProfileRow | undefined;
}

export function agentFunctions(row: AgentProfileRow): string[] {
  try {
    const list = JSON.parse(row.functions) as unknown;
    return Array.isArray(list) ? list.filter((f): f is string => typeof f === 'string') : [];
  } catch {
    return ['delivery'];
  }
}

interface AgreementRow {
  version: string;
  summary: string;
  sections: string;
  published_at: number;
}

/** The agreement in force and what the agent accepted of it and of earlier versions. */
export function agreementState(db: Db, userId: string) {
  const latest = db
    .prepare('SELECT * FROM agent_agreement_versions ORDER BY published_at DESC LIMIT 1')
    .get() as AgreementRow | undefined;
  if (!latest) return null;
  const accepted = db
    .prepare(
      `SELECT a.version, a.accepted_at FROM agent_agreement_acceptances a
       JOIN agent_agreement_versions v ON v.version = a.version
       WHERE a.user_id = ? ORDER BY v.published_at DESC LIMIT 1`,
    )
    .get(userId) as { version: string; accepted_at: number } | undefined;
  const current = accepted?.version === latest.version;
  return {
    summary: latest.summary,
    sections: JSON.parse(latest.sections) as unknown,
    version: latest.version,
    accepted: current,
    acceptedAt: current && accepted ? new Date(accepted.accepted_at).toISOString() : null,
    acceptedVersion: !current && accepted ? accepted.version : null,
  };
}

export function identityVerified(db: Db, userId: string): boolean {
  const row = db.prepare('SELECT status FROM identity_checks WHERE user_id = ?').get(userId) as
    { status: string } | undefined;
  return row?.status === 'verified';
}

export function agentIdentity(services: Services, userId: string) {
  const profile = agentProfile(services.db, userId);
  const verified = identityVerified(services.db, userId);
  const due = profile?.id_due_at ?? null;
  return {
    verified,
    blocked: !verified && due !== null && due <= services.now(),
    dueAt: due === null || verified ? null : new Date(due).toISOString(),
  };
}

/**
 * Whether new jobs may be offered to the agent: on duty, the agreement accepted and the ID
 * not overdue for its check. What the agent already carries is never affected.
 */
export function mayReceiveOffers(services: Services, userId: string): boolean {
  const profile = agentProfile(services.db, userId);
  if (!profile || profile.is_on_duty !== 1) return false;
  const agreement = agreementState(services.db, userId);
  if (agreement && !agreement.accepted) return false;
  return !agentIdentity(services, userId).blocked;
}

export function recordEarning(
  services: Services,
  entry: { userId: string; kind: string; referenceId: string; amount: number },
): void {
  services.db
    .prepare(
      'INSERT INTO agent_earnings (user_id, kind, reference_id, amount, at) VALUES (?, ?, ?, ?, ?)',
    )
    .run(entry.userId, entry.kind, entry.referenceId, entry.amount, services.now());
}

export function passedBy(db: Db, userId: string, kind: string): Set<string> {
  const rows = db
    .prepare('SELECT reference_id FROM agent_passes WHERE user_id = ? AND kind = ?')
    .all(userId, kind) as Array<{ reference_id: string }>;
  return new Set(rows.map((r) => r.reference_id));
}

export function recordPass(services: Services, userId: string, kind: string, id: string): void {
  services.db
    .prepare(
      'INSERT OR IGNORE INTO agent_passes (user_id, kind, reference_id, at) VALUES (?, ?, ?, ?)',
    )
    .run(userId, kind, id, services.now());
}

/** A 4-digit PIN from the body, or the validation problem for a missing or malformed one. */
export function handoverPin(body: unknown, member = 'pin'): string {
  const value =
    body && typeof body === 'object' ? (body as Record<string, unknown>)[member] : undefined;
  if (typeof value !== 'string' || !/^\d{4}$/.test(value))
    throw Problem.validation(['Enter the 4-digit PIN.']);
  return value;
}
