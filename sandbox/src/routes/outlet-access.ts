import { randomInt, randomUUID } from 'node:crypto';
import { CODE_EXPIRED } from '../auth/messages';
import { sha256 } from '../auth/secrets';
import { Problem } from '../http/problem';
import type { RouteContext } from '../http/router';
import type { Services } from '../services';

export const NOT_AN_OUTLET = 'Only outlet staff can use the outlet console.';
export const WRONG_CUSTOMER_CODE = 'That code is not right. Ask the customer to read it again.';

export interface OutletCaller {
  userId: string;
  orgId: string;
  orgName: string;
  partnerId: string;
  partnerName: string;
}

/** The branch the caller's token was issued for; every outlet route works inside it. */
export function outletCaller(ctx: RouteContext): OutletCaller {
  const auth = ctx.user();
  const row = ctx.services.db
    .prepare(
      `SELECT r.role, r.org_id, o.name AS org_name, b.partner_id, b.partner_name
       FROM user_roles r JOIN organisations o ON o.id = r.org_id
       LEFT JOIN outlet_branches b ON b.org_id = r.org_id
       WHERE r.id = ? AND r.user_id = ?`,
    )
    .get(auth.userRoleId, auth.userId) as
    | {
        role: string;
        org_id: string;
        org_name: string;
        partner_id: string | null;
        partner_name: string | null;
      }
    | undefined;
  if (!row || row.role !== 'outlet_staff' || !row.partner_id) {
    throw Problem.forbidden(NOT_AN_OUTLET);
  }
  return {
    userId: auth.userId,
    orgId: row.org_id,
    orgName: row.org_name,
    partnerId: row.partner_id,
    partnerName: row.partner_name ?? '',
  };
}

export function isoNow(services: Services): string {
  return new Date(services.now()).toISOString();
}

/** A consumer's points: what counter sales and the ledger gave, less what the ledger took. */
export function pointsBalance(services: Services, userId: string): number {
  const { db } = services;
  const ledger = db
    .prepare('SELECT COALESCE(SUM(delta), 0) AS n FROM points_ledger WHERE user_id = ?')
    .get(userId) as { n: number };
  const sales = db
    .prepare('SELECT COALESCE(SUM(points), 0) AS n FROM kiosk_points_awarded WHERE user_id = ?')
    .get(userId) as { n: number };
  return ledger.n + sales.n;
}

export function addPoints(
  services: Services,
  entry: { userId: string; delta: number; kind: string; orgId: string | null; referenceId: string },
): void {
  services.db
    .prepare(
      'INSERT INTO points_ledger (id, user_id, delta, kind, org_id, reference_id, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)',
    )
    .run(
      randomUUID(),
      entry.userId,
      entry.delta,
      entry.kind,
      entry.orgId,
      entry.referenceId,
      isoNow(services),
    );
}

export function walletBalance(services: Services, ownerId: string): number {
  const row = services.db
    .prepare('SELECT available FROM wallets WHERE owner_id = ?')
    .get(ownerId) as { available: number } | undefined;
  return row?.available ?? 0;
}

function round2(value: number): number {
  return Math.round((value + Number.EPSILON) * 100) / 100;
}

/**
 * Moves money in or out of a wallet and records the movement with the balance after it.
 * A debit beyond the balance is refused; callers run it inside their transaction.
 */
export function moveWallet(
  services: Services,
  move: {
    ownerId: string;
    type: string;
    direction: 'credit' | 'debit';
    amount: number;
    at?: string;
  },
): number {
  const { db } = services;
  const before = walletBalance(services, move.ownerId);
  const amount = round2(move.amount);
  const after = round2(move.direction === 'credit' ? before + amount : before - amount);
  if (after < 0) throw Problem.validation(['That is more than the wallet holds.']);
  db.prepare(
    `INSERT INTO wallets (owner_id, available) VALUES (?, ?)
     ON CONFLICT (owner_id) DO UPDATE SET available = excluded.available`,
  ).run(move.ownerId, after);
  db.prepare(
    `INSERT INTO wallet_transactions (id, owner_id, type, direction, amount, balance_after, at, sequence)
     VALUES (?, ?, ?, ?, ?, ?, ?, (SELECT COALESCE(MAX(sequence), 0) + 1 FROM wallet_transactions))`,
  ).run(
    `wtx-${randomUUID()}`,
    move.ownerId,
    move.type,
    move.direction,
    amount,
    after,
    move.at ?? isoNow(services),
  );
  return after;
}

