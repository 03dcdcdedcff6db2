import { screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { renderSignedIn } from '../../core/notifications/render-signed-in';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { CustomerOrdersView } from './customer-orders-view';
import type { CustomerOrder } from './order-rules';

vi.setConfig({ testTimeout: 20_000 });

const url = (path: string) => `${TEST_API_BASE}${path}`;

function serveOrders(orders: CustomerOrder[], onPost: (path: string, body: unknown) => Response) {
  server.use(
    http.get(url('/kiosk/orders'), () =>
      HttpResponse.json({ data: orders, meta: { pagination: { total: orders.length } } }),
    ),
    http.post(url('/kiosk/orders/:id/:action'), async ({ request, params }) =>
      onPost(`${String(params.id)}/${String(params.action)}`, await request.json()),
    ),
  );
}

const refusal = (detail: string) =>
  HttpResponse.json(
    { type: 'about:blank', title: 'Unprocessable', status: 422, errors: [detail] },
    { status: 422, headers: { 'Content-Type': 'application/problem+json' } },
  );

describe('customer orders', () => {
  it('keeps the PIN step open with the platform’s message on a wrong PIN, and closes it on the right one', async () => {
    const posts: Array<[string, unknown]> = [];
    serveOrders(
      [{ id: 'o1', status: 'ready', deliveryMethod: 'pickup', consumer: { fullName: 'Cynthia' } }],
      (path, body) => {
        posts.push([path, body]);
        return (body as { pin: string }).pin === '4821'
          ? HttpResponse.json({ data: { id: 'o1', status: 'completed' } })
          : refusal('That PIN is not right. Ask the customer to read it again.');
      },
    );
    const { user } = renderSignedIn(<CustomerOrdersView />);
    await user.click(await screen.findByRole('button', { name: 'Customer here? Enter their PIN' }));
    const field = screen.getByLabelText('4-digit PIN');
    const complete = screen.getByRole('button', { name: '✅ Complete' });
    await user.type(field, '12a3');
    expect(complete).toBeDisabled();
    await user.type(field, '49');
    expect(field).toHaveValue('1234');
    await user.click(complete);
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'That PIN is not right. Ask the customer to read it again.',
    );
    await user.clear(field);
    await user.type(field, '4821');
    await user.click(screen.getByRole('button', { name: '✅ Complete' }));
    await waitFor(() => expect(screen.queryByLabelText('4-digit PIN')).not.toBeInTheDocument());
    expect(posts).toEqual([
      ['o1/complete', { pin: '1234' }],
      ['o1/complete', { pin: '4821' }],
    ]);
  });

  it('offers no Accept before the prescription is confirmed, and shows why a decision failed', async () => {
    serveOrders(
      [
        {
          id: 'o2',
          status: 'pending',
          deliveryMethod: 'delivery',
          prescriptionStatus: 'pending',
          prescriptionUrls: ['https://cdn.example/rx.jpg', 'javascript:alert(1)'],
        },
      ],
      () => refusal('This order has no prescription waiting to be checked.'),
    );
    const { user } = renderSignedIn(<CustomerOrdersView />);
    const box = (await screen.findByText('℞ Prescription to check')).parentElement as HTMLElement;
    expect(screen.queryByRole('button', { name: 'Accept' })).not.toBeInTheDocument();
    expect(within(box).getAllByRole('button', { name: /Open prescription picture/ })).toHaveLength(
      1,
    );
    await user.click(within(box).getByRole('button', { name: 'Refuse' }));
    const refuseIt = within(box).getByRole('button', { name: 'Refuse it' });
    await user.type(within(box).getByRole('textbox'), ' ab ');
    expect(refuseIt).toBeDisabled();
    await user.click(within(box).getByRole('button', { name: 'Back' }));
    await user.click(within(box).getByRole('button', { name: 'It is valid' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'This order has no prescription waiting to be checked.',
    );
  });
});
