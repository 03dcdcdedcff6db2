import { randomUUID } from 'node:crypto';
import { checkAccountPin } from '../auth/account-pin';
import { Problem } from '../http/problem';
import { created, ok, page, type Area, type Route, type RouteContext } from '../http/router';
import { BodyReader, normalisePhone, pageRequest } from '../http/validate';
import type { Services } from '../services';
import { amountOf, round2 } from './kiosk-access';
import { checkCounterCashOut } from './kiosk-payouts';
import { isoNow, moveWallet, walletBalance } from './outlet-access';

/** A cash-out of this much or more waits for an admin; smaller ones go out at once. */
export const APPROVAL_FROM_KES = 5000;

const HELD = ['requested', 'processing'];
const FINAL = new Set(['paid', 'completed', 'failed', 'rejected']);

/** A counter's team shares the counter's wallet; everyone else has their own. */
export function walletOwner(ctx: RouteContext): string {
  const auth = ctx.user();
  const role = ctx.services.db
    .prepare('SELECT role, org_id FROM user_roles WHERE id = ? AND user_id = ?')
    .get(auth.userRoleId, auth.userId) as { role: string; org_id: string | null } | undefined;
  const counter = role && (role.role === 'kiosk_owner' || role.role === 'kiosk_staff');
  return counter && role.org_id ? role.org_id : auth.userId;
}

function lockedAmount(services: Services, ownerId: string): number {
  const row = services.db
    .prepare(
      `SELECT COALESCE(SUM(amount), 0) AS n FROM payouts WHERE owner_id = ? AND status IN (${HELD.map(() => '?').join(', ')})`,
    )
    .get(ownerId, ...HELD) as { n: number };
  return round2(row.n);
}

interface PayoutRow {
  id: string;
  owner_id: string;
  amount: number;
  method: string;
  phone: string;
  status: string;
  external_ref: string | null;
  reason: string | null;
  at: string;
}

function payoutView(row: PayoutRow) {
  return {
    id: row.id,
    amount: row.amount,
    method: row.method,
    destination: { phone: row.phone },
    status: row.status,
    externalRef: row.external_ref,
    reason: row.reason,
    at: row.at,
  };
}

const PAYOUT_SHAPE =
  '{ id, amount, method, destination { phone }, status "requested"|"processing"|"paid"|"completed"|"failed"|"rejected", externalRef, reason, at }';

const routes: Route[] = [
  {
    method: 'GET',
    path: '/wallets/me',
    access: 'user',
    summary:
      "The caller's wallet: a counter's team shares the counter's wallet; everyone else has their own. `locked` is what requested cash-outs hold.",
    answers: { 200: '{ available, locked, currency }' },
    handle(ctx) {
      const owner = walletOwner(ctx);
      return ok({
        available: walletBalance(ctx.services, owner),
        locked: lockedAmount(ctx.services, owner),
        currency: 'KES',
      });
    },
  },
  {
    method: 'GET',
    path: '/wallets/me/transactions',
    access: 'user',
    summary: "The movements of the caller's wallet, newest first; money out has a negative amount.",
    accepts: 'page, limit',
    answers: { 200: 'list of { id, type, amount (signed), balanceAfter, at }' },
    handle(ctx) {
      const rows = ctx.services.db
        .prepare(
          'SELECT id, type, direction, amount, balance_after, at FROM wallet_transactions WHERE owner_id = ? ORDER BY sequence DESC',
        )
        .all(walletOwner(ctx)) as Array<{
        id: string;
        type: string;
        direction: string;
        amount: number;
        balance_after: number;
        at: string;
      }>;
      const items = rows.map((t) => ({
        id: t.id,
        type: t.type,
        amount: t.direction === 'debit' ? -t.amount : t.amount,
        balanceAfter: t.balance_after,
        at: t.at,
      }));
      return page(items, pageRequest(ctx.query, 30));
    },
  },
  {
    method: 'GET',
    path: '/payouts',
    access: 'user',
    summary: "Cash-outs of the caller's wallet, newest first.",
    accepts: 'page, limit',
    answers: { 200: `list of ${PAYOUT_SHAPE}` },
    handle(ctx) {
      const rows = ctx.services.db
        .prepare('SELECT * FROM payouts WHERE owner_id = ? ORDER BY sequence DESC')
        .all(walletOwner(ctx)) as PayoutRow[];
      return page(rows.map(payoutView), pageRequest(ctx.query, 20));
    },
  },
  {
    method: 'POST',
    path: '/payouts',
    access: 'user',
    summary: `Cash out the wallet to M-Pesa, confirmed by the account PIN. The amount leaves the wallet at once. A cash-out of KES ${APPROVAL_FROM_KES} or more waits for an admin ("requested"); others go to the payment service ("processing" with its reference). A repeated Idempotency-Key answers the first request.`,
    accepts: 'amount, method "mpesa", destination { phone }, pin; header Idempotency-Key',
    answers: {
      201: PAYOUT_SHAPE,
      403: 'a counter’s staff, or its owner before the cashout verification is approved',
      422: 'a wrong or missing PIN, an amount not above 0 or above the balance, a method other than "mpesa", a phone that is not a Kenyan mobile',
      429: 'too many wrong PINs: the account is locked for a while',
    },
    async handle(ctx) {
      const { services } = ctx;
      const { db } = services;
      const auth = ctx.user();
      const owner = walletOwner(ctx);
      const body = new BodyReader(ctx.body);
      const amount = amountOf(body.raw('amount'));
      if (amount === undefined || amount <= 0) body.fail('The amount must be above 0.');
      if (body.raw('method') !== 'mpesa') body.fail('Cash-outs go to M-Pesa only.');
      const destination = body.raw('destination') as { phone?: unknown } | undefined;
      const phone =
        destination && typeof destination.phone === 'string'
          ? normalisePhone(destination.phone)
          : '';
      if (!/^\+254[17]\d{8}$/.test(phone)) body.fail('Enter a Kenyan M-Pesa number.');
      const pin = body.raw('pin');
      body.done();
      const role = db
        .prepare('SELECT role, org_id FROM user_roles WHERE id = ?')
        .get(auth.userRoleId) as { role: string; org_id: string | null } | undefined;
      if (role?.org_id) checkCounterCashOut(db, role.role, role.org_id);
      // The PIN is checked before the balance, so the balance does not answer a guesser.
      await checkAccountPin(services, auth.userId, pin);
      const value = round2(amount!);
      const balance = walletBalance(services, owner);
      if (value > balance) {
        throw Problem.validation([
          `You can withdraw at most KES ${balance.toLocaleString('en-KE')}.`,
        ]);
      }
      const needsApproval = value >= APPROVAL_FROM_KES;
      const id = `pyo-${randomUUID()}`;
      const at = isoNow(services);
      const status = needsApproval ? 'requested' : 'processing';
      const ref = needsApproval ? null : `MPX${id.slice(4, 12).toUpperCase()}`;
      db.transaction(() => {
        moveWallet(services, {
          ownerId: owner,
          type: 'cashout',
          direction: 'debit',
          amount: value,
          at,
        });
        db.prepare(
          `INSERT INTO payouts (id, owner_id, requested_by, amount, method, phone, status, external_ref, at, sequence)
           VALUES (?, ?, ?, ?, 'mpesa', ?, ?, ?, ?, (SELECT COALESCE(MAX(sequence), 0) + 1 FROM payouts))`,
        ).run(id, owner, auth.userId, value, phone, status, ref, at);
      })();
      const row = db.prepare('SELECT * FROM payouts WHERE id = ?').get(id) as PayoutRow;
      return created(payoutView(row));
    },
  },
];

