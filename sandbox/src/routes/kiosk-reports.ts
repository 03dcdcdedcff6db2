import { randomUUID } from 'node:crypto';
import { Problem } from '../http/problem';
import { created, ok, type Area, type Route, type RouteContext } from '../http/router';
import { BodyReader, normalisePhone } from '../http/validate';
import { NOT_A_COUNTER, amountOf, kioskCaller, round2 } from './kiosk-access';
import { isoNow } from './outlet-access';

// Reports of the counter: takings over periods (counted over every sale, not a page of them),
// parcel earnings, and the debts book with its repayments.

const PERIODS = ['today', 'week', 'month'] as const;
const DEBT_METHODS = new Set(['cash', 'mpesa', 'card']);
const NO_SUCH_DEBT = 'There is no such debt.';

interface DebtRow {
  id: string;
  customer_name: string | null;
  customer_phone: string | null;
  amount: number;
  balance: number;
  created_at: string;
}

function debtView(row: DebtRow) {
  return {
    id: row.id,
    customerName: row.customer_name,
    customerPhone: row.customer_phone,
    principal: row.amount,
    balance: row.balance,
    status: row.balance <= 0 ? 'cleared' : 'open',
    createdAt: row.created_at,
  };
}

function sinceOf(ctx: RouteContext, name: string): string {
  const text = ctx.query.get(name);
  const at = text ? Date.parse(text) : NaN;
  if (!Number.isFinite(at)) {
    throw Problem.validation([`${name} must be the moment the period starts (ISO 8601).`]);
  }
  return new Date(at).toISOString();
}

