import { screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import type { ReactNode } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { server, TEST_API_BASE } from '../test/msw-server';
import { renderWithApp } from '../test/render-with-app';
import type { DealOrder, OutletWallet } from './outlet-api';
import { OutletDeals } from './outlet-deals';
import { OutletNavigationProvider } from './outlet-navigation';
import { OutletOrders } from './outlet-orders';
import { OutletRedeem } from './outlet-redeem';
import { OutletWalletTab } from './outlet-wallet';

// Rendering through the real providers is slow on a busy machine; the waits are for answers.
vi.setConfig({ testTimeout: 20_000 });

const url = (path: string) => `${TEST_API_BASE}${path}`;

function problem(status: number, errors: string[]) {
  return HttpResponse.json(
    { title: 'Unprocessable', status, detail: errors[0], errors },
    { status, headers: { 'Content-Type': 'application/problem+json' } },
  );
}

function renderTab(ui: ReactNode) {
  return renderWithApp(<OutletNavigationProvider>{ui}</OutletNavigationProvider>);
}

interface Sent {
  path: string;
  body: unknown;
  key: string | null;
}

/** Records every POST under /outlet and answers it with `answer`. */
function recordPosts(answer: (sent: Sent) => Response | Promise<Response>) {
  const sent: Sent[] = [];
  server.use(
    http.post(url('/outlet/*'), async ({ request }) => {
      const entry = {
        path: new URL(request.url).pathname.replace('/v1', ''),
        body: await request.json(),
        key: request.headers.get('Idempotency-Key'),
      };
      sent.push(entry);
      return answer(entry);
    }),
  );
  return sent;
}

const order = (status: string, extra: Partial<DealOrder> = {}): DealOrder => ({
  id: `o-${status}`,
  code: `DO-${status}`,
  status,
  deal: { title: `Deal ${status}` },
  consumer: { fullName: null, phone: '+254700000003' },
  destNeighborhood: { name: 'Westlands' },
  deliveryAddress: 'Mpaka Road',
  dealPrice: '450',
  deliveryFee: 150,
  total: 600,
  ...extra,
});

function serveOrders(orders: DealOrder[]) {
  server.use(
    http.get(url('/outlet/deal-orders'), () =>
      HttpResponse.json({ data: orders, meta: { pagination: { total: orders.length } } }),
    ),
  );
}

describe('deal orders', () => {
  it('shows each state with its actions and notes', async () => {
    serveOrders([
      order('paid'),
      order('ready'),
      order('ready', {
        id: 'o-ready-rider',
        code: 'DO-rider',
        agent: { code: 'AG-004', user: { fullName: 'David Kiprop' } },
      }),
      order('dispatched', { agent: { code: null, user: null } }),
      order('declined', { declineReason: 'Out of eggs' }),
    ]);
    renderTab(<OutletOrders />);
    const card = async (code: string) => screen.findByRole('group', { name: `Order ${code}` });

    const paid = await card('DO-paid');
    expect(paid).toHaveTextContent('DO-paid · +254700000003 (+254700000003)');
    expect(paid).toHaveTextContent('Westlands — Mpaka Road');
    expect(paid).toHaveTextContent('Deal KES 450 + delivery KES 150');
    expect(within(paid).getByRole('button', { name: 'Accept' })).toBeEnabled();
    expect(await card('DO-ready')).toHaveTextContent(
      'Delivery PIN issued to the customer. Waiting for a delivery rider to take the run…',
    );
    expect(await card('DO-rider')).toHaveTextContent(
      'David Kiprop (AG-004) is on the way to collect.',
    );
    expect(await card('DO-dispatched')).toHaveTextContent(
      "Handed over to the rider (—) — delivery confirms with the customer's PIN.",
    );
    const declined = await card('DO-declined');
    expect(declined).toHaveTextContent('Declined: Out of eggs');
    expect(within(declined).queryByRole('button')).not.toBeInTheDocument();
  });

  it('declines with the trimmed reason, and keeps the form when the platform refuses', async () => {
    serveOrders([order('accepted'), order('paid')]);
    const sent = recordPosts(() => problem(409, ['Only a paid order can be declined.']));
    const { user } = renderTab(<OutletOrders />);
    const accepted = await screen.findByRole('group', { name: 'Order DO-accepted' });
    await user.click(within(accepted).getByRole('button', { name: 'Decline' }));
    const reason = within(accepted).getByRole('textbox', {
      name: 'Why decline? (the customer sees this)',
    });
    const decline = within(accepted).getByRole('button', { name: 'Decline order' });
    await user.type(reason, '   ');
    expect(decline).toBeDisabled();
    await user.type(reason, 'No stock ');
    await user.click(decline);

    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Only a paid order can be declined.',
    );
    expect(sent).toEqual([
      { path: '/outlet/deal-orders/o-accepted/decline', body: { reason: 'No stock' }, key: null },
    ]);
    expect(reason).toHaveValue('   No stock ');
  });

  it('keeps only four digits of the pickup PIN and locks every card while one action runs', async () => {
    serveOrders([order('ready', { agent: { code: 'AG-004', user: null } }), order('paid')]);
    let release: () => void = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    const sent = recordPosts(async () => {
      await held;
      return HttpResponse.json({ data: {} });
    });
    const { user } = renderTab(<OutletOrders />);
    const ready = await screen.findByRole('group', { name: 'Order DO-ready' });
    expect(ready).toHaveTextContent('Rider (AG-004) is on the way to collect.');
    await user.click(
      within(ready).getByRole('button', { name: 'Rider here? Enter their pickup PIN' }),
    );
    const pin = within(ready).getByRole('textbox', { name: "Rider's 4-digit pickup PIN" });
    const handOver = within(ready).getByRole('button', { name: 'Hand over' });
    await user.type(pin, '4a8');
    expect(pin).toHaveValue('48');
    await user.type(pin, '2');
    expect(handOver).toBeDisabled();
    await user.type(pin, '15');
    expect(pin).toHaveValue('4821');
    await user.click(handOver);

    const paid = screen.getByRole('group', { name: 'Order DO-paid' });
    await waitFor(() => expect(within(ready).getByRole('button', { name: '…' })).toBeDisabled());
    expect(within(paid).getByRole('button', { name: '…' })).toBeDisabled();
    expect(within(paid).getByRole('button', { name: 'Decline' })).toBeDisabled();
    release();
    await waitFor(() => expect(within(ready).queryByRole('textbox')).not.toBeInTheDocument());
    expect(sent.map((s) => s.body)).toEqual([{ pin: '4821' }]);
  });
});

