import { screen } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import { InternationalView } from './international-view';

function platform() {
  const sent: unknown[] = [];
  server.use(
    http.get(`${TEST_API_BASE}/intl/options`, () =>
      HttpResponse.json({
        data: [
          {
            id: 'us',
            name: 'United States',
            phoneCode: '+1',
            sendAbroadAvailable: false,
            shoppingPlatforms: [],
            warehouses: [
              { id: 'w-1', name: 'Newark', address: '1 Dock St', partner: { name: 'Ship' } },
            ],
          },
        ],
      }),
    ),
    http.get(`${TEST_API_BASE}/geo/countries`, () =>
      HttpResponse.json({
        data: [
          { code: 'KE', name: 'Kenya', phoneCode: '+254' },
          { code: 'US', name: 'United States', phoneCode: '+1' },
        ],
      }),
    ),
    http.get(`${TEST_API_BASE}/geo/neighborhoods`, () =>
      HttpResponse.json({
        data: [{ id: 'kilimani', name: 'Kilimani', label: 'Kilimani, Nairobi' }],
      }),
    ),
    http.get(`${TEST_API_BASE}/consumer/profile`, () => HttpResponse.json({ data: {} })),
    http.post(`${TEST_API_BASE}/intl/requests/send`, async ({ request }) => {
      sent.push(await request.json());
      return HttpResponse.json(
        { data: { code: 'INT-9', country: { name: 'United States' } } },
        { status: 201 },
      );
    }),
  );
  return sent;
}

describe('send to me', () => {
  it('refuses a badly formed sender phone and sends a good one in international form', async () => {
    const sent = platform();
    const { user } = renderWithApp(<InternationalView />);
    await user.click(screen.getByRole('button', { name: /Send to me/ }));
    await user.type(await screen.findByLabelText('Sender name'), 'Amy');
    // The dial code is chosen beside the number, as in every other phone field.
    await user.selectOptions(await screen.findByLabelText('Country code'), 'US');
    const phone = screen.getByLabelText('…or sender phone (with country code)');
    await user.type(phone, '41555');
    await user.selectOptions(screen.getByLabelText("Country they're sending from"), 'us');
    await user.click(screen.getByRole('button', { name: 'Area' }));
    await user.click(await screen.findByRole('button', { name: 'Kilimani, Nairobi' }));
    await user.type(screen.getByLabelText('Address / directions'), 'Gate B');
    const submit = screen.getByRole('button', { name: 'Send parcel send request' });

    await user.click(submit);
    expect(await screen.findByText('Enter a valid phone number')).toBeInTheDocument();
    expect(sent).toEqual([]);

    await user.clear(phone);
    await user.type(phone, '(415) 555-0100');
    await user.click(submit);
    expect(await screen.findByText('Send request delivered!')).toBeInTheDocument();
    expect(sent[0]).toMatchObject({ senderName: 'Amy', senderPhone: '+14155550100' });
    expect(sent[0]).not.toHaveProperty('senderEmail');
  });
});
