import { screen, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { expect, it } from 'vitest';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import { OrdersView } from './orders-view';

const page = (data: unknown[]) =>
  HttpResponse.json({ data, meta: { pagination: { total: data.length, page: 1, perPage: 30 } } });

it('shows warehouse and outlet orders, and sends a failed prompt again', async () => {
  const prompted: string[] = [];
  server.use(
    http.get(`${TEST_API_BASE}/consumer/deal-orders`, () => page([])),
    http.get(`${TEST_API_BASE}/consumer/hq-orders`, () =>
      HttpResponse.json({
        data: [
          {
            id: 'h1',
            code: 'HQ-3M8D',
            status: 'delivered',
            deliveryType: 'agent_delivery',
            destNeighborhood: { name: 'Kilimani' },
            deliveryAddress: 'Apt 4B',
            items: [{ qty: 2, price: 210, inventory: { name: 'Maize flour' } }],
            deliveryFee: 150,
            transactionFee: 6,
            deliveryPin: '0042',
          },
        ],
      }),
    ),
    http.get(`${TEST_API_BASE}/orders`, () =>
      page([
        {
          id: 'o1',
          status: 'pending',
          feePaymentStatus: 'failed',
          deliveryMethod: 'delivery',
          kiosk: { name: "Amina's Duka", outletCategory: { name: 'Duka' } },
          items: [{ qty: 2, itemName: 'Sugar 1kg' }],
          total: 660,
        },
      ]),
    ),
    http.get(`${TEST_API_BASE}/orders/o1/payment-status`, () =>
      HttpResponse.json({ data: { status: 'failed', retryPaymentId: 'pay-9' } }),
    ),
    http.post(`${TEST_API_BASE}/payments/:id/prompt-again`, ({ params }) => {
      prompted.push(String(params.id));
      return HttpResponse.json({ data: { id: 'pay-9' } });
    }),
  );
  const { user } = renderWithApp(<OrdersView />);

  const warehouse = await screen.findByRole('region', { name: 'Warehouse orders' });
  const hq = within(warehouse).getByRole('group', { name: 'Order HQ-3M8D' });
  expect(within(hq).getByText('HQ-3M8D · Kilimani — Apt 4B')).toBeInTheDocument();
  expect(within(hq).getByText('Delivered')).toBeInTheDocument();
  // A delivered order shows no PIN; its amount adds the fees to the goods.
  expect(within(hq).queryByText('0042')).not.toBeInTheDocument();
  expect(within(hq).getByText('KES 576')).toBeInTheDocument();
  expect(screen.queryByRole('region', { name: 'Deal deliveries' })).not.toBeInTheDocument();

  const outlet = screen.getByRole('group', { name: "Order from Amina's Duka · Duka" });
  expect(within(outlet).getByText('not placed')).toBeInTheDocument();
  expect(within(outlet).queryByText('Waiting for the outlet')).not.toBeInTheDocument();
  await user.click(
    await within(outlet).findByRole('button', { name: 'Send the payment prompt again' }),
  );
  expect(
    await within(outlet).findByText('Prompt sent — approve it on your phone.'),
  ).toBeInTheDocument();
  expect(prompted).toEqual(['pay-9']);
});
