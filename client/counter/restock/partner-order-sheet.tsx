import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import { invalidateKeys } from '../../core/api/query';
import { useSubmissionKey } from '../../core/api/submission-key';
import { formatDate, formatDateTime, formatLongDay, toDate } from '../../core/formats/date-time';
import { formatMoney, toAmount } from '../../core/formats/money';
import { Button } from '../../core/widgets/button';
import { Field } from '../../core/widgets/field';
import { Segmented } from '../../core/widgets/segmented';
import { Spinner } from '../../core/widgets/spinner';
import { TextInput } from '../../core/widgets/text-input';
import {
  PAY_ORDER_KEYS,
  payHqOrder,
  useCancelHqOrder,
  useRestockCredit,
  useWallet,
  type CancelAnswer,
  type PartnerOrder,
  type PayBody,
  type PaymentAnswer,
} from '../restock-api';
import { PaymentDetails, usePaymentStatus } from './payment-follow-up';
import { WalletLine, useIsKioskOwner } from './restock-cart';
import {
  ORDER_STEPS,
  cancelSecondsLeft,
  orderItemsTotal,
  partnerOrderTotal,
  round2,
  stepsLit,
  type PayMode,
} from './restock-rules';

const num = (value: unknown) => {
  const n = toAmount(value as number);
  return Number.isFinite(n) ? n : 0;
};

const DELIVERED = new Set(['at_kiosk', 'delivered', 'completed']);
const ON_THE_WAY = new Set(['placed', 'processing', 'dispatched']);

function etaText(eta: string | null | undefined): string {
  const date = toDate(eta);
  return date
    ? date.toLocaleString(undefined, {
        weekday: 'short',
        day: 'numeric',
        month: 'short',
        hour: '2-digit',
        minute: '2-digit',
      })
    : '';
}

/** One partner stock order: its progress, amounts, payment and the 2-minute cancel. */
export function PartnerOrderSheet({ order }: { order: PartnerOrder }) {
  const cancelled = order.status === 'cancelled';
  const lit = stepsLit(order.status);
  const delivery = num(order.deliveryFee);
  return (
    <div className="rs-view">
      {cancelled ? (
        <p>This order was cancelled.</p>
      ) : (
        <ol className="rs-steps">
          {ORDER_STEPS.map((step, index) => (
            <li key={step} className={index < lit ? 'is-lit' : undefined}>
              {step}
            </li>
          ))}
        </ol>
      )}
      {ON_THE_WAY.has(order.status) ? (
        <p>
          {order.eta
            ? `Estimated arrival ${etaText(order.eta)}`
            : order.dispatchSlotDate
              ? `Arrives with the ${formatLongDay(order.dispatchSlotDate)} dispatch run`
              : 'Arrival estimate available once an agent takes the delivery.'}
        </p>
      ) : null}
      {order.status === 'dispatched' && order.deliveryPin ? (
        <div className="rs-note">
          <span>Delivery PIN — give it to the rider only once the goods are in your hands</span>
          <span className="rs-pin">{order.deliveryPin}</span>
        </div>
      ) : null}
      {DELIVERED.has(order.status) ? (
        <p>Delivered to your outlet{order.eta ? ` · ${etaText(order.eta)}` : ''}.</p>
      ) : null}
      <dl className="rs-summary">
        <dt>Placed</dt>
        <dd>{formatDateTime(order.at)}</dd>
        <dt>Deliver to</dt>
        <dd>{order.deliveryAddress || order.destNeighborhood?.name || '—'}</dd>
        <dt>Payment</dt>
        <dd>{(order.paymentMethod ?? '—').toUpperCase()}</dd>
        <dt>Delivery agent</dt>
        <dd>{order.agent?.code ?? '—'}</dd>
      </dl>
      <ul className="rs-list">
        {(order.items ?? []).map((item, index) => (
          <li key={item.id ?? index} className="rs-toggle">
            <span>
              {String(item.qty ?? 0)}× {item.inventory?.name || 'item'}
            </span>
            <span className="tw-small">{formatMoney(num(item.price) * num(item.qty))}</span>
          </li>
        ))}
      </ul>
      <dl className="rs-summary">
        <dt>Items</dt>
        <dd>{formatMoney(orderItemsTotal(order))}</dd>
        <dt>Delivery</dt>
        <dd>{delivery > 0 ? formatMoney(delivery) : "FREE — supplier's rider"}</dd>
        {num(order.handlingFee) > 0 ? (
          <>
            <dt>Handling</dt>
            <dd>{formatMoney(order.handlingFee)}</dd>
          </>
        ) : null}
        {num(order.transactionFee) > 0 ? (
          <>
            <dt>Transaction cost</dt>
            <dd>{formatMoney(order.transactionFee)}</dd>
          </>
        ) : null}
        <dt className="rs-total">Total</dt>
        <dd className="rs-total">{formatMoney(partnerOrderTotal(order))}</dd>
      </dl>
      {order.paid === false && !cancelled ? <PaySection order={order} /> : null}
      {!DELIVERED.has(order.status) && !cancelled ? <CancelSection order={order} /> : null}
    </div>
  );
}

