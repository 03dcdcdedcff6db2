import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { organisations, personas } from '../seed/personas';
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

describe('orders from the consumer app', () => {
  const place = async (consumer: string, body: Record<string, unknown> = {}) => {
    const placed = await h.call('POST', '/orders', {
      token: consumer,
      body: {
        kioskId: organisations.aminasDuka.id,
        items: [{ localProductId: 'ci-sugar-ad', qty: 3, price: 1 }],
        deliveryMethod: 'pickup',
        paymentMethod: 'mpesa',
        provider: 'mpesa',
        ...body,
      },
    });
    expect(placed.status).toBe(201);
    const { id } = placed.body.data;
    await h.call('POST', `/_sandbox/orders/${id}/settle`, { body: { outcome: 'paid' } });
    return placed.body.data as { id: string };
  };
  const sugarStock = () =>
    (
      h.sandbox.services.db
        .prepare("SELECT stock FROM catalogue_items WHERE id = 'ci-sugar-ad'")
        .get() as { stock: number }
    ).stock;

  it('refunds the customer in full when the counter declines a paid order', async () => {
    const consumer = (await h.login(personas.consumer)).tokens.accessToken;
    const theirs = async () =>
      (await h.call('GET', '/wallets/me', { token: consumer })).body.data.available as number;
    const walletBefore = await theirs();
    const stockBefore = sugarStock();
    const placed = await place(consumer);
    const paid = (await h.call('GET', `/orders/${placed.id}/payment-status`, { token: consumer }))
      .body.data;
    expect(paid.status).toBe('paid');
    const amount = (
      h.sandbox.services.db
        .prepare('SELECT amount FROM consumer_order_payments WHERE order_id = ?')
        .get(placed.id) as { amount: number }
    ).amount;

    const declined = await act(placed.id, 'decline', { reason: 'Out of sugar' });
    expect(declined.body.data.status).toBe('declined');
    expect(await theirs()).toBe(walletBefore + amount);
    expect(sugarStock()).toBe(stockBefore);
    // Declining twice refunds nothing more.
    expect((await act(placed.id, 'decline')).status).toBe(409);
    expect(await theirs()).toBe(walletBefore + amount);
  });

  it('brings checkout prescription pictures to the counter for checking', async () => {
    const consumer = (await h.login(personas.consumer)).tokens.accessToken;
    const picture = '/v1/media/photos/prescription-1.jpg';
    const withPicture = await place(consumer, {
      buyerDocumentUrls: [picture],
      buyerDocumentNote: 'Dr. Otieno, for my mother',
    });
    const plain = await place(consumer);
    const orders = (await h.call('GET', '/kiosk/orders', { token })).body.data as Array<{
      id: string;
      prescriptionStatus: string | null;
      prescriptionUrls?: string[];
    }>;
    const find = (id: string) => orders.find((o) => o.id === id);
    expect(find(withPicture.id)).toMatchObject({
      prescriptionStatus: 'pending',
      prescriptionUrls: [picture],
    });
    expect(find(plain.id)?.prescriptionStatus).toBeNull();
    expect((await act(withPicture.id, 'accept')).status).toBe(422);
  });
});