it('badges a deal with its discount, and none without an original price', async () => {
  server.use(
    http.get(url('/outlet/deals'), () =>
      HttpResponse.json({
        data: [
          {
            id: 'd1',
            title: 'Breakfast box',
            category: { name: 'Breakfast' },
            dealPrice: 800,
            originalPrice: 1000,
          },
          { id: 'd2', title: 'Cake slice', category: null, dealPrice: 300, originalPrice: null },
        ],
      }),
    ),
  );
  renderTab(<OutletDeals />);
  const items = await screen.findAllByRole('listitem');
  expect(items[0]).toHaveTextContent('Breakfast boxBreakfastKES 800-20%');
  expect(items[1]).toHaveTextContent(/^Cake sliceKES 300$/);
});

describe('points at the counter', () => {
  function serveCustomer() {
    server.use(
      http.get(url('/outlet/checkout-context'), ({ request }) => {
        const ref = new URL(request.url).searchParams.get('consumerRef');
        return HttpResponse.json({
          data:
            ref === '+254700000003'
              ? {
                  consumer: { fullName: 'Cynthia Mwangi' },
                  claimedDeals: [{ id: 'd-latte', title: 'Latte + croissant' }],
                }
              : { consumer: null, claimedDeals: [] },
        });
      }),
    );
  }

  async function lookUp(user: ReturnType<typeof renderTab>['user'], phone: string) {
    const field = screen.getByRole('textbox', { name: 'Customer phone' });
    expect(field).toHaveValue('+254');
    expect(screen.getByRole('button', { name: 'Look up' })).toBeDisabled();
    await user.clear(field);
    await user.type(field, phone);
    await user.click(screen.getByRole('button', { name: 'Look up' }));
  }

  it('says when no customer has the number', async () => {
    serveCustomer();
    const { user } = renderTab(<OutletRedeem />);
    await lookUp(user, '+254711111111');
    expect(await screen.findByRole('alert')).toHaveTextContent('No customer found for that number');
  });

  it('awards against a chosen deal, and a retry after a failure keeps its key', async () => {
    serveCustomer();
    let failures = 1;
    const sent = recordPosts(() =>
      failures-- > 0 ? HttpResponse.error() : HttpResponse.json({ data: {} }, { status: 201 }),
    );
    const { user } = renderTab(<OutletRedeem />);
    await lookUp(user, '+254700000003');
    expect(await screen.findByText('1 claimed deal here')).toBeInTheDocument();
    const points = screen.getByRole('spinbutton', { name: 'Points' });
    const award = screen.getByRole('button', { name: 'Award points' });
    await user.type(points, '0');
    expect(award).toBeDisabled();
    await user.clear(points);
    await user.type(points, '50');
    await user.selectOptions(
      screen.getByRole('combobox', { name: 'Against deal (optional, for awards)' }),
      'Latte + croissant',
    );
    await user.click(award);
    await screen.findByRole('alert');
    await user.click(award);
    expect(await screen.findByRole('status')).toHaveTextContent('Awarded 50 pts');
    expect(points).toHaveValue(null);
    expect(sent.map((s) => s.body)).toEqual([
      { consumerRef: '+254700000003', points: 50, dealId: 'd-latte' },
      { consumerRef: '+254700000003', points: 50, dealId: 'd-latte' },
    ]);
    expect(sent[0].key).toBeTruthy();
    expect(sent[1].key).toBe(sent[0].key);
  });

  it('redeems only with the customer’s code, completing the same redemption on a retry', async () => {
    serveCustomer();
    let wrongCodes = 1;
    const sent = recordPosts(({ path }) => {
      if (path.endsWith('/initiate')) {
        return HttpResponse.json({ data: { id: 'red-1', status: 'initiated' } }, { status: 201 });
      }
      if (wrongCodes-- > 0) return problem(422, ['That code is not right.']);
      return HttpResponse.json({ data: { id: 'red-1', status: 'completed' } });
    });
    const { user } = renderTab(<OutletRedeem />);
    await lookUp(user, '+254700000003');
    await user.type(await screen.findByRole('spinbutton', { name: 'Points' }), '200');
    await user.click(screen.getByRole('button', { name: 'Redeem points' }));

    const code = await screen.findByRole('textbox', { name: 'Code texted to the customer' });
    const confirm = screen.getByRole('button', { name: 'Confirm redemption' });
    expect(screen.queryByRole('button', { name: 'Redeem points' })).not.toBeInTheDocument();
    expect(confirm).toBeDisabled();
    await user.type(code, '111111');
    await user.click(confirm);
    expect(await screen.findByRole('alert')).toHaveTextContent('That code is not right.');
    await user.clear(code);
    await user.type(code, '654321');
    await user.click(confirm);
    expect(await screen.findByRole('status')).toHaveTextContent('Redeemed 200 pts');

    expect(sent.map((s) => [s.path, s.body])).toEqual([
      ['/outlet/redemptions/initiate', { consumerRef: '+254700000003', points: 200 }],
      ['/outlet/redemptions/red-1/complete-direct', { code: '111111' }],
      ['/outlet/redemptions/red-1/complete-direct', { code: '654321' }],
    ]);
  });

  it('cancels a redemption the customer does not confirm', async () => {
    serveCustomer();
    const sent = recordPosts(({ path }) =>
      HttpResponse.json(
        { data: { id: 'red-2', status: path.endsWith('/cancel') ? 'cancelled' : 'initiated' } },
        { status: 201 },
      ),
    );
    const { user } = renderTab(<OutletRedeem />);
    await lookUp(user, '+254700000003');
    await user.type(await screen.findByRole('spinbutton', { name: 'Points' }), '30');
    await user.click(screen.getByRole('button', { name: 'Redeem points' }));
    await user.click(await screen.findByRole('button', { name: 'Cancel redemption' }));
    expect(await screen.findByRole('status')).toHaveTextContent(
      'Redemption cancelled — no points were taken.',
    );
    expect(screen.getByRole('button', { name: 'Redeem points' })).toBeEnabled();
    expect(sent.map((s) => s.path)).toEqual([
      '/outlet/redemptions/initiate',
      '/outlet/redemptions/red-2/cancel',
    ]);
  });
});

