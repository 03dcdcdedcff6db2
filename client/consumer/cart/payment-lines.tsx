import { formatMoney, toAmount, type Amount } from '../../core/formats/money';
import { CardCheckoutPanel } from '../../core/payments/card-checkout-panel';
import { isWebAddress, openOutside } from '../../core/startup/open-outside';
import './cart.css';

/** How the platform asks to be paid once an order or invoice is placed. */
export interface PaymentRequest {
  mode: 'stk' | 'paybill' | 'card' | 'settled' | string;
  amount?: Amount;
  phone?: string | null;
  simulated?: boolean;
  paybill?: string | null;
  account?: string | null;
  note?: string | null;
  paymentId?: string | null;
  checkoutUrl?: string | null;
}

/**
 * What the shopper does to pay: approve the prompt, pay the paybill, or pay by card (the card
 * panel, or the platform's checkout page when it names a web address).
 */
export function PaymentLines({
  payment,
  accountNote = '',
}: {
  payment: PaymentRequest;
  /** Said after the paybill account, e.g. what the account number is. */
  accountNote?: string;
}) {
  const amount = formatMoney(toAmount(payment.amount));
  const note = payment.note ? <p className="tw-small">{payment.note}</p> : null;
  if (payment.mode === 'stk') {
    return (
      <>
        <p>
          Approve the M-Pesa prompt sent to {payment.phone} for {amount}.
          {payment.simulated ? ' (dev: payment simulated)' : ''}
        </p>
        {note}
      </>
    );
  }
  if (payment.mode === 'paybill') {
    return (
      <div className="checkout-box">
        <p>
          <strong>Pay via M-Pesa paybill</strong>
        </p>
        <p>Paybill: {payment.paybill}</p>
        <p>
          Account: {payment.account}
          {accountNote}
        </p>
        <p>Amount: {amount}</p>
        {note}
      </div>
    );
  }
  if (payment.mode !== 'card') return note;
  if (payment.paymentId) {
    return (
      <div className="checkout-box">
        <p>Pay {amount} by card</p>
        <CardCheckoutPanel
          paymentId={payment.paymentId}
          amount={toAmount(payment.amount)}
          checkoutUrl={payment.checkoutUrl}
        />
        {note}
      </div>
    );
  }
  const url = payment.checkoutUrl;
  // Only web addresses are opened outside; anything else is treated as no address.
  if (isWebAddress(url)) {
    return (
      <>
        <p>
          <a
            href={url}
            target="_blank"
            rel="noopener noreferrer"
            onClick={(e) => {
              e.preventDefault();
              openOutside(url);
            }}
          >
            Complete your card payment ({amount})
          </a>
        </p>
        {note}
      </>
    );
  }
  return (
    <>
      <p>
        Card charge of {amount} initiated{payment.simulated ? ' (dev: simulated)' : ''}.
      </p>
      {note}
    </>
  );
}