export type CustomerCodePurpose = 'redemption' | 'reward';

const CODE_TEXTS: Record<CustomerCodePurpose, (code: string, branch: string) => string> = {
  redemption: (code, branch) =>
    `Your Tawindo code is ${code}. Give it to the staff at ${branch} only if you want to spend your points there.`,
  reward: (code, branch) =>
    `Your Tawindo reward code is ${code}. Give it to the staff at ${branch} when you receive your reward.`,
};

function codeHash(id: string, code: string): string {
  return sha256(`${id}:${code}`);
}

/**
 * Texts a six-digit code to a customer; the sandbox prints it on its console and keeps it for
 * the test control (purpose "outlet_redemption" or "partner_reward"). A new code voids the
 * earlier ones of the same branch, phone and purpose.
 */
export function sendCustomerCode(
  services: Services,
  caller: OutletCaller,
  phone: string,
  purpose: CustomerCodePurpose,
  referenceId: string | null,
): void {
  const { db } = services;
  const now = services.now();
  const id = randomUUID();
  const code = String(randomInt(0, 1_000_000)).padStart(6, '0');
  db.prepare(
    'UPDATE outlet_customer_codes SET consumed_at = ? WHERE org_id = ? AND phone = ? AND purpose = ? AND consumed_at IS NULL',
  ).run(now, caller.orgId, phone, purpose);
  db.prepare(
    `INSERT INTO outlet_customer_codes (id, org_id, phone, purpose, reference_id, code_hash, created_at, expires_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    id,
    caller.orgId,
    phone,
    purpose,
    referenceId,
    codeHash(id, code),
    now,
    now + services.settings.otpTtlSeconds * 1000,
  );
  const text = CODE_TEXTS[purpose](code, caller.orgName);
  const smsPurpose = purpose === 'redemption' ? 'outlet_redemption' : 'partner_reward';
  services.sms.push({ phone, purpose: smsPurpose, code, text, sentAt: now });
  services.log(`[sms] to ${phone}: ${text}`);
}

/**
 * Checks the latest code sent for this branch, phone and purpose (and, for a redemption, that
 * very redemption) and spends it. Wrong guesses count; too many void the code.
 */
export function spendCustomerCode(
  services: Services,
  caller: OutletCaller,
  phone: string,
  purpose: CustomerCodePurpose,
  referenceId: string | null,
  code: string,
): void {
  const { db, settings } = services;
  const now = services.now();
  const row = db
    .prepare(
      `SELECT id, code_hash, attempts, expires_at, reference_id FROM outlet_customer_codes
       WHERE org_id = ? AND phone = ? AND purpose = ? AND consumed_at IS NULL
       ORDER BY created_at DESC, rowid DESC LIMIT 1`,
    )
    .get(caller.orgId, phone, purpose) as
    | {
        id: string;
        code_hash: string;
        attempts: number;
        expires_at: number;
        reference_id: string | null;
      }
    | undefined;
  if (!row || (referenceId !== null && row.reference_id !== referenceId)) {
    throw Problem.validation([WRONG_CUSTOMER_CODE]);
  }
  if (row.expires_at <= now || row.attempts >= settings.otpMaxAttempts) {
    throw Problem.validation([CODE_EXPIRED]);
  }
  if (codeHash(row.id, code) !== row.code_hash) {
    db.prepare('UPDATE outlet_customer_codes SET attempts = attempts + 1 WHERE id = ?').run(row.id);
    throw Problem.validation([WRONG_CUSTOMER_CODE]);
  }
  db.prepare('UPDATE outlet_customer_codes SET consumed_at = ? WHERE id = ?').run(now, row.id);
}
