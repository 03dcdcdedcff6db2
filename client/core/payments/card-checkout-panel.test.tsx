import { configure, screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import { CardCheckoutPanel } from './card-checkout-panel';
import type { SavedPaymentMethod } from './payments-api';

configure({ asyncUtilTimeout: 3000 });
vi.setConfig({ testTimeout: 15_000 });

const VISA: SavedPaymentMethod = {
  id: 'pm-visa',
  type: 'card',
  isDefault: true,
  maskedDetails: { brand: 'Visa', last4: '4242', expiryMonth: 4, expiryYear: 2029 },
};
const MC: SavedPaymentMethod = {
  id: 'pm-mc',
  type: 'card',
  maskedDetails: { brand: 'Mastercard', last4: '4444', expiryMonth: 11, expiryYear: 2027 },
};
const MPESA: SavedPaymentMethod = { id: 'pm-mpesa', type: 'mpesa' };

interface Charge {
  key: string | null;
  body: Record<string, unknown>;
}

/** The platform's charge endpoint: `reply` decides each answer; every request is recorded. */
function serve(saved: SavedPaymentMethod[], reply: (charge: Charge, n: number) => Response) {
  const charges: Charge[] = [];
  server.use(
    http.get(`${TEST_API_BASE}/me/payment-methods`, () => HttpResponse.json({ data: saved })),
    http.post(`${TEST_API_BASE}/payments/pay-1/card`, async ({ request }) => {
      const charge = {
        key: request.headers.get('Idempotency-Key'),
        body: (await request.json()) as Record<string, unknown>,
      };
      charges.push(charge);
      return reply(charge, charges.length);
    }),
  );
  return charges;
}

const answer = (status: string, extra: object = {}) =>
  HttpResponse.json({ data: { status, card: { brand: 'Visa', last4: '4242' }, ...extra } });

function renderPanel() {
  const onCharged = vi.fn();
  const view = renderWithApp(
    <CardCheckoutPanel paymentId="pay-1" amount={1500} onCharged={onCharged} />,
  );
  return { ...view, onCharged };
}

describe('card checkout', () => {
  it('pays with the default saved card and the PIN', async () => {
    const charges = serve([MPESA, MC, VISA], () => answer('completed', { simulated: true }));
    const { user, onCharged } = renderPanel();
    const visa = await screen.findByRole('radio', {
      name: /Visa •••• 4242\s*Expires 04\/29 · Default/,
    });
    expect(visa).toHaveAttribute('aria-checked', 'true');
    expect(screen.getAllByRole('radio')).toHaveLength(3); // the two cards and "Use a new card"
    const pay = screen.getByRole('button', { name: 'Pay KES 1,500' });
    await user.type(screen.getByLabelText('Account PIN'), '123');
    expect(pay).toBeDisabled();
    await user.type(screen.getByLabelText('Account PIN'), '4');
    await user.click(pay);

    expect(
      await screen.findByText(/Visa •••• 4242 charged KES 1,500 — payment confirmed\./),
    ).toBeInTheDocument();
    expect(screen.getByText('dev: simulated charge')).toBeInTheDocument();
    expect(charges).toEqual([
      {
        key: expect.stringMatching(/^[0-9a-f-]{36}$/),
        body: { paymentMethodId: 'pm-visa', pin: '1234' },
      },
    ]);
    expect(onCharged).toHaveBeenCalledWith(expect.objectContaining({ status: 'completed' }));
  });

  it('repeats the same key after a lost answer, and starts a new attempt after a decline', async () => {
    const charges = serve([VISA], (_c, n) => {
      if (n === 1) return HttpResponse.error(); // charged, but the answer never arrives
      if (n === 2) return answer('failed');
      return answer('completed');
    });
    const { user, onCharged } = renderPanel();
    await user.type(await screen.findByLabelText('Account PIN'), '1234');
    await user.click(screen.getByRole('button', { name: 'Pay KES 1,500' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Charge failed — try again');

    await user.type(screen.getByLabelText('Account PIN'), '1234');
    await user.click(screen.getByRole('button', { name: 'Pay KES 1,500' }));
    expect(await screen.findByText('The card was declined. Try another card.')).toBeInTheDocument();
    expect(onCharged).not.toHaveBeenCalled();

    await user.type(screen.getByLabelText('Account PIN'), '1234');
    await user.click(screen.getByRole('button', { name: 'Pay KES 1,500' }));
    expect(await screen.findByText(/payment confirmed/)).toBeInTheDocument();
    expect(charges[1].key).toBe(charges[0].key);
    expect(charges[2].key).not.toBe(charges[0].key);
  });

  it.each([
    ['pending', / — waiting for confirmation…/, true],
    ['requires_action', / — waiting for confirmation…/, true],
    // a status the client does not know is not a success
    ['under_review', /^Charge failed — try again$/, false],
  ])('a charge answered "%s"', async (status, text, charged) => {
    serve([VISA], () => answer(status));
    const { user, onCharged } = renderPanel();
    await user.type(await screen.findByLabelText('Account PIN'), '1234');
    await user.click(screen.getByRole('button', { name: 'Pay KES 1,500' }));
    expect(await screen.findByText(text)).toBeInTheDocument();
    expect(onCharged).toHaveBeenCalledTimes(charged ? 1 : 0);
  });

  it('shows the platform’s refusal, such as a wrong PIN', async () => {
    serve([VISA], () =>
      HttpResponse.json(
        { type: 'x', title: 'Refused', status: 422, errors: ['That PIN is not right.'] },
        { status: 422 },
      ),
    );
    const { user } = renderPanel();
    await user.type(await screen.findByLabelText('Account PIN'), '9999');
    await user.click(screen.getByRole('button', { name: 'Pay KES 1,500' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('That PIN is not right.');
    expect(screen.getByLabelText('Account PIN')).toHaveValue('');
  });

  it('pays with a new card and keeps its number and CVC out of storage, caches and the console', async () => {
    const charges = serve([], () => answer('completed'));
    const logged = [
      vi.spyOn(console, 'log'),
      vi.spyOn(console, 'warn'),
      vi.spyOn(console, 'error'),
    ];
    const { user, queryClient } = renderPanel();
    expect(await screen.findByLabelText('Card number')).toBeInTheDocument();
    expect(screen.queryByRole('radio', { name: /Use a new card/ })).not.toBeInTheDocument();
    const pay = screen.getByRole('button', { name: 'Pay KES 1,500' });

    await user.type(screen.getByLabelText('Card number'), '4111111111111112');
    await user.tab();
    expect(screen.getByText("This card number doesn't look right.")).toBeInTheDocument();
    await user.clear(screen.getByLabelText(/Card number/));
    await user.type(screen.getByLabelText(/Card number/), '4111111111111111');
    expect(screen.getByLabelText('Card number — Visa')).toHaveValue('4111 1111 1111 1111');
    await user.type(screen.getByLabelText('Expiry (MM/YY)'), '1299');
    expect(screen.getByLabelText('Expiry (MM/YY)')).toHaveValue('12/99');
    expect(pay).toBeDisabled();
    await user.type(screen.getByLabelText('CVC'), '987');
    await user.click(screen.getByLabelText('Save this card to my account'));
    await user.click(pay);
    expect(await screen.findByText(/payment confirmed/)).toBeInTheDocument();

    expect(charges[0].body).toEqual({
      card: { pan: '4111111111111111', cvc: '987', expiryMonth: 12, expiryYear: 2099 },
      saveCard: true,
    });
    const kept = [
      ...[localStorage, sessionStorage].flatMap((s) => Object.keys(s).map((k) => s.getItem(k))),
      JSON.stringify(
        queryClient
          .getQueryCache()
          .getAll()
          .map((q) => [q.queryKey, q.state.data]),
      ),
      JSON.stringify(
        queryClient
          .getMutationCache()
          .getAll()
          .map((m) => m.state.variables),
      ),
      ...logged.flatMap((spy) => spy.mock.calls.flat().map(String)),
    ].join('\n');
    expect(kept).not.toContain('4111111111111111');
    expect(kept).not.toContain('987');
  });

  it('offers only the secure checkout page when the platform hands one out', async () => {
    const saved = vi.fn(() => HttpResponse.json({ data: [VISA] }));
    server.use(http.get(`${TEST_API_BASE}/me/payment-methods`, saved));
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const { user } = renderWithApp(
      <CardCheckoutPanel paymentId="pay-1" amount={1500} checkoutUrl="https://pay.example/c/1" />,
    );
    await user.click(screen.getByRole('link', { name: 'Open secure card checkout' }));
    await waitFor(() =>
      expect(open).toHaveBeenCalledWith('https://pay.example/c/1', '_blank', 'noopener'),
    );
    expect(saved).not.toHaveBeenCalled();
  });
});
