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

describe('the application sheet', () => {
  const centre = (idPhoto: boolean) =>
    http.get(`${API}/kiosk/parcel-center`, () =>
      HttpResponse.json({
        data: {
          status: 'none',
          requirements: { images: true, idNumber: true, idPhoto, workingHours: true },
          agreement: { title: 'Parcel agreement', version: '2026-10', sections: [] },
        },
      }),
    );

  it.each([
    ['no ID photo and identity pending: submit stays off', false, 'pending', false],
    ['no ID photo but identity verified: submit', false, 'verified', true],
    ['an ID photo on file: submit, no identity line', true, 'not_submitted', true],
  ])('with %s', async (_case, idPhoto, status, enabled) => {
    server.use(
      centre(idPhoto),
      http.get(`${API}/kiosk/me`, () =>
        HttpResponse.json({ data: { idNumber: '23456789', images: ['/m/a.jpg', '/m/b.jpg'] } }),
      ),
      http.get(`${API}/me/identity`, () => HttpResponse.json({ data: { status } })),
      http.get(`${API}/kiosk/opening-hours`, () =>
        HttpResponse.json({
          data: {
            days: [
              { weekday: 1, opens: '07:30', closes: '19:00' },
              { weekday: 0, closed: true },
            ],
          },
        }),
      ),
    );
    const { user } = renderSignedIn(<ParcelsTab />);
    await user.click(await screen.findByRole('button', { name: 'Activate' }));
    await user.click(screen.getByRole('button', { name: 'I accept the agreement — continue' }));
    expect(await screen.findByText('Mon 07:30 – 19:00')).toBeInTheDocument();
    expect(screen.queryByText('Who you are') !== null).toBe(!idPhoto);
    const submit = screen.getByRole('button', { name: 'Submit application' });
    if (enabled) await vi.waitFor(() => expect(submit).toBeEnabled());
    else expect(submit).toBeDisabled();
  });
});
