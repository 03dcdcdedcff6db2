import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { DEMO_PIN, organisations, personas } from '../seed/personas';
import { counterPayouts } from '../seed/scenarios/counter-payouts';
import { startHarness, type Harness } from '../test/harness';

let h: Harness;
let owner: string;

beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h.close());

beforeEach(async () => {
  await h.call('POST', '/_sandbox/reset');
  owner = (await h.login(personas.kioskOwner)).tokens.accessToken;
});

const staffToken = async () => (await h.login(personas.kioskStaff)).tokens.accessToken;

describe('payout settings', () => {
  it('answers the Pay Bill, the outlet account and the seeded till', async () => {
    const settings = (await h.call('GET', '/kiosk/payout-settings', { token: owner })).body.data;
    expect(settings).toMatchObject({
      method: 'mpesa_till',
      methodLabel: '🏪 M-Pesa Till',
      details: { tillNumber: counterPayouts.aminaTill },
      frequency: 'daily',
      cashoutStatus: 'approved',
    });
    expect(settings.paybill).toBeTruthy();
    expect(settings.paybillAccount).toBeTruthy();
  });

  it('asks for the PIN even when only the frequency changes', async () => {
    const none = await h.call('PUT', '/kiosk/payout-settings', {
      token: owner,
      body: { frequency: 'weekly' },
    });
    expect(none.status).toBe(422);
    const wrong = await h.call('PUT', '/kiosk/payout-settings', {
      token: owner,
      body: { frequency: 'weekly', pin: '9999' },
    });
    expect(wrong.status).toBe(422);
    const unchanged = (await h.call('GET', '/kiosk/payout-settings', { token: owner })).body.data;
    expect(unchanged.frequency).toBe('daily');

    const saved = await h.call('PUT', '/kiosk/payout-settings', {
      token: owner,
      body: { frequency: 'weekly', pin: DEMO_PIN },
    });
    expect(saved.body.data).toMatchObject({
      frequency: 'weekly',
      method: 'mpesa_till',
      details: { tillNumber: counterPayouts.aminaTill },
    });
  });

  it.each([
    [{ method: 'mpesa_till', tillNumber: 'abc' }, 'Enter the till number (digits).'],
    [{ method: 'mpesa_paybill', paybillNumber: '400200' }, 'Enter the account number to credit.'],
    [{ method: 'pochi', phone: '0201234567' }, 'Enter a Kenyan M-Pesa number.'],
    [
      { method: 'bank_account', bank: 'Equity Bank', accountNumber: '1' },
      'Enter the name on the account.',
    ],
    [{ method: 'cash' }, 'Choose where the money should go.'],
  ])('refuses a method without its fields: %o', async (fields, message) => {
    const refused = await h.call('PUT', '/kiosk/payout-settings', {
      token: owner,
      body: { ...fields, pin: DEMO_PIN },
    });
    expect(refused.status).toBe(422);
    expect(refused.body.errors).toContain(message);
  });

  it('keeps only the chosen method’s fields, and lets only the owner change them', async () => {
    const saved = await h.call('PUT', '/kiosk/payout-settings', {
      token: owner,
      body: { method: 'mobile_phone', phone: '0712345678', tillNumber: '5203092', pin: DEMO_PIN },
    });
    expect(saved.body.data).toMatchObject({
      method: 'mobile_phone',
      methodLabel: '📱 M-Pesa number',
      details: { phone: '+254712345678' },
    });
    expect(saved.body.data.details.tillNumber).toBeUndefined();

    const staff = await h.call('PUT', '/kiosk/payout-settings', {
      token: await staffToken(),
      body: { frequency: 'weekly', pin: DEMO_PIN },
    });
    expect(staff.status).toBe(403);
  });
});

