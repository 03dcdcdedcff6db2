import { screen } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { renderSignedIn } from '../../core/notifications/render-signed-in';
import { profileFor } from '../../core/session/session-fixtures';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { AgreementGate } from './agreement';
import { RedeemTokenButton } from './token-redeem';

const API = TEST_API_BASE;
const AGREEMENT = {
  title: 'Tawindo retailer agreement',
  summary: 'How your outlet sells.',
  sections: [{ title: 'Selling', items: ['Price honestly.'] }],
  version: '2026.1',
  accepted: false,
  acceptedAt: null,
  acceptedVersion: '2025.2',
};

describe('agreement gate', () => {
  it('shows staff the changed terms and the owner-only note instead of the till', async () => {
    server.use(http.get(`${API}/kiosk/agreement`, () => HttpResponse.json({ data: AGREEMENT })));
    renderSignedIn(
      <AgreementGate what="the till opens">
        <p>The till</p>
      </AgreementGate>,
      profileFor('kiosk_staff'),
    );
    expect(
      await screen.findByRole('heading', { name: 'Your terms have changed' }),
    ).toBeInTheDocument();
    expect(
      screen.getByText(/accept the new version, and the till opens straight away\./),
    ).toBeInTheDocument();
    expect(screen.getByText(/Only the outlet owner can accept these terms/)).toBeInTheDocument();
    expect(screen.queryByText('The till')).not.toBeInTheDocument();
    expect(
      screen.queryByRole('button', { name: 'I have read these and I accept them' }),
    ).not.toBeInTheDocument();
  });

  it('opens the till once the owner accepts the shown version', async () => {
    let accepted = false;
    const sent: unknown[] = [];
    server.use(
      http.get(`${API}/kiosk/agreement`, () =>
        HttpResponse.json({ data: { ...AGREEMENT, acceptedVersion: null, accepted } }),
      ),
      http.post(`${API}/kiosk/agreement/accept`, async ({ request }) => {
        sent.push(await request.json());
        accepted = true;
        return HttpResponse.json({ data: { accepted: true } });
      }),
    );
    const { user } = renderSignedIn(
      <AgreementGate what="the till opens">
        <p>The till</p>
      </AgreementGate>,
    );
    expect(
      await screen.findByRole('heading', { name: 'One thing before you start selling' }),
    ).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'I have read these and I accept them' }));
    expect(await screen.findByText('The till')).toBeInTheDocument();
    expect(sent).toEqual([{ version: '2026.1' }]);
  });

  it('opens the till when the agreement cannot be read', async () => {
    server.use(http.get(`${API}/kiosk/agreement`, () => HttpResponse.json({}, { status: 503 })));
    renderSignedIn(
      <AgreementGate what="the till opens">
        <p>The till</p>
      </AgreementGate>,
    );
    expect(await screen.findByText('The till', {}, { timeout: 4000 })).toBeInTheDocument();
  });
});

it('redeems a typed token trimmed and in capitals, with a key, and shows the batch', async () => {
  const sent: Array<{ body: unknown; key: string | null }> = [];
  server.use(
    http.post(`${API}/kiosk/tokens/redeem`, async ({ request }) => {
      sent.push({ body: await request.json(), key: request.headers.get('Idempotency-Key') });
      return HttpResponse.json({
        data: {
          kioskAmount: 120,
          inventoryBatch: {
            product: { name: 'Dhahabu Cooking Oil 1L' },
            campaign: { name: 'Golden days' },
            unitsTotal: 12,
            pointsPool: 60,
          },
        },
      });
    }),
  );
  const { user } = renderSignedIn(<RedeemTokenButton />);
  await user.click(screen.getByRole('button', { name: 'Redeem manufacturer token' }));
  await user.type(
    screen.getByRole('textbox', { name: 'Scratch / token code' }),
    ' dhb1-oil2-x7k9 ',
  );
  await user.click(screen.getByRole('button', { name: 'Redeem' }));
  expect(await screen.findByRole('heading', { name: 'Token redeemed' })).toBeInTheDocument();
  expect(screen.getByText('+12 units in stock · 60 points pool')).toBeInTheDocument();
  expect(sent).toHaveLength(1);
  expect(sent[0]?.body).toEqual({ code: 'DHB1-OIL2-X7K9' });
  expect(sent[0]?.key).toMatch(/^[0-9a-f-]{36}$/);
});
