import { randomUUID } from 'node:crypto';
import { checkAccountPin } from '../auth/account-pin';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { created, ok, type Area, type RouteContext } from '../http/router';
import { BodyReader } from '../http/validate';
import type { Services } from '../services';

/** Test cards: any other number that passes the Luhn check is approved. */
export const TEST_CARDS = {
  approved: '4242424242424242',
  declined: '4000000000000002',
  needsConfirmation: '4000000000003220',
} as const;

type Behaviour = 'approve' | 'decline' | 'confirm';

export function behaviourOf(pan: string): Behaviour {
  if (pan === TEST_CARDS.declined) return 'decline';
  if (pan === TEST_CARDS.needsConfirmation) return 'confirm';
  return 'approve';
}

export function luhnValid(digits: string): boolean {
  if (!/^\d{12,19}$/.test(digits)) return false;
  let sum = 0;
  for (let i = 0; i < digits.length; i += 1) {
    let d = Number(digits[digits.length - 1 - i]);
    if (i % 2 === 1) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
    sum += d;
  }
  return sum % 10 === 0;
}

function brandOf(pan: string): string | null {
  if (/^(5060|5061|5078|5079|6500)/.test(pan)) return 'Verve';
  if (pan.startsWith('4')) return 'Visa';
  if (/^(5[1-5]|2[2-7])/.test(pan)) return 'Mastercard';
  if (/^3[47]/.test(pan)) return 'Amex';
  return null;
}

interface PaymentRow {
  id: string;
  user_id: string;
  amount: number;
  description: string;
  status: string;
  created_at: number;
  paid_at: number | null;
}

interface MethodRow {
  id: string;
  type: string;
  is_default: number;
  brand: string | null;
  last4: string | null;
  expiry_month: number | null;
  expiry_year: number | null;
  phone: string | null;
  behaviour: Behaviour;
}

/** What a card payment pays for follows it here, in the same transaction as the charge. */
export type CardSettledHandler = (
  services: Services,
  paymentId: string,
  status: 'completed' | 'failed',
) => void;

const cardSettledHandlers: CardSettledHandler[] = [];

/** Areas whose records are paid by card register once; reads then never need to settle. */
export function onCardSettled(handler: CardSettledHandler): void {
  if (!cardSettledHandlers.includes(handler)) cardSettledHandlers.push(handler);
}

function cardSettled(services: Services, paymentId: string, status: string): void {
  if (status !== 'completed' && status !== 'failed') return;
  for (const handler of cardSettledHandlers) handler(services, paymentId, status);
}

function loadPayment(db: Db, id: string): PaymentRow | undefined {
  return db.prepare('SELECT * FROM card_payments WHERE id = ?').get(id) as PaymentRow | undefined;
}

function paymentAnswer(db: Db, row: PaymentRow) {
  const charges = db
    .prepare('SELECT COUNT(*) AS n FROM card_charges WHERE payment_id = ?')
    .get(row.id) as { n: number };
  return {
    id: row.id,
    amount: row.amount,
    description: row.description,
    status: row.status,
    createdAt: new Date(row.created_at).toISOString(),
    paidAt: row.paid_at === null ? null : new Date(row.paid_at).toISOString(),
    charges: charges.n,
  };
}

function methodAnswer(row: MethodRow) {
  return {
    id: row.id,
    type: row.type,
    isDefault: row.is_default === 1,
    maskedDetails:
      row.type === 'card'
        ? {
            brand: row.brand,
            last4: row.last4,
            expiryMonth: row.expiry_month,
            expiryYear: row.expiry_year,
          }
        : { phone: row.phone },
  };
}

function checkPin(ctx: RouteContext, userId: string, pin: unknown): Promise<void> {
  return checkAccountPin(ctx.services, userId, pin);
}

interface NewCard {
  pan: string;
  expiryMonth: number;
  expiryYear: number;
}

