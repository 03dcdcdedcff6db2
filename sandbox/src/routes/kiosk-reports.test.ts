import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { personas } from '../seed/personas';
import { reportsSeed } from '../seed/scenarios/kiosk-reports';
import { startHarness, type Harness } from '../test/harness';

let h: Harness;
let token: string;
beforeEach(async () => {
  h = await startHarness({ controls: true });
  token = (await h.login(personas.kioskOwner)).tokens.accessToken;
});
afterEach(() => h.close());

const debts = async () => (await h.call('GET', '/kiosk/debts', { token })).body.data;
const pay = (id: string, body: Record<string, unknown>) =>
  h.call('POST', `/kiosk/debts/${id}/pay`, {
    token,
    body,
    headers: { 'Idempotency-Key': crypto.randomUUID() },
  });

describe('reports and the debts book', () => {
  it('counts every sale of a period, not a page of them', async () => {
    const all = await h.call('GET', '/kiosk/sales?page=1&limit=200', { token });
    const since = new Date(Date.parse('2026-03-02T08:00:00Z') - 30 * 86_400_000).toISOString();
    const q = `today=${since}&week=${since}&month=${since}`;
    const totals = (await h.call('GET', `/kiosk/sales/totals?${q}`, { token })).body.data;
    const rows = (all.body.data as Array<{ total: number; createdAt: string }>).filter(
      (s) => s.createdAt >= since,
    );
    expect(totals.month.count).toBe(rows.length);
    expect(totals.month.total).toBeCloseTo(rows.reduce((s, r) => s + r.total, 0));
    expect((await h.call('GET', '/kiosk/sales/totals?today=x', { token })).status).toBe(422);
  });

  it('records a debt by hand and takes repayments up to the balance only', async () => {
    const made = await h.call('POST', '/kiosk/debts', {
      token,
      body: { customerName: 'Juma', principal: 500 },
      headers: { 'Idempotency-Key': crypto.randomUUID() },
    });
    expect(made.body.data).toMatchObject({ principal: 500, balance: 500, status: 'open' });
    const before = (await debts()).outstanding;
    expect((await pay(made.body.data.id, { amount: 501, method: 'cash' })).status).toBe(422);
    expect((await pay(made.body.data.id, { amount: 100, method: 'cheque' })).status).toBe(422);
    expect((await pay(made.body.data.id, { amount: 500, method: 'mpesa' })).body.data.status).toBe(
      'cleared',
    );
    expect((await debts()).outstanding).toBe(before - 500);
    const partly = (await debts()).debts.find(
      (d: { id: string }) => d.id === reportsSeed.partlyPaidDebt,
    );
    expect(partly).toMatchObject({ principal: 1000, balance: 600 });
  });
});