describe('partner rewards', () => {
  function serveRewards(search: unknown) {
    server.use(
      http.get(url('/outlet/rewards'), () =>
        HttpResponse.json({
          data: [
            {
              id: 'r1',
              title: 'Free coffee Friday',
              _count: { beneficiaries: 3 },
              benefitPoints: 20,
              benefitProduct: { name: 'Filter coffee' },
              benefitProductQty: 1,
              pointsUsed: 4260,
              totalPoints: 20000,
            },
          ],
        }),
      ),
      http.get(url('/outlet/rewards/search'), () => HttpResponse.json({ data: search })),
    );
  }

  async function search(user: ReturnType<typeof renderTab>['user']) {
    await user.click(screen.getByRole('tab', { name: 'Partner rewards' }));
    const field = screen.getByRole('textbox', { name: 'Customer phone' });
    await user.clear(field);
    await user.type(field, '+254722456789');
    await user.click(screen.getByRole('button', { name: 'Look up' }));
  }

  it('counts an answer that is no list as no rewards', async () => {
    serveRewards({ message: 'nothing' });
    const { user } = renderTab(<OutletRedeem />);
    await search(user);
    expect(await screen.findByText('No partner rewards for that number.')).toBeInTheDocument();
    expect(await screen.findByText('Free coffee Friday')).toBeInTheDocument();
    expect(screen.getByText('3 people')).toBeInTheDocument();
  });

  it('texts the code, then hands over against it and shows the result', async () => {
    serveRewards([
      {
        beneficiaryId: 'b1',
        rewardId: 'r1',
        title: 'Free coffee Friday',
        name: 'Mercy Achieng',
        phone: '+254722456789',
        hasAccount: false,
        frequency: 'one_time',
        benefitPoints: 20,
        benefitProduct: 'Filter coffee',
        benefitProductQty: 1,
        redemptions: [
          { id: 'x', at: '2026-03-01T09:00:00Z', where: 'Sarit', productQty: 1, pointsAwarded: 0 },
        ],
      },
    ]);
    const sent = recordPosts(({ path }) =>
      HttpResponse.json({
        data: path.endsWith('/otp')
          ? { sent: true }
          : {
              product: 'Filter coffee',
              productQty: 1,
              outletCredit: 180,
              pointsAwarded: 0,
              note: null,
            },
      }),
    );
    const { user } = renderTab(<OutletRedeem />);
    await search(user);
    const match = (await screen.findAllByRole('listitem'))[0];
    expect(match).toHaveTextContent('Mercy Achieng · no account yet');
    expect(match).toHaveTextContent('One-time');
    expect(match).toHaveTextContent('20 pts + 1× Filter coffee');
    expect(within(match).getByText(/ · Sarit · 1× product$/)).toBeInTheDocument();
    await user.click(within(match).getByRole('button', { name: 'Text code & hand over' }));
    const code = await screen.findByRole('textbox', { name: 'Code texted to the customer' });
    const received = screen.getByRole('button', { name: 'Customer received the reward' });
    await user.type(code, '123');
    expect(received).toBeDisabled();
    await user.type(code, '4');
    await user.click(received);
    const result = await screen.findByRole('status');
    expect(result).toHaveTextContent('1× Filter coffee given · outlet credited KES 180');
    expect(result).not.toHaveTextContent('pts to the customer');
    expect(sent.map((s) => s.body)).toEqual([
      { phone: '+254722456789' },
      { rewardId: 'r1', phone: '+254722456789', code: '1234' },
    ]);
  });
});

