import { screen, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import { SendAbroadForm } from './send-abroad-form';

function platform() {
  const calls = { quote: [] as unknown[], book: [] as unknown[] };
  server.use(
    http.get(`${TEST_API_BASE}/intl/options`, () =>
      HttpResponse.json({
        data: [
          {
            id: 'uk',
            name: 'United Kingdom',
            phoneCode: '+44',
            sendAbroadAvailable: true,
            shoppingPlatforms: [],
            warehouses: [],
          },
        ],
      }),
    ),
    http.get(`${TEST_API_BASE}/geo/neighborhoods`, () =>
      HttpResponse.json({
        data: [{ id: 'kilimani', name: 'Kilimani', label: 'Kilimani, Nairobi' }],
      }),
    ),
    http.get(`${TEST_API_BASE}/parcels/service-tiers`, () =>
      HttpResponse.json({ data: [{ id: 't-std', code: 'standard', name: 'Standard' }] }),
    ),
    http.get(`${TEST_API_BASE}/parcels/service-types`, () =>
      HttpResponse.json({ data: [{ code: 'small' }, { code: 'large' }] }),
    ),
    http.get(`${TEST_API_BASE}/geo/nearby`, () =>
      HttpResponse.json({ data: [{ id: 'k-9', name: 'Mama Njeri Shop', distanceKm: 0.4 }] }),
    ),
    http.post(`${TEST_API_BASE}/intl/send-abroad/quote`, async ({ request }) => {
      calls.quote.push(await request.json());
      return HttpResponse.json({
        data: { quoteId: 'q-1', price: 350, partner: { id: 'p-1', name: 'BlueWing' } },
      });
    }),
    http.post(`${TEST_API_BASE}/intl/requests/send-abroad`, async ({ request }) => {
      calls.book.push(await request.json());
      return HttpResponse.json(
        { data: { code: 'INT-77', localParcelBooking: { trackingCode: 'TW-1', price: 350 } } },
        { status: 201 },
      );
    }),
  );
  return calls;
}

describe('send-abroad form', () => {
  it('books a parcel dropped at a kiosk and names that kiosk once booked', async () => {
    const calls = platform();
    const { user } = renderWithApp(<SendAbroadForm />);
    await user.selectOptions(await screen.findByLabelText('Country'), 'uk');
    const location = screen.getByRole('region', { name: 'Your location' });
    await user.click(within(location).getByRole('button', { name: 'Area' }));
    await user.click(await screen.findByRole('button', { name: 'Kilimani, Nairobi' }));
    await user.click(screen.getByRole('button', { name: 'Drop at a kiosk' }));
    // No kiosk chosen yet: nothing to price.
    expect(screen.getByRole('button', { name: 'Get local delivery quote' })).toBeDisabled();
    await user.click(await screen.findByRole('button', { name: /Mama Njeri Shop/ }));
    await user.click(screen.getByRole('button', { name: 'Standard' }));
    await user.selectOptions(screen.getByLabelText('Special handling'), 'fragile');
    await user.click(screen.getByRole('button', { name: 'Get local delivery quote' }));
    expect(calls.quote[0]).toMatchObject({
      countryId: 'uk',
      originNeighborhoodId: 'kilimani',
      serviceTierId: 't-std',
      condition: 'fragile',
    });

    const recipient = screen.getByRole('region', { name: 'Recipient' });
    await user.type(within(recipient).getByLabelText('Name'), 'Amy Otieno');
    await user.type(within(recipient).getByLabelText(/^Phone/), '7700900123');
    await user.type(within(recipient).getByLabelText('Email'), 'amy@example.com');
    await user.type(within(recipient).getByLabelText(/^Delivery address/), '1 High St, Leeds');
    await user.type(screen.getByLabelText("What's inside? (declared contents)"), 'Coffee');
    await user.click(screen.getByRole('checkbox', { name: /legal to ship/ }));
    await user.click(await screen.findByRole('button', { name: /^Pay local delivery & book/ }));

    expect(
      await screen.findByText('Drop your parcel at Mama Njeri Shop to start its journey.'),
    ).toBeInTheDocument();
    expect(calls.book[0]).toMatchObject({
      dropoffMode: 'kiosk_dropoff',
      dropoffKioskId: 'k-9',
      recipientPhone: '+447700900123',
      legalityConfirmed: true,
      containsBatteries: false,
    });
  }, 20_000);
});
