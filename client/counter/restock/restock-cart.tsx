import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import { invalidateKeys } from '../../core/api/query';
import { useSubmissionKey } from '../../core/api/submission-key';
import { formatLongDay, formatDate } from '../../core/formats/date-time';
import { formatMoney, toAmount } from '../../core/formats/money';
import { useSession } from '../../core/session/session-context';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { Field } from '../../core/widgets/field';
import { Segmented } from '../../core/widgets/segmented';
import { Spinner } from '../../core/widgets/spinner';
import { TextInput } from '../../core/widgets/text-input';
import { useKioskNavigation } from '../kiosk-navigation';
import {
  PLACE_ORDER_KEYS,
  cartSignature,
  placeHqOrder,
  useCancelHqOrder,
  useDeliveryWindows,
  useRestockCart,
  useRestockCredit,
  useRestockQuote,
  useSetCartQuantity,
  useWallet,
  type CancelAnswer,
  type PaymentAnswer,
  type RestockCartLine,
} from '../restock-api';
import { useKioskTeam } from '../team-api';
import { PaymentDetails, usePaymentStatus } from './payment-follow-up';
import {
  cartFigures,
  creditPrefill,
  deliveryFeeWith,
  orderBase,
  placeBlocked,
  restockOrderBody,
  restockPayment,
  tiersText,
  walletPrefill,
  windowLabel,
  type DeliveryWindow,
  type PayMode,
} from './restock-rules';
import './restock.css';

const num = (value: unknown) => {
  const n = toAmount(value as number);
  return Number.isFinite(n) ? n : 0;
};

export function useIsKioskOwner(): boolean {
  const { profile } = useSession();
  return profile?.activeRole?.role === 'kiosk_owner';
}

/** Digits and one decimal point, as a money field keeps them. */
function typedMoney(text: string): string {
  return text.replace(/[^\d.]/g, '').replace(/(\..*)\./g, '$1');
}

function addDays(days: number): Date {
  return new Date(Date.now() + days * 24 * 60 * 60 * 1000);
}

/** "Partner stock cart": the team's cart, the quote, a dispatch run, payment and placing. */
export function RestockCartView() {
  const [placed, setPlaced] = useState<PaymentAnswer | null>(null);
  if (placed) return <OrderScreen answer={placed} onClose={() => setPlaced(null)} />;
  return <CartForm onPlaced={setPlaced} />;
}

function CartLineRow({ line, showAdder }: { line: RestockCartLine; showAdder: boolean }) {
  const { profile } = useSession();
  const setQty = useSetCartQuantity();
  const item = { inventoryId: line.inventory?.id ?? '', variantId: line.variant?.id };
  const name = line.inventory?.name ?? 'item';
  const adder =
    line.addedBy?.id && line.addedBy.id === profile?.id
      ? 'you'
      : line.addedBy?.fullName || 'a teammate';
  return (
    <li className="rs-line">
      {line.inventory?.imageUrl ? <img src={line.inventory.imageUrl} alt="" /> : null}
      <div className="rs-line-text">
        <strong>
          {name}
          {line.variantLabel ? ` · ${line.variantLabel}` : ''}
        </strong>
        <span>{formatMoney(line.price ?? line.inventory?.price)}</span>
        {showAdder ? <span className="tw-small">Added by {adder}</span> : null}
      </div>
      <div className="rs-stepper">
        <button
          type="button"
          aria-label={`One less ${name}`}
          disabled={setQty.isPending}
          onClick={() => setQty.mutate({ ...item, qty: line.qty - 1 })}
        >
          −
        </button>
        <span>{line.qty}</span>
        <button
          type="button"
          aria-label={`One more ${name}`}
          disabled={setQty.isPending}
          onClick={() => setQty.mutate({ ...item, qty: line.qty + 1 })}
        >
          +
        </button>
      </div>
    </li>
  );
}