describe('the wallet', () => {
  const wallet: OutletWallet = {
    balance: '5000',
    settlement: null,
    cashouts: [
      {
        id: 'c1',
        amount: 6000,
        status: 'paid',
        paidTo: 'PayBill 400222',
        requestedAt: '2026-03-01T09:00:00Z',
      },
      {
        id: 'c2',
        amount: 4000,
        status: 'requested',
        paidTo: null,
        requestedAt: '2026-03-05T09:00:00Z',
      },
    ],
    transactions: [
      { id: 't1', type: 'cashout', amount: 4000, balanceAfter: 5000, at: '2026-03-05T09:00:00Z' },
      {
        id: 't2',
        type: 'service_fee',
        amount: 350,
        balanceAfter: 9000,
        at: '2026-03-04T09:00:00Z',
      },
      { id: 't3', type: 'deal_sale', amount: 9350, balanceAfter: 9350, at: '2026-03-03T09:00:00Z' },
    ],
  };

  it('shows payouts and signed movements, and allows a payout up to the balance', async () => {
    server.use(http.get(url('/outlet/wallet'), () => HttpResponse.json({ data: wallet })));
    const sent = recordPosts(() => HttpResponse.json({ data: { id: 'c3' } }, { status: 201 }));
    const { user } = renderTab(<OutletWalletTab />);
    expect(
      await screen.findByText(
        'No settlement account yet — your partner admin needs to set one before payouts can be approved.',
      ),
    ).toBeInTheDocument();
    expect(screen.getByText('Paid → PayBill 400222')).toBeInTheDocument();
    expect(screen.getByText('Awaiting approval')).toBeInTheDocument();
    const rows = within(screen.getByRole('region', { name: 'All transactions' })).getAllByRole(
      'listitem',
    );
    expect(rows.map((row) => row.textContent?.replace(/\d+ \w+ \d{4}, \d{2}:\d{2}/, ''))).toEqual([
      'Cashout−KES 4,000bal KES 5,000',
      'Service fee−KES 350bal KES 9,000',
      'Deal sale+KES 9,350bal KES 9,350',
    ]);

    const amount = screen.getByRole('spinbutton', { name: 'Amount (KES)' });
    const request = screen.getByRole('button', { name: 'Request payout' });
    await user.type(amount, '5000.5');
    expect(request).toBeDisabled();
    await user.clear(amount);
    await user.type(amount, '5000');
    await user.click(request);
    expect(await screen.findByRole('status')).toHaveTextContent(/^Payout requested/);
    expect(sent).toEqual([
      { path: '/outlet/cashouts', body: { amount: 5000 }, key: expect.any(String) },
    ]);
  });
});
