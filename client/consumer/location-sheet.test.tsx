import { screen } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../test/msw-server';
import { renderWithApp } from '../test/render-with-app';
import { LocationSheet } from './location';

afterEach(() => {
  delete (navigator as { geolocation?: Geolocation }).geolocation;
});

it('shows a GPS fix on the map and saves the pin, rounded to 6 decimals', async () => {
  Object.defineProperty(navigator, 'geolocation', {
    configurable: true,
    value: {
      getCurrentPosition: (answer: PositionCallback) =>
        answer({
          coords: { latitude: -1.29051234567, longitude: 36.78491234567 },
        } as GeolocationPosition),
    },
  });
  const saved: unknown[] = [];
  server.use(
    http.get(`${TEST_API_BASE}/geo/neighborhoods`, () => HttpResponse.json({ data: [] })),
    http.patch(`${TEST_API_BASE}/consumer/profile`, async ({ request }) => {
      saved.push(await request.json());
      return HttpResponse.json({ data: { id: 'c1' } });
    }),
  );
  const onClose = vi.fn();
  const { user } = renderWithApp(<LocationSheet profile={undefined} onClose={onClose} />);
  await user.click(screen.getByRole('button', { name: /Use my current location/ }));

  expect(screen.getByRole('application', { name: 'Your location on the map' })).toBeInTheDocument();
  expect(screen.getByText('Pin set (-1.2905, 36.7849)')).toBeInTheDocument();
  await user.click(screen.getByRole('button', { name: 'This is my location' }));
  await vi.waitFor(() => expect(onClose).toHaveBeenCalled());
  expect(saved).toEqual([{ lat: -1.290512, lng: 36.784912 }]);
});
