import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useMemo, useRef, useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import { invalidateKeys } from '../../core/api/query';
import { formatMoney, toAmount } from '../../core/formats/money';
import { outletCategoryOf, useOutletCategories } from '../../core/formats/outlet-label';
import { useSession } from '../../core/session/session-context';
import { Button } from '../../core/widgets/button';
import { Field } from '../../core/widgets/field';
import { Icon } from '../../core/widgets/icon';
import { TextInput } from '../../core/widgets/text-input';
import { useConsumerProfile } from '../consumer-api';
import { nearMeOn } from '../location-rules';
import { DeliveryAddressPicker, type DeliveryPlace } from './address-picker';
import { BuyerDocuments, useDocumentNeeds } from './buyer-documents';
import { useCart, useCheckoutState } from './cart-context';
import { CartLineList } from './cart-lines';
import {
  checkoutEnabled,
  computeTotals,
  firstPayment,
  groupLines,
  minimumDeposit,
  NO_FEES,
  type HqMode,
  type OutletPay,
  type PaymentChoice,
  type Provider,
} from './cart-rules';
import {
  checkoutKeys,
  createDeliveryGroup,
  findRetailer,
  productRecord,
  useInstallmentsConfig,
  useTransactionFees,
  type Retailer,
} from './checkout-api';
import { planOrders, placeOrders, CHECKOUT_FAILED } from './checkout-placing';
import { useDeliveryQuotes } from './checkout-quotes';
import { OutOfRangeOutlet } from './out-of-range';
import { PaymentMethodPicker } from './payment-method-picker';
import './cart.css';
import { NumberInput } from '../../core/widgets/number-input';

const BLOCKED_TEXT =
  'One of these is priced in points. Buy it on its own to pay with points — together, this basket is paid in cash.';

function Radio<V extends string>({
  label,
  value,
  options,
  onChange,
}: {
  label: string;
  value: V;
  options: ReadonlyArray<[V, string]>;
  onChange: (v: V) => void;
}) {
  return (
    <div className="checkout-chips" role="radiogroup" aria-label={label}>
      {options.map(([v, text]) => (
        <button
          key={v}
          type="button"
          role="radio"
          aria-checked={value === v}
          className="checkout-chip"
          onClick={() => onChange(v)}
        >
          {text}
        </button>
      ))}
    </div>
  );
}

/** Fills in what checkout needs to know about each line from the platform's record. */
function useLineRecords() {
  const api = useApiClient();
  const cart = useCart();
  // Lines already asked about in this view, so each product is looked up once.
  const lookedUp = useRef(new Set<string>()).current;
  useEffect(() => {
    for (const line of cart.lines) {
      if (line.buyerRequirementIds !== undefined || lookedUp.has(line.key)) continue;
      lookedUp.add(line.key);
      productRecord(api, line.id)
        .then((record) => {
          const price = toAmount((record as { price?: number | string | null }).price ?? NaN);
          cart.annotate(line.key, {
            buyerRequirementIds: Array.isArray(record.buyerRequirementIds)
              ? record.buyerRequirementIds
              : [],
            // A line from a chat carries the sender's figure; the platform's price is the truth.
            ...(Number.isFinite(price) && price > 0 && !line.variantId && !line.addOnOf
              ? { price }
              : {}),
          });
        })
        .catch(() => cart.annotate(line.key, { buyerRequirementIds: [] }));
    }
  }, [api, cart, lookedUp]);
}