const routes: Route[] = [
  {
    method: 'GET',
    path: '/kiosk/sales/totals',
    access: 'user',
    summary:
      "The counter's takings and number of sales since each of three moments (the client's local midnight, 7 and 30 days back), over every sale.",
    accepts: 'today, week, month (ISO 8601 moments)',
    answers: {
      200: '{ today { total, count }, week { total, count }, month { total, count } }',
      403: NOT_A_COUNTER,
      422: 'a missing or unreadable moment',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const sum = ctx.services.db.prepare(
        'SELECT COALESCE(SUM(total), 0) AS total, COUNT(*) AS count FROM kiosk_sales WHERE org_id = ? AND created_at >= ?',
      );
      const answer: Record<string, { total: number; count: number }> = {};
      for (const period of PERIODS) {
        const row = sum.get(caller.orgId, sinceOf(ctx, period)) as { total: number; count: number };
        answer[period] = { total: round2(row.total), count: row.count };
      }
      return ok(answer);
    },
  },
  {
    method: 'GET',
    path: '/kiosk/parcels/earnings',
    access: 'user',
    summary:
      'What the counter earned on parcels it sent or handled, paid into the wallet or pending.',
    answers: {
      200: '{ summary { total, parcels, paid, pending }, lines [{ id, trackingCode, role, at, amount, paid }] }',
      403: NOT_A_COUNTER,
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const rows = ctx.services.db
        .prepare('SELECT * FROM kiosk_parcel_earnings WHERE org_id = ? ORDER BY at DESC, id')
        .all(caller.orgId) as Array<{
        id: string;
        tracking_code: string;
        role: string;
        amount: number;
        paid: number;
        at: string;
      }>;
      const paid = round2(rows.filter((r) => r.paid === 1).reduce((s, r) => s + r.amount, 0));
      const total = round2(rows.reduce((s, r) => s + r.amount, 0));
      return ok({
        summary: {
          total,
          parcels: new Set(rows.map((r) => r.tracking_code)).size,
          paid,
          pending: round2(total - paid),
        },
        lines: rows.map((r) => ({
          id: r.id,
          trackingCode: r.tracking_code,
          role: r.role,
          at: r.at,
          amount: r.amount,
          paid: r.paid === 1,
        })),
      });
    },
  },
  {
    method: 'GET',
    path: '/kiosk/debts',
    access: 'user',
    summary: "The counter's debts book: what customers owe, from credit sales or recorded by hand.",
    answers: {
      200: '{ outstanding, debts [{ id, customerName, customerPhone, principal, balance, status ("open" | "cleared"), createdAt }] }',
      403: NOT_A_COUNTER,
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const rows = ctx.services.db
        .prepare(
          'SELECT * FROM kiosk_debts WHERE org_id = ? ORDER BY balance <= 0, created_at DESC, id',
        )
        .all(caller.orgId) as DebtRow[];
      return ok({
        outstanding: round2(rows.reduce((s, r) => s + r.balance, 0)),
        debts: rows.map(debtView),
      });
    },
  },
  {
    method: 'POST',
    path: '/kiosk/debts',
    access: 'user',
    summary: 'Record a credit sale by hand in the debts book.',
    accepts: 'customerName, principal (above 0), customerPhone?; header Idempotency-Key',
    answers: { 201: 'the debt', 403: NOT_A_COUNTER, 422: 'no name, a bad amount or phone' },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const body = new BodyReader(ctx.body);
      const name = body.text('customerName', {
        missing: 'Enter the customer’s name.',
        max: 120,
        tooLong: 'The name is too long.',
      });
      const principal = amountOf(body.raw('principal'));
      if (principal === undefined || principal <= 0 || principal > 10_000_000) {
        body.fail('Enter the amount owed.');
      }
      const phoneText = body.optionalText('customerPhone', 20, 'Enter a valid phone number.');
      const phone = phoneText ? normalisePhone(phoneText) : null;
      if (phone && !/^\+[1-9]\d{7,14}$/.test(phone)) body.fail('Enter a valid phone number.');
      body.done();
      const row: DebtRow = {
        id: `debt-${randomUUID()}`,
        customer_name: name,
        customer_phone: phone,
        amount: round2(principal as number),
        balance: round2(principal as number),
        created_at: isoNow(ctx.services),
      };
      ctx.services.db
        .prepare(
          `INSERT INTO kiosk_debts (id, org_id, sale_id, customer_phone, customer_name, amount, balance, created_at)
           VALUES (?, ?, NULL, ?, ?, ?, ?, ?)`,
        )
        .run(row.id, caller.orgId, phone, name, row.amount, row.balance, row.created_at);
      return created(debtView(row));
    },
  },
  {
    method: 'POST',
    path: '/kiosk/debts/:id/pay',
    access: 'user',
    summary: 'Record a repayment of a debt; never more than is still owed.',
    accepts:
      'amount (above 0, at most the balance), method (cash | mpesa | card); header Idempotency-Key',
    answers: {
      200: 'the debt after the payment',
      403: NOT_A_COUNTER,
      404: NO_SUCH_DEBT,
      422: 'a bad amount or method, more than is owed',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const row = db
        .prepare('SELECT * FROM kiosk_debts WHERE id = ? AND org_id = ?')
        .get(ctx.params.id, caller.orgId) as DebtRow | undefined;
      if (!row) throw Problem.notFound(NO_SUCH_DEBT);
      const body = new BodyReader(ctx.body);
      const amount = amountOf(body.raw('amount'));
      const method = body.raw('method');
      if (amount === undefined || amount <= 0) body.fail('Enter the amount paid.');
      else if (round2(amount) > row.balance) {
        body.fail(`That is more than the KES ${row.balance} still owed.`);
      }
      if (typeof method !== 'string' || !DEBT_METHODS.has(method)) {
        body.fail('Choose how the customer paid: cash, mpesa or card.');
      }
      body.done();
      const paid = round2(amount as number);
      const balance = round2(row.balance - paid);
      db.transaction(() => {
        db.prepare(
          'INSERT INTO kiosk_debt_payments (id, debt_id, amount, method, recorded_by, at) VALUES (?, ?, ?, ?, ?, ?)',
        ).run(`dpay-${randomUUID()}`, row.id, paid, method, caller.userId, isoNow(ctx.services));
        db.prepare('UPDATE kiosk_debts SET balance = ? WHERE id = ?').run(balance, row.id);
      })();
      return ok(debtView({ ...row, balance }));
    },
  },
];

export const kioskReportsArea: Area = { name: 'kiosk-reports', routes };