/** Moves a payout on as the payment service or an admin would; a refusal gives the money back. */
export function settlePayout(
  services: Services,
  id: string,
  change: { status: string; reason?: string; externalRef?: string },
): PayoutRow {
  const { db } = services;
  const row = db.prepare('SELECT * FROM payouts WHERE id = ?').get(id) as PayoutRow | undefined;
  if (!row) throw Problem.notFound('There is no such payout.');
  if (FINAL.has(row.status)) throw Problem.conflict(`That payout is already ${row.status}.`);
  db.transaction(() => {
    if (change.status === 'failed' || change.status === 'rejected') {
      moveWallet(services, {
        ownerId: row.owner_id,
        type: 'adjustment',
        direction: 'credit',
        amount: row.amount,
      });
    }
    db.prepare(
      'UPDATE payouts SET status = ?, reason = COALESCE(?, reason), external_ref = COALESCE(?, external_ref) WHERE id = ?',
    ).run(change.status, change.reason ?? null, change.externalRef ?? null, id);
  })();
  return db.prepare('SELECT * FROM payouts WHERE id = ?').get(id) as PayoutRow;
}

const controls: Route[] = [
  {
    method: 'POST',
    path: '/_sandbox/payouts/:id/settle',
    access: 'public',
    summary:
      'Test control: approve ("processing", "paid", "completed") or refuse ("rejected", "failed", with a reason) a payout; a refusal puts the money back.',
    accepts: 'status, reason?, externalRef?',
    answers: {
      200: PAYOUT_SHAPE,
      404: 'no such payout',
      409: 'the payout is already settled',
      422: 'an unknown status',
    },
    handle(ctx) {
      const body = new BodyReader(ctx.body);
      const status = body.raw('status');
      if (typeof status !== 'string' || !['processing', ...FINAL].includes(status)) {
        body.fail('The status must be processing, paid, completed, failed or rejected.');
      }
      const reason = body.raw('reason');
      const externalRef = body.raw('externalRef');
      body.done();
      return ok(
        payoutView(
          settlePayout(ctx.services, ctx.params.id, {
            status: status as string,
            reason: typeof reason === 'string' && reason.trim() ? reason.trim() : undefined,
            externalRef: typeof externalRef === 'string' ? externalRef : undefined,
          }),
        ),
      );
    },
  },
];

export const walletsArea: Area = { name: 'wallets', routes };
export const walletsControlsArea: Area = { name: 'wallets', controls: true, routes: controls };