function CartForm({ onPlaced }: { onPlaced: (answer: PaymentAnswer) => void }) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const nav = useKioskNavigation();
  const owner = useIsKioskOwner();
  const cart = useRestockCart();
  const team = useKioskTeam();
  const wallet = useWallet();
  const creditRecord = useRestockCredit();
  const lines = Array.isArray(cart.data) ? cart.data : [];
  const signature = cartSignature(lines);
  const quoteQuery = useRestockQuote(signature);
  const windowsQuery = useDeliveryWindows(signature);
  const submission = useSubmissionKey();

  const [windowId, setWindowId] = useState<string>('asap');
  const [walletOn, setWalletOn] = useState(false);
  const [walletTyped, setWalletTyped] = useState('');
  const [creditOn, setCreditOn] = useState(false);
  const [creditTyped, setCreditTyped] = useState('');
  const [payMode, setPayMode] = useState<PayMode>('stk');
  const [mpesaPhone, setMpesaPhone] = useState('');
  const [pin, setPin] = useState('');
  const [sending, setSending] = useState(false);
  const [error, setError] = useState('');

  if (cart.isLoading) return <Spinner />;
  if (lines.length === 0) {
    return (
      <div className="rs-view">
        <EmptyText icon="shopping-bag">
          The restock cart is empty. Anything you or your staff add shows up here.
        </EmptyText>
        <Button variant="ghost" onClick={() => nav.openTab('buy')}>
          Browse partner products
        </Button>
      </div>
    );
  }

  const quote = signature !== '' && quoteQuery.data ? quoteQuery.data : null;
  const figuresOfCart = cartFigures(lines);
  const free = quote?.freeDelivery;
  const windows =
    !free?.qualifies && Array.isArray(windowsQuery.data) ? windowsQuery.data.slice(0, 6) : [];
  const window: DeliveryWindow | null = windows.find((w) => windowKey(w) === windowId) ?? null;
  const T = orderBase(quote, figuresOfCart.total, window);
  const available = num(wallet.data?.available);
  const credit = creditRecord.data;
  const creditAllowed = owner && credit?.available === true;
  const canBorrow = num(credit?.canBorrow);
  const inputs = {
    total: T,
    quote,
    payMode,
    walletOn,
    walletTyped,
    walletAvailable: available,
    creditAllowed,
    creditOn,
    creditTyped,
    canBorrow,
  };
  const figures = restockPayment(inputs);
  const { wallet: W, credit: C, fee: F, grand: G, remainder: R } = figures;
  const feeName = payMode === 'card' ? 'Card' : 'M-Pesa';
  const maxDays = credit?.maxDays ?? 0;
  const blocked = placeBlocked(figures, { sending, walletOn, creditOn, owner, pin });

  const place = async () => {
    if (blocked) return;
    const body = restockOrderBody(figures, { payMode, window, mpesaPhone, pin, owner });
    // One key per attempt: a retry after a lost answer replays the order rather than placing it again.
    const key = submission.for(body);
    setSending(true);
    setError('');
    try {
      const answer = await placeHqOrder(api, body, key);
      submission.done();
      setPin('');
      void invalidateKeys(queryClient, PLACE_ORDER_KEYS);
      onPlaced(answer);
    } catch (failure) {
      setError(errorMessage(failure, 'Order failed'));
    } finally {
      setSending(false);
    }
  };

  return (
    <div className="rs-view">
      <ul className="rs-lines">
        {lines.map((line) => (
          <CartLineRow
            key={line.id}
            line={line}
            showAdder={Array.isArray(team.data) && team.data.length > 1}
          />
        ))}
      </ul>

      {free ? (
        free.qualifies ? (
          <div className="rs-note rs-good">
            <strong>Free delivery from {free.supplierName}</strong>
            <span>
              Your order meets their {formatMoney(free.minOrder)} minimum — the supplier&apos;s own
              rider delivers it at no charge.
            </span>
          </div>
        ) : (
          <p className="rs-note">
            Add {formatMoney(free.gap)} more from {free.supplierName} for free delivery (minimum{' '}
            {formatMoney(free.minOrder)}).
          </p>
        )
      ) : null}

      {windows.length > 0 ? (
        <fieldset className="rs-windows">
          <legend>Delivery window</legend>
          <label>
            <input
              type="radio"
              name="rs-window"
              checked={window === null}
              onChange={() => setWindowId('asap')}
            />
            <span>As soon as possible</span>
            <span className="tw-small">normal delivery fee</span>
          </label>
          {windows.map((w) => (
            <label key={windowKey(w)}>
              <input
                type="radio"
                name="rs-window"
                checked={windowKey(w) === windowId}
                onChange={() => setWindowId(windowKey(w))}
              />
              <span>{windowLabel(w)}</span>
              <span className="tw-small">{w.warehouseName} dispatch run</span>
              <span className="tw-small">−{num(w.discountPercent)}% delivery</span>
            </label>
          ))}
          {window && quote ? (
            <p className="tw-small">
              Rides with the other outlets on this run — delivery{' '}
              {formatMoney(deliveryFeeWith(quote, window))} instead of{' '}
              {formatMoney(quote.deliveryFee)}.
            </p>
          ) : null}
        </fieldset>
      ) : null}

      <section className="rs-pay">
        {creditAllowed ? (
          <div className="rs-part">
            <label className="rs-toggle">
              <input
                type="checkbox"
                checked={creditOn}
                onChange={(event) => {
                  const on = event.target.checked;
                  setCreditOn(on);
                  if (on && creditTyped === '') setCreditTyped(creditPrefill(T, W, canBorrow));
                }}
              />
              <span>Restock on credit</span>
              <span className="tw-small">{formatMoney(canBorrow)} available</span>
            </label>
            {creditOn ? (
              <>
                <Field label={`Amount (max ${formatMoney(credit?.limit)})`}>
                  <TextInput
                    inputMode="decimal"
                    value={creditTyped}
                    onChange={(event) => setCreditTyped(typedMoney(event.target.value))}
                  />
                </Field>
                <p className="tw-small">
                  Tawindo pays the seller now. Repay within {maxDays} days —{' '}
                  {tiersText(credit?.tiers)}. Your sales on Tawindo go towards it automatically.
                </p>
              </>
            ) : null}
          </div>
        ) : null}
        {!creditOn && num(credit?.outstanding) > 0 ? (
          <p className={credit?.overdue ? 'rs-note rs-bad' : 'rs-note'}>
            {credit?.overdue ? '⚠ ' : ''}
            {formatMoney(credit?.outstanding)} of restock credit is out
            {credit?.overdue ? ' and overdue' : ''} — {formatMoney(credit?.payoffNow)} clears it
            today.
          </p>
        ) : null}

        <div className="rs-part">
          <label className="rs-toggle">
            <input
              type="checkbox"
              checked={walletOn}
              onChange={(event) => {
                const on = event.target.checked;
                setWalletOn(on);
                if (on && walletTyped === '') setWalletTyped(walletPrefill(T, available));
              }}
            />
            <span>Pay from retailer wallet</span>
            <span className="tw-small">{wallet.data ? formatMoney(available) : '…'} available</span>
          </label>
          {walletOn ? (
            <>
              <Field label={`Amount (max ${formatMoney(Math.min(available, T))})`}>
                <TextInput
                  inputMode="decimal"
                  value={walletTyped}
                  onChange={(event) => setWalletTyped(typedMoney(event.target.value))}
                />
              </Field>
              {!owner ? (
                <p className="tw-small">
                  The kiosk admin approves wallet payments — they&apos;ll be asked to confirm this
                  with their PIN.
                </p>
              ) : null}
            </>
          ) : null}
        </div>

        {owner && (W > 0 || C > 0) ? (
          <Field label="Account PIN">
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

        {R > 0 ? (
          <div className="rs-part">
            <p>{W > 0 || C > 0 ? `How to pay the remaining ${formatMoney(R)}` : 'How to pay'}</p>
            <Segmented
              role="radio"
              label="How to pay"
              value={payMode}
              onChange={setPayMode}
              options={[
                { value: 'stk', label: '📲 STK push' },
                { value: 'paybill', label: '🏦 Paybill' },
                { value: 'card', label: '💳 Card' },
              ]}
            />
            {payMode === 'stk' ? (
              <Field
                label="Different M-Pesa number (optional)"
                hint="Leave empty to use your account number."
              >
                <TextInput
                  type="tel"
                  value={mpesaPhone}
                  onChange={(event) => setMpesaPhone(event.target.value)}
                />
              </Field>
            ) : null}
          </div>
        ) : null}
      </section>

      <dl className="rs-summary">
        <dt>Items ({figuresOfCart.count})</dt>
        <dd>{formatMoney(figuresOfCart.total)}</dd>
        <dt>Delivery to my outlet</dt>
        <dd>{quote ? formatMoney(deliveryFeeWith(quote, window)) : '…'}</dd>
        {F > 0 ? (
          <>
            <dt>{feeName} transaction cost</dt>
            <dd>{formatMoney(F)}</dd>
          </>
        ) : null}
        {W > 0 ? (
          <>
            <dt>Retailer wallet</dt>
            <dd>−{formatMoney(W)}</dd>
          </>
        ) : null}
        {C > 0 ? (
          <>
            <dt>On credit</dt>
            <dd>−{formatMoney(C)}</dd>
          </>
        ) : null}
        {(W > 0 || C > 0) && R > 0 ? (
          <>
            <dt>{feeName}</dt>
            <dd>{formatMoney(R)}</dd>
          </>
        ) : null}
        <dt className="rs-total">Total</dt>
        <dd className="rs-total">{quote || !signature ? formatMoney(G) : '…'}</dd>
        {C > 0 ? (
          R > 0 ? (
            <>
              <dt>Credit is drawn once the rest is paid</dt>
              <dd>{maxDays} days from then</dd>
            </>
          ) : (
            <>
              <dt>Repay the credit by</dt>
              <dd>{formatLongDay(addDays(maxDays))}</dd>
            </>
          )
        ) : null}
      </dl>

      {error ? (
        <p className="rs-error" role="alert">
          {error}
        </p>
      ) : null}
      <Button disabled={blocked} busy={sending} busyText="Placing…" onClick={() => void place()}>
        {C > 0 && R === 0 ? 'Place order on credit' : 'Place stock order'}
      </Button>
    </div>
  );
}

function windowKey(w: DeliveryWindow): string {
  return `${w.slotId}@${w.date}`;
}

export function WalletLine({
  wallet,
  paidText,
  awaitingText,
}: {
  wallet: PaymentAnswer['wallet'];
  paidText: (amount: string) => string;
  awaitingText: (amount: string) => string;
}) {
  if (!wallet) return null;
  const amount = formatMoney(wallet.amount);
  if (wallet.status === 'paid') return <p>{paidText(amount)}</p>;
  if (wallet.status === 'awaiting_approval') return <p>{awaitingText(amount)}</p>;
  return null;
}

/** After placing: the parts of the payment, its follow-up and the 2-minute cancel. */
export function OrderScreen({ answer, onClose }: { answer: PaymentAnswer; onClose: () => void }) {
  const [cancelled, setCancelled] = useState<CancelAnswer | null>(null);
  const cancel = useCancelHqOrder();
  const status = usePaymentStatus(answer.id, !answer.paid && cancelled === null);
  const paid = answer.paid === true || status.data?.paid === true;
  const wallet = status.data?.wallet ?? answer.wallet;
  const credit = status.data?.credit ?? answer.credit;
  const code = answer.code ?? '';

  if (cancelled) {
    return (
      <div className="rs-view rs-placed">
        <h2>Order cancelled</h2>
        <p>Order {code}</p>
        <p>
          {num(cancelled.refund) > 0
            ? `${formatMoney(cancelled.refund)} refunded to your retailer wallet (after the ${formatMoney(cancelled.fee)} transaction fee).`
            : 'Nothing had been paid yet — no refund due.'}
        </p>
        <Button onClick={onClose}>Done</Button>
      </div>
    );
  }

  return (
    <div className="rs-view rs-placed">
      <h2>{paid ? 'Stock order placed!' : 'Complete your payment'}</h2>
      <p>Order {code}</p>
      <WalletLine
        wallet={wallet}
        paidText={(amount) => `${amount} paid from the kiosk wallet.`}
        awaitingText={(amount) =>
          `${amount} from the kiosk wallet awaits the admin's approval — they've been notified and will confirm with their PIN.`
        }
      />
      {credit ? (
        <div className="rs-note">
          {credit.drawn ? (
            <>
              <strong>Paid with restock credit</strong>
              <span>
                Tawindo paid {formatMoney(credit.principal)} for this order. Repay by{' '}
                {formatDate(credit.dueAt)}.
              </span>
            </>
          ) : (
            <>
              <strong>Restock credit is reserved</strong>
              <span>
                {formatMoney(credit.principal)} is held for this order. Tawindo pays it the moment
                the rest of the payment lands, and the {credit.maxDays} days to repay start from
                then.
              </span>
            </>
          )}
          <span className="tw-small">
            Your sales on Tawindo go towards it automatically — repay sooner and you pay less
            interest.
          </span>
        </div>
      ) : null}
      {!paid ? (
        <PaymentDetails payment={answer.payment} onCharged={() => void status.refetch()} />
      ) : null}
      {!paid ? (
        <p className="rs-waiting" role="status">
          <Spinner size="small" />{' '}
          {wallet?.status === 'awaiting_approval'
            ? 'Waiting for the admin to approve the wallet payment — the order is placed the moment the money is in.'
            : 'Waiting for payment confirmation — the order is placed the moment the money lands.'}
        </p>
      ) : null}
      <p>
        {paid
          ? 'Payment received — delivery to your outlet is on the way. Track it under Partner stock orders.'
          : 'Unpaid orders are not processed. Track it under Partner stock orders.'}
      </p>
      <Button variant={paid ? 'primary' : 'ghost'} onClick={onClose}>
        {paid ? 'Done' : "I'll finish paying — close"}
      </Button>
      {!paid ? (
        <>
          {cancel.error ? (
            <p className="rs-error" role="alert">
              {errorMessage(cancel.error, 'Order failed')}
            </p>
          ) : null}
          <Button
            variant="danger"
            busy={cancel.isPending}
            busyText="Cancelling…"
            onClick={() => cancel.mutate(answer.id, { onSuccess: setCancelled })}
          >
            Cancel this order (within 2 minutes of placing)
          </Button>
        </>
      ) : null}
    </div>
  );
}
