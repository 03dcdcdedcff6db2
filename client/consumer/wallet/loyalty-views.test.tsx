import { screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import { ClaimTokenView, SavedCardsView } from './loyalty-views';
import { WalletView } from './points-views';

// The camera is not there in tests: the scanner hands over whatever text a test names.
let scanned = '';
vi.mock('../../core/identity/qr-scanner', () => ({
  QrScanner: ({ onScan }: { onScan: (text: string) => void }) => (
    <button type="button" onClick={() => onScan(scanned)}>
      Fake scan
    </button>
  ),
}));

const page = (data: unknown[]) =>
  HttpResponse.json({ data, meta: { pagination: { total: data.length, page: 1, perPage: 50 } } });

describe('claiming a token', () => {
  function serve(claimed: string[]) {
    server.use(
      http.get(`${TEST_API_BASE}/consumer/token-claims`, () => page([])),
      http.post(`${TEST_API_BASE}/consumer/token-claims`, async ({ request }) => {
        const { code } = (await request.json()) as { code: string };
        claimed.push(code);
        if (code === 'TW-USED')
          return HttpResponse.json(
            {
              title: 'Unprocessable',
              status: 422,
              errors: ['This token has already been claimed.'],
            },
            { status: 422 },
          );
        return HttpResponse.json(
          { data: { points: 40, product: 'Jogoo Maize Flour 2kg', kesValue: 20 } },
          { status: 201 },
        );
      }),
    );
  }

  it('claims a typed code, shows what it earned, and shows a refusal in place', async () => {
    const claimed: string[] = [];
    serve(claimed);
    const { user } = renderWithApp(<ClaimTokenView />);
    await user.type(screen.getByLabelText('Token code'), '  TW-USED ');
    await user.click(screen.getByRole('button', { name: 'Claim token' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'This token has already been claimed.',
    );
    expect(claimed).toEqual(['TW-USED']);

    await user.clear(screen.getByLabelText('Token code'));
    await user.type(screen.getByLabelText('Token code'), 'TW-7KQ2-M9XD');
    await user.click(screen.getByRole('button', { name: 'Claim token' }));
    const won = await screen.findByRole('status');
    expect(won).toHaveTextContent('You earned 40 points');
    expect(won).toHaveTextContent('Jogoo Maize Flour 2kg · worth');
    await user.click(screen.getByRole('button', { name: 'Claim another' }));
    expect(screen.getByLabelText('Token code')).toHaveValue('');
  });

  it('claims a scanned link at once by its last part, and ignores one ending in "/"', async () => {
    const claimed: string[] = [];
    serve(claimed);
    const { user } = renderWithApp(<ClaimTokenView />);
    scanned = 'https://tawindo.example/t/';
    await user.click(screen.getByRole('button', { name: 'Scan token QR' }));
    await user.click(screen.getByRole('button', { name: 'Fake scan' }));
    expect(screen.getByRole('button', { name: 'Claim token' })).toBeDisabled();

    scanned = 'https://tawindo.example/t/TW-7KQ2-M9XD';
    await user.click(screen.getByRole('button', { name: 'Scan token QR' }));
    await user.click(screen.getByRole('button', { name: 'Fake scan' }));
    expect(await screen.findByText('You earned 40 points')).toBeInTheDocument();
    expect(claimed).toEqual(['TW-7KQ2-M9XD']);
  });
});

describe('saved cards', () => {
  it('adds a card with the PIN, then removes one after asking', async () => {
    const cards = [
      {
        id: 'pm-1',
        type: 'card',
        isDefault: true,
        maskedDetails: { brand: 'Visa', last4: '4242', expiryMonth: 3, expiryYear: 2027 },
      },
    ];
    const sent: unknown[] = [];
    const removed: string[] = [];
    server.use(
      http.get(`${TEST_API_BASE}/me/payment-methods`, () => HttpResponse.json({ data: cards })),
      http.post(`${TEST_API_BASE}/me/payment-methods/card`, async ({ request }) => {
        sent.push(await request.json());
        return HttpResponse.json({ data: { id: 'pm-2' } }, { status: 201 });
      }),
      http.delete(`${TEST_API_BASE}/me/payment-methods/:id`, ({ params }) => {
        removed.push(String(params.id));
        return new HttpResponse(null, { status: 204 });
      }),
    );
    const { user, queryClient } = renderWithApp(<SavedCardsView />);
    const row = await screen.findByRole('listitem', { name: 'Visa •••• 4242' });
    expect(within(row).getByText('Default')).toBeInTheDocument();
    expect(within(row).getByText('Expires 03/27')).toBeInTheDocument();
    expect(within(row).queryByRole('button', { name: 'Make default' })).not.toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Add a card' }));
    const save = screen.getByRole('button', { name: 'Save card' });
    await user.type(screen.getByLabelText('Card number'), '5555555555554444');
    await user.type(screen.getByLabelText('Expiry (MM/YY)'), '1230');
    await user.type(screen.getByLabelText('CVC'), '123');
    expect(save).toBeDisabled();
    await user.type(screen.getByLabelText('Account PIN'), '1234');
    await user.click(screen.getByLabelText('Use as my default card'));
    await user.click(save);
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Save card' })).toBeNull());
    expect(sent).toEqual([
      {
        card: { pan: '5555555555554444', cvc: '123', expiryMonth: 12, expiryYear: 2030 },
        pin: '1234',
        isDefault: true,
      },
    ]);
    // Neither the card nor the PIN stays in the query cache's mutations.
    expect(
      JSON.stringify(
        queryClient
          .getMutationCache()
          .getAll()
          .map((m) => m.state),
      ),
    ).not.toMatch(/5555555555554444|1234/);

    await user.click(within(row).getByRole('button', { name: 'Remove' }));
    expect(
      screen.getByText(
        'Remove Visa •••• 4242? Its vault token is deleted and it can no longer be charged.',
      ),
    ).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Remove card' }));
    await waitFor(() => expect(removed).toEqual(['pm-1']));
  });
});

describe('sending points from the phone book', () => {
  it('lists only contacts on Tawindo and sends to the chosen one by its id', async () => {
    const sent: unknown[] = [];
    server.use(
      http.get(`${TEST_API_BASE}/consumer/points`, () =>
        HttpResponse.json({ data: { balance: 1000, kesValue: 500 } }),
      ),
      http.get(`${TEST_API_BASE}/consumer/points/transactions`, () => page([])),
      http.get(`${TEST_API_BASE}/me/contacts`, () =>
        page([
          { id: 'c-h', name: 'Hassan', phone: '+254700000008', linkedUserId: 'user-hassan' },
          { id: 'c-w', name: 'Wanjiku', phone: '+254799000111', linkedUserId: null },
        ]),
      ),
      http.post(`${TEST_API_BASE}/auth/pin/verify`, () => HttpResponse.json({ data: {} })),
      http.post(`${TEST_API_BASE}/consumer/points/share`, async ({ request }) => {
        sent.push(await request.json());
        return HttpResponse.json({ data: { points: 200 } }, { status: 201 });
      }),
    );
    const { user } = renderWithApp(<WalletView />);
    await user.click(await screen.findByRole('button', { name: 'Transfer' }));
    const contacts = await screen.findByRole('list', { name: 'Contacts' });
    expect(within(contacts).queryByText('Wanjiku')).not.toBeInTheDocument();
    await user.type(screen.getByLabelText('Points to send (max 1,000)'), '200');
    const send = screen.getByRole('button', { name: 'Send with PIN' });
    expect(send).toBeDisabled();
    await user.click(within(contacts).getByRole('button', { name: /Hassan/ }));
    await user.click(send);
    expect(screen.getByText('Send 200 pts to Hassan.')).toBeInTheDocument();
    await user.type(screen.getByLabelText('Account PIN'), '1234');
    await user.click(screen.getByRole('button', { name: 'Confirm' }));
    expect(await screen.findByText('Sent 200 pts to Hassan.')).toBeInTheDocument();
    expect(sent).toEqual([{ contactId: 'c-h', points: 200, pin: '1234' }]);
  });
});

describe('redeeming points at a retailer found by its QR', () => {
  it('looks the scanned code up in capitals, refuses an unknown one, then redeems there', async () => {
    const redeemed: unknown[] = [];
    server.use(
      http.get(`${TEST_API_BASE}/consumer/points`, () =>
        HttpResponse.json({ data: { balance: 1000, kesValue: 500 } }),
      ),
      http.get(`${TEST_API_BASE}/consumer/points/transactions`, () => page([])),
      http.get(`${TEST_API_BASE}/consumer/redemption-kiosks`, () => page([])),
      http.get(`${TEST_API_BASE}/kiosks/by-code/:code`, ({ params }) =>
        params.code === 'KSK-1001'
          ? HttpResponse.json({ data: { id: 'k1', name: "Amina's Duka", code: 'KSK-1001' } })
          : HttpResponse.json({ title: 'Not found' }, { status: 404 }),
      ),
      http.post(`${TEST_API_BASE}/consumer/redemptions`, async ({ request }) => {
        redeemed.push(await request.json());
        return HttpResponse.json({ data: { id: 'r1' } }, { status: 201 });
      }),
    );
    const { user } = renderWithApp(<WalletView />);
    await user.click(await screen.findByRole('button', { name: 'Redeem points' }));
    await user.click(await screen.findByRole('button', { name: 'Scan' }));
    scanned = 'https://tawindo.app/k/ksk-9999';
    await user.click(screen.getByRole('button', { name: 'Fake scan' }));
    expect(await screen.findByText('That QR is not a known retailer')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Scan again' }));
    scanned = 'https://tawindo.app/k/ksk-1001/';
    await user.click(screen.getByRole('button', { name: 'Fake scan' }));
    expect(await screen.findByText("Amina's Duka")).toBeInTheDocument();
    await user.type(screen.getByLabelText('Points to redeem (max 1,000)'), '300');
    await user.click(screen.getByRole('button', { name: 'Redeem with PIN' }));
    await user.type(screen.getByLabelText('Account PIN'), '1234');
    await user.click(screen.getByRole('button', { name: 'Confirm' }));
    expect(await screen.findByText(/300 pts requested at Amina's Duka/)).toBeInTheDocument();
    expect(redeemed).toEqual([
      expect.objectContaining({ channel: 'kiosk_goods', kioskId: 'k1', points: 300, pin: '1234' }),
    ]);
  });
});
