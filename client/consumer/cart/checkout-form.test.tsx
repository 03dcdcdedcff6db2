import { screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { useEffect } from 'react';
import { renderSignedIn } from '../../core/notifications/render-signed-in';
import { profileFor } from '../../core/session/session-fixtures';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { CartProvider, useCart } from './cart-context';
import type { CartLine } from './cart-rules';
import { CartTab } from './cart-tab';

vi.setConfig({ testTimeout: 30_000 });

const data = (value: unknown) => HttpResponse.json({ data: value });

const PILAU: CartLine = {
  id: 'pilau',
  source: 'local',
  name: 'Beef Pilau Plate',
  price: 450,
  qty: 1,
  kioskId: 'k-mo',
  kioskName: 'Mama Oliech Kitchen',
  outletCategory: 'restaurant',
  buyerRequirementIds: [],
};

function Filled({ lines }: { lines: CartLine[] }) {
  const cart = useCart();
  useEffect(() => {
    for (const line of lines) cart.add(line, line.qty);
    // Filled once, as a shopper would before opening the cart.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  return <CartTab />;
}

/** What checkout reads; `quoteFails` quotes fail until it is set to 0. */
function serveCheckout(state: { quoteFails: number; orderKeys: string[]; dropOrders: number }) {
  server.use(
    http.get(`${TEST_API_BASE}/consumer/profile`, () =>
      data({ id: 'u1', neighborhood: { id: 'nb-kilimani' } }),
    ),
    http.get(`${TEST_API_BASE}/consumer/addresses`, () =>
      data([
        {
          id: 'a1',
          label: 'Home',
          address: 'Rose Court 4B',
          neighborhood: { id: 'nb-kilimani', name: 'Kilimani' },
          lat: -1.29,
          lng: 36.78,
          isDefault: true,
        },
      ]),
    ),
    http.get(`${TEST_API_BASE}/geo/neighborhoods`, () =>
      data([{ id: 'nb-kilimani', label: 'Kilimani, Nairobi', lat: -1.29, lng: 36.78 }]),
    ),
    http.get(`${TEST_API_BASE}/payments/transaction-fees`, () =>
      data({ mpesa: 1.5, airtel: 1.5, card: 2.9, points: 0 }),
    ),
    http.get(`${TEST_API_BASE}/outlet-categories`, () =>
      data([{ id: 1, code: 'restaurant', name: 'Restaurant', icon: '🍲' }]),
    ),
    http.get(`${TEST_API_BASE}/buyer-requirements`, () => data([])),
    http.post(`${TEST_API_BASE}/orders/quote`, () => {
      if (state.quoteFails > 0) {
        state.quoteFails -= 1;
        return HttpResponse.json({ title: 'Down', status: 503 }, { status: 503 });
      }
      return data({ deliveryFee: 90, serviceable: true });
    }),
    http.post(`${TEST_API_BASE}/orders`, ({ request }) => {
      state.orderKeys.push(request.headers.get('Idempotency-Key') ?? '');
      if (state.dropOrders > 0) {
        state.dropOrders -= 1;
        return HttpResponse.error();
      }
      return data({
        id: 'o1',
        kiosk: { name: 'Mama Oliech Kitchen' },
        payment: { mode: 'stk', phone: '+254700000003', amount: 548.1, simulated: true },
      });
    }),
    http.get(`${TEST_API_BASE}/orders/o1/payment-status`, () => data({ status: 'pending' })),
  );
}

describe('checkout', () => {
  it('stays shut while a delivery fee is unknown, and a retry opens it', async () => {
    const state = { quoteFails: 2, orderKeys: [], dropOrders: 0 };
    serveCheckout(state);
    const { user } = renderSignedIn(
      <CartProvider>
        <Filled lines={[PILAU]} />
      </CartProvider>,
      profileFor('consumer', { phone: '+254700000003' }),
    );
    expect(
      await screen.findByText(
        'A delivery fee could not be worked out, so the total is not known yet.',
        {},
        { timeout: 5000 },
      ),
    ).toBeInTheDocument();
    expect(screen.getByRole('button', { name: /^Checkout · / })).toBeDisabled();
    state.quoteFails = 0;
    await user.click(screen.getByRole('button', { name: 'Retry' }));
    // 450 + 90 delivery + 1.5 % = 548.10, shown rounded.
    const button = await screen.findByRole(
      'button',
      { name: 'Checkout · KES 548' },
      { timeout: 5000 },
    );
    await waitFor(() => expect(button).toBeEnabled());
    expect(screen.getByText('KES 90')).toBeInTheDocument();
  });

  it('sends a group again with its same key after a lost answer, then shows its payment', async () => {
    const state = { quoteFails: 0, orderKeys: [] as string[], dropOrders: 1 };
    serveCheckout(state);
    const { user } = renderSignedIn(
      <CartProvider>
        <Filled lines={[PILAU]} />
      </CartProvider>,
      profileFor('consumer', { phone: '+254700000003' }),
    );
    const button = await screen.findByRole(
      'button',
      { name: 'Checkout · KES 548' },
      { timeout: 5000 },
    );
    await waitFor(() => expect(button).toBeEnabled());
    await user.click(button);
    expect(await screen.findByRole('alert')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Checkout · KES 548' }));
    expect(
      await screen.findByRole('heading', { name: /Complete your payment/ }),
    ).toBeInTheDocument();
    expect(screen.getByText('Order Mama Oliech Kitchen')).toBeInTheDocument();
    expect(
      screen.getByText(/Approve the M-Pesa prompt sent to \+254700000003 for KES 548.1/),
    ).toBeInTheDocument();
    expect(state.orderKeys).toHaveLength(2);
    expect(state.orderKeys[1]).toBe(state.orderKeys[0]);
  });
});
