import { act, screen, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import { RouteSheet } from './route-sheet';
import type { RouteStop } from './route-rules';

type Answer = (position: GeolocationPosition) => void;

/** A position service whose watch the test feeds by hand. */
function fakeWatch() {
  const watchers: Answer[] = [];
  const options: (PositionOptions | undefined)[] = [];
  const cleared: number[] = [];
  Object.defineProperty(navigator, 'geolocation', {
    configurable: true,
    value: {
      watchPosition: (answer: Answer, _refuse: unknown, given?: PositionOptions) => {
        watchers.push(answer);
        options.push(given);
        return watchers.length;
      },
      clearWatch: (id: number) => cleared.push(id),
    },
  });
  return {
    options,
    cleared,
    async move(lat: number, lng: number) {
      await act(async () =>
        watchers.forEach((w) => w({ coords: { latitude: lat, longitude: lng } } as never)),
      );
    },
  };
}

const STOPS: RouteStop[] = [
  { name: 'Far shop', lat: -1.2, lng: 36.8, kind: 'delivery' },
  { name: 'Somebody’s gate', kind: 'delivery' },
  { name: 'Near counter', lat: -1.29, lng: 36.8, kind: 'pickup', parcels: 2 },
];

afterEach(() => {
  delete (navigator as { geolocation?: Geolocation }).geolocation;
});

describe('route sheet', () => {
  it('orders from the first position, steps through the stops and asks the route once per rounded spot', async () => {
    const asked: string[] = [];
    server.use(
      http.get(`${TEST_API_BASE}/geo/maps-config`, () =>
        HttpResponse.json({ data: { provider: 'osm', googleMapsApiKey: null } }),
      ),
      http.get(`${TEST_API_BASE}/geo/route`, ({ request }) => {
        asked.push(new URL(request.url).searchParams.get('points') ?? '');
        return HttpResponse.json({ data: { available: false } });
      }),
    );
    const device = fakeWatch();
    const onClose = vi.fn();
    const { user, unmount } = renderWithApp(<RouteSheet stops={STOPS} onClose={onClose} />);
    expect(screen.getByText('Locating you…')).toBeInTheDocument();
    expect(device.options[0]).toMatchObject({ enableHighAccuracy: true, maximumAge: 5000 });

    await device.move(-1.3, 36.8);
    const list = screen.getByRole('list', { name: 'Stops' });
    expect(
      within(list)
        .getAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual([
      '1Near counterpickup · 2 parcelsNow',
      '2Far shopdelivery',
      '3Somebody’s gatedelivery · no GPS pin',
    ]);
    expect(screen.getByRole('heading', { name: '🧭 Route · 3 stops' })).toBeInTheDocument();
    // 0.01° of latitude is 1.1 km: the straight-line estimate at 20 km/h.
    expect(screen.getByTestId('route-stop-line')).toHaveTextContent(
      'Pickup · 2 parcels · 1.1 km · head N ↑ · ~3 min',
    );
    expect(await screen.findByRole('group', { name: 'Route map' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Previous stop' })).toBeDisabled();

    // Before a fix the route runs through the stops alone; a move of a few metres keeps the
    // rounded position, so it asks no more.
    await device.move(-1.30001, 36.80001);
    expect(asked).toEqual(['-1.2,36.8|-1.29,36.8', '-1.3,36.8|-1.29,36.8|-1.2,36.8']);

    await user.click(screen.getByRole('button', { name: 'Next stop' }));
    await user.click(screen.getByRole('button', { name: 'Next stop' }));
    expect(screen.getByText('3. Somebody’s gate')).toBeInTheDocument();
    expect(
      screen.getByText(
        'This stop has no GPS pin yet — ask the sender/retailer for directions to “Somebody’s gate”.',
      ),
    ).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /Start navigating/ })).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Next stop' })).toBeDisabled();

    await user.click(screen.getByRole('button', { name: 'Exit navigation' }));
    expect(onClose).toHaveBeenCalled();
    unmount();
    expect(device.cleared).toEqual([1]);
  });

  it('uses a road route when the platform has one and keeps the zoom within four steps', async () => {
    server.use(
      http.get(`${TEST_API_BASE}/geo/maps-config`, () =>
        HttpResponse.json({ data: { provider: 'osm' } }),
      ),
      http.get(`${TEST_API_BASE}/geo/route`, () =>
        HttpResponse.json({
          data: {
            available: true,
            distanceKm: 12.5,
            durationMin: 31,
            legs: [{ distanceKm: 1.6, durationMin: 6 }],
            coordinates: [
              [36.8, -1.3],
              [36.8, -1.29],
              [36.8, -1.2],
            ],
          },
        }),
      ),
    );
    const device = fakeWatch();
    const { user } = renderWithApp(<RouteSheet stops={STOPS} onClose={() => {}} />);
    await device.move(-1.3, 36.8);
    expect(
      await screen.findByText('Pickup · 2 parcels · 1.6 km by road · head N ↑ · ~6 min'),
    ).toBeInTheDocument();
    expect(screen.getByText('Whole route: 12.5 km by road · ~31 min')).toBeInTheDocument();
    const map = await screen.findByRole('group', { name: 'Route map' });
    const fit = Number(map.dataset.zoom);
    const zoomIn = screen.getByRole('button', { name: 'Zoom in' });
    for (let i = 0; i < 6; i += 1) if (!zoomIn.hasAttribute('disabled')) await user.click(zoomIn);
    expect(Number(map.dataset.zoom)).toBe(Math.min(18, fit + 4));
    expect(zoomIn).toBeDisabled();
  });

  it('says so when the device has no position service', () => {
    server.use(http.get(`${TEST_API_BASE}/geo/maps-config`, () => HttpResponse.json({ data: {} })));
    renderWithApp(
      <RouteSheet
        stops={[{ name: 'Only', lat: -1.2, lng: 36.8, kind: 'pickup' }]}
        onClose={() => {}}
      />,
    );
    expect(screen.getByRole('heading', { name: '🧭 Navigate' })).toBeInTheDocument();
    expect(screen.getByText('Location is unavailable on this device')).toBeInTheDocument();
    expect(screen.getByTestId('route-stop-line')).toHaveTextContent(/^Pickup$/);
    expect(screen.getByRole('button', { name: 'Start navigating' })).toBeInTheDocument();
  });
});