/** Checks a new card; the number and CVC are used for the charge only and never kept. */
function readCard(value: unknown, now: Date): NewCard {
  const card = (value ?? {}) as Record<string, unknown>;
  const errors: string[] = [];
  const pan = typeof card.pan === 'string' ? card.pan : '';
  if (!luhnValid(pan)) errors.push('This card number doesn\u2019t look right.');
  if (typeof card.cvc !== 'string' || !/^\d{3,4}$/.test(card.cvc)) {
    errors.push('Enter the 3 or 4 digits of the CVC.');
  }
  const month = Number(card.expiryMonth);
  const year = Number(card.expiryYear);
  if (
    !Number.isInteger(month) ||
    month < 1 ||
    month > 12 ||
    !Number.isInteger(year) ||
    year * 12 + month < now.getUTCFullYear() * 12 + now.getUTCMonth() + 1
  ) {
    errors.push('Check the expiry — it may be in the past.');
  }
  if (errors.length > 0) throw Problem.validation(errors);
  return { pan, expiryMonth: month, expiryYear: year };
}

/** Keeps a card's token (brand, last digits, expiry; never the number or CVC). */
function saveCard(
  db: Db,
  userId: string,
  card: NewCard,
  makeDefault: boolean,
  now: number,
): string {
  const first = !db
    .prepare("SELECT 1 FROM payment_methods WHERE user_id = ? AND type = 'card'")
    .get(userId);
  const id = randomUUID();
  if (makeDefault && !first) {
    db.prepare('UPDATE payment_methods SET is_default = 0 WHERE user_id = ?').run(userId);
  }
  db.prepare(
    `INSERT INTO payment_methods (id, user_id, type, is_default, brand, last4, expiry_month, expiry_year, behaviour, created_at)
     VALUES (?, ?, 'card', ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    id,
    userId,
    first || makeDefault ? 1 : 0,
    brandOf(card.pan),
    card.pan.slice(-4),
    card.expiryMonth,
    card.expiryYear,
    behaviourOf(card.pan),
    now,
  );
  return id;
}

function ownMethod(db: Db, userId: string, id: string): MethodRow {
  const row = db
    .prepare('SELECT * FROM payment_methods WHERE id = ? AND user_id = ?')
    .get(id, userId) as MethodRow | undefined;
  if (!row) throw Problem.notFound('There is no such saved card.');
  return row;
}

const STATUS_OF: Record<Behaviour, string> = {
  approve: 'completed',
  decline: 'failed',
  confirm: 'pending',
};

function favouriteTarget(ctx: RouteContext) {
  const { kind, id } = ctx.params;
  if (!/^[a-z_]{2,20}$/.test(kind)) throw Problem.notFound('There is no such kind of item.');
  if (id.length === 0 || id.length > 100) throw Problem.notFound('There is no such item.');
  return { kind, id };
}

const SHARE_KIND: Record<string, string> = {
  experiences: 'event',
  causes: 'cause',
  status: 'status',
  tickets: 'ticket',
};

function escapeHtml(text: string): string {
  return text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

/** The public page a shared link opens for people without the app. */
function sharePage(path: string) {
  const what = path.split('/')[2];
  return {
    method: 'GET' as const,
    path,
    access: 'public' as const,
    summary: `The public page of a shared ${SHARE_KIND[what]}: opens it in Tawindo.`,
    answers: { 200: 'an HTML page' },
    handle(ctx: RouteContext) {
      const id = ctx.params.id;
      const link = `tawindo://open?${SHARE_KIND[what]}=${encodeURIComponent(id)}`;
      const html = `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>Tawindo</title></head><body><h1>Open this on Tawindo</h1><p><a href="${escapeHtml(link)}">Open in the Tawindo app</a></p></body></html>`;
      return {
        file: { contentType: 'text/html; charset=utf-8', bytes: Buffer.from(html) },
        headers: {
          'Content-Security-Policy': "default-src 'none'",
          'X-Content-Type-Options': 'nosniff',
        },
      };
    },
  };
}