function PaySection({ order }: { order: PartnerOrder }) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const owner = useIsKioskOwner();
  const wallet = useWallet();
  const creditQuery = useRestockCredit();
  const submission = useSubmissionKey();
  const [mode, setMode] = useState<PayMode>('stk');
  const [fromWallet, setFromWallet] = useState(false);
  const [onCredit, setOnCredit] = useState(false);
  const [pin, setPin] = useState('');
  const [sending, setSending] = useState(false);
  const [error, setError] = useState('');
  const [answer, setAnswer] = useState<PaymentAnswer | null>(null);
  const status = usePaymentStatus(order.id, answer !== null && answer.paid !== true);

  const total = partnerOrderTotal(order);
  // Wallet and credit pay the goods and delivery; no transaction fee falls on them.
  const base = round2(total - num(order.transactionFee));
  const available = num(wallet.data?.available);
  const credit = creditQuery.data;
  const canBorrow = num(credit?.canBorrow);
  const creditOffered = owner && credit?.available === true;
  const walletCovers = available >= base;
  const needsPin = (fromWallet && owner) || onCredit;

  if (answer) {
    const paid = answer.paid === true || status.data?.paid === true;
    const w = status.data?.wallet ?? answer.wallet;
    const c = status.data?.credit ?? answer.credit;
    return (
      <section className="rs-pay">
        <WalletLine
          wallet={w}
          paidText={(amount) => `${amount} paid from the retailer wallet.`}
          awaitingText={(amount) => `${amount} from the wallet awaits the admin's approval.`}
        />
        {c ? (
          <p>
            {c.drawn
              ? `Tawindo paid ${formatMoney(c.principal)} for this order. Repay by ${formatDate(c.dueAt)} — your sales go towards it automatically.`
              : `${formatMoney(c.principal)} of restock credit is held for this order — Tawindo pays it once the rest of the payment lands.`}
          </p>
        ) : null}
        {paid ? (
          <p className="rs-note rs-good">Payment received — the order is being prepared.</p>
        ) : (
          <>
            {answer.payment?.mode === 'card' && !answer.payment.paymentId ? null : (
              <PaymentDetails payment={answer.payment} onCharged={() => void status.refetch()} />
            )}
            <p className="rs-waiting" role="status">
              <Spinner size="small" /> Waiting for payment confirmation — the order moves the moment
              the money lands.
            </p>
            <Button variant="ghost" onClick={() => setAnswer(null)}>
              Choose another way to pay
            </Button>
          </>
        )}
      </section>
    );
  }

  const disabled = sending || (onCredit && canBorrow < base) || (needsPin && pin.length < 4);
  const pay = async () => {
    if (disabled) return;
    const body: PayBody = { payMode: mode };
    if (onCredit) {
      body.payWith = 'credit';
      body.pin = pin;
    } else if (fromWallet) {
      body.payWith = 'wallet';
      if (owner) body.pin = pin;
    }
    const key = submission.for(body);
    setSending(true);
    setError('');
    try {
      const result = await payHqOrder(api, order.id, body, key);
      submission.done();
      setPin('');
      void invalidateKeys(queryClient, PAY_ORDER_KEYS);
      setAnswer(result);
    } catch (failure) {
      setError(errorMessage(failure, 'Order failed'));
    } finally {
      setSending(false);
    }
  };

  return (
    <section className="rs-pay">
      <h3>Pay this order</h3>
      <p className="rs-total">{formatMoney(total)}</p>
      {order.placedByAdminId ? (
        <p className="tw-small">
          Tawindo prepared this order for your outlet. Pay it to get it moving — or cancel it if you
          did not ask for it.
        </p>
      ) : null}
      {!onCredit ? (
        <Segmented
          role="radio"
          label="How to pay"
          value={mode}
          onChange={setMode}
          options={[
            { value: 'stk', label: 'M-Pesa prompt' },
            { value: 'paybill', label: 'Pay Bill' },
            { value: 'card', label: 'Card' },
          ]}
        />
      ) : null}
      {walletCovers && !onCredit ? (
        <label className="rs-toggle">
          <input
            type="checkbox"
            checked={fromWallet}
            onChange={(event) => setFromWallet(event.target.checked)}
          />
          <span>Pay it all from the retailer wallet ({formatMoney(available)} available)</span>
          {!owner ? <span className="tw-small">The owner will be asked to approve it.</span> : null}
        </label>
      ) : null}
      {creditOffered ? (
        <>
          <label className="rs-toggle">
            <input
              type="checkbox"
              checked={onCredit}
              onChange={(event) => {
                setOnCredit(event.target.checked);
                if (event.target.checked) setFromWallet(false);
              }}
            />
            <span>Put it on restock credit ({formatMoney(canBorrow)} available)</span>
          </label>
          <p className="tw-small">
            {canBorrow < base
              ? `Not enough credit left for this order — ${formatMoney(round2(base - canBorrow))} short.`
              : `Repay within ${credit?.maxDays ?? 0} days; your sales go towards it automatically.`}
          </p>
        </>
      ) : null}
      {needsPin ? (
        <Field label="Your account PIN">
          <TextInput
            type="password"
            inputMode="numeric"
            autoComplete="off"
            maxLength={6}
            value={pin}
            onChange={(event) => setPin(event.target.value.replace(/\D/g, '').slice(0, 6))}
          />
        </Field>
      ) : null}
      {error ? (
        <p className="rs-error" role="alert">
          {error}
        </p>
      ) : null}
      <Button disabled={disabled} busy={sending} busyText="Sending…" onClick={() => void pay()}>
        {onCredit ? 'Put it on credit' : fromWallet ? 'Pay from the wallet' : 'Pay now'}
      </Button>
    </section>
  );
}

