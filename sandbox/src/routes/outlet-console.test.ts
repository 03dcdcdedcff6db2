import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { personas } from '../seed/personas';
import { saritOutlet } from '../seed/scenarios/outlet-console';
import { startHarness, type Harness } from '../test/harness';

let h: Harness;
let staff: string;

beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h.close());

beforeEach(async () => {
  await h.call('POST', '/_sandbox/reset');
  staff = (await h.login(personas.outletStaff)).tokens.accessToken;
});

const cynthia = personas.consumer;

function post(path: string, body: unknown = {}, key?: string) {
  return h.call('POST', path, {
    token: staff,
    body,
    headers: key ? { 'Idempotency-Key': key } : {},
  });
}

async function orderStatus(id: string): Promise<string> {
  const list = await h.call('GET', '/outlet/deal-orders?page=1&limit=30', { token: staff });
  return list.body.data.find((o: { id: string }) => o.id === id).status;
}

/** The last code the sandbox texted to the phone for a purpose. */
async function lastCode(phone: string, purpose: string): Promise<string> {
  const answer = await h.call(
    'GET',
    `/_sandbox/otp?phone=${encodeURIComponent(phone)}&purpose=${purpose}`,
  );
  expect(answer.status).toBe(200);
  return answer.body.data.code;
}

async function cynthiasPoints(): Promise<number> {
  // Redeeming more than the balance is refused with the balance in the message.
  const answer = await post('/outlet/redemptions/initiate', {
    consumerRef: cynthia.phone,
    points: 999_999,
  });
  return Number(/only ([\d,]+) points/.exec(answer.body.errors[0])![1].replace(/,/g, ''));
}

it('keeps the console to outlet staff', async () => {
  const owner = (await h.login(personas.kioskOwner)).tokens.accessToken;
  for (const path of ['/outlet/dashboard', '/outlet/wallet', '/outlet/deal-orders']) {
    expect((await h.call('GET', path, { token: owner })).status).toBe(403);
  }
});

describe('deal orders', () => {
  it('go from paid through accepted and ready to the rider who took the run', async () => {
    const id = saritOutlet.orders.paid;
    expect((await post(`/outlet/deal-orders/${id}/ready`)).status).toBe(409);
    expect((await post(`/outlet/deal-orders/${id}/accept`)).status).toBe(200);
    expect((await post(`/outlet/deal-orders/${id}/accept`)).status).toBe(409);
    expect((await post(`/outlet/deal-orders/${id}/ready`)).body.data.status).toBe('ready');
    // Nobody to hand it to yet.
    expect((await post(`/outlet/deal-orders/${id}/handover`, { pin: '1234' })).status).toBe(409);

    const run = await h.call('POST', `/_sandbox/deal-orders/${id}/take-run`, { body: {} });
    const pin: string = run.body.data.pickupPin;
    const wrong = pin === '0000' ? '1111' : '0000';
    const refused = await post(`/outlet/deal-orders/${id}/handover`, { pin: wrong });
    expect(refused.status).toBe(422);
    const before = (await h.call('GET', '/outlet/wallet', { token: staff })).body.data.balance;
    const handed = await post(`/outlet/deal-orders/${id}/handover`, { pin });
    expect(handed.body.data.status).toBe('dispatched');
    expect(handed.body.data.agent.user.fullName).toBe(personas.groundAgent.fullName);
    const after = (await h.call('GET', '/outlet/wallet', { token: staff })).body.data;
    expect(after.balance).toBe(before + 1_600);
    expect(after.transactions[0]).toMatchObject({ type: 'deal_sale', direction: 'credit' });
  });

  it('declines only with a reason, trimmed, and not once the order has left', async () => {
    const id = saritOutlet.orders.accepted;
    expect((await post(`/outlet/deal-orders/${id}/decline`, { reason: '   ' })).status).toBe(422);
    const declined = await post(`/outlet/deal-orders/${id}/decline`, { reason: '  Closed early ' });
    expect(declined.body.data).toMatchObject({ status: 'declined', declineReason: 'Closed early' });
    const gone = await post('/outlet/deal-orders/dor-sarit-dispatched/decline', { reason: 'x' });
    expect(gone.status).toBe(409);
    expect(await orderStatus('dor-sarit-dispatched')).toBe('dispatched');
  });
});

