import { randomUUID } from 'node:crypto';
import { Problem } from '../http/problem';
import { created, ok, type Area, type Route } from '../http/router';
import { BodyReader } from '../http/validate';
import { amountOf } from './kiosk-access';
import { NOT_AN_OUTLET, isoNow, moveWallet, outletCaller, walletBalance } from './outlet-access';

const LISTED = 50;

const routes: Route[] = [
  {
    method: 'GET',
    path: '/outlet/wallet',
    access: 'user',
    summary:
      "The branch's earnings: balance, where payouts settle, payout requests and the latest movements (each with its direction).",
    answers: {
      200: '{ balance, settlement { method, number, ref } | null, cashouts [{ id, amount, status, paidTo, requestedAt }], transactions [{ id, type, direction "credit"|"debit", at, amount, balanceAfter }] }',
      403: NOT_AN_OUTLET,
    },
    handle(ctx) {
      const caller = outletCaller(ctx);
      const { db } = ctx.services;
      const branch = db
        .prepare(
          'SELECT settlement_method, settlement_number, settlement_ref FROM outlet_branches WHERE org_id = ?',
        )
        .get(caller.orgId) as {
        settlement_method: string | null;
        settlement_number: string | null;
        settlement_ref: string | null;
      };
      const cashouts = db
        .prepare(
          'SELECT id, amount, status, paid_to, requested_at FROM outlet_cashouts WHERE org_id = ? ORDER BY requested_at DESC, rowid DESC LIMIT ?',
        )
        .all(caller.orgId, LISTED) as Array<{
        id: string;
        amount: number;
        status: string;
        paid_to: string | null;
        requested_at: string;
      }>;
      const transactions = db
        .prepare(
          'SELECT id, type, direction, at, amount, balance_after FROM wallet_transactions WHERE owner_id = ? ORDER BY sequence DESC LIMIT ?',
        )
        .all(caller.orgId, LISTED) as Array<{
        id: string;
        type: string;
        direction: string;
        at: string;
        amount: number;
        balance_after: number;
      }>;
      return ok({
        balance: walletBalance(ctx.services, caller.orgId),
        settlement: branch.settlement_method
          ? {
              method: branch.settlement_method,
              number: branch.settlement_number,
              ref: branch.settlement_ref,
            }
          : null,
        cashouts: cashouts.map((c) => ({
          id: c.id,
          amount: c.amount,
          status: c.status,
          paidTo: c.paid_to,
          requestedAt: c.requested_at,
        })),
        transactions: transactions.map((t) => ({
          id: t.id,
          type: t.type,
          direction: t.direction,
          at: t.at,
          amount: t.amount,
          balanceAfter: t.balance_after,
        })),
      });
    },
  },
  {
    method: 'POST',
    path: '/outlet/cashouts',
    access: 'user',
    summary:
      "Ask for a payout of the branch's earnings; the amount leaves the balance at once and the partner's admin approves it. A repeated Idempotency-Key answers the first request.",
    accepts: 'amount; header Idempotency-Key',
    answers: {
      201: '{ id, amount, status "requested", paidTo null, requestedAt, balance }',
      403: NOT_AN_OUTLET,
      422: 'an amount that is not above 0 or is more than the balance',
    },
    handle(ctx) {
      const caller = outletCaller(ctx);
      const { db } = ctx.services;
      const body = new BodyReader(ctx.body);
      const amount = amountOf(body.raw('amount'));
      if (amount === undefined || amount <= 0) body.fail('The amount must be above 0.');
      body.done();
      const value = Math.round(amount! * 100) / 100;
      const balance = walletBalance(ctx.services, caller.orgId);
      if (value > balance) {
        throw Problem.validation([
          `You can withdraw at most KES ${balance.toLocaleString('en-KE')}.`,
        ]);
      }
      const id = `cso-${randomUUID()}`;
      const at = isoNow(ctx.services);
      let after = balance;
      db.transaction(() => {
        db.prepare(
          'INSERT INTO outlet_cashouts (id, org_id, amount, requested_by, requested_at) VALUES (?, ?, ?, ?, ?)',
        ).run(id, caller.orgId, value, caller.userId, at);
        after = moveWallet(ctx.services, {
          ownerId: caller.orgId,
          type: 'cashout',
          direction: 'debit',
          amount: value,
          at,
        });
      })();
      return created({
        id,
        amount: value,
        status: 'requested',
        paidTo: null,
        requestedAt: at,
        balance: after,
      });
    },
  },
];

export const outletWalletArea: Area = { name: 'outlet', routes };
