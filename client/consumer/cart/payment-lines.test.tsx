import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { PaymentLines } from './payment-lines';

describe('payment lines', () => {
  it.each([
    ['https://pay.example/c/1', true],
    ['javascript:alert(1)', false],
    ['file:///etc/passwd', false],
  ])('links a card checkout at %s only when it is a web address (%s)', (url, linked) => {
    render(<PaymentLines payment={{ mode: 'card', amount: 450, checkoutUrl: url }} />);
    const link = screen.queryByRole('link', { name: /Complete your card payment/ });
    expect(link !== null).toBe(linked);
    if (!linked) expect(screen.getByText(/Card charge of KES 450 initiated/)).toBeInTheDocument();
  });

  it('names the paybill account with what it is, and shows the platform note', () => {
    render(
      <PaymentLines
        payment={{
          mode: 'paybill',
          amount: 900,
          paybill: '247247',
          account: 'TW-9',
          note: 'Pay within 1 hour.',
        }}
        accountNote=" (your order ID)"
      />,
    );
    expect(screen.getByText('Account: TW-9 (your order ID)')).toBeInTheDocument();
    expect(screen.getByText('Pay within 1 hour.')).toBeInTheDocument();
  });
});
