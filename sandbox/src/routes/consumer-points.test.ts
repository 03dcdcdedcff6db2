import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { DEMO_PIN, organisations, personas } from '../seed/personas';
import { consumerRewards } from '../seed/scenarios/consumer-rewards';
import { startHarness, type Harness } from '../test/harness';

let h: Harness;
let token: string;
beforeEach(async () => {
  h = await startHarness({ controls: true });
  token = (await h.login(personas.consumer)).tokens.accessToken;
});
afterEach(() => h.close());

const post = (path: string, body: unknown) =>
  h.call('POST', path, { token, body, headers: { 'Idempotency-Key': crypto.randomUUID() } });
const balance = async () => (await h.call('GET', '/consumer/points', { token })).body.data.balance;
const duka = organisations.aminasDuka.id;

describe('points spends carry the PIN', () => {
  it('reserves a catalogue reward only with the right PIN, and the counter sees it', async () => {
    const before = await balance();
    const body = { channel: 'catalog', catalogItemId: consumerRewards.catalog.tote, kioskId: duka };
    expect((await post('/consumer/redemptions', body)).status).toBe(422);
    expect((await post('/consumer/redemptions', { ...body, pin: '0000' })).status).toBe(422);
    const reserved = await post('/consumer/redemptions', { ...body, pin: DEMO_PIN });
    expect(reserved.status).toBe(201);
    expect(reserved.body.data).toMatchObject({ status: 'pending', points: 400 });
    // Points leave only when the counter hands the item over.
    expect(await balance()).toBe(before);
    const owner = (await h.login(personas.kioskOwner)).tokens.accessToken;
    const counter = await h.call('GET', '/kiosk/redemptions?status=pending', { token: owner });
    expect(counter.body.data.map((r: { id: string }) => r.id)).toContain(reserved.body.data.id);
    const mine = await h.call('GET', '/consumer/redemptions', { token });
    expect(mine.body.data[0]).toMatchObject({
      channel: 'catalog',
      catalogItem: { name: 'Tawindo tote bag' },
    });
  });

  it('refuses a sold-out reward and more points than are left after pending spends', async () => {
    const flask = {
      channel: 'catalog',
      catalogItemId: consumerRewards.catalog.flask,
      kioskId: duka,
      pin: DEMO_PIN,
    };
    expect((await post('/consumer/redemptions', flask)).body.errors).toEqual([
      'That reward is out of stock.',
    ]);
    const all = await balance();
    const tote = { ...flask, catalogItemId: consumerRewards.catalog.tote };
    expect((await post('/consumer/redemptions', tote)).status).toBe(201);
    // The tote's 400 points are promised, so the whole balance can no longer be spent.
    const goods = { channel: 'kiosk_goods', kioskId: duka, points: all, pin: DEMO_PIN };
    expect((await post('/consumer/redemptions', goods)).body.errors).toEqual([
      'You do not have enough points for that.',
    ]);
  });

  it('sends points to another user with the PIN', async () => {
    const hassan = personas.twoRoles;
    const before = await balance();
    const send = { recipientPhone: hassan.phone, points: 50 };
    expect((await post('/consumer/points/share', { ...send, pin: '9999' })).status).toBe(422);
    expect((await post('/consumer/points/share', { ...send, pin: DEMO_PIN })).status).toBe(201);
    expect(await balance()).toBe(before - 50);
    const txns = await h.call('GET', '/consumer/points/transactions', { token });
    expect(txns.body.data[0]).toMatchObject({
      type: 'share_out',
      points: -50,
      counterparty: { name: hassan.fullName },
    });
  });
});

describe('instalment plans', () => {
  const plan = consumerRewards.phonePlan;

  it('takes a payment as pending until the prompt is approved', async () => {
    const list = await h.call('GET', '/consumers/installments', { token });
    const phone = list.body.data.find((p: { id: string }) => p.id === plan.id);
    expect(phone).toMatchObject({
      paid: 4000,
      outstanding: 8000,
      percent: 33,
      isGroup: true,
      isBooker: true,
    });
    expect(phone.members.map((m: { contributed: number }) => m.contributed)).toEqual([3000, 1000]);
    expect((await post(`/consumers/installments/${plan.id}/pay`, { amount: 100 })).status).toBe(
      422,
    );
    expect((await post(`/consumers/installments/${plan.id}/pay`, { amount: 9000 })).status).toBe(
      422,
    );
    const paid = await post(`/consumers/installments/${plan.id}/pay`, { amount: 2000 });
    expect(paid.body.data).toMatchObject({ status: 'pending', plan: { paid: 4000 } });
    await h.call('POST', `/_sandbox/installments/payments/${paid.body.data.id}/settle`, {
      body: { status: 'completed' },
    });
    const after = await h.call('GET', '/consumers/installments', { token });
    expect(after.body.data.find((p: { id: string }) => p.id === plan.id).paid).toBe(6000);
  });

  it('lets only the booker remove a member who paid nothing, and cancel with a refund less fees', async () => {
    const hassan = (await h.login(personas.twoRoles)).tokens.accessToken;
    const remove = await h.call(
      'DELETE',
      `/consumers/installments/${plan.id}/members/${personas.twoRoles.userId}`,
      { token },
    );
    expect(remove.status).toBe(409);
    const asMember = await h.call('POST', `/consumers/installments/${plan.id}/cancel`, {
      token: hassan,
      body: {},
    });
    expect(asMember.status).toBe(403);
    const cancelled = await post(`/consumers/installments/${plan.id}/cancel`, {});
    expect(cancelled.body.data).toMatchObject({
      status: 'cancelled',
      refundAmount: 3930,
      refundFee: 70,
    });
  });
});
