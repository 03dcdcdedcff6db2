import { useEffect, useRef, useState } from 'react';
import { toAmount } from '../../core/formats/money';
import { CardCheckoutPanel } from '../../core/payments/card-checkout-panel';
import { openOutside } from '../../core/startup/open-outside';
import { Button } from '../../core/widgets/button';
import { Spinner } from '../../core/widgets/spinner';
import { POLL_MS } from '../cart/payment-wait';
import { paymentInstruction, type DealPayment } from '../shop/deal-rules';

/** Where a payment stands: still open, landed, lost after paying (refunded), or declined. */
export type WaitOutcome = 'waiting' | 'done' | 'lost' | 'failed';

/**
 * Polls at once and every 3 s while `active`, until the check answers anything but
 * "waiting"; a failed read counts as still waiting. Leaving the view stops it.
 */
export function usePaymentPoll(active: boolean, check: () => Promise<WaitOutcome>): WaitOutcome {
  const [outcome, setOutcome] = useState<WaitOutcome>('waiting');
  const checkRef = useRef(check);
  useEffect(() => {
    checkRef.current = check;
  }, [check]);
  useEffect(() => {
    if (!active) return;
    setOutcome('waiting');
    let stopped = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const round = async () => {
      const next = await checkRef.current().catch((): WaitOutcome => 'waiting');
      if (stopped) return;
      if (next === 'waiting') timer = setTimeout(() => void round(), POLL_MS);
      else setOutcome(next);
    };
    void round();
    return () => {
      stopped = true;
      if (timer) clearTimeout(timer);
    };
  }, [active]);
  return active ? outcome : 'waiting';
}

/** The payment instructions while waiting: prompt, paybill or card, and the close button. */
export function PaymentWaitBody({
  intro,
  payment,
  landsText,
  onClose,
}: {
  intro: string;
  payment: DealPayment | null | undefined;
  landsText: string;
  onClose: () => void;
}) {
  return (
    <>
      <p>
        {intro}
        {paymentInstruction(payment)}
      </p>
      {payment?.mode === 'card' ? (
        payment.paymentId ? (
          <CardCheckoutPanel
            paymentId={payment.paymentId}
            amount={toAmount(payment.amount)}
            checkoutUrl={payment.checkoutUrl}
          />
        ) : payment.checkoutUrl ? (
          <button
            type="button"
            className="consumer-link"
            onClick={() => openOutside(payment.checkoutUrl!)}
          >
            Open secure card checkout
          </button>
        ) : null
      ) : null}
      <p className="tw-small" role="status">
        <Spinner label="Waiting" size="small" /> {landsText}
      </p>
      <Button variant="ghost" onClick={onClose}>
        I&apos;ll finish paying — close
      </Button>
    </>
  );
}

/** A declined or failed payment ends the wait: nothing was taken, and it can be tried again. */
export function PaymentFailed({ onRetry, onClose }: { onRetry: () => void; onClose: () => void }) {
  return (
    <>
      <p role="alert">
        The payment did not go through — it was declined or not completed, so nothing was taken. Try
        again, or close.
      </p>
      <Button onClick={onRetry}>Try again</Button>
      <Button variant="ghost" onClick={onClose}>
        Close
      </Button>
    </>
  );
}
