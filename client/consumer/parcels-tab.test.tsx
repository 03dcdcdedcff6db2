import { screen } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../test/msw-server';
import { renderWithApp } from '../test/render-with-app';
import { ParcelsTab } from './parcels-tab';

const page = (data: unknown[]) =>
  HttpResponse.json({ data, meta: { pagination: { total: data.length, page: 1, perPage: 50 } } });

it('lists sent and received parcels and tracks one at once when it is opened', async () => {
  server.use(
    http.get(`${TEST_API_BASE}/geo/neighborhoods`, () => HttpResponse.json({ data: [] })),
    http.get(`${TEST_API_BASE}/parcels/service-tiers`, () => HttpResponse.json({ data: [] })),
    http.get(`${TEST_API_BASE}/parcels/service-types`, () => HttpResponse.json({ data: [] })),
    http.get(`${TEST_API_BASE}/me/identity`, () =>
      HttpResponse.json({ data: { status: 'verified' } }),
    ),
    http.get(`${TEST_API_BASE}/consumer/profile`, () => HttpResponse.json({ data: { id: 'c1' } })),
    http.get(`${TEST_API_BASE}/parcels/mine`, () =>
      page([
        {
          id: 'p1',
          trackingCode: 'TW-FLG005',
          status: 'in_transit',
          receiverName: 'Samuel',
          destNeighborhood: { name: 'Parklands' },
          flagged: true,
          awaitingRider: true,
        },
      ]),
    ),
    http.get(`${TEST_API_BASE}/parcels/received`, () => page([])),
    http.get(`${TEST_API_BASE}/consumer/hq-orders`, () =>
      HttpResponse.json({ title: 'Not Found', status: 404 }, { status: 404 }),
    ),
    http.get(`${TEST_API_BASE}/parcels/TW-FLG005`, () =>
      HttpResponse.json({
        data: {
          trackingCode: 'TW-FLG005',
          status: 'in_transit',
          statusLabel: null,
          originNeighborhood: { name: 'Kilimani' },
          destNeighborhood: { name: 'Parklands' },
          lastHandover: { label: 'Collected by agent', area: 'Kilimani', town: 'Nairobi' },
        },
      }),
    ),
  );
  const { user } = renderWithApp(<ParcelsTab />);
  await user.click(screen.getByRole('button', { name: 'My parcels' }));

  expect(await screen.findByRole('button', { name: '📤 Sent by me (1)' })).toBeInTheDocument();
  expect(screen.getByRole('button', { name: '🛒 Orders' })).toBeInTheDocument();
  // Flagged wins over waiting for a rider.
  expect(screen.getByText('Needs attention — support is on it')).toBeInTheDocument();
  expect(screen.queryByText('Awaiting rider…')).not.toBeInTheDocument();
  expect(screen.getByText('To Samuel · Parklands')).toBeInTheDocument();
  await user.click(screen.getByRole('button', { name: '📥 Sent to me' }));
  expect(
    screen.getByText('Nothing addressed to you yet — parcels sent to your number show up here.'),
  ).toBeInTheDocument();

  await user.click(screen.getByRole('button', { name: '📤 Sent by me (1)' }));
  await user.click(screen.getByRole('button', { name: /^TW-FLG005/ }));
  const tracked = await screen.findByRole('region', { name: 'Parcel TW-FLG005' });
  expect(tracked).toHaveTextContent('In transit');
  expect(tracked).toHaveTextContent('Kilimani → Parklands');
  expect(tracked).toHaveTextContent('Kilimani, Nairobi');
});
