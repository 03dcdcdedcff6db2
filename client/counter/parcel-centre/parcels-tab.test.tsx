import { screen } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { renderSignedIn } from '../../core/notifications/render-signed-in';
import { profileFor } from '../../core/session/session-fixtures';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { ParcelsTab } from './parcels-tab';

const API = TEST_API_BASE;

it('shows staff the pitch without the Activate button', async () => {
  server.use(
    http.get(`${API}/kiosk/parcel-center`, () =>
      HttpResponse.json({
        data: { status: 'none', requirements: { images: true }, agreement: null },
      }),
    ),
  );
  renderSignedIn(<ParcelsTab />, profileFor('kiosk_staff'));
  expect(
    await screen.findByText('Only the retailer owner can activate Tawindo Parcels.'),
  ).toBeInTheDocument();
  expect(screen.queryByRole('button', { name: 'Activate' })).not.toBeInTheDocument();
  expect(screen.getByText(/Two storefront photos/)).toHaveTextContent('✅');
});

it('releases a waiting parcel with the pickup PIN and the recorded ID', async () => {
  const released: unknown[] = [];
  server.use(
    http.get(`${API}/kiosk/parcel-center`, () =>
      HttpResponse.json({ data: { status: 'approved' } }),
    ),
    http.get(`${API}/kiosk/parcels/inbound`, () =>
      HttpResponse.json({
        data: [
          { id: 'p1', trackingCode: 'TW-1', receiverName: 'Peter', weight: 2, status: 'at_kiosk' },
        ],
      }),
    ),
    http.get(`${API}/kiosk/parcels/p1/receiver-identity`, () =>
      HttpResponse.json({ data: { needs: 'record' } }),
    ),
    http.post(`${API}/kiosk/parcels/p1/release`, async ({ request }) => {
      released.push(await request.json());
      return HttpResponse.json({ data: { status: 'delivered' } });
    }),
  );
  const { user } = renderSignedIn(<ParcelsTab />);
  await user.click(await screen.findByRole('tab', { name: 'Handle parcels' }));
  expect(await screen.findByText('Peter · 2 kg · at kiosk', { exact: false })).toBeInTheDocument();
  await user.click(screen.getByRole('button', { name: 'Release (pickup)' }));
  const handOver = await screen.findByRole('button', { name: '✅ Hand it over' });
  await user.type(screen.getByLabelText(/Pickup PIN/), '4826');
  expect(handOver).toBeDisabled();
  const [number, name] = screen
    .getAllByRole('textbox')
    .filter((el) => el !== screen.getByLabelText(/Pickup PIN/));
  await user.type(number!, '12345678');
  await user.type(name!, 'Peter Mwangi');
  await user.click(handOver);
  await vi.waitFor(() =>
    expect(released).toEqual([{ pin: '4826', idNumber: '12345678', idName: 'Peter Mwangi' }]),
  );
});
