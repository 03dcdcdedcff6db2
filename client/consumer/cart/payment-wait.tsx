import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef, useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import { invalidateKeys } from '../../core/api/query';
import { formatMoney, toAmount } from '../../core/formats/money';
import { Button } from '../../core/widgets/button';
import { Icon } from '../../core/widgets/icon';
import { Spinner } from '../../core/widgets/spinner';
import { useCart, useCheckoutState } from './cart-context';
import { PaymentLines } from './payment-lines';
import { cancelOrder, checkoutKeys, paymentStatus, promptAgain } from './checkout-api';
import type { CheckoutResult } from './checkout-placing';
import './cart.css';

export const POLL_MS = 3000;

type Phase = 'waiting' | 'paid' | 'failed';

export interface RoundOutcome {
  phase: Phase;
  retryIds: string[];
}

/** One polling round: all paid is paid; otherwise any failed is failed; a failed read is unpaid. */
export function roundOutcome(
  answers: Array<{ status?: string; retryPaymentId?: string | null } | null>,
): RoundOutcome {
  if (answers.length > 0 && answers.every((a) => a?.status === 'paid')) {
    return { phase: 'paid', retryIds: [] };
  }
  const failed = answers.filter((a) => a?.status === 'failed');
  if (failed.length > 0) {
    return {
      phase: 'failed',
      retryIds: failed.map((a) => a!.retryPaymentId).filter((id): id is string => !!id),
    };
  }
  return { phase: 'waiting', retryIds: [] };
}

