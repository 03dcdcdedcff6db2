import { screen } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import { CartProvider, useCart } from '../cart/cart-context';
import { ExperienceSheet } from './experiences';

function CartLines() {
  const cart = useCart();
  return (
    <ul aria-label="Cart">
      {cart.lines.map((l) => (
        <li key={l.id}>
          {l.name} × {l.qty} with {l.addOnOf?.kind}:{l.addOnOf?.id}
        </li>
      ))}
    </ul>
  );
}

it('pays the venue extras with the tickets and puts the delivered ones in the cart once booked', async () => {
  let sent: Record<string, unknown> | null = null;
  server.use(
    http.get(`${TEST_API_BASE}/add-ons/event/ev1`, () =>
      HttpResponse.json({
        data: [
          {
            id: 'a1',
            itemId: 'a1',
            name: 'Packed lunch',
            price: 650,
            moq: 2,
            fulfilment: 'collect_at_venue',
          },
          {
            id: 'a2',
            itemId: 'hq-socks',
            name: 'Sports socks',
            price: 150,
            moq: 3,
            fulfilment: 'delivered',
          },
        ],
      }),
    ),
    http.get(`${TEST_API_BASE}/outlet-categories`, () => HttpResponse.json({ data: [] })),
    http.get(`${TEST_API_BASE}/consumer/points`, () =>
      HttpResponse.json({ data: { balance: 0, kesValue: 0 } }),
    ),
    http.get(`${TEST_API_BASE}/consumer/favorites/keys`, () =>
      HttpResponse.json({ data: { keys: [] } }),
    ),
    http.post(`${TEST_API_BASE}/events/ev1/bookings`, async ({ request }) => {
      sent = (await request.json()) as Record<string, unknown>;
      return HttpResponse.json({ data: { id: 'eb1', status: 'confirmed' } }, { status: 201 });
    }),
  );
  const { user } = renderWithApp(
    <CartProvider>
      <ExperienceSheet
        experience={{
          id: 'ev1',
          name: 'Safari Walk',
          ticketClasses: [{ id: 'c1', name: 'Adult', price: 1500, capacity: 10, sold: 0 }],
        }}
        onClose={() => undefined}
      />
      <CartLines />
    </CartProvider>,
  );
  await user.click(await screen.findByRole('checkbox', { name: /Packed lunch/ }));
  await user.click(screen.getByRole('checkbox', { name: /Sports socks/ }));
  expect(
    screen.getByText(
      'Sports socks is delivered — added to your cart when you book, and paid for at checkout.',
    ),
  ).toBeInTheDocument();
  await user.click(screen.getByRole('button', { name: 'More Adult' }));
  // One ticket and two lunches; the socks are paid at checkout.
  await user.click(screen.getByRole('button', { name: /^Book · .*2,800/ }));
  expect(await screen.findByText('Sports socks is waiting in your cart.')).toBeInTheDocument();
  expect(
    screen.getByText('Collect Packed lunch at the venue — it is on your ticket.'),
  ).toBeInTheDocument();
  expect(sent).toMatchObject({
    tickets: [{ classId: 'c1', qty: 1 }],
    addOns: [{ addOnId: 'a1', qty: 2 }],
  });
  expect(screen.getByRole('list', { name: 'Cart' })).toHaveTextContent(
    'Sports socks × 3 with event:ev1',
  );
});
