import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { DEMO_PIN, personas } from '../seed/personas';
import { seededPayments } from '../seed/scenarios/payments';
import { startHarness, type Harness } from '../test/harness';
import { TEST_CARDS } from './payments';

let h: Harness;
let token: string;
beforeEach(async () => {
  h = await startHarness({ controls: true });
  token = (await h.login(personas.consumer)).tokens.accessToken;
});
afterEach(() => h.close());

const PAY = `/payments/${seededPayments.cynthiaCard}/card`;
const card = (pan: string) => ({ pan, cvc: '123', expiryMonth: 12, expiryYear: 2030 });
const charge = (body: unknown, key: string) =>
  h.call('POST', PAY, { token, body, headers: { 'Idempotency-Key': key } });
const charges = async () =>
  (await h.call('GET', `/_sandbox/payments/${seededPayments.cynthiaCard}`)).body.data.charges;

describe('card charges', () => {
  it('charges a saved card once per key, and refuses a second charge of a paid payment', async () => {
    const body = { paymentMethodId: 'pm-cynthia-visa', pin: DEMO_PIN };
    const first = await charge(body, 'key-1');
    expect(first.body.data).toEqual({
      status: 'completed',
      card: { brand: 'Visa', last4: '4242' },
      simulated: true,
    });
    const again = await charge(body, 'key-1');
    expect(again.headers.get('idempotent-replayed')).toBe('true');
    expect(again.body.data.status).toBe('completed');
    expect(await charges()).toBe(1);
    expect((await charge(body, 'key-2')).status).toBe(409);
  });

  it('checks the PIN of a saved card', async () => {
    const wrong = await charge({ paymentMethodId: 'pm-cynthia-visa', pin: '9999' }, 'k');
    expect(wrong.status).toBe(422);
    expect(wrong.body.errors).toEqual(['That PIN is not right.']);
    expect(await charges()).toBe(0);
  });

  it('declines the test card, then takes another; saving keeps only what may be shown', async () => {
    const declined = await charge({ card: card(TEST_CARDS.declined), saveCard: true }, 'a');
    expect(declined.body.data.status).toBe('failed');
    const paid = await charge({ card: card('5555555555554444'), saveCard: true }, 'b');
    expect(paid.body.data).toMatchObject({
      status: 'completed',
      card: { brand: 'Mastercard', last4: '4444' },
    });
    const saved = await h.call('GET', '/me/payment-methods', { token });
    const cards = saved.body.data.filter((m: { type: string }) => m.type === 'card');
    expect(cards.map((m: { maskedDetails: { last4: string } }) => m.maskedDetails.last4)).toEqual([
      '4242',
      '0002',
      '4444',
    ]);
    const db = h.sandbox.services.db;
    const everything = JSON.stringify(
      ['payment_methods', 'card_charges', 'idempotency_keys'].map((t) =>
        db.prepare(`SELECT * FROM ${t}`).all(),
      ),
    );
    expect(everything).not.toContain('5555555555554444');
    expect(everything).not.toContain(TEST_CARDS.declined);
  });

  it('holds a charge that needs 3-D confirmation until the control settles it', async () => {
    const waiting = await charge({ card: card(TEST_CARDS.needsConfirmation) }, 'c');
    expect(waiting.body.data.status).toBe('pending');
    const path = `/_sandbox/payments/${seededPayments.cynthiaCard}/confirm`;
    expect((await h.call('POST', path, { body: { outcome: 'completed' } })).body.data.status).toBe(
      'completed',
    );
    expect((await h.call('POST', path, { body: { outcome: 'completed' } })).status).toBe(409);
  });

  it.each([
    [{ card: card('4242424242424241') }, 'This card number doesn’t look right.'],
    [
      { card: { ...card(TEST_CARDS.approved), expiryYear: 2020 } },
      'Check the expiry — it may be in the past.',
    ],
    [{}, 'Choose a saved card or enter a card.'],
  ])('refuses %j', async (body, message) => {
    const refused = await charge(body, 'r');
    expect(refused.status).toBe(422);
    expect(refused.body.errors[0]).toBe(message);
  });
});

describe('favourites', () => {
  it('keeps and removes items by kind and id', async () => {
    const keys = async () =>
      (await h.call('GET', '/consumer/favorites/keys', { token })).body.data.keys;
    // the newest two; the shop's seed keeps a few older ones too
    expect((await keys()).slice(-2)).toEqual(['outlet:org-sarit-outlet', 'product:prod-unga-2kg']);
    await h.call('PUT', '/consumer/favorites/deal/d1', { token, body: { statusId: 'st1' } });
    await h.call('PUT', '/consumer/favorites/deal/d1', { token, body: {} });
    expect(
      (await h.call('DELETE', '/consumer/favorites/outlet/org-sarit-outlet', { token })).status,
    ).toBe(204);
    expect((await keys()).slice(-2)).toEqual(['product:prod-unga-2kg', 'deal:d1']);
  });
});
