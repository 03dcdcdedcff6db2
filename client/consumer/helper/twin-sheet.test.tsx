import { screen, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { afterEach, expect, it } from 'vitest';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import { CartProvider, useCart } from '../cart/cart-context';
import { ConsumerNavigationProvider, useConsumerNavigation } from '../consumer-navigation';
import { THREAD_KEY } from './twin-rules';
import { TwinLauncher } from './twin-sheet';

afterEach(() => localStorage.clear());

const PLAN = {
  message: "Here's a basket of 2 items.",
  state: 'state-1',
  cart: {
    items: [
      {
        id: 'ci-sugar',
        source: 'local',
        name: 'Sugar 1kg',
        price: 160,
        qty: 2,
        imageUrl: null,
        kioskId: 'org-amina',
        kioskName: "Amina's Duka",
        outletCategory: { id: 1, code: 'duka', name: 'Duka', icon: '🏪' },
      },
      { id: 'ci-oil', source: 'hq', name: 'Cooking Oil 1L', price: 340, qty: 1, imageUrl: null },
    ],
    total: 660,
    deliveryFee: null,
    grandTotal: 660,
    budget: 360,
    remaining: -300,
  },
  suggestions: [],
  variants: [
    {
      term: 'milk',
      options: [{ term: 'fresh milk 500ml', label: 'Fresh Milk 500ml', count: 2 }],
    },
  ],
  minimumBudget: 700,
  shopLabel: null,
  areaLabel: 'Kilimani',
};

function Probe() {
  const cart = useCart();
  const nav = useConsumerNavigation();
  return (
    <p data-testid="probe">{`${nav.tab}: ${cart.lines.map((l) => `${l.qty}×${l.id}`).join(',')}`}</p>
  );
}

function renderLauncher() {
  return renderWithApp(
    <ConsumerNavigationProvider>
      <CartProvider>
        <TwinLauncher />
        <Probe />
      </CartProvider>
    </ConsumerNavigationProvider>,
  );
}

it('plans a basket, keeps the thread on the device and moves the basket into the cart', async () => {
  const bodies: unknown[] = [];
  server.use(
    http.get(`${TEST_API_BASE}/consumer/twin/helper`, () =>
      HttpResponse.json({ data: { name: 'Zawadi', named: true } }),
    ),
    http.get(`${TEST_API_BASE}/outlet-categories`, () => HttpResponse.json({ data: [] })),
    http.post(`${TEST_API_BASE}/consumer/twin/plan`, async ({ request }) => {
      bodies.push(await request.json());
      return bodies.length === 1
        ? HttpResponse.json({ data: PLAN })
        : HttpResponse.json({ title: 'Unavailable', status: 503 }, { status: 503 });
    }),
  );
  const { user, unmount } = renderLauncher();
  await user.click(
    await screen.findByRole(
      'button',
      { name: /^Zawadi\s*— your shopping twin/ },
      { timeout: 4000 },
    ),
  );
  const sheet = screen.getByRole('dialog', { name: '✨ Zawadi' });
  await user.type(within(sheet).getByLabelText('What are you looking for?'), 'sugar and oil');
  await user.click(within(sheet).getByRole('button', { name: 'Find it for me' }));

  // No budget: none is sent and the message is the request alone.
  expect(await within(sheet).findByText("Here's a basket of 2 items.")).toBeInTheDocument();
  expect(bodies[0]).toEqual({ goals: 'sugar and oil' });
  expect(within(sheet).getByText('sugar and oil')).toBeInTheDocument();
  expect(within(sheet).getByText('KES 300 over')).toBeInTheDocument();
  expect(within(sheet).getByText('set location to price')).toBeInTheDocument();
  expect(within(sheet).queryByText('Delivery (est.)')).not.toBeInTheDocument();
  expect(within(sheet).getByText("Zawadi's basket · near Kilimani")).toBeInTheDocument();

  // A chip answers with the service's state; a failed turn keeps the basket.
  await user.click(within(sheet).getByRole('button', { name: 'Fresh Milk 500ml 2' }));
  expect(await within(sheet).findByText('Unavailable')).toBeInTheDocument();
  expect(bodies[1]).toEqual({ reply: 'fresh milk 500ml instead of milk', state: 'state-1' });
  expect(within(sheet).getByText('KES 300 over')).toBeInTheDocument();

  // A restart shows the conversation and the basket again.
  unmount();
  renderLauncher();
  expect(
    await screen.findByRole(
      'button',
      { name: /^Zawadi\s*— your shopping twin/ },
      { timeout: 4000 },
    ),
  ).toHaveTextContent('2 items · KES 660');
  await user.click(screen.getByRole('button', { name: /^Zawadi\s*— your shopping twin/ }));
  const again = screen.getByRole('dialog', { name: '✨ Zawadi' });
  expect(within(again).getByText("Here's a basket of 2 items.")).toBeInTheDocument();

  await user.click(within(again).getByRole('button', { name: 'Add all to my cart' }));
  expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  expect(screen.getByTestId('probe')).toHaveTextContent('cart: 2×ci-sugar,1×ci-oil');
  expect(JSON.parse(localStorage.getItem(THREAD_KEY) ?? '{}')).toEqual({ msgs: [], plan: null });
}, 15000);

it('offers the naming field to an unnamed helper and keeps the name when renaming fails', async () => {
  server.use(
    http.get(`${TEST_API_BASE}/consumer/twin/helper`, () =>
      HttpResponse.json({ data: { name: 'Twin', named: false } }),
    ),
    http.put(`${TEST_API_BASE}/consumer/twin/helper`, () =>
      HttpResponse.json(
        { title: 'Validation failed', status: 422, errors: ['That name is taken.'] },
        { status: 422 },
      ),
    ),
  );
  const { user } = renderLauncher();
  await user.click(await screen.findByRole('button', { name: /^Twin\s*— your shopping twin/ }));
  const sheet = screen.getByRole('dialog', { name: '✨ Twin' });
  expect(await within(sheet).findByText(/you can give me a name/)).toBeInTheDocument();
  const field = within(sheet).getByPlaceholderText('Give me a name (now: Twin)');
  await user.type(field, 'Z');
  expect(within(sheet).getByRole('button', { name: 'Name me' })).toBeDisabled();
  await user.type(field, 'awadi');
  await user.click(within(sheet).getByRole('button', { name: 'Name me' }));
  expect(await within(sheet).findByText('That name is taken.')).toBeInTheDocument();
  expect(screen.getByRole('dialog', { name: '✨ Twin' })).toBeInTheDocument();
});
