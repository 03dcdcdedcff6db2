import { screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import { renderSignedIn } from '../notifications/render-signed-in';
import { profileFor } from '../session/session-fixtures';
import { CashOutWallet } from './cash-out-wallet';
import { PinSheet } from './pin-sheet';

const url = (path: string) => `${TEST_API_BASE}${path}`;
const moves = [
  { id: 't1', type: 'fee', amount: -300, balanceAfter: 6400, at: '2026-03-01T10:00:00Z' },
  { id: 't2', type: 'delivery_fee', amount: 1300, balanceAfter: 6700, at: '2026-03-01T09:00:00Z' },
  {
    id: 't3',
    type: 'agent_promotion',
    amount: 900,
    balanceAfter: 5400,
    at: '2026-02-28T09:00:00Z',
  },
  { id: 't4', type: 'cashout', amount: -1000, balanceAfter: 4500, at: '2026-02-25T09:00:00Z' },
];

function serveWallet(payoutAnswer: Record<string, unknown>) {
  const sent: unknown[] = [];
  server.use(
    http.get(url('/wallets/me'), () =>
      HttpResponse.json({ data: { available: 6400, locked: 500 } }),
    ),
    http.get(url('/wallets/me/transactions'), () => HttpResponse.json({ data: moves })),
    http.get(url('/payouts'), () =>
      HttpResponse.json({
        data: [
          {
            id: 'p1',
            amount: 500,
            method: 'mpesa',
            status: 'rejected',
            reason: 'Ask your lead.',
            at: '2026-02-27T09:00:00Z',
          },
        ],
      }),
    ),
    http.post(url('/payouts'), async ({ request }) => {
      sent.push({ body: await request.json(), key: request.headers.get('Idempotency-Key') });
      return HttpResponse.json({ data: payoutAnswer }, { status: 201 });
    }),
  );
  return sent;
}

describe('staff cash-out wallet', () => {
  it('shows the balance, the newest three movements and payouts, refusals as failures', async () => {
    serveWallet({});
    renderSignedIn(<CashOutWallet />, profileFor('ground_agent'));
    expect(await screen.findByText('KES 6,400')).toBeInTheDocument();
    expect(screen.getByText('KES 500 locked')).toBeInTheDocument();
    expect(await screen.findByText('−KES 300')).toBeInTheDocument();
    // The fourth, older movement waits behind "View all".
    expect(screen.queryByText('Cash-out')).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'View all' })).toBeInTheDocument();
    expect(await screen.findByText('Rejected')).toHaveClass('tw-wallet-failed');
    expect(screen.getByText('Ask your lead.')).toBeInTheDocument();
  });

  it('sends the PIN with the cash-out and reads a rejected answer as failed', async () => {
    const sent = serveWallet({
      id: 'p2',
      amount: 1000,
      status: 'rejected',
      reason: 'Limit reached.',
    });
    const { user } = renderSignedIn(
      <CashOutWallet />,
      profileFor('ground_agent', { phone: '+254700000004' }),
    );
    await user.click(await screen.findByRole('button', { name: 'Cash out to M-Pesa' }));
    const withdraw = screen.getByRole('button', { name: /^Withdraw/ });
    expect(screen.getByLabelText('M-Pesa number')).toHaveValue('+254700000004');
    await user.type(screen.getByLabelText('Amount (max KES 6,400)'), '7000');
    await user.type(screen.getByLabelText('Account PIN'), '1234');
    expect(withdraw).toBeDisabled();
    await user.clear(screen.getByLabelText('Amount (max KES 6,400)'));
    await user.type(screen.getByLabelText('Amount (max KES 6,400)'), '1000');
    await user.click(screen.getByRole('button', { name: 'Withdraw KES 1,000' }));
    expect(await screen.findByRole('heading', { name: 'Cash-out failed' })).toBeInTheDocument();
    expect(screen.getByText('Limit reached.')).toBeInTheDocument();
    expect(sent).toEqual([
      {
        body: {
          amount: 1000,
          method: 'mpesa',
          destination: { phone: '+254700000004' },
          pin: '1234',
        },
        key: expect.stringMatching(/^[0-9a-f-]{36}$/),
      },
    ]);
  });

  it('hides cash-out and payouts in the read-only form', async () => {
    serveWallet({});
    renderSignedIn(<CashOutWallet readOnly />, profileFor('node_operator'));
    expect(await screen.findByText('Wallet balance')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Cash out to M-Pesa' })).not.toBeInTheDocument();
    await screen.findByText('−KES 300');
    expect(screen.queryByText('Payout history')).not.toBeInTheDocument();
  });
});

describe('PIN sheet', () => {
  it('runs the action with the PIN from 4 digits and shows why it was refused', async () => {
    const action = vi
      .fn<(pin: string) => Promise<void>>()
      .mockRejectedValueOnce(new TypeError('offline'))
      .mockResolvedValueOnce();
    const { user } = renderWithApp(
      <PinSheet open message="Send 200 pts to Brian." onClose={() => {}} onConfirm={action} />,
    );
    const field = screen.getByLabelText('Account PIN');
    expect(field).toHaveFocus();
    await user.type(field, '12a3');
    expect(field).toHaveValue('123');
    expect(screen.getByRole('button', { name: 'Confirm' })).toBeDisabled();
    await user.type(field, '4');
    await user.click(screen.getByRole('button', { name: 'Confirm' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Incorrect PIN');
    await user.click(screen.getByRole('button', { name: 'Confirm' }));
    await waitFor(() => expect(field).toHaveValue(''));
    expect(action).toHaveBeenNthCalledWith(2, '1234');
  });
});
