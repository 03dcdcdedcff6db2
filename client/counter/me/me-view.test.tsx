import { screen, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { renderSignedIn } from '../../core/notifications/render-signed-in';
import { profileFor } from '../../core/session/session-fixtures';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { KioskNavigationProvider } from '../kiosk-navigation';
import { MeView } from './me-view';

const API = TEST_API_BASE;

vi.setConfig({ testTimeout: 30_000 });

function serveMe(
  options: {
    record?: object;
    identity?: string;
    payouts?: object;
    onPut?: (b: unknown) => void;
  } = {},
) {
  const data = (value: unknown) => () => HttpResponse.json({ data: value });
  server.use(
    http.get(
      `${API}/kiosk/me`,
      data({
        name: "Amina's Duka",
        code: 'AD1042',
        images: [],
        cashoutStatus: 'approved',
        ...options.record,
      }),
    ),
    http.get(`${API}/kiosk/opening-hours`, data({ source: 'legacy', days: [] })),
    http.get(`${API}/kiosk/parcel-center`, data({ status: 'approved' })),
    http.get(
      `${API}/kiosk/payout-settings`,
      data({
        paybill: '522533',
        paybillAccount: 'AD1042',
        method: 'mpesa_till',
        methodLabel: '🏪 M-Pesa Till',
        details: { tillNumber: '5203092' },
        frequency: 'daily',
        frequencyExplainer: 'We send the day’s takings every evening',
        cashoutStatus: 'approved',
        ...options.payouts,
      }),
    ),
    http.put(`${API}/kiosk/payout-settings`, async ({ request }) => {
      options.onPut?.(await request.json());
      return HttpResponse.json({ data: {} });
    }),
    http.get(`${API}/kiosk/credit`, data({ limit: 20000, outstanding: 0, tiers: [] })),
    http.get(`${API}/wallets/me`, data({ available: 5000 })),
    http.get(`${API}/wallets/me/transactions`, data([])),
    http.get(`${API}/payouts`, data([])),
    http.get(`${API}/kiosk/hq-cart`, data([])),
    http.get(`${API}/kiosk/wallet-approvals`, data([])),
    http.get(`${API}/kiosk/agreement`, data({ accepted: true })),
    http.get(`${API}/kiosk/compliance`, data({ clearance: { applies: false } })),
    http.get(`${API}/kiosk/services`, data({ enabled: false })),
    http.get(`${API}/me/identity`, data({ status: options.identity ?? 'verified' })),
  );
}

const renderMe = (role = 'kiosk_owner') =>
  renderSignedIn(
    <KioskNavigationProvider>
      <MeView />
    </KioskNavigationProvider>,
    profileFor(role),
  );

describe('Me', () => {
  it('keeps payouts, credit and cash-out from staff', async () => {
    serveMe();
    renderMe('kiosk_staff');
    expect(await screen.findByText('Retailer sub-admin')).toBeInTheDocument();
    expect(await screen.findByText('Wallet balance')).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'Retailer wallet' })).toBeInTheDocument();
    expect(screen.queryByText('Getting paid')).not.toBeInTheDocument();
    expect(screen.queryByText('Restock credit')).not.toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Cash out to M-Pesa' })).not.toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /storefront photos/ })).not.toBeInTheDocument();
    expect(
      screen.queryByRole('button', { name: 'Deactivate parcel centre' }),
    ).not.toBeInTheDocument();
  });

  it('asks for the PIN even when only the schedule changes', async () => {
    const puts: unknown[] = [];
    serveMe({ onPut: (body) => puts.push(body) });
    const { user } = renderMe();
    const card = await screen.findByRole('region', { name: 'Getting paid' });
    expect(await within(card).findByText(/→ 🏪 M-Pesa Till \(5203092\)/)).toBeInTheDocument();
    await user.click(within(card).getByRole('button', { name: 'Edit' }));
    await user.click(within(card).getByRole('radio', { name: 'Weekly (Mondays)' }));
    const save = within(card).getByRole('button', { name: 'Save' });
    expect(save).toBeDisabled();
    await user.type(within(card).getByLabelText('Account PIN (confirms the change)'), '123');
    expect(save).toBeDisabled();
    await user.type(within(card).getByLabelText('Account PIN (confirms the change)'), '4');
    await user.click(save);
    await vi.waitFor(() =>
      expect(puts).toEqual([
        { frequency: 'weekly', method: 'mpesa_till', tillNumber: '5203092', pin: '1234' },
      ]),
    );
    expect(await within(card).findByRole('button', { name: 'Edit' })).toBeInTheDocument();
  });

  it('clears typed fields when another method is chosen', async () => {
    serveMe();
    const { user } = renderMe();
    const card = await screen.findByRole('region', { name: 'Getting paid' });
    await user.click(await within(card).findByRole('button', { name: 'Edit' }));
    await user.clear(within(card).getByLabelText('Till number'));
    await user.type(within(card).getByLabelText('Till number'), '999');
    await user.click(within(card).getByRole('radio', { name: '📱 M-Pesa number' }));
    await user.click(within(card).getByRole('radio', { name: '🏪 M-Pesa Till' }));
    expect(within(card).getByLabelText('Till number')).toHaveValue('5203092');
  });

  it('keeps the wallet read-only and the ID step shut until the identity is verified', async () => {
    serveMe({
      record: { cashoutStatus: 'declined', cashoutNote: 'Blurred ID' },
      identity: 'pending',
    });
    const { user } = renderMe();
    expect(
      await screen.findByText('Verification declined: Blurred ID. Fix the issues and resubmit.'),
    ).toBeInTheDocument();
    expect(await screen.findByText('Wallet balance')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Cash out to M-Pesa' })).not.toBeInTheDocument();
    await user.type(screen.getByLabelText('National ID number'), '12');
    expect(screen.getByRole('button', { name: 'Submit for review' })).toBeDisabled();
  });

  it('submits the ID number and shows the platform’s refusal', async () => {
    const sent: unknown[] = [];
    serveMe({ record: { cashoutStatus: null } });
    server.use(
      http.post(`${API}/kiosk/cashout-verification`, async ({ request }) => {
        sent.push(await request.json());
        return HttpResponse.json(
          {
            title: 'Unprocessable',
            status: 422,
            errors: ['A national ID number is 6 to 10 digits.'],
          },
          { status: 422, headers: { 'Content-Type': 'application/problem+json' } },
        );
      }),
    );
    const { user } = renderMe();
    await user.type(await screen.findByLabelText('National ID number'), ' 12 ');
    await user.click(screen.getByRole('button', { name: 'Submit for review' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'A national ID number is 6 to 10 digits.',
    );
    expect(sent).toEqual([{ idNumber: '12' }]);
  });
});
