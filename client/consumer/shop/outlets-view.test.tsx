import { screen, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import { CartProvider } from '../cart/cart-context';
import { ConsumerNavigationProvider } from '../consumer-navigation';
import { OutletsView } from './outlets-view';

const api = (path: string) => `${TEST_API_BASE}${path}`;

function outletHandlers() {
  const searches: string[] = [];
  const ratings: unknown[] = [];
  server.use(
    http.get(api('/outlet-categories'), () =>
      HttpResponse.json({ data: [{ id: 3, code: 'grocery', name: 'Grocery', icon: '🛒' }] }),
    ),
    http.get(api('/geo/nearby'), ({ request }) => {
      const q = new URL(request.url).searchParams.get('q') ?? '';
      searches.push(q);
      return HttpResponse.json({
        data: [
          {
            id: 'k1',
            name: "Amina's Duka",
            code: 'KSK-1001',
            outletCategory: 'grocery',
            distanceKm: 1.2,
          },
        ].filter((o) => o.name.toLowerCase().includes(q.toLowerCase())),
      });
    }),
    http.get(api('/kiosks/k1/inventory'), () =>
      HttpResponse.json({
        data: {
          kiosk: {
            id: 'k1',
            name: "Amina's Duka",
            outletCategory: { code: 'grocery', name: 'Grocery' },
            hours: { days: [], openNow: true, hoursLine: 'Open · closes 20:00' },
          },
          localProducts: [
            { id: 'p1', name: 'Unga 2kg', category: 'Flour', price: 180, maxQty: 3 },
            { id: 'p2', name: 'Sugar 1kg', category: 'Baking', price: 160 },
          ],
        },
      }),
    ),
    http.get(api('/kiosks/k1/status'), () => HttpResponse.json({ data: { items: [] } })),
    http.get(api('/buyer-requirements'), () => HttpResponse.json({ data: [] })),
    http.get(api('/consumer/favorites/keys'), () => HttpResponse.json({ data: { keys: [] } })),
    http.get(api('/kiosks/k1/rating'), () =>
      HttpResponse.json({
        data: ratings.length
          ? { average: 4.3, count: 3, canRate: true, myRating: { stars: 4, comment: 'Great' } }
          : { average: 4.5, count: 2, canRate: true, myRating: null },
      }),
    ),
    http.put(api('/kiosks/k1/rating'), async ({ request }) => {
      ratings.push(await request.json());
      return HttpResponse.json({ data: {} });
    }),
  );
  return { searches, ratings };
}

function renderOutlets() {
  return renderWithApp(
    <ConsumerNavigationProvider>
      <CartProvider>
        <OutletsView />
      </CartProvider>
    </ConsumerNavigationProvider>,
  );
}

it('searches once typing pauses, opens an outlet and puts its product in the cart', async () => {
  const { searches } = outletHandlers();
  const { user } = renderOutlets();
  expect(await screen.findByText("Amina's Duka")).toBeInTheDocument();
  expect(screen.getByRole('radio', { name: '🛒 Grocery' })).toBeInTheDocument();

  await user.type(screen.getByPlaceholderText('Search outlets…'), 'zzz');
  expect(await screen.findByText('No outlets match your search.')).toBeInTheDocument();
  // The keystrokes in between never reached the platform.
  expect(searches).toEqual(['', 'zzz']);
  await user.clear(screen.getByPlaceholderText('Search outlets…'));

  await user.click(await screen.findByRole('button', { name: /Amina's Duka/ }));
  expect(await screen.findByText('Unga 2kg')).toBeInTheDocument();
  expect(screen.getByText(/Only 3 left/)).toBeInTheDocument();
  expect(screen.getByRole('button', { name: /Open · closes 20:00/ })).toBeInTheDocument();
  expect(await screen.findByText(/4\.5 \(2 ratings\) · rate/)).toBeInTheDocument();

  await user.click(screen.getByRole('radio', { name: 'Baking' }));
  expect(screen.queryByText('Unga 2kg')).toBeNull();
  await user.click(screen.getByRole('button', { name: 'Add Sugar 1kg' }));
  expect(screen.getByRole('button', { name: /1 item.*KES 160 · Checkout/ })).toBeInTheDocument();

  await user.click(screen.getByRole('button', { name: '‹ All outlets' }));
  expect(await screen.findByPlaceholderText('Search outlets…')).toBeInTheDocument();
});

it('rates an outlet with a trimmed comment and shows the new summary', async () => {
  const { ratings } = outletHandlers();
  const { user } = renderOutlets();
  await user.click(await screen.findByRole('button', { name: /Amina's Duka/ }));
  await user.click(await screen.findByRole('button', { name: /4\.5 \(2 ratings\)/ }));
  const sheet = await screen.findByRole('dialog', { name: 'Rate this outlet' });
  expect(within(sheet).getByText(/2 ratings so far/)).toBeInTheDocument();
  await user.click(within(sheet).getByRole('radio', { name: '4 stars' }));
  await user.type(within(sheet).getByLabelText('Comment (optional)'), '  Great  ');
  await user.click(within(sheet).getByRole('button', { name: 'Submit rating' }));
  expect(await within(sheet).findByText('Rating saved — asante!')).toBeInTheDocument();
  expect(ratings).toEqual([{ stars: 4, comment: 'Great' }]);
  expect(await within(sheet).findByRole('button', { name: 'Update my rating' })).toBeEnabled();
});