/** Re-renders every second while `on`, for a countdown. */
function useNow(on: boolean): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!on) return undefined;
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [on]);
  return now;
}

function CancelSection({ order }: { order: PartnerOrder }) {
  const cancel = useCancelHqOrder();
  const [done, setDone] = useState<CancelAnswer | null>(null);
  const placed = order.status === 'placed';
  const now = useNow(placed && done === null);
  const left = placed ? cancelSecondsLeft(order.at, now) : 0;
  const percent = order.cancelFeePercent;
  if (done) {
    return (
      <p className="rs-note">
        Order cancelled.{' '}
        {num(done.refund) > 0
          ? `${formatMoney(done.refund)} refunded to your retailer wallet (after the ${formatMoney(done.fee)} fee).`
          : 'Nothing had been paid yet — no refund due.'}
      </p>
    );
  }
  return (
    <section className="rs-pay">
      <p className="tw-small">
        {left > 0
          ? `Cancellable for ${left}s more — refunds go to the retailer wallet less ${
              percent !== undefined && percent !== null
                ? `a ${num(percent)}% transaction fee`
                : 'the transaction fee'
            }.`
          : `Cancellation unavailable — ${
              placed
                ? 'The 2-minute cancel window has passed.'
                : 'The order has started processing.'
            }`}
      </p>
      {cancel.error ? (
        <p className="rs-error" role="alert">
          {errorMessage(cancel.error, 'Order failed')}
        </p>
      ) : null}
      <Button
        variant="danger"
        disabled={left <= 0}
        busy={cancel.isPending}
        busyText="Cancelling…"
        onClick={() => cancel.mutate(order.id, { onSuccess: setDone })}
      >
        Cancel order
      </Button>
    </section>
  );
}
