import { screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { renderSignedIn } from '../../core/notifications/render-signed-in';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { ReportsView } from './reports-view';

vi.setConfig({ testTimeout: 20_000 });

const url = (path: string) => `${TEST_API_BASE}${path}`;

describe('reports', () => {
  it('shows the platform’s period totals, not sums of the first page of sales', async () => {
    server.use(
      http.get(url('/kiosk/sales/totals'), () =>
        HttpResponse.json({
          data: {
            today: { total: 1500, count: 1 },
            week: { total: 48_000, count: 240 },
            month: { total: 150_000, count: 900 },
          },
        }),
      ),
      http.get(url('/kiosk/sales'), () =>
        HttpResponse.json({
          data: [{ id: 's1', total: 1500, createdAt: new Date().toISOString() }],
          meta: { pagination: { total: 900 } },
        }),
      ),
    );
    renderSignedIn(<ReportsView />);
    expect(await screen.findByText('KES 150,000')).toBeInTheDocument();
    expect(screen.getByText('900 sales')).toBeInTheDocument();
    expect(screen.getByText('1 sale')).toBeInTheDocument();
    expect(screen.getByText('Walk-in')).toBeInTheDocument();
  });

  it('records a repayment no larger than the balance, under one Idempotency-Key', async () => {
    const posts: Array<{ key: string | null; body: unknown }> = [];
    let balance = 600;
    server.use(
      http.get(url('/kiosk/sales/totals'), () => HttpResponse.json({ data: {} })),
      http.get(url('/kiosk/sales'), () => HttpResponse.json({ data: [] })),
      http.get(url('/kiosk/debts'), () =>
        HttpResponse.json({
          data: {
            outstanding: balance,
            debts: [
              {
                id: 'd1',
                customerName: 'Mama Wanjiku',
                principal: 1000,
                balance,
                status: balance > 0 ? 'open' : 'cleared',
              },
            ],
          },
        }),
      ),
      http.post(url('/kiosk/debts/d1/pay'), async ({ request }) => {
        posts.push({ key: request.headers.get('Idempotency-Key'), body: await request.json() });
        balance = 0;
        return HttpResponse.json({ data: { id: 'd1', balance: 0 } });
      }),
    );
    const { user } = renderSignedIn(<ReportsView />);
    await user.click(screen.getByRole('tab', { name: 'Debts' }));
    expect(await screen.findByText('Owes KES 600 · paid KES 400 of KES 1,000')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Record payment' }));
    const amount = screen.getByRole('textbox', { name: 'Amount (KES)' });
    expect(amount).toHaveValue('600');
    await user.type(amount, '1');
    const submit = screen.getAllByRole('button', { name: 'Record payment' }).at(-1)!;
    expect(submit).toBeDisabled();
    await user.clear(amount);
    await user.type(amount, '600');
    await user.click(screen.getByRole('radio', { name: 'Mpesa' }));
    await user.click(submit);
    await waitFor(() => expect(screen.getByText('Cleared')).toBeInTheDocument());
    expect(posts).toEqual([{ key: expect.any(String), body: { amount: 600, method: 'mpesa' } }]);
  });
});