describe('cashout verification', () => {
  const db = () => h.sandbox.services.db;

  it('takes the ID number only from a verified owner, then unlocks cash-outs once approved', async () => {
    db()
      .prepare('DELETE FROM kiosk_cashout_verifications WHERE org_id = ?')
      .run(organisations.aminasDuka.id);
    const cashOut = () =>
      h.call('POST', '/payouts', {
        token: owner,
        body: {
          amount: 100,
          method: 'mpesa',
          destination: { phone: personas.kioskOwner.phone },
          pin: DEMO_PIN,
        },
      });
    expect((await cashOut()).status).toBe(403);

    // Amina has not sent her ID yet.
    const early = await h.call('POST', '/kiosk/cashout-verification', {
      token: owner,
      body: { idNumber: '23456789' },
    });
    expect(early.status).toBe(422);

    db()
      .prepare("UPDATE identity_checks SET status = 'verified' WHERE user_id = ?")
      .run(personas.kioskOwner.userId);
    const bad = await h.call('POST', '/kiosk/cashout-verification', {
      token: owner,
      body: { idNumber: '12' },
    });
    expect(bad.status).toBe(422);
    const sent = await h.call('POST', '/kiosk/cashout-verification', {
      token: owner,
      body: { idNumber: '23456789' },
    });
    expect(sent.status).toBe(201);
    const me = (await h.call('GET', '/kiosk/me', { token: owner })).body.data;
    expect(me).toMatchObject({ cashoutStatus: 'pending', cashoutNote: null });
    expect((await cashOut()).status).toBe(403);

    await h.call('POST', `/_sandbox/kiosk/${organisations.aminasDuka.id}/cashout-verification`, {
      body: { status: 'approved' },
    });
    expect((await cashOut()).status).toBe(201);
  });

  it('answers a declined review with its note, and keeps staff from cashing out', async () => {
    await h.call('POST', `/_sandbox/kiosk/${organisations.aminasDuka.id}/cashout-verification`, {
      body: { status: 'declined', note: 'Blurred ID' },
    });
    const me = (await h.call('GET', '/kiosk/me', { token: owner })).body.data;
    expect(me).toMatchObject({ cashoutStatus: 'declined', cashoutNote: 'Blurred ID' });

    const staff = await h.call('POST', '/payouts', {
      token: await staffToken(),
      body: {
        amount: 100,
        method: 'mpesa',
        destination: { phone: personas.kioskStaff.phone },
        pin: DEMO_PIN,
      },
    });
    expect(staff.status).toBe(403);
  });
});

describe('outlet profile', () => {
  it('saves both storefront photos and refuses one alone', async () => {
    const one = await h.call('PATCH', '/kiosk/me', {
      token: owner,
      body: { images: ['/v1/media/photos/a.jpg'] },
    });
    expect(one.status).toBe(422);
    const both = ['/v1/media/photos/close.jpg', '/v1/media/photos/building.jpg'];
    const saved = await h.call('PATCH', '/kiosk/me', { token: owner, body: { images: both } });
    expect(saved.status).toBe(200);
    const me = (await h.call('GET', '/kiosk/me', { token: owner })).body.data;
    expect(me.images).toEqual(both);
    expect(me.outletCategory).toBeTruthy();
  });

  it('serves the QR card with the code, a picture and a printable card', async () => {
    const card = (await h.call('GET', '/kiosk/qr-card', { token: owner })).body.data;
    const me = (await h.call('GET', '/kiosk/me', { token: owner })).body.data;
    expect(card).toMatchObject({ name: organisations.aminasDuka.name, code: me.code });
    expect(card.qrDataUrl).toMatch(/^data:image\/svg\+xml;base64,/);
    const picture = Buffer.from(card.qrDataUrl.split(',')[1], 'base64').toString();
    expect(picture).toMatch(/^<svg [^>]*><rect [^>]*\/><path d="M/);
    // The outlet's name is text inside the card, never markup.
    expect(card.cardSvg).toContain('Amina&apos;s Duka');
    expect(card.cardSvg).toContain(me.code);
  });
});
