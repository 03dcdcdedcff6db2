import { screen, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { expect, it } from 'vitest';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import { InvoicesView } from './invoices';

const invoice = (status: string) => ({
  id: 'ii-1',
  code: 'INV-SHOES1',
  status,
  productCost: 9065,
  intlDeliveryCost: 2775,
  localDeliveryCost: 350,
  forexSurcharge: 0,
  total: 12190,
  fxRate: 129.5,
  currency: 'USD',
  request: {
    code: 'IR-SHOES1',
    type: 'buy_for_me',
    logisticsCompany: { name: 'Atlantic Cargo Link' },
    country: { name: 'United States' },
  },
});

it('pays a pending invoice, shows the paybill details and waits until it is paid', async () => {
  let reads = 0;
  const modes: unknown[] = [];
  server.use(
    // Pending for the view; the first check fails and is skipped; the next finds it paid.
    http.get(`${TEST_API_BASE}/intl/invoices`, () => {
      reads += 1;
      if (reads === 2) return HttpResponse.json({ title: 'Busy', status: 503 }, { status: 503 });
      return HttpResponse.json({ data: [invoice(reads < 3 ? 'pending' : 'paid')] });
    }),
    http.post(`${TEST_API_BASE}/intl/invoices/ii-1/pay`, async ({ request }) => {
      const { payMode } = (await request.json()) as { payMode: string };
      modes.push(payMode);
      if (payMode === 'card')
        return HttpResponse.json(
          { title: 'Validation failed', status: 422, errors: ['Cards are not taken today.'] },
          { status: 422 },
        );
      return HttpResponse.json({
        data: {
          mode: 'paybill',
          paybill: '247247',
          account: 'INV-SHOES1',
          amount: 12190,
          note: 'Use the invoice code as the account number.',
        },
      });
    }),
  );
  const { user } = renderWithApp(<InvoicesView />);
  const card = await screen.findByRole('article', { name: 'Invoice INV-SHOES1' });
  expect(
    within(card).getByText('IR-SHOES1 · Buy for me · Atlantic Cargo Link, United States'),
  ).toBeInTheDocument();
  // A zero forex surcharge has no line.
  expect(within(card).queryByText('Forex exchange surcharge')).not.toBeInTheDocument();
  expect(within(card).getByText('Converted at 129.5 KES/USD')).toBeInTheDocument();

  await user.click(within(card).getByRole('button', { name: '💳 Card' }));
  expect(await within(card).findByText('Cards are not taken today.')).toBeInTheDocument();

  await user.click(within(card).getByRole('button', { name: '🏦 Paybill' }));
  expect(await within(card).findByText('Paybill: 247247')).toBeInTheDocument();
  expect(within(card).getByText('Account: INV-SHOES1')).toBeInTheDocument();
  expect(within(card).getByText('Amount: KES 12,190')).toBeInTheDocument();
  expect(within(card).getByText('Use the invoice code as the account number.')).toBeInTheDocument();
  expect(modes).toEqual(['card', 'paybill']);

  expect(await screen.findByText('Paid', {}, { timeout: 6000 })).toBeInTheDocument();
  expect(screen.queryByRole('button', { name: '🏦 Paybill' })).not.toBeInTheDocument();
}, 12000);
