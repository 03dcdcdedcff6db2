import { useQuery } from '@tanstack/react-query';
import { useApiClient } from '../../core/api/api-context';
import { formatMoney } from '../../core/formats/money';
import { CardCheckoutPanel } from '../../core/payments/card-checkout-panel';
import { openOutside } from '../../core/startup/open-outside';
import { fetchPaymentStatus, hqOrderKeys, type PaymentAnswer } from '../restock-api';
import { toAmount } from '../../core/formats/money';

export const PAYMENT_POLL_MS = 3000;

/**
 * Follows an order's payment: asks at once, then every 3 seconds with no limit, until it is
 * paid or `active` turns off (cancelled, or the view closed). A failed ask is ignored; the next
 * follows on time.
 */
export function usePaymentStatus(orderId: string, active: boolean) {
  const api = useApiClient();
  return useQuery({
    queryKey: [...hqOrderKeys.orders, orderId, 'payment-status'],
    queryFn: () => fetchPaymentStatus(api, orderId),
    enabled: active,
    retry: false,
    staleTime: 0,
    refetchInterval: (query) => (query.state.data?.paid ? false : PAYMENT_POLL_MS),
    refetchIntervalInBackground: true,
  });
}

/** How the part paid by mobile money or card is to be paid. */
export function PaymentDetails({
  payment,
  onCharged,
}: {
  payment: PaymentAnswer['payment'];
  onCharged: () => void;
}) {
  if (!payment) return null;
  const amount = formatMoney(payment.amount);
  switch (payment.mode) {
    case 'stk':
      return (
        <p>
          Approve the M-Pesa prompt sent to {payment.phone} for {amount}.
          {payment.simulated ? ' (dev: payment simulated)' : null}
        </p>
      );
    case 'paybill':
      return (
        <div className="rs-paybill">
          <strong>Pay via M-Pesa paybill</strong>
          <span>Paybill: {payment.paybill}</span>
          <span>Account: {payment.account} (your order ID)</span>
          <span>Amount: {amount}</span>
          {payment.note ? <span className="tw-small">{payment.note}</span> : null}
        </div>
      );
    case 'card':
      if (payment.paymentId) {
        return (
          <div>
            <p>Pay {amount} by card</p>
            <CardCheckoutPanel
              paymentId={payment.paymentId}
              amount={toAmount(payment.amount)}
              checkoutUrl={payment.checkoutUrl}
              onCharged={onCharged}
            />
          </div>
        );
      }
      if (payment.checkoutUrl) {
        const url = payment.checkoutUrl;
        return (
          <a
            className="tw-link"
            href={url}
            onClick={(event) => {
              event.preventDefault();
              openOutside(url);
            }}
          >
            Complete your card payment ({amount})
          </a>
        );
      }
      return (
        <p>
          Card charge of {amount} initiated{payment.simulated ? ' (dev: simulated)' : ''}.
        </p>
      );
    default:
      return null;
  }
}
