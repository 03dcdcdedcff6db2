import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { personas } from '../seed/personas';
import { customerOrderSeed as seed } from '../seed/scenarios/kiosk-customer-orders';
import { saritOutlet } from '../seed/scenarios/outlet-console';
import { startHarness, type Harness } from '../test/harness';

let h: Harness;
let token: string;
beforeEach(async () => {
  h = await startHarness({ controls: true });
  token = (await h.login(personas.kioskOwner)).tokens.accessToken;
});
afterEach(() => h.close());

const act = (id: string, action: string, body: Record<string, unknown> = {}) =>
  h.call('POST', `/kiosk/orders/${id}/${action}`, { token, body });
const wallet = async () =>
  (await h.call('GET', '/wallets/me', { token })).body.data.available as number;

describe('customer orders at the counter', () => {
  it('refuses to accept an order until its prescription is confirmed', async () => {
    const id = seed.prescriptionOrder;
    const refused = await act(id, 'accept');
    expect(refused.status).toBe(422);
    expect(refused.body.errors[0]).toMatch(/prescription/);
    expect((await act(id, 'prescription', { decision: 'reject', reason: 'no' })).status).toBe(422);
    const confirmed = await act(id, 'prescription', { decision: 'confirm' });
    expect(confirmed.body.data).toMatchObject({
      prescriptionStatus: 'confirmed',
      prescriptionReviewedBy: { fullName: personas.kioskOwner.fullName },
    });
    expect((await act(id, 'accept')).body.data.status).toBe('processing');
  });

  it('completes a pickup with the customer’s PIN only, crediting the counter', async () => {
    const before = await wallet();
    const wrong = await act(seed.readyPickup, 'complete', { pin: '0000' });
    expect(wrong.status).toBe(422);
    expect((await act(seed.readyPickup, 'complete', {})).status).toBe(422);
    const done = await act(seed.readyPickup, 'complete', { pin: seed.readyPickupPin });
    expect(done.body.data.status).toBe('completed');
    expect(await wallet()).toBe(before + 130);
  });

  it('hands a delivery to its rider only with the rider’s PIN, and locks after five wrong ones', async () => {
    // A rider has the run: the counter cannot complete it with the customer's PIN.
    expect((await act(seed.riderDelivery, 'complete', { pin: '1187' })).status).toBe(409);
    for (let i = 0; i < 5; i += 1) {
      expect((await act(seed.riderDelivery, 'handover', { pin: '0000' })).status).toBe(422);
    }
    expect((await act(seed.riderDelivery, 'handover', { pin: seed.riderPin })).status).toBe(409);
  });

  it('hands a partner parcel to its customer only with the collection PIN', async () => {
    const path = `/kiosk/hq-pickups/${seed.pickupAtCounter}/handover`;
    expect((await h.call('POST', path, { token, body: {} })).status).toBe(422);
    const done = await h.call('POST', path, { token, body: { pin: seed.pickupAtCounterPin } });
    expect(done.body.data.status).toBe('collected');
    const left = (await h.call('GET', '/kiosk/hq-pickups', { token })).body.data;
    expect(left.map((p: { id: string }) => p.id)).not.toContain(seed.pickupAtCounter);
  });

  it('gives a campaign reward with the customer’s one-time code', async () => {
    const phone = saritOutlet.walkIn.phone;
    const found = await h.call('GET', `/kiosk/awards/search?phone=${encodeURIComponent(phone)}`, {
      token,
    });
    const reward = found.body.data[0];
    expect(reward).toMatchObject({ phone, hasAccount: false });
    await h.call('POST', '/kiosk/awards/otp', { token, body: { phone } });
    const code = (
      await h.call('GET', `/_sandbox/otp?phone=${encodeURIComponent(phone)}&purpose=partner_reward`)
    ).body.data.code as string;
    const confirm = (c: string) =>
      h.call('POST', '/kiosk/awards/confirm', {
        token,
        body: { phone, rewardId: reward.rewardId, code: c },
      });
    expect((await confirm('000000')).status).toBe(422);
    const given = await confirm(code);
    expect(given.status).toBe(200);
    expect(given.body.data.productQty).toBe(reward.benefitProductQty);
  });
});