/** After placing: the payment instructions, the wait for confirmation, retry and cancel. */
export function PaymentWait({ result }: { result: CheckoutResult }) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const cart = useCart();
  const { setResult } = useCheckoutState();
  const [phase, setPhase] = useState<Phase>(result.orders.length === 0 ? 'paid' : 'waiting');
  const [retryIds, setRetryIds] = useState<string[]>([]);
  const [resending, setResending] = useState(false);
  const [cancelling, setCancelling] = useState(false);
  const [cancelled, setCancelled] = useState<{ refund: number; points: number } | null>(null);
  const [message, setMessage] = useState('');
  const alive = useRef(true);
  useEffect(
    () => () => {
      alive.current = false;
    },
    [],
  );

  useEffect(() => {
    if (phase !== 'waiting' || cancelled || result.orders.length === 0) return;
    let stopped = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const round = async () => {
      const answers = await Promise.all(
        result.orders.map((o) => paymentStatus(api, o.kind, o.id).catch(() => null)),
      );
      if (stopped) return;
      const outcome = roundOutcome(answers);
      if (outcome.phase === 'waiting') {
        timer = setTimeout(() => void round(), POLL_MS);
        return;
      }
      setRetryIds(outcome.retryIds);
      setPhase(outcome.phase);
      void invalidateKeys(queryClient, [checkoutKeys.orders, checkoutKeys.hqOrders]);
    };
    void round();
    return () => {
      stopped = true;
      if (timer) clearTimeout(timer);
    };
  }, [api, queryClient, phase, cancelled, result.orders]);

  async function sendAgain() {
    setResending(true);
    setMessage('');
    try {
      await Promise.all(retryIds.map((id) => promptAgain(api, id, result.phone)));
      if (alive.current) setPhase('waiting');
    } catch (error) {
      if (alive.current) setMessage(errorMessage(error));
    } finally {
      if (alive.current) setResending(false);
    }
  }

  async function cancel() {
    setCancelling(true);
    const answers = await Promise.all(
      result.orders.map((o) => cancelOrder(api, o.kind, o.id).catch(() => null)),
    );
    if (!alive.current) return;
    setCancelling(false);
    void invalidateKeys(queryClient, [
      checkoutKeys.orders,
      checkoutKeys.hqOrders,
      checkoutKeys.points,
    ]);
    const done = answers.filter((a) => a !== null);
    if (done.length === 0) {
      setMessage('The order could no longer be cancelled — it may already be processing.');
      return;
    }
    setCancelled({
      refund: done.reduce((sum, a) => sum + toAmount(a!.refund), 0),
      points: done.reduce((sum, a) => sum + (a!.pointsRefunded ?? 0), 0),
    });
  }

  function closeKeeping() {
    for (const line of result.lines) cart.add(line, line.qty);
    for (const o of result.orders) void cancelOrder(api, o.kind, o.id).catch(() => undefined);
    setResult(null);
  }

  if (cancelled) {
    return (
      <section className="checkout" aria-labelledby="checkout-result-title">
        <h2 id="checkout-result-title">Order cancelled</h2>
        {cancelled.refund > 0 || cancelled.points > 0 ? (
          <>
            {cancelled.refund > 0 ? (
              <p>
                {formatMoney(cancelled.refund)} is on its way back to the M-Pesa number that paid (a
                3% transaction fee applies).
              </p>
            ) : null}
            {cancelled.points > 0 ? (
              <p>{cancelled.points} points returned to your account.</p>
            ) : null}
          </>
        ) : (
          <p>Nothing had been paid yet — no refund due.</p>
        )}
        <Button onClick={() => setResult(null)}>Done</Button>
      </section>
    );
  }

  const title =
    phase === 'paid'
      ? 'Order placed!'
      : phase === 'failed'
        ? 'Order not placed'
        : 'Complete your payment';
  return (
    <section className="checkout" aria-labelledby="checkout-result-title">
      <h2 id="checkout-result-title">
        {phase === 'waiting' ? <Icon name="card" decorative /> : null} {title}
      </h2>
      <p>Order {result.labels.join(', ')}</p>
      {phase !== 'failed'
        ? result.payments.map((p, i) => (
            <PaymentLines key={p.id ?? i} payment={p} accountNote=" (your order ID)" />
          ))
        : null}
      {phase === 'waiting' ? (
        <>
          <p role="status">
            <Spinner label="Waiting" /> Waiting for payment confirmation — your order is placed the
            moment it lands.
          </p>
          <button
            type="button"
            className="tw-link"
            disabled={cancelling}
            onClick={() => void cancel()}
          >
            {cancelling ? 'Cancelling…' : 'Cancel this order (within 2 minutes of placing)'}
          </button>
        </>
      ) : null}
      {phase === 'failed' ? (
        <>
          <p>
            The payment prompt wasn’t completed, so the order wasn’t placed. Nothing was taken
            {result.paidInPoints ? ' — your points are untouched' : ''}. Send it again, or close and
            these stay in your cart.
          </p>
          {retryIds.length > 0 ? (
            <Button busy={resending} busyText="Sending…" onClick={() => void sendAgain()}>
              Send the prompt again
            </Button>
          ) : null}
        </>
      ) : null}
      {result.notPlaced.length > 0 ? (
        <div className="checkout-box" role="alert">
          {result.notPlaced.map((g) => (
            <p key={g.name}>
              <strong>Not placed: {g.name}</strong> — {g.message}
              {g.definite
                ? ' It stays in your cart.'
                : ' It stays in your cart; check out again and it will not be placed twice.'}
            </p>
          ))}
        </div>
      ) : null}
      {message ? (
        <p className="tw-error" role="alert">
          {message}
        </p>
      ) : null}
      <p className="tw-small">
        {phase === 'paid'
          ? `${result.deliver ? 'On its way.' : 'Ready for pickup.'} Track it in My orders.`
          : phase === 'failed'
            ? 'Nothing to track — the order was not placed.'
            : 'Unpaid orders are not processed. Track it in My orders.'}
      </p>
      {phase === 'paid' ? (
        <Button onClick={() => setResult(null)}>Done</Button>
      ) : phase === 'failed' ? (
        <Button variant="ghost" onClick={closeKeeping}>
          Close — keep these in my cart
        </Button>
      ) : (
        <Button variant="ghost" onClick={() => setResult(null)}>
          I'll finish paying — close
        </Button>
      )}
    </section>
  );
}
