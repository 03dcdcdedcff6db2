import { screen, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import { ConsumerNavigationProvider, useConsumerNavigation } from '../consumer-navigation';
import { FavouritesView } from './favourites-view';

function Where() {
  const nav = useConsumerNavigation();
  return <p>at {nav.sub ?? nav.target?.id ?? 'nowhere'}</p>;
}

it('filters kept items by kind, says what is gone and leads back to each item', async () => {
  server.use(
    http.get(`${TEST_API_BASE}/consumer/favorites`, () =>
      HttpResponse.json({
        data: {
          items: [
            {
              kind: 'product',
              id: 'p1',
              name: 'Sneakers',
              available: true,
              price: 2400,
              priceFrom: true,
            },
            {
              kind: 'deal',
              id: 'd1',
              name: 'Sugar 2kg',
              available: true,
              price: 280,
              wasPrice: 320,
            },
            { kind: 'product', id: 'p2', name: 'Unga', available: false },
            { kind: 'outlet', id: 'o1', name: "Amina's Duka", available: true },
          ],
        },
      }),
    ),
    http.get(`${TEST_API_BASE}/consumer/favorites/keys`, () =>
      HttpResponse.json({ data: { keys: ['product:p1', 'deal:d1', 'product:p2', 'outlet:o1'] } }),
    ),
  );
  const { user } = renderWithApp(
    <ConsumerNavigationProvider>
      <FavouritesView />
      <Where />
    </ConsumerNavigationProvider>,
  );
  const kinds = await screen.findByRole('radiogroup', { name: 'Kind' });
  expect(
    within(kinds)
      .getAllByRole('radio')
      .map((r) => r.textContent),
  ).toEqual(['All 4', 'Products 2', 'Deals 1', 'Outlets 1']);
  expect(screen.getByText('From KES 2,400')).toBeInTheDocument();
  expect(screen.getByText('No longer available')).toBeInTheDocument();
  expect(screen.getByText('Open their shop')).toBeInTheDocument();

  await user.click(within(kinds).getByRole('radio', { name: 'Deals 1' }));
  expect(screen.queryByText('Sneakers')).toBeNull();
  await user.click(screen.getByRole('button', { name: /Sugar 2kg/ }));
  expect(screen.getByText('at d1')).toBeInTheDocument();
});