describe('points at the counter', () => {
  it('awards from the allocation, and only against a deal the customer claimed here', async () => {
    const bad = await post(
      '/outlet/awards',
      { consumerRef: cynthia.phone, points: 10, dealId: 'pdl-iced-tea-jug' },
      'award-1',
    );
    expect(bad.status).toBe(422);
    const award = await post(
      '/outlet/awards',
      { consumerRef: cynthia.phone, points: 50, dealId: saritOutlet.deals.latte },
      'award-2',
    );
    expect(award.status).toBe(201);
    const dashboard = await h.call('GET', '/outlet/dashboard', { token: staff });
    expect(dashboard.body.data.allocationRemaining).toBe(saritOutlet.allocationRemaining - 50);
    expect(await cynthiasPoints()).toBe(saritOutlet.cynthiaPoints + 50);

    const tooMany = await post('/outlet/awards', { consumerRef: cynthia.phone, points: 5_000 });
    expect(tooMany.status).toBe(422);
    const unknown = await post('/outlet/awards', { consumerRef: '+254799999999', points: 5 });
    expect(unknown.body.errors).toContain('No customer found for that number.');
  });

  it('spends points only with the code texted to the customer', async () => {
    const started = await post(
      '/outlet/redemptions/initiate',
      { consumerRef: cynthia.phone, points: 200 },
      'redeem-1',
    );
    expect(started.status).toBe(201);
    const id: string = started.body.data.id;
    const complete = (body: unknown) => post(`/outlet/redemptions/${id}/complete-direct`, body);

    expect((await complete({})).status).toBe(422);
    const wrong = await complete({ code: 'nope' });
    expect(wrong.status).toBe(422);
    expect(await cynthiasPoints()).toBe(saritOutlet.cynthiaPoints);

    const code = await lastCode(cynthia.phone, 'outlet_redemption');
    const done = await complete({ code });
    expect(done.body.data.status).toBe('completed');
    expect(await cynthiasPoints()).toBe(saritOutlet.cynthiaPoints - 200);
    // A retry after a lost answer gets the same completed redemption; nothing is spent twice.
    expect((await complete({ code })).body.data.status).toBe('completed');
    expect(await cynthiasPoints()).toBe(saritOutlet.cynthiaPoints - 200);
    expect((await post(`/outlet/redemptions/${id}/cancel`)).status).toBe(409);
  });

  it('replays an initiation sent again with its key, and lets a stranded one be cancelled', async () => {
    const body = { consumerRef: cynthia.phone, points: 100 };
    const first = await post('/outlet/redemptions/initiate', body, 'redeem-2');
    const again = await post('/outlet/redemptions/initiate', body, 'redeem-2');
    expect(again.headers.get('Idempotent-Replayed')).toBe('true');
    expect(again.body.data.id).toBe(first.body.data.id);

    const code = await lastCode(cynthia.phone, 'outlet_redemption');
    const cancelled = await post(`/outlet/redemptions/${first.body.data.id}/cancel`);
    expect(cancelled.body.data.status).toBe('cancelled');
    const late = await post(`/outlet/redemptions/${first.body.data.id}/complete-direct`, { code });
    expect(late.status).toBe(409);
    expect(await cynthiasPoints()).toBe(saritOutlet.cynthiaPoints);
  });
});

describe('partner rewards', () => {
  it('hands a reward over against the code, once per its frequency', async () => {
    const phone = saritOutlet.walkIn.phone;
    const matches = await h.call(
      'GET',
      `/outlet/rewards/search?phone=${encodeURIComponent(phone)}`,
      {
        token: staff,
      },
    );
    expect(matches.body.data).toEqual([
      expect.objectContaining({ rewardId: saritOutlet.rewards.coffee, hasAccount: false }),
    ]);
    const confirm = (code: string) =>
      post('/outlet/rewards/confirm', { rewardId: saritOutlet.rewards.coffee, phone, code });
    expect((await post('/outlet/rewards/otp', { phone })).status).toBe(200);
    expect((await confirm('nope')).status).toBe(422);
    const result = await confirm(await lastCode(phone, 'partner_reward'));
    expect(result.body.data).toMatchObject({
      product: 'Filter coffee',
      productQty: 1,
      outletCredit: 180,
      // No account, so no points.
      pointsAwarded: 0,
    });
    await post('/outlet/rewards/otp', { phone });
    const twice = await confirm(await lastCode(phone, 'partner_reward'));
    expect(twice.status).toBe(409);
  });

  it('answers an empty list for a number without rewards and refuses to text it', async () => {
    const phone = '+254711000111';
    const search = await h.call(
      'GET',
      `/outlet/rewards/search?phone=${encodeURIComponent(phone)}`,
      {
        token: staff,
      },
    );
    expect(search.body.data).toEqual([]);
    expect((await post('/outlet/rewards/otp', { phone })).status).toBe(404);
  });
});

describe('payouts', () => {
  it('take the amount off the balance once, whatever the retries', async () => {
    const first = await post('/outlet/cashouts', { amount: 1_000 }, 'cash-1');
    expect(first.status).toBe(201);
    const retry = await post('/outlet/cashouts', { amount: 1_000 }, 'cash-1');
    expect(retry.headers.get('Idempotent-Replayed')).toBe('true');
    const wallet = (await h.call('GET', '/outlet/wallet', { token: staff })).body.data;
    expect(wallet.balance).toBe(saritOutlet.walletBalance - 1_000);
    expect(wallet.cashouts.filter((c: { id: string }) => c.id === first.body.data.id)).toHaveLength(
      1,
    );
    expect(wallet.transactions[0]).toMatchObject({ type: 'cashout', direction: 'debit' });
  });

  it.each([[0], [-5], [saritOutlet.walletBalance + 1]])('refuses %d', async (amount) => {
    expect((await post('/outlet/cashouts', { amount })).status).toBe(422);
  });
});
