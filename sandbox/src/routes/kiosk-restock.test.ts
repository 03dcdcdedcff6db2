import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { DEMO_PIN, personas } from '../seed/personas';
import { homeIds } from '../seed/scenarios/kiosk-home';
import { restockSeed } from '../seed/scenarios/kiosk-restock';
import { startHarness, type Harness } from '../test/harness';

let h: Harness;
let owner: string;
beforeEach(async () => {
  h = await startHarness({ controls: true });
  owner = (await h.login(personas.kioskOwner)).tokens.accessToken;
});
afterEach(() => h.close());

const SUGAR = homeIds.partnerSugar;
const fill = async (token: string, qty = 1) => {
  const put = await h.call('PUT', '/kiosk/hq-cart/items', {
    token,
    body: { inventoryId: SUGAR, qty },
  });
  expect(put.status).toBe(200);
};
const order = (token: string, body: Record<string, unknown>, key = crypto.randomUUID()) =>
  h.call('POST', '/kiosk/hq-orders', { token, headers: { 'Idempotency-Key': key }, body });
const walletOf = async (token: string) =>
  (await h.call('GET', '/wallets/me', { token })).body.data.available as number;
const quote = async (token: string) =>
  (await h.call('GET', '/kiosk/hq-orders/quote', { token })).body.data;

describe('partner stock orders', () => {
  it('charges the transaction fee on the mobile-money part only, and a repeated key orders once', async () => {
    await fill(owner);
    const { total } = await quote(owner);
    const before = await walletOf(owner);
    const key = crypto.randomUUID();
    const body = { payMode: 'stk', payWith: 'split', walletAmount: 400, pin: DEMO_PIN };
    const first = await order(owner, body, key);
    expect(first.status).toBe(201);
    const rest = total - 400;
    expect(first.body.data.payment).toMatchObject({
      mode: 'stk',
      amount: Math.round(rest * 1.015 * 100) / 100,
    });
    expect(first.body.data.wallet).toMatchObject({ status: 'paid', amount: 400 });
    // The answer was lost; the till tries again with the same key.
    const again = await order(owner, body, key);
    expect(again.body.data.id).toBe(first.body.data.id);
    expect(await walletOf(owner)).toBe(before - 400);
    const list = (await h.call('GET', '/kiosk/hq-orders', { token: owner })).body.data;
    expect(list.filter((o: { id: string }) => o.id === first.body.data.id)).toHaveLength(1);

    const settled = await h.call('POST', `/_sandbox/hq-orders/${first.body.data.id}/settle`, {});
    expect(settled.body.data.paid).toBe(true);
    const status = await h.call('GET', `/kiosk/hq-orders/${first.body.data.id}/payment-status`, {
      token: owner,
    });
    expect(status.body.data.paid).toBe(true);
  });

  it('refuses wallet or credit without the right PIN and moves nothing', async () => {
    await fill(owner);
    const before = await walletOf(owner);
    for (const body of [
      { payMode: 'stk', payWith: 'wallet' },
      { payMode: 'stk', payWith: 'wallet', pin: '9999' },
      { payMode: 'stk', payWith: 'credit', pin: '0000' },
    ]) {
      expect((await order(owner, body)).status).toBe(422);
    }
    expect(await walletOf(owner)).toBe(before);
    expect((await h.call('GET', '/kiosk/hq-cart', { token: owner })).body.data).toHaveLength(1);
  });

  it('draws credit covering everything at once and owes it', async () => {
    await fill(owner);
    const { total } = await quote(owner);
    const placed = await order(owner, { payMode: 'stk', payWith: 'credit', pin: DEMO_PIN });
    expect(placed.body.data).toMatchObject({ paid: true, payment: { mode: 'settled' } });
    expect(placed.body.data.credit).toMatchObject({ drawn: true, principal: total });
    const credit = (await h.call('GET', '/kiosk/credit', { token: owner })).body.data;
    expect(credit.outstanding).toBe(restockSeed.owedPrincipal + total);
  });

  it("holds a sub-admin's wallet payment until the owner approves it with the PIN", async () => {
    const staff = (await h.login(personas.kioskStaff)).tokens.accessToken;
    await fill(staff);
    const before = await walletOf(owner);
    const placed = await order(staff, { payMode: 'stk', payWith: 'wallet' });
    expect(placed.body.data).toMatchObject({
      paid: false,
      wallet: { status: 'awaiting_approval' },
    });
    expect(await walletOf(owner)).toBe(before);
    expect((await order(staff, { payMode: 'stk', payWith: 'credit' })).status).toBe(422);

    const approvals = (await h.call('GET', '/kiosk/wallet-approvals', { token: owner })).body.data;
    const mine = approvals.find(
      (a: { order: { code: string } }) => a.order.code === placed.body.data.code,
    );
    const path = `/kiosk/wallet-approvals/${mine.id}/approve`;
    expect((await h.call('POST', path, { token: staff, body: { pin: DEMO_PIN } })).status).toBe(
      403,
    );
    expect((await h.call('POST', path, { token: owner, body: { pin: '9999' } })).status).toBe(422);
    expect((await h.call('POST', path, { token: owner, body: { pin: DEMO_PIN } })).status).toBe(
      200,
    );
    expect(await walletOf(owner)).toBe(before - mine.amount);
    const status = await h.call('GET', `/kiosk/hq-orders/${placed.body.data.id}/payment-status`, {
      token: owner,
    });
    expect(status.body.data.paid).toBe(true);
  });

  it('cancels within two minutes with a refund less the fee, and not after', async () => {
    await fill(owner);
    const before = await walletOf(owner);
    const placed = await order(owner, { payMode: 'stk', payWith: 'wallet', pin: DEMO_PIN });
    const paid = before - (await walletOf(owner));
    const cancel = (id: string) =>
      h.call('POST', `/kiosk/hq-orders/${id}/cancel`, { token: owner, body: {} });
    const cancelled = await cancel(placed.body.data.id);
    expect(cancelled.body.data).toEqual({
      refund: Math.round(paid * 0.97 * 100) / 100,
      fee: Math.round(paid * 0.03 * 100) / 100,
    });
    await fill(owner);
    const late = await order(owner, { payMode: 'paybill' });
    h.advance(2 * 60 * 1000 + 500);
    expect((await cancel(late.body.data.id)).status).toBe(409);
  });
});