export const paymentsArea: Area = {
  name: 'payments',
  routes: [
    {
      method: 'GET',
      path: '/me/payment-methods',
      access: 'user',
      summary: "The caller's saved payment methods (cards show only brand, last digits, expiry).",
      answers: { 200: 'array of { id, type, isDefault, maskedDetails }' },
      handle(ctx) {
        const rows = ctx.services.db
          .prepare(
            'SELECT * FROM payment_methods WHERE user_id = ? ORDER BY is_default DESC, created_at',
          )
          .all(ctx.user().userId) as MethodRow[];
        return ok(rows.map(methodAnswer));
      },
    },
    {
      method: 'POST',
      path: '/me/payment-methods/card',
      access: 'user',
      summary:
        'Save a card (kept as a token: brand, last digits and expiry only), confirmed with the account PIN.',
      accepts: '{ card: { pan, cvc, expiryMonth, expiryYear, holderName? }, pin, isDefault? }',
      answers: {
        201: '{ id, type, isDefault, maskedDetails }',
        422: 'card details or PIN missing or wrong',
        429: 'too many wrong PINs; `retryAfter` seconds',
      },
      async handle(ctx) {
        const { db } = ctx.services;
        const { userId } = ctx.user();
        const body = new BodyReader(ctx.body);
        const card = readCard(body.raw('card'), new Date(ctx.services.now()));
        await checkPin(ctx, userId, body.raw('pin'));
        const id = db.transaction(() =>
          saveCard(db, userId, card, body.raw('isDefault') === true, ctx.services.now()),
        )();
        return created(methodAnswer(ownMethod(db, userId, id)));
      },
    },
    {
      method: 'PATCH',
      path: '/me/payment-methods/:id',
      access: 'user',
      summary: 'Make a saved card the default one.',
      accepts: '{ isDefault: true }',
      answers: {
        200: '{ id, type, isDefault, maskedDetails }',
        404: 'no such saved card',
        422: 'isDefault is not true',
      },
      handle(ctx) {
        const { db } = ctx.services;
        const { userId } = ctx.user();
        const method = ownMethod(db, userId, ctx.params.id);
        if ((ctx.body as { isDefault?: unknown } | undefined)?.isDefault !== true)
          throw Problem.validation(['Only making a card the default can be changed.']);
        db.transaction(() => {
          db.prepare('UPDATE payment_methods SET is_default = 0 WHERE user_id = ?').run(userId);
          db.prepare('UPDATE payment_methods SET is_default = 1 WHERE id = ?').run(method.id);
        })();
        return ok(methodAnswer(ownMethod(db, userId, method.id)));
      },
    },
    {
      method: 'DELETE',
      path: '/me/payment-methods/:id',
      access: 'user',
      summary:
        'Remove a saved card (its token is deleted); the oldest remaining card becomes the default if this one was.',
      answers: { 204: 'removed', 404: 'no such saved card' },
      handle(ctx) {
        const { db } = ctx.services;
        const { userId } = ctx.user();
        const method = ownMethod(db, userId, ctx.params.id);
        db.transaction(() => {
          db.prepare('DELETE FROM payment_methods WHERE id = ?').run(method.id);
          if (method.is_default === 1) {
            db.prepare(
              `UPDATE payment_methods SET is_default = 1 WHERE id =
                 (SELECT id FROM payment_methods WHERE user_id = ? ORDER BY created_at LIMIT 1)`,
            ).run(userId);
          }
        })();
        return { status: 204 };
      },
    },
    {
      method: 'GET',
      path: '/payments/:paymentId',
      access: 'user',
      summary: 'A payment of the caller, for polling its status.',
      answers: {
        200: '{ id, amount, description, status, createdAt, paidAt, charges }',
        404: 'no such payment',
      },
      handle(ctx) {
        const row = loadPayment(ctx.services.db, ctx.params.paymentId);
        if (!row || row.user_id !== ctx.user().userId)
          throw Problem.notFound('There is no such payment.');
        return ok(paymentAnswer(ctx.services.db, row));
      },
    },
    {
      method: 'POST',
      path: '/payments/:paymentId/card',
      access: 'user',
      summary:
        'Charge a card for a payment: a saved card with the account PIN, or a new card (optionally saved). Send an Idempotency-Key: a repeat with the same key answers the first charge again.',
      accepts:
        '{ paymentMethodId, pin } | { card: { pan, cvc, expiryMonth, expiryYear, holderName? }, saveCard? }',
      answers: {
        200: '{ status: "completed" | "failed" | "pending", card: { brand, last4 }, simulated: true }',
        404: 'no such payment or saved card',
        409: 'the payment is already paid or being confirmed',
        422: 'card details or PIN missing or wrong',
        429: 'too many wrong PINs; `retryAfter` seconds',
      },
      async handle(ctx) {
        const { db } = ctx.services;
        const { userId } = ctx.user();
        const payment = loadPayment(db, ctx.params.paymentId);
        if (!payment || payment.user_id !== userId)
          throw Problem.notFound('There is no such payment.');
        const body = new BodyReader(ctx.body);
        let behaviour: Behaviour;
        let brand: string | null;
        let last4: string;
        let save: (() => void) | null = null;
        if (body.has('paymentMethodId')) {
          const method = db
            .prepare("SELECT * FROM payment_methods WHERE id = ? AND user_id = ? AND type = 'card'")
            .get(String(body.raw('paymentMethodId')), userId) as MethodRow | undefined;
          if (!method) throw Problem.notFound('There is no such saved card.');
          await checkPin(ctx, userId, body.raw('pin'));
          behaviour = method.behaviour;
          brand = method.brand;
          last4 = method.last4 ?? '';
        } else {
          if (!body.has('card')) throw Problem.validation(['Choose a saved card or enter a card.']);
          const card = readCard(body.raw('card'), new Date(ctx.services.now()));
          behaviour = behaviourOf(card.pan);
          brand = brandOf(card.pan);
          last4 = card.pan.slice(-4);
          if (body.raw('saveCard') === true) {
            save = () => saveCard(db, userId, card, false, ctx.services.now());
          }
        }
        if (payment.status !== 'awaiting_payment' && payment.status !== 'failed') {
          throw Problem.conflict(
            payment.status === 'completed'
              ? 'This payment is already paid.'
              : 'This payment is waiting for the bank to confirm a charge.',
          );
        }
        const status = STATUS_OF[behaviour];
        const now = ctx.services.now();
        db.transaction(() => {
          db.prepare(
            'INSERT INTO card_charges (id, payment_id, status, brand, last4, created_at) VALUES (?, ?, ?, ?, ?, ?)',
          ).run(randomUUID(), payment.id, status, brand, last4, now);
          db.prepare('UPDATE card_payments SET status = ?, paid_at = ? WHERE id = ?').run(
            status,
            status === 'completed' ? now : null,
            payment.id,
          );
          if (status !== 'failed') save?.();
          cardSettled(ctx.services, payment.id, status);
        })();
        return ok({ status, card: { brand, last4 }, simulated: true });
      },
    },
    {
      method: 'GET',
      path: '/consumer/favorites/keys',
      access: 'user',
      summary: 'The keys ("kind:id") of everything the caller keeps in Favorites.',
      answers: { 200: '{ keys }' },
      handle(ctx) {
        const rows = ctx.services.db
          .prepare('SELECT kind, item_id FROM favourites WHERE user_id = ? ORDER BY created_at')
          .all(ctx.user().userId) as Array<{ kind: string; item_id: string }>;
        return ok({ keys: rows.map((r) => `${r.kind}:${r.item_id}`) });
      },
    },
    {
      method: 'PUT',
      path: '/consumer/favorites/:kind/:id',
      access: 'user',
      summary: 'Keep an item in Favorites (again is fine).',
      accepts: 'statusId? (the status post the item was found through)',
      answers: { 200: '{ key, kept: true }', 404: 'not an item kind', 422: 'statusId too long' },
      handle(ctx) {
        const { kind, id } = favouriteTarget(ctx);
        const body = new BodyReader(ctx.body);
        const statusId = body.optionalText(
          'statusId',
          100,
          'statusId can have at most 100 characters.',
        );
        body.done();
        ctx.services.db
          .prepare(
            `INSERT INTO favourites (user_id, kind, item_id, status_id, created_at) VALUES (?, ?, ?, ?, ?)
             ON CONFLICT (user_id, kind, item_id) DO UPDATE SET status_id = COALESCE(excluded.status_id, status_id)`,
          )
          .run(ctx.user().userId, kind, id, statusId ?? null, ctx.services.now());
        return ok({ key: `${kind}:${id}`, kept: true });
      },
    },
    {
      method: 'DELETE',
      path: '/consumer/favorites/:kind/:id',
      access: 'user',
      summary: 'Take an item out of Favorites (not kept is fine).',
      answers: { 204: 'removed', 404: 'not an item kind' },
      handle(ctx) {
        const { kind, id } = favouriteTarget(ctx);
        ctx.services.db
          .prepare('DELETE FROM favourites WHERE user_id = ? AND kind = ? AND item_id = ?')
          .run(ctx.user().userId, kind, id);
        return { status: 204 };
      },
    },
    ...(['experiences', 'causes', 'status'] as const).map((what) =>
      sharePage(`/public/${what}/:id/page`),
    ),
    sharePage('/public/tickets/:id'),
  ],
};

