import { screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { renderSignedIn } from '../../core/notifications/render-signed-in';
import { profileFor } from '../../core/session/session-fixtures';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { KioskNavigationProvider } from '../kiosk-navigation';
import { RestockCartView } from './restock-cart';

vi.setConfig({ testTimeout: 20_000 });

const url = (path: string) => `${TEST_API_BASE}${path}`;

const LINE = {
  id: 'line-1',
  qty: 2,
  price: 450,
  inventory: { id: 'hq-sugar', name: 'Tamu Sugar', price: 450 },
  variant: null,
  addedBy: { id: 'user-1', fullName: 'Amina Wanjiru' },
};

interface Placed {
  key: string | null;
  body: Record<string, unknown>;
}

/** A counter with 1,000 in its cart (900 goods + 100 delivery) and 5,000 in its wallet. */
function serveCart(options: { dropFirstAnswer?: boolean } = {}) {
  const placed: Placed[] = [];
  server.use(
    http.get(url('/kiosk/hq-cart'), () => HttpResponse.json({ data: [LINE] })),
    http.get(url('/kiosk/team'), () => HttpResponse.json({ data: [] })),
    http.get(url('/wallets/me'), () => HttpResponse.json({ data: { available: 5000 } })),
    http.get(url('/kiosk/credit'), () => HttpResponse.json({ data: { available: false } })),
    http.get(url('/kiosk/hq-orders/quote'), () =>
      HttpResponse.json({
        data: {
          total: 1000,
          deliveryFee: 100,
          transactionFeePercents: { mpesa: 1.5, card: 2.9 },
          freeDelivery: {
            qualifies: false,
            supplierName: 'Tawindo Wholesale',
            minOrder: 5000,
            gap: 4100,
          },
        },
      }),
    ),
    http.get(url('/kiosk/hq-orders/delivery-windows'), () => HttpResponse.json({ data: [] })),
    http.get(url('/kiosk/hq-orders/:id/payment-status'), () =>
      HttpResponse.json({ data: { paid: false } }),
    ),
    http.post(url('/kiosk/hq-orders'), async ({ request }) => {
      placed.push({
        key: request.headers.get('Idempotency-Key'),
        body: (await request.json()) as Record<string, unknown>,
      });
      // The platform took the order, but its answer never reached the till.
      if (options.dropFirstAnswer && placed.length === 1) return HttpResponse.error();
      return HttpResponse.json(
        {
          data: {
            id: 'hqo-1',
            code: 'PO-000001',
            paid: false,
            payment: { mode: 'stk', phone: '+254700000001', amount: 609 },
            wallet: { status: 'paid', amount: 400 },
          },
        },
        { status: 201 },
      );
    }),
  );
  return placed;
}

function renderCart(role = 'kiosk_owner') {
  return renderSignedIn(
    <KioskNavigationProvider>
      <RestockCartView />
    </KioskNavigationProvider>,
    profileFor(role),
  );
}

describe('placing a partner stock order', () => {
  it('keeps one Idempotency-Key across a retry after a lost answer', async () => {
    const placed = serveCart({ dropFirstAnswer: true });
    const { user } = renderCart();
    const button = await screen.findByRole('button', { name: 'Place stock order' });
    await waitFor(() => expect(screen.getByText('KES 1,015')).toBeInTheDocument());
    await user.click(button);
    expect(await screen.findByRole('alert')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Place stock order' }));
    expect(await screen.findByText('Complete your payment')).toBeInTheDocument();
    expect(placed).toHaveLength(2);
    expect(placed[0].key).toBeTruthy();
    expect(placed[1].key).toBe(placed[0].key);
    expect(placed[1].body).toEqual(placed[0].body);
  });

  it('charges the M-Pesa fee on the part the wallet does not pay, and sends the split', async () => {
    const placed = serveCart();
    const { user } = renderCart();
    await screen.findByText('KES 1,015');
    await user.click(screen.getByRole('checkbox', { name: /Pay from retailer wallet/ }));
    const amount = screen.getByRole('textbox', { name: /^Amount/ });
    await user.clear(amount);
    await user.type(amount, '400');
    // 1.5% of the 600 left, not of the 1,000.
    expect(screen.getByText('M-Pesa transaction cost').nextSibling).toHaveTextContent('KES 9');
    expect(screen.getByText('How to pay the remaining KES 609')).toBeInTheDocument();
    const place = screen.getByRole('button', { name: 'Place stock order' });
    expect(place).toBeDisabled();
    await user.type(screen.getByLabelText('Account PIN'), '1234');
    await user.click(place);
    await screen.findByText('Complete your payment');
    expect(placed[0].body).toEqual({
      payMode: 'stk',
      payWith: 'split',
      walletAmount: 400,
      pin: '1234',
    });
    expect(screen.getByText('KES 400 paid from the kiosk wallet.')).toBeInTheDocument();
  });
});
