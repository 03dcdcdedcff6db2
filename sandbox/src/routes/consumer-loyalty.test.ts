import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { DEMO_PIN, personas } from '../seed/personas';
import { consumerLoyalty } from '../seed/scenarios/consumer-loyalty';
import { saritOutlet } from '../seed/scenarios/outlet-console';
import { startHarness, type Harness } from '../test/harness';
import { TEST_CARDS } from './payments';

let h: Harness;
let token: string;
beforeEach(async () => {
  h = await startHarness();
  token = (await h.login(personas.consumer)).tokens.accessToken;
});
afterEach(() => h.close());

const post = (path: string, body: unknown, bearer = token) =>
  h.call('POST', path, {
    token: bearer,
    body,
    headers: { 'Idempotency-Key': crypto.randomUUID() },
  });
const get = (path: string) => h.call('GET', path, { token });
const balance = async () => (await get('/consumer/points')).body.data.balance;

describe('manufacturer tokens', () => {
  it('pays half the cashback once, whatever the case or spacing of the code', async () => {
    const before = await balance();
    const fresh = consumerLoyalty.freshToken;
    const claim = await post('/consumer/token-claims', { code: ` ${fresh.code.toLowerCase()} ` });
    expect(claim.status).toBe(201);
    expect(claim.body.data).toEqual({
      id: fresh.code,
      points: fresh.points,
      product: fresh.product,
      kesValue: 20,
    });
    expect(await balance()).toBe(before + fresh.points);
    const claims = (await get('/consumer/token-claims')).body.data;
    expect(claims[0]).toMatchObject({ token: { product: { name: fresh.product } }, points: 40 });
    // Nobody can claim it again, the same person neither.
    const hassan = (await h.login(personas.twoRoles)).tokens.accessToken;
    for (const who of [token, hassan]) {
      expect((await post('/consumer/token-claims', { code: fresh.code }, who)).body.errors).toEqual(
        ['This token has already been claimed.'],
      );
    }
  });

  it.each([
    ['', 'Enter the token code.'],
    ['TW-0000-0000', 'This token code is not valid. Check it and try again.'],
  ])('refuses the code %j', async (code, message) => {
    expect((await post('/consumer/token-claims', { code })).body.errors).toEqual([message]);
  });

  it('lets only one of two claims at once win', async () => {
    const code = consumerLoyalty.spareToken;
    const answers = await Promise.all([
      post('/consumer/token-claims', { code }),
      post('/consumer/token-claims', { code }),
    ]);
    expect(answers.map((a) => a.status).sort()).toEqual([201, 422]);
  });
});

describe('referral', () => {
  it('counts the friends who joined with the code and the points they earned', async () => {
    expect((await get('/consumer/referral')).body.data).toEqual({
      code: personas.consumer.referralCode,
      referredCount: 1,
      pointsEarned: 100,
    });
  });
});

describe('sponsored rewards and partner points', () => {
  it('lists the rewards enrolled by phone, branch ones with their partner', async () => {
    const rewards = (await get('/consumer/client-rewards')).body.data;
    const coffee = rewards.find(
      (r: { rewardId: string }) => r.rewardId === saritOutlet.rewards.coffee,
    );
    const welcome = rewards.find(
      (r: { rewardId: string }) => r.rewardId === saritOutlet.rewards.welcome,
    );
    expect(coffee).toMatchObject({
      sponsor: saritOutlet.partner.name,
      partner: { name: saritOutlet.partner.name },
      redeemInApp: false,
      benefitProduct: 'Filter coffee',
    });
    expect(welcome).toMatchObject({ partner: null, redeemInApp: true, benefitPoints: 100 });
    const partner = (await get('/consumer/partner-points')).body.data;
    expect(partner).toEqual([
      {
        partnerId: saritOutlet.partner.id,
        partnerName: saritOutlet.partner.name,
        balance: consumerLoyalty.partnerPoints,
      },
    ]);
    const branches = await get(
      `/consumer/client-rewards/${saritOutlet.rewards.coffee}/outlets?lat=-1.26&lng=36.80`,
    );
    expect(branches.body.data[0]).toMatchObject({ name: expect.any(String) });
  });

  it('gives an in-app reward once and refuses a branch-only one', async () => {
    const before = await balance();
    const redeem = (rewardId: string) => post('/consumer/client-rewards/redeem', { rewardId });
    expect((await redeem(saritOutlet.rewards.welcome)).body.data).toEqual({ points: 100 });
    expect(await balance()).toBe(before + 100);
    expect((await redeem(saritOutlet.rewards.welcome)).body.errors).toEqual([
      'You have already received this reward.',
    ]);
    expect((await redeem(saritOutlet.rewards.coffee)).status).toBe(422);
    expect((await redeem('prw-not-mine')).status).toBe(404);
  });
});

