import { screen, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../test/msw-server';
import { renderWithApp } from '../test/render-with-app';
import type { SaleResult } from './kiosk-api';
import { paymentText, SaleHistory } from './sale-history';

const split: SaleResult = {
  id: 's1',
  total: 680,
  subtotal: 750,
  discountTotal: 70,
  debtAmount: 180,
  pointsAwarded: 6,
  createdAt: '2026-03-02T08:15:00Z',
  customerPhone: '+254700000003',
  customerName: 'Cynthia Mwangi',
  paymentMethod: 'debt',
  paymentsBreakdown: [
    { method: 'cash', amount: 300 },
    { method: 'mpesa', amount: '200' },
    { method: 'card', amount: 0 },
  ],
  soldBy: { fullName: 'Brian Otieno', consumerProfile: { username: 'brian' } },
  items: [
    { id: 'i1', qty: 5, unitPrice: 150, localProduct: { name: 'Sugar 1kg' }, oversold: 0 },
    {
      id: 'i2',
      qty: 1,
      unitPrice: '0',
      localProduct: null,
      batch: { product: { name: 'Promo soap' } },
    },
    { id: 'i3', qty: 1, unitPrice: 0, localProduct: null, batch: null },
  ],
};

const bare: SaleResult = {
  id: 's2',
  total: 60,
  subtotal: null,
  createdAt: '2026-03-01T18:00:00Z',
  paymentMethod: 'mpesa',
  paymentsBreakdown: [],
  soldBy: { fullName: null },
  items: [],
};

describe('sale history', () => {
  it.each([
    [split, 'cash KES 300 + M-Pesa KES 200'],
    [bare, 'M-Pesa'],
    [{ ...bare, paymentMethod: 'card' }, 'card'],
    [{ ...bare, paymentMethod: null }, '—'],
  ])('writes the payment of %#', (sale, text) => {
    expect(paymentText(sale)).toBe(text);
  });

  it('lists the latest 30 sales and opens a sale’s detail', async () => {
    let query = '';
    server.use(
      http.get(`${TEST_API_BASE}/kiosk/sales`, ({ request }) => {
        query = new URL(request.url).search;
        return HttpResponse.json({ data: [split, bare], meta: { pagination: { total: 2 } } });
      }),
    );
    const { user } = renderWithApp(<SaleHistory />);
    const rows = await screen.findAllByRole('button', { name: /Details ›/ });
    expect(query).toBe('?page=1&limit=30');
    expect(rows[0]).toHaveTextContent('by Brian Otieno (@brian)');
    expect(rows[0]).toHaveTextContent('+6 pts');
    expect(rows[0]).toHaveTextContent('KES 180 debt');
    expect(rows[0]).toHaveTextContent('· +254700000003');
    expect(rows[1]).toHaveTextContent('by team member');
    expect(rows[1]).not.toHaveTextContent('debt');

    await user.click(rows[0]);
    const sheet = screen.getByRole('dialog', { name: 'Sale · KES 680' });
    expect(within(sheet).getByText('Cynthia Mwangi · +254700000003')).toBeInTheDocument();
    expect(within(sheet).getByText('Brian Otieno (@brian)')).toBeInTheDocument();
    expect(within(sheet).getByText('5× Sugar 1kg')).toBeInTheDocument();
    expect(within(sheet).getByText('KES 750', { selector: 'li span' })).toBeInTheDocument();
    expect(within(sheet).getByText('1× Promo soap')).toBeInTheDocument();
    expect(within(sheet).getByText('1× Item')).toBeInTheDocument();
    expect(within(sheet).getByText('−KES 70')).toBeInTheDocument();
    expect(within(sheet).getByText('Sold on credit')).toBeInTheDocument();
    expect(within(sheet).getByText('+6')).toBeInTheDocument();

    await user.click(within(sheet).getByRole('button', { name: 'Close' }));
    await user.click(rows[1]);
    const second = screen.getByRole('dialog', { name: 'Sale · KES 60' });
    expect(
      within(second).getByText('Item details are not available for this sale.'),
    ).toBeInTheDocument();
    expect(within(second).getByText('Team member')).toBeInTheDocument();
    expect(within(second).queryByText('Customer')).not.toBeInTheDocument();
    expect(within(second).queryByText('Deals & redemptions')).not.toBeInTheDocument();
  });

  it('says when there are no sales yet', async () => {
    server.use(http.get(`${TEST_API_BASE}/kiosk/sales`, () => HttpResponse.json({ data: [] })));
    renderWithApp(<SaleHistory />);
    expect(await screen.findByText('No sales recorded yet.')).toBeInTheDocument();
  });
});
