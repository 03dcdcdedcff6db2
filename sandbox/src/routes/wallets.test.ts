import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { DEMO_PIN, personas } from '../seed/personas';
import { staffWallets } from '../seed/scenarios/staff-wallet';
import { startHarness, type Harness } from '../test/harness';

let h: Harness;
let token: string;
beforeEach(async () => {
  h = await startHarness({ controls: true });
  token = (await h.login(personas.groundAgent)).tokens.accessToken;
});
afterEach(() => h.close());

const david = personas.groundAgent;
const cashOut = (body: Record<string, unknown>, key: string = crypto.randomUUID()) =>
  h.call('POST', '/payouts', {
    token,
    headers: { 'Idempotency-Key': key },
    body: { method: 'mpesa', destination: { phone: david.phone }, pin: DEMO_PIN, ...body },
  });
const wallet = async () => (await h.call('GET', '/wallets/me', { token })).body.data;

describe('staff wallet', () => {
  it('lists movements newest first with signed amounts that add up to the balance', async () => {
    const list = await h.call('GET', '/wallets/me/transactions?page=1&limit=30', { token });
    const rows = list.body.data as Array<{ amount: number; balanceAfter: number; type: string }>;
    expect(rows[0]).toMatchObject({ type: 'fee', amount: -300 });
    expect(rows[0].balanceAfter).toBe(staffWallets.david.available);
    // Each balance is the one before it plus the movement.
    for (let i = 0; i + 1 < rows.length; i += 1) {
      expect(rows[i + 1].balanceAfter + rows[i].amount).toBeCloseTo(rows[i].balanceAfter);
    }
  });

  it('refuses a cash-out without the right PIN and takes nothing', async () => {
    for (const pin of [undefined, '9999']) {
      const refused = await cashOut({ amount: 100, pin });
      expect(refused.status).toBe(422);
    }
    expect((await wallet()).available).toBe(staffWallets.david.available);
  });

  it('locks out after repeated wrong PINs, like sign-in', async () => {
    let last = 0;
    for (let i = 0; i < 6; i += 1) last = (await cashOut({ amount: 100, pin: '0000' })).status;
    expect(last).toBe(429);
    expect((await cashOut({ amount: 100 })).status).toBe(429);
  });

  it('sends a small cash-out at once and holds a large one for approval', async () => {
    const small = await cashOut({ amount: 400 });
    expect(small.status).toBe(201);
    expect(small.body.data).toMatchObject({ status: 'processing', amount: 400 });
    expect(small.body.data.externalRef).toMatch(/^MPX/);

    const large = await cashOut({ amount: 5000 });
    expect(large.body.data).toMatchObject({ status: 'requested', externalRef: null });
    expect(await wallet()).toMatchObject({ available: 1000, locked: 5400 });

    const rejected = await h.call('POST', `/_sandbox/payouts/${large.body.data.id}/settle`, {
      body: { status: 'rejected', reason: 'Ask your team lead first.' },
    });
    expect(rejected.body.data).toMatchObject({
      status: 'rejected',
      reason: 'Ask your team lead first.',
    });
    expect(await wallet()).toMatchObject({ available: 6000, locked: 400 });
    const again = await h.call('POST', `/_sandbox/payouts/${large.body.data.id}/settle`, {
      body: { status: 'paid' },
    });
    expect(again.status).toBe(409);
    const history = await h.call('GET', '/payouts?page=1&limit=20', { token });
    expect(history.body.data[0]).toMatchObject({ id: large.body.data.id, status: 'rejected' });
  });

  it('answers a repeated key once and refuses more than the balance', async () => {
    const first = await cashOut({ amount: 300 }, 'same');
    const repeat = await cashOut({ amount: 300 }, 'same');
    expect(repeat.body.data.id).toBe(first.body.data.id);
    expect((await wallet()).available).toBe(staffWallets.david.available - 300);
    expect((await cashOut({ amount: 999_999 })).status).toBe(422);
  });

  it('shares the counter wallet with its team and checks the PIN at /auth/pin/verify', async () => {
    const staff = (await h.login(personas.kioskStaff)).tokens.accessToken;
    const shared = await h.call('GET', '/wallets/me', { token: staff });
    expect(shared.body.data.available).toBe(staffWallets.aminasDuka.available);
    const wrong = await h.call('POST', '/auth/pin/verify', { token, body: { pin: '1111' } });
    expect(wrong.status).toBe(422);
    const right = await h.call('POST', '/auth/pin/verify', { token, body: { pin: DEMO_PIN } });
    expect(right.body.data).toEqual({ verified: true });
  });
});