export const paymentsControlsArea: Area = {
  name: 'payments-controls',
  controls: true,
  routes: [
    {
      method: 'POST',
      path: '/_sandbox/payments',
      access: 'public',
      summary: 'Create a payment to be paid by card for a user, as checkout would.',
      accepts: 'phone, amount (KES), description?',
      answers: { 201: 'the payment', 404: 'no such user', 422: 'amount missing or not positive' },
      handle(ctx) {
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const phone = body.phone();
        const amount = Number(body.raw('amount'));
        if (!(amount > 0)) body.fail('amount must be a positive number of shillings.');
        const description = body.optionalText('description', 120, 'description is too long.');
        body.done();
        const user = db.prepare('SELECT id FROM users WHERE phone = ?').get(phone) as
          { id: string } | undefined;
        if (!user) throw Problem.notFound('There is no user with that phone number.');
        const id = `pay-${randomUUID()}`;
        db.prepare(
          "INSERT INTO card_payments (id, user_id, amount, description, status, created_at) VALUES (?, ?, ?, ?, 'awaiting_payment', ?)",
        ).run(id, user.id, amount, description ?? 'Card payment', ctx.services.now());
        return created(paymentAnswer(db, loadPayment(db, id)!));
      },
    },
    {
      method: 'GET',
      path: '/_sandbox/payments/:paymentId',
      access: 'public',
      summary: 'A payment with the number of charges actually run on it.',
      answers: { 200: 'the payment with `charges`', 404: 'no such payment' },
      handle(ctx) {
        const row = loadPayment(ctx.services.db, ctx.params.paymentId);
        if (!row) throw Problem.notFound('There is no such payment.');
        return ok(paymentAnswer(ctx.services.db, row));
      },
    },
    {
      method: 'POST',
      path: '/_sandbox/payments/:paymentId/confirm',
      access: 'public',
      summary: 'Settle a charge awaiting 3-D confirmation: the card holder confirmed it or not.',
      accepts: 'outcome ("completed" | "failed")',
      answers: {
        200: 'the payment',
        404: 'no such payment',
        409: 'no charge is waiting',
        422: 'outcome unknown',
      },
      handle(ctx) {
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const outcome = body.raw('outcome');
        if (outcome !== 'completed' && outcome !== 'failed')
          body.fail('outcome must be "completed" or "failed".');
        body.done();
        const row = loadPayment(db, ctx.params.paymentId);
        if (!row) throw Problem.notFound('There is no such payment.');
        if (row.status !== 'pending')
          throw Problem.conflict('No charge of this payment is waiting for confirmation.');
        db.transaction(() => {
          db.prepare('UPDATE card_payments SET status = ?, paid_at = ? WHERE id = ?').run(
            outcome,
            outcome === 'completed' ? ctx.services.now() : null,
            row.id,
          );
          cardSettled(ctx.services, row.id, outcome as string);
        })();
        return ok(paymentAnswer(db, loadPayment(db, row.id)!));
      },
    },
  ],
};