describe('phone book and transfers to a contact', () => {
  it('marks contacts on Tawindo and sends to a contact by its id, never to someone else’s', async () => {
    const contacts = (await get('/me/contacts')).body.data;
    const hassan = contacts.find((c: { id: string }) => c.id === consumerLoyalty.contacts.hassan);
    const wanjiku = contacts.find(
      (c: { id: string }) => c.id === consumerLoyalty.contacts.notOnTawindo,
    );
    expect(hassan.linkedUserId).toBe(personas.twoRoles.userId);
    expect(wanjiku.linkedUserId).toBeNull();
    const send = (contactId: string, bearer = token) =>
      post('/consumer/points/share', { contactId, points: 10, pin: DEMO_PIN }, bearer);
    const sent = await send(hassan.id);
    expect(sent.status).toBe(201);
    expect(sent.body.data.recipient.phone).toBe(personas.twoRoles.phone);
    // Another customer cannot use Cynthia's contact ids.
    const other = (await h.login(personas.twoRoles)).tokens.accessToken;
    expect((await send(hassan.id, other)).body.errors).toEqual(['Choose who gets the points.']);
  });
});

describe('saved cards', () => {
  const card = (pan: string) => ({ pan, cvc: '123', expiryMonth: 12, expiryYear: 2030 });

  it('saves only with the PIN, keeps no number, moves the default and removes', async () => {
    const list = async () => (await get('/me/payment-methods')).body.data;
    const before = await list();
    const add = (pin: string, isDefault: boolean) =>
      post('/me/payment-methods/card', { card: card(TEST_CARDS.approved), pin, isDefault });
    expect((await add('9999', true)).status).toBe(422);
    const added = await add(DEMO_PIN, true);
    expect(added.status).toBe(201);
    expect(JSON.stringify(added.body)).not.toContain(TEST_CARDS.approved);
    expect(added.body.data).toMatchObject({
      isDefault: true,
      maskedDetails: { brand: 'Visa', last4: '4242', expiryMonth: 12, expiryYear: 2030 },
    });
    const after = await list();
    expect(after).toHaveLength(before.length + 1);
    expect(after.filter((m: { isDefault: boolean }) => m.isDefault)).toHaveLength(1);

    // The seeded Visa becomes the default again; removing the new card leaves it the only one.
    const patched = await h.call('PATCH', '/me/payment-methods/pm-cynthia-visa', {
      token,
      body: { isDefault: true },
    });
    expect(patched.body.data.isDefault).toBe(true);
    const removed = await h.call('DELETE', `/me/payment-methods/${added.body.data.id}`, { token });
    expect(removed.status).toBe(204);
    expect(await list()).toEqual(before);
    const hassan = (await h.login(personas.twoRoles)).tokens.accessToken;
    const foreign = await h.call('DELETE', '/me/payment-methods/pm-cynthia-visa', {
      token: hassan,
    });
    expect(foreign.status).toBe(404);
  });
});