export function CheckoutForm() {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const cart = useCart();
  const { keys, setResult } = useCheckoutState();
  const { profile: sessionProfile } = useSession();
  const profile = useConsumerProfile().data as
    | (ReturnType<typeof useConsumerProfile>['data'] & {
        homeNeighborhood?: { id: string } | null;
        homeAddress?: string | null;
      })
    | undefined;
  const categories = useOutletCategories();
  const rates = useTransactionFees() ?? NO_FEES;
  useLineRecords();

  const [deliver, setDeliver] = useState(true);
  const [place, setPlace] = useState<DeliveryPlace>({ zone: '', address: '', pin: null });
  const [retailerCode, setRetailerCode] = useState('');
  const [retailer, setRetailer] = useState<Retailer | null>(null);
  const [retailerMiss, setRetailerMiss] = useState(false);
  const [hqMode, setHqMode] = useState<HqMode>('stk');
  const [provider, setProvider] = useState<Provider>('mpesa');
  const [outletPay, setOutletPay] = useState<OutletPay>('mpesa');
  const [phone, setPhone] = useState((sessionProfile?.phone as string | undefined) ?? '');
  const [choice, setChoice] = useState<PaymentChoice>({
    payWith: 'mpesa',
    provider: 'mpesa',
    cash: 0,
  });
  const [installmentOn, setInstallmentOn] = useState(false);
  const [deposit, setDeposit] = useState('');
  const [documents, setDocuments] = useState<Record<string, string[]>>({});
  const [documentNote, setDocumentNote] = useState('');
  const [accepted, setAccepted] = useState<Set<string>>(new Set());
  const [placing, setPlacing] = useState(false);
  const [error, setError] = useState('');

  // The profile's area (and home address when "Near me" is off) while nothing is typed.
  const seeded = useRef(false);
  useEffect(() => {
    if (seeded.current || !profile) return;
    seeded.current = true;
    setPlace((p) => {
      if (p.zone !== '' || p.address !== '') return p;
      if (nearMeOn()) return { ...p, zone: profile.neighborhood?.id ?? '' };
      return {
        ...p,
        zone: profile.homeNeighborhood?.id ?? profile.neighborhood?.id ?? '',
        address: profile.homeAddress ?? '',
      };
    });
  }, [profile]);

  const groups = useMemo(() => groupLines(cart.lines), [cart.lines]);
  const quotes = useDeliveryQuotes(groups, deliver, place.zone);
  // The accepted long-haul choices are reset after every run of the quotes.
  const quoteRun = JSON.stringify(quotes.outlets);
  useEffect(() => setAccepted(new Set()), [quoteRun]);
  const needs = useDocumentNeeds(groups.outlets);
  const hasHq = groups.hqLines.length > 0;
  const hasIntl = groups.international.length > 0;
  const outletFees = Object.fromEntries(
    Object.entries(quotes.outlets).map(([id, q]) => [
      id,
      accepted.has(id) ? toAmount(q.serviceability?.longHaul?.deliveryFee) : q.fee,
    ]),
  );
  const base = {
    lines: cart.lines,
    groups,
    deliver,
    hqQuote: quotes.hq.quote,
    outletFees,
    combined: quotes.combined,
    rates,
    hqMode,
    provider,
    outletPay,
  };
  // Instalments depend on the total without them; the points basket on whether they are on.
  const plain = computeTotals({ ...base, choice, installment: false });
  const instalments = useInstallmentsConfig(cart.installmentEligible).data;
  const minOrder = toAmount(instalments?.minOrderValue);
  const offered =
    cart.installmentEligible &&
    groups.orderCount === 1 &&
    choice.payWith === 'mpesa' &&
    plain.total > 0 &&
    plain.total >= minOrder;
  const instalmentChosen = offered && installmentOn;
  const totals = computeTotals({ ...base, choice, installment: instalmentChosen });
  const terms = cart.installmentTerms ?? { percent: 30, days: 30 };
  const depositMin = minimumDeposit(totals.total, terms.percent);
  const first = firstPayment(deposit, depositMin);

  const outOfRange = groups.outlets.filter((g) => quotes.outlets[g.kioskId]?.serviceability);
  const pickerShown = (totals.pointsPrice !== null || totals.pointsBlocked || hasHq) && !hasIntl;
  const cashBlock =
    hasHq &&
    (hasIntl || choice.payWith !== 'points' || (totals.payingInPoints && totals.nonGoods > 0));
  const outletBlock =
    groups.outlets.length > 0 && !(totals.payingInPoints && totals.nonGoods === 0);
  const documentsMissing = needs.some((n) => (documents[n.kioskId] ?? []).length === 0);

  const enabled =
    !placing &&
    checkoutEnabled({
      hasLines: cart.lines.length > 0,
      documentsMissing,
      internationalWithPickup: hasIntl && !deliver,
      unacceptedOutOfRange: outOfRange.some((g) => !accepted.has(g.kioskId)),
      deliver,
      zone: place.zone,
      address: place.address,
      hasHq,
      retailerFound: retailer !== null,
      instalmentValid: !instalmentChosen || first <= totals.total,
      quotesReady: quotes.ready,
    });

  async function lookUpRetailer() {
    setRetailerMiss(false);
    try {
      setRetailer(await findRetailer(api, retailerCode.trim()));
    } catch {
      setRetailer(null);
      setRetailerMiss(true);
    }
  }

  async function checkout() {
    setPlacing(true);
    setError('');
    try {
      let deliveryGroupId: string | null = null;
      if (deliver && quotes.combined?.consolidated && quotes.combinedBody) {
        try {
          deliveryGroupId = (await createDeliveryGroup(api, quotes.combinedBody)).id;
        } catch {
          deliveryGroupId = null;
        }
      }
      const orders = planOrders(groups, {
        deliver,
        zone: place.zone,
        address: place.address,
        pin: place.pin,
        retailerId: retailer?.id ?? null,
        hqMode: hasHq ? hqMode : 'stk',
        provider: hasHq ? provider : outletPay === 'card' ? provider : outletPay,
        outletCard: !hasHq && outletPay === 'card',
        phone,
        choice,
        payingInPoints: totals.payingInPoints,
        installment: instalmentChosen ? { firstPayment: first } : null,
        deliveryGroupId,
        outOfRange: new Set(outOfRange.map((g) => g.kioskId)),
        longHaulAccepted: accepted,
        documents,
        documentNote,
      });
      const outcome = await placeOrders(api, orders, keys);
      if (outcome.placed.length > 0) {
        void invalidateKeys(queryClient, [checkoutKeys.orders, checkoutKeys.hqOrders]);
      }
      if (outcome.placed.length === 0) {
        setError(outcome.failed?.message ?? CHECKOUT_FAILED);
        return;
      }
      const placedKeys = new Set(outcome.placed.flatMap((p) => p.lineKeys));
      const placedLines = cart.lines.filter((l) => placedKeys.has(l.key));
      setResult({
        labels: outcome.placed.map((p) => p.label),
        payments: outcome.placed.flatMap((p) => (p.payment ? [p.payment] : [])),
        orders: outcome.placed.map((p) => ({ id: p.id, kind: p.kind })),
        paidInPoints: totals.payingInPoints,
        deliver,
        phone,
        lines: placedLines.map(({ key: _key, ...line }) => line),
        notPlaced: outcome.failed
          ? [
              {
                name: outcome.failed.name,
                message: outcome.failed.message,
                definite: outcome.failed.definite,
              },
            ]
          : [],
      });
      // Placed groups leave the cart; a group that failed stays in it for another try.
      for (const key of placedKeys) cart.remove(key);
    } catch (failure) {
      setError(errorMessage(failure, CHECKOUT_FAILED));
    } finally {
      setPlacing(false);
    }
  }

  const pending = (state: string | undefined, fee: number) =>
    state === 'ready' ? formatMoney(fee) : '…';
  const struck = totals.combinedOn ? 'checkout-struck' : undefined;
  const categoryName = (c: unknown) =>
    outletCategoryOf(c as Parameters<typeof outletCategoryOf>[0], categories).name;
  const quoteFailed =
    deliver &&
    (quotes.hq.state === 'failed' ||
      Object.values(quotes.outlets).some((q) => q.state === 'failed'));

  let buttonText: React.ReactNode;
  if (placing) buttonText = 'Placing…';
  else if (instalmentChosen) buttonText = `Book & pay deposit · ${formatMoney(first)}`;
  else if (totals.payingInPoints) {
    buttonText = (
      <>
        Checkout · <Icon name="star" decorative /> {totals.pointsPrice} pts
        {totals.nonGoods > 0 ? ` + ${formatMoney(totals.nonGoods)}` : ''}
      </>
    );
  } else buttonText = `Checkout · ${formatMoney(totals.buttonAmount)}`;

  return (
    <div className="checkout">
      <CartLineList />

      <section className="checkout-section">
        <h3>Fulfilment</h3>
        <Radio
          label="Fulfilment"
          value={deliver ? 'deliver' : 'pickup'}
          options={[
            ['deliver', 'Deliver to me'],
            ['pickup', 'Pickup'],
          ]}
          onChange={(v) => setDeliver(v === 'deliver')}
        />
      </section>

      {deliver ? <DeliveryAddressPicker value={place} onChange={setPlace} /> : null}
      {deliver
        ? outOfRange.map((g) => (
            <OutOfRangeOutlet
              key={g.kioskId}
              group={g}
              zone={place.zone}
              serviceability={quotes.outlets[g.kioskId].serviceability!}
              accepted={accepted.has(g.kioskId)}
              onAccept={(on) =>
                setAccepted((s) => {
                  const next = new Set(s);
                  if (on) next.add(g.kioskId);
                  else next.delete(g.kioskId);
                  return next;
                })
              }
            />
          ))
        : null}

      {!deliver && hasHq ? (
        <Field label="Partner pickup retailer code">
          <div className="checkout-row">
            <TextInput
              value={retailerCode}
              placeholder="KSK-…"
              onChange={(e) => {
                setRetailerCode(e.target.value.toUpperCase());
                setRetailer(null);
                setRetailerMiss(false);
              }}
            />
            <Button
              variant="ghost"
              icon={retailer ? 'check' : undefined}
              disabled={retailerCode.trim() === ''}
              onClick={() => void lookUpRetailer()}
            >
              Find
            </Button>
          </div>
          {retailer ? <p className="tw-small">{retailer.name}</p> : null}
          {retailerMiss ? (
            <p className="tw-error" role="alert">
              No retailer found for that code
            </p>
          ) : null}
        </Field>
      ) : null}

      {pickerShown ? (
        <PaymentMethodPicker
          total={totals.pickerTotal}
          cardOffered={false}
          pointsPrice={totals.pointsBasket ? totals.pointsPrice : null}
          pointsExpiresAt={
            cart.lines
              .map((l) => l.pointsOffer?.expiresAt)
              .filter((d): d is string => !!d)
              .sort()[0]
          }
          blockedText={totals.pointsBlocked ? BLOCKED_TEXT : null}
          onChange={setChoice}
        />
      ) : null}
      {totals.payingInPoints && totals.nonGoods > 0 ? (
        <p className="tw-small">
          The points cover the goods. Delivery ({formatMoney(totals.nonGoods)}) is paid by mobile
          money <strong>first</strong> — your {totals.pointsPrice} points are only taken once that
          payment lands.
        </p>
      ) : null}

      {cashBlock ? (
        <section className="checkout-section">
          <h3>How to pay the cash part</h3>
          <Radio
            label="How to pay the cash part"
            value={hqMode}
            options={[
              ['stk', '📱 Mobile Money'],
              ['paybill', '🏦 Paybill'],
              ['card', '💳 Card'],
            ]}
            onChange={setHqMode}
          />
          {hqMode === 'stk' ? (
            <>
              <Radio
                label="Mobile money provider"
                value={provider}
                options={[
                  ['mpesa', '📗 M-Pesa'],
                  ['airtel', '📕 Airtel Money'],
                ]}
                onChange={setProvider}
              />
              <PhoneField phone={phone} onChange={setPhone} />
            </>
          ) : null}
          {hqMode === 'paybill' ? (
            <p className="tw-small">
              The paybill number and your order ID (account) are shown after you place the order.
            </p>
          ) : null}
        </section>
      ) : null}

      {outletBlock ? (
        <section className="checkout-section">
          <h3>
            {hasHq
              ? 'Retailer order payment'
              : totals.payingInPoints
                ? 'How you’ll pay the delivery'
                : 'How you’ll pay'}
          </h3>
          {hasHq ? null : (
            <>
              <Radio
                label="How you’ll pay"
                value={outletPay}
                options={[
                  ['mpesa', '📗 M-Pesa'],
                  ['airtel', '📕 Airtel Money'],
                  ['card', '💳 Card'],
                ]}
                onChange={(v) => {
                  setOutletPay(v);
                  if (v !== 'card') setProvider(v);
                }}
              />
              {outletPay === 'card' ? (
                <p className="tw-small">You'll enter card details after placing the order.</p>
              ) : (
                <PhoneField phone={phone} onChange={setPhone} />
              )}
            </>
          )}
          {hasHq ? <PhoneField phone={phone} onChange={setPhone} /> : null}
          {!deliver ? (
            <p className="tw-small">
              Paid now, collected later — show the outlet your pickup code and they hand it straight
              over.
            </p>
          ) : null}
        </section>
      ) : null}

      {offered ? (
        <section className="checkout-section checkout-box">
          <label className="tw-check">
            <input
              type="checkbox"
              checked={installmentOn}
              onChange={(e) => {
                setInstallmentOn(e.target.checked);
                if (e.target.checked && deposit === '') setDeposit(String(depositMin));
              }}
            />
            Ruvasi — pay in bits
          </label>
          <p className="tw-small">
            Pay at least {formatMoney(depositMin)} now and clear the rest in any amounts within{' '}
            {terms.days} days. Your order is booked and held, and ships once it is fully paid.
          </p>
          {installmentOn ? (
            <>
              <Field label={`Pay now (minimum ${formatMoney(depositMin)})`}>
                <NumberInput
                  kind="money"
                  min={depositMin}
                  max={totals.total}
                  value={deposit}
                  onText={setDeposit}
                />
              </Field>
              <p className="checkout-row">
                <span>Balance after this payment</span>
                <strong>{formatMoney(Math.max(0, totals.total - first))}</strong>
              </p>
              {first > totals.total ? (
                <p className="tw-error" role="alert">
                  Enter between {formatMoney(depositMin)} and {formatMoney(totals.total)}.
                </p>
              ) : null}
              <p className="tw-small">
                Each payment after this one is at least{' '}
                {formatMoney(toAmount(instalments?.minPayment) || 100)} (or whatever clears the
                balance). You get {instalments?.graceDays ?? 3} extra days after the deadline before
                the order is cancelled. Cancel and you get your money back less the transaction fees
                charged to receive and to refund it.
              </p>
            </>
          ) : null}
        </section>
      ) : cart.installmentEligible &&
        groups.orderCount === 1 &&
        minOrder > 0 &&
        plain.total < minOrder ? (
        <p className="tw-small">
          Ruvasi starts at {formatMoney(minOrder)} — add {formatMoney(minOrder - plain.total)} more
          to pay this basket off in bits.
        </p>
      ) : cart.installmentEligible && groups.orderCount > 1 ? (
        <p className="tw-small">
          Ruvasi is available on these items, but this basket is split across {groups.orderCount}{' '}
          separate orders. Check them out one at a time to pay in bits.
        </p>
      ) : null}

      {needs.length > 0 ? (
        <BuyerDocuments
          needs={needs}
          documents={documents}
          onChange={(kioskId, urls) => setDocuments((d) => ({ ...d, [kioskId]: urls }))}
          note={documentNote}
          onNote={setDocumentNote}
        />
      ) : null}

      <section className="checkout-section" aria-label="Summary">
        <p className="checkout-row">
          <span>Items ({cart.count})</span>
          <span>
            {totals.payingInPoints ? (
              <>
                <Icon name="star" decorative /> {totals.pointsPrice} pts
              </>
            ) : (
              formatMoney(cart.total)
            )}
          </span>
        </p>
        {deliver && hasHq ? (
          <p className="checkout-row">
            <span>Delivery — local</span>
            <span className={struck}>{pending(quotes.hq.state, totals.fe)}</span>
          </p>
        ) : null}
        {totals.intl > 0 ? (
          <p className="checkout-row">
            <span>
              <Icon name="globe" decorative /> Delivery — international
            </span>
            <span>{formatMoney(totals.intl)}</span>
          </p>
        ) : null}
        {deliver && hasHq && totals.intl > 0 ? (
          <p className="checkout-row">
            <span>Total delivery</span>
            <span>
              {formatMoney((totals.combinedOn ? totals.delivery : totals.fe) + totals.intl)}
            </span>
          </p>
        ) : null}
        {deliver
          ? groups.outlets.map((g) => (
              <p key={g.kioskId} className="checkout-row">
                <span>
                  Delivery — {g.name} · {categoryName(g.outletCategory)}
                </span>
                <span className={struck}>
                  {pending(quotes.outlets[g.kioskId]?.state, outletFees[g.kioskId] ?? 0)}
                </span>
              </p>
            ))
          : null}
        {totals.combinedOn && quotes.combined ? (
          <div className="checkout-box">
            <p className="checkout-row">
              <strong>Combined delivery — one rider</strong>
              <strong>{formatMoney(totals.delivery)}</strong>
            </p>
            <p className="tw-small">
              Your orders arrive together (ETAs within {quotes.combined.etaWindowMinutes} min) —
              saving {formatMoney(quotes.combined.savings)} vs separate deliveries.
            </p>
          </div>
        ) : null}
        {deliver && quotes.combined && !quotes.combined.consolidated ? (
          <p className="tw-small">
            These orders come from places too far apart to share one rider without delaying you —
            each is delivered separately at its own fee.
          </p>
        ) : null}
        {totals.transaction > 0 ? (
          <p className="checkout-row">
            <span>{totals.transactionLabel} transaction cost</span>
            <span>{formatMoney(totals.transaction)}</span>
          </p>
        ) : null}
        {totals.rounding !== 0 ? (
          <p className="checkout-row">
            <span>Rounding</span>
            <span>
              {totals.rounding > 0 ? '+' : '−'}
              {formatMoney(Math.abs(totals.rounding))}
            </span>
          </p>
        ) : null}
        {totals.payingInPoints ? (
          <p className="checkout-row checkout-total">
            <span>To pay now</span>
            <span>
              {totals.nonGoods > 0 ? (
                <>
                  {formatMoney(totals.nonGoods)} + <Icon name="star" decorative />{' '}
                  {totals.pointsPrice}
                </>
              ) : (
                <>
                  <Icon name="star" decorative /> {totals.pointsPrice} pts
                </>
              )}
            </span>
          </p>
        ) : (
          <p className="checkout-row checkout-total">
            <span>Total</span>
            <span>{formatMoney(totals.total)}</span>
          </p>
        )}
      </section>

      {quoteFailed ? (
        <div className="checkout-row" role="alert">
          <span className="tw-error">
            A delivery fee could not be worked out, so the total is not known yet.
          </span>
          <Button variant="ghost" icon="retry" onClick={quotes.retry}>
            Retry
          </Button>
        </div>
      ) : null}
      {error ? (
        <p className="tw-error" role="alert">
          {error}
        </p>
      ) : null}
      <Button disabled={!enabled} aria-busy={placing || undefined} onClick={() => void checkout()}>
        {buttonText}
      </Button>
    </div>
  );
}

function PhoneField({ phone, onChange }: { phone: string; onChange: (p: string) => void }) {
  return (
    <Field
      label="Mobile money number for the payment prompt"
      hint="The prompt is sent to this number — edit it to pay with a different line."
    >
      <TextInput type="tel" value={phone} onChange={(e) => onChange(e.target.value)} />
    </Field>
  );
}
