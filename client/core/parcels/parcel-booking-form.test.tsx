import { screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import { ParcelBookingForm } from './parcel-booking-form';

const AREAS = [
  { id: 'kilimani', name: 'Kilimani', label: 'Kilimani, Nairobi', lat: -1.29, lng: 36.78 },
  { id: 'westlands', name: 'Westlands', label: 'Westlands, Nairobi', lat: -1.26, lng: 36.8 },
];
const TIERS = [
  { id: 't-eco', code: 'economy', name: 'Economy' },
  { id: 't-std', code: 'standard', name: 'Standard' },
  { id: 't-exp', code: 'express', name: 'Express' },
];

function platform({ identity = 'verified' } = {}) {
  const calls = { quote: [] as unknown[], book: [] as { body: unknown; key: string | null }[] };
  let polls = 0;
  server.use(
    http.get(`${TEST_API_BASE}/geo/neighborhoods`, () => HttpResponse.json({ data: AREAS })),
    http.get(`${TEST_API_BASE}/parcels/service-tiers`, () => HttpResponse.json({ data: TIERS })),
    http.get(`${TEST_API_BASE}/parcels/service-types`, () =>
      HttpResponse.json({ data: [{ code: 'envelope' }, { code: 'small' }, { code: 'large' }] }),
    ),
    http.get(`${TEST_API_BASE}/me/identity`, () =>
      HttpResponse.json({ data: { status: identity } }),
    ),
    http.get(`${TEST_API_BASE}/consumer/profile`, () =>
      HttpResponse.json({ data: { id: 'c1', homeNeighborhood: null } }),
    ),
    http.post(`${TEST_API_BASE}/parcels/quote`, async ({ request }) => {
      calls.quote.push(await request.json());
      return HttpResponse.json({
        data: { quoteId: 'q-1', price: 520, breakdown: { base: 400, conditionSurcharge: 120 } },
      });
    }),
    http.post(`${TEST_API_BASE}/parcels`, async ({ request }) => {
      calls.book.push({ body: await request.json(), key: request.headers.get('Idempotency-Key') });
      return HttpResponse.json(
        {
          data: {
            id: 'p-1',
            trackingCode: 'TW-7KQ2M',
            paymentStatus: 'pending',
            payment: { mode: 'stk', phone: '+254700000003', amount: 520 },
          },
        },
        { status: 201 },
      );
    }),
    http.get(`${TEST_API_BASE}/parcels/p-1/payment-status`, () => {
      polls += 1;
      return HttpResponse.json({
        data: {
          paymentStatus: 'paid',
          booked: true,
          pickup: { offered: true, pickupPin: '4821' },
          etaMinutes: 20,
        },
      });
    }),
  );
  return { calls, polls: () => polls };
}

async function pickArea(
  user: ReturnType<typeof renderWithApp>['user'],
  field: string,
  label: string,
) {
  const group = screen.getByText(field, { selector: 'label' }).closest('.tw-field') as HTMLElement;
  await user.click(within(group).getByRole('button'));
  await user.click(await screen.findByRole('button', { name: label }));
}

describe('parcel booking form', () => {
  it('quotes, books with a key, waits for the payment and shows the booked parcel', async () => {
    const { calls } = platform();
    const { user } = renderWithApp(<ParcelBookingForm />);
    expect(screen.getByText('Loading booking options…')).toBeInTheDocument();

    const quoteButton = await screen.findByRole('button', { name: 'Pick where it goes from & to' });
    expect(quoteButton).toBeDisabled();
    // The speed starts on "standard"; economy and express have their own names.
    expect(screen.getByRole('button', { name: 'Standard' })).toHaveAttribute(
      'aria-pressed',
      'true',
    );
    expect(screen.getByRole('button', { name: 'Cheapest' })).toBeInTheDocument();

    await pickArea(user, 'Area', 'Kilimani, Nairobi');
    await pickArea(user, 'Their area', 'Kilimani, Nairobi');
    expect(screen.getByRole('button', { name: 'From and To must differ' })).toBeDisabled();
    await pickArea(user, 'Their area', 'Westlands, Nairobi');
    await user.selectOptions(screen.getByLabelText('Contents (special handling)'), 'fragile');
    await user.click(screen.getByRole('button', { name: 'Get quote' }));

    expect(await screen.findByText('KES 520')).toBeInTheDocument();
    expect(screen.getByText('Base KES 400 · handling KES 120')).toBeInTheDocument();
    expect(calls.quote[0]).toEqual({
      weight: 1,
      serviceTierId: 't-std',
      originNeighborhoodId: 'kilimani',
      destNeighborhoodId: 'westlands',
      packages: [{ serviceTypeCode: 'small', weight: 1, condition: 'fragile' }],
    });

    const book = screen.getByRole('button', { name: 'Pay & book · KES 520' });
    expect(book).toBeDisabled();
    const to = screen.getByRole('region', { name: 'To — recipient' });
    await user.type(within(to).getByLabelText('Name'), 'Peter Kamau');
    await user.type(within(to).getByLabelText('Phone'), '711000111');
    await user.type(within(to).getByLabelText('Their address / directions'), 'Gate B');
    await user.type(screen.getByLabelText('Describe what it looks like, or add a photo'), 'box');
    await user.click(screen.getByRole('checkbox', { name: /contents are legal/ }));
    await user.click(book);

    expect(await screen.findByText('Waiting for payment')).toBeInTheDocument();
    expect(screen.getByText('TW-7KQ2M')).toBeInTheDocument();
    expect(calls.book[0].key).toMatch(/^[0-9a-f-]{36}$/);
    expect(calls.book[0].body).toMatchObject({
      quoteId: 'q-1',
      receiverName: 'Peter Kamau',
      receiverPhone: '+254711000111',
      destAddress: 'Gate B',
      paymentMethod: 'mpesa',
      legalityConfirmed: true,
    });

    expect(await screen.findByText('Parcel booked!', {}, { timeout: 5000 })).toBeInTheDocument();
    expect(screen.getByText('Pickup PIN: 4821')).toBeInTheDocument();
    expect(screen.getByText('ETA ~20 min')).toBeInTheDocument();

    // "Send another" keeps what was typed, without the quote.
    await user.click(screen.getByRole('button', { name: 'Send another' }));
    expect(screen.getByRole('button', { name: 'Get quote' })).toBeEnabled();
    expect(screen.getByDisplayValue('Peter Kamau')).toBeInTheDocument();
    // The payment poll waits 3 s before its first request.
  }, 20_000);

  it('drops the quote when the weight changes, and keeps a consumer without ID from booking', async () => {
    platform({ identity: 'not_submitted' });
    const { user } = renderWithApp(<ParcelBookingForm />);
    await screen.findByRole('button', { name: 'Pick where it goes from & to' });
    await pickArea(user, 'Area', 'Kilimani, Nairobi');
    await pickArea(user, 'Their area', 'Westlands, Nairobi');
    await user.click(screen.getByRole('button', { name: 'Get quote' }));
    await screen.findByText('KES 520');
    expect(screen.getByText('🪪 Send us your ID first')).toBeInTheDocument();

    const weight = screen.getByLabelText('Weight (kg)');
    await user.clear(weight);
    await user.type(weight, '3');
    expect(screen.queryByText('KES 520')).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Get quote' })).toBeEnabled();
  });

  it('shows the quote error and keeps the form', async () => {
    platform();
    server.use(
      http.post(`${TEST_API_BASE}/parcels/quote`, () =>
        HttpResponse.json(
          {
            title: 'Validation failed',
            status: 422,
            errors: ['We do not deliver to that area yet.'],
          },
          { status: 422, headers: { 'Content-Type': 'application/problem+json' } },
        ),
      ),
    );
    const { user } = renderWithApp(<ParcelBookingForm />);
    await screen.findByRole('button', { name: 'Pick where it goes from & to' });
    await pickArea(user, 'Area', 'Kilimani, Nairobi');
    await pickArea(user, 'Their area', 'Westlands, Nairobi');
    await user.click(screen.getByRole('button', { name: 'Get quote' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'We do not deliver to that area yet.',
    );
    await waitFor(() => expect(screen.getByRole('button', { name: 'Get quote' })).toBeEnabled());
  });
});
