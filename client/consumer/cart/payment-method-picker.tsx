import { useEffect, useRef, useState } from 'react';
import { useCachedGet } from '../../core/api/query';
import { formatDate } from '../../core/formats/date-time';
import { formatMoney, toAmount } from '../../core/formats/money';
import type { PointsCard } from '../consumer-api';
import { checkoutKeys } from './checkout-api';
import {
  cashFor,
  pointsState,
  type PayWith,
  type PaymentChoice,
  type Provider,
} from './cart-rules';
import './cart.css';

export interface PaymentMethodPickerProps {
  /** In KES. */
  total: number;
  cardOffered: boolean;
  pointsPrice?: number | null;
  pointsExpiresAt?: string | null;
  blockedText?: string | null;
  onChange: (choice: PaymentChoice) => void;
}

/** Mobile money, card, points or a split of points and mobile money; reports every change. */
export function PaymentMethodPicker({
  total,
  cardOffered,
  pointsPrice = null,
  pointsExpiresAt,
  blockedText,
  onChange,
}: PaymentMethodPickerProps) {
  const points = useCachedGet<PointsCard>(checkoutKeys.points, '/consumer/points').data;
  const balance = Math.max(0, Math.floor(toAmount(points?.balance)));
  const kesValue = toAmount(points?.kesValue);
  const state = pointsState(balance, kesValue, total, pointsPrice);
  const [payWith, setPayWith] = useState<PayWith>('mpesa');
  const [provider, setProvider] = useState<Provider>('mpesa');
  const [used, setUsed] = useState(0);
  const blocked = !!blockedText;

  // A choice that became impossible (the basket changed) falls back to mobile money.
  const effective: PayWith =
    (payWith === 'points' && (!state.enough || blocked)) ||
    (payWith === 'split' && (blocked || pointsPrice !== null || state.splitMax === 0)) ||
    (payWith === 'card' && !cardOffered)
      ? 'mpesa'
      : payWith;
  const splitPoints = Math.min(Math.max(used, 1), state.splitMax);
  const cash = cashFor(effective, total, splitPoints, state.kesPerPoint);

  const report = useRef(onChange);
  useEffect(() => {
    report.current = onChange;
  }, [onChange]);
  useEffect(() => {
    report.current({
      payWith: effective,
      provider,
      ...(effective === 'split' ? { pointsUsed: splitPoints } : {}),
      cash,
    });
  }, [effective, provider, splitPoints, cash]);

  const choose = (next: PayWith) => {
    setPayWith(next);
    if (next === 'split' && used === 0) setUsed(state.splitMax);
  };
  const option = (value: PayWith, title: string, text: string, disabled = false) => (
    <button
      type="button"
      role="radio"
      aria-checked={effective === value}
      disabled={disabled}
      className="checkout-chip"
      onClick={() => choose(value)}
    >
      {title}
      <small>{text}</small>
    </button>
  );
  const pointsText = state.enough
    ? pointsPrice !== null
      ? `This item is priced in points${pointsExpiresAt ? ` until ${formatDate(pointsExpiresAt)}` : ''} — pay the ${pointsPrice} in full, or pay in cash`
      : `Use ${state.needed} points`
    : `Not enough points — you have ${balance}, this needs ${Number.isFinite(state.needed) ? state.needed : '—'}`;

  return (
    <section className="checkout-section" aria-labelledby="payment-method-heading">
      <h3 id="payment-method-heading">Payment Method</h3>
      <div className="checkout-chips" role="radiogroup" aria-label="Payment Method">
        {option('mpesa', 'Mobile Money', `Pay ${formatMoney(total)} via M-Pesa or Airtel Money`)}
        {cardOffered ? option('card', 'Card', `Pay ${formatMoney(total)} by card`) : null}
        {blocked
          ? null
          : option(
              'points',
              pointsPrice !== null ? `Buy with ${pointsPrice} points` : 'Points',
              pointsText,
              !state.enough,
            )}
        {blocked || pointsPrice !== null
          ? null
          : option(
              'split',
              'Points + Mobile Money',
              'Split payment',
              balance === 0 || state.kesPerPoint === 0,
            )}
      </div>
      {blocked ? <p className="tw-small">{blockedText}</p> : null}
      {effective === 'mpesa' || effective === 'split' ? (
        <div className="checkout-chips" role="radiogroup" aria-label="Mobile money provider">
          {(['mpesa', 'airtel'] as const).map((p) => (
            <button
              key={p}
              type="button"
              role="radio"
              aria-checked={provider === p}
              className="checkout-chip"
              onClick={() => setProvider(p)}
            >
              {p === 'mpesa' ? 'M-Pesa' : 'Airtel Money'}
            </button>
          ))}
        </div>
      ) : null}
      {effective === 'split' ? (
        <div>
          <label>
            Points: {splitPoints}
            <input
              type="range"
              min={1}
              max={state.splitMax}
              value={splitPoints}
              onChange={(e) => setUsed(Number(e.target.value))}
            />
          </label>
          <p className="checkout-row">
            <span>Cash to pay:</span> <strong>{formatMoney(cash)}</strong>
          </p>
        </div>
      ) : null}
    </section>
  );
}
