import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef, useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import { cachedGet, invalidateKeys } from '../../core/api/query';
import { useSubmissionKey } from '../../core/api/submission-key';
import { useCurrency } from '../../core/formats/currency';
import { toAmount } from '../../core/formats/money';
import { QrScanner } from '../../core/identity/qr-scanner';
import { CardCheckoutPanel } from '../../core/payments/card-checkout-panel';
import { FavouriteButton } from '../../core/payments/favourites';
import { ShareButton } from '../../core/payments/share-sheet';
import { openOutside } from '../../core/startup/open-outside';
import { FormError } from '../../core/session/form-parts';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { Icon } from '../../core/widgets/icon';
import { Segmented } from '../../core/widgets/segmented';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { Field } from '../../core/widgets/field';
import { TextInput } from '../../core/widgets/text-input';
import { DeliveryAddressPicker, type DeliveryPlace } from '../cart/address-picker';
import type { PaymentChoice } from '../cart/cart-rules';
import { POLL_MS } from '../cart/payment-wait';
import { PaymentMethodPicker } from '../cart/payment-method-picker';
import { CauseSheet } from '../causes/cause-sheet';
import { InviteSheet } from '../invite-sheet';
import {
  branchPlace,
  codeFromScan,
  dealDiscount,
  dealOrderPhase,
  dealPoints,
  fulfilmentOf,
  fulfilmentText,
  orderButtonText,
  paymentInstruction,
  retailerCode,
  type Deal,
  type DealOrderPhase,
} from './deal-rules';
import {
  claimDeal,
  findRetailerByCode,
  listOf,
  placeDealOrder,
  quoteDealOrder,
  readDealOrder,
  shopKeys,
  type DealOrder,
  type DealQuote,
  type NearbyRetailer,
  type Retailer,
} from './shop-api';
import { useShopPosition } from './shop-position';
import './shop.css';

export interface DealSheetProps {
  deal: Deal;
  onClose: () => void;
  onBrowseAll?: () => void;
  onTrack?: () => void;
}

/** A deal: its price and saving, how it is taken, and the buttons that take it. */
export function DealSheet({ deal, onClose, onBrowseAll, onTrack }: DealSheetProps) {
  const api = useApiClient();
  const { price } = useCurrency();
  const taking = useDealTaking(deal, onTrack);
  const [cause, setCause] = useState(false);
  const image = api.resolveMediaUrl(deal.imageUrl);
  const ways = fulfilmentOf(deal);
  return (
    <Sheet
      title={deal.title}
      onClose={onClose}
      action={<FavouriteButton target={{ kind: 'deal', id: deal.id }} />}
      className="shop-sheet"
    >
      <div className="shop-deal-picture">
        {image ? <img src={image} alt="" /> : <Icon name="gift" decorative />}
      </div>
      <p>
        <strong className="shop-price">{price(deal.dealPrice)}</strong>
        <DealSaving deal={deal} />
      </p>
      <div className="shop-chips">
        {deal.dealPartner?.name ? <span className="shop-chip">{deal.dealPartner.name}</span> : null}
        {deal.category?.name ? <span className="shop-chip">{deal.category.name}</span> : null}
        {deal.cause ? (
          <button
            type="button"
            className="shop-chip is-cause"
            title="This deal donates to a cause on every delivered order"
            onClick={() => setCause(true)}
          >
            Supports {deal.cause.name}
            {deal.causeAmount ? ` · ${price(deal.causeAmount)}/order` : ''}
          </button>
        ) : null}
      </div>
      <p>{fulfilmentText(deal)}</p>
      <div className="shop-footer">
        {ways.claim ? (
          <Button disabled={taking.claimed} onClick={() => taking.open('claim')}>
            {taking.claimed ? 'Claimed — collect at your retailer' : 'Claim deal'}
          </Button>
        ) : null}
        {ways.delivery ? (
          <Button variant={ways.claim ? 'ghost' : 'primary'} onClick={() => taking.open('order')}>
            Order for delivery
          </Button>
        ) : null}
        <Button
          variant="ghost"
          icon="users"
          title="Invite a friend to this deal"
          onClick={() => taking.open('invite')}
        >
          Invite
        </Button>
        <ShareButton target={{ kind: 'deal', name: deal.title, id: deal.id }} />
        {onBrowseAll ? (
          <Button variant="ghost" onClick={onBrowseAll}>
            Browse all deals
          </Button>
        ) : null}
        <Button variant="ghost" onClick={onClose}>
          Close
        </Button>
      </div>
      {taking.sheet}
      {cause && deal.cause ? (
        <CauseSheet causeId={deal.cause.id} onClose={() => setCause(false)} />
      ) : null}
    </Sheet>
  );
}

/** The price's saving and the points a deal earns, after its price. */
export function DealSaving({ deal }: { deal: Deal }) {
  const { price } = useCurrency();
  const d = dealDiscount(deal);
  const points = dealPoints(deal);
  return (
    <>
      {d > 0 ? (
        <>
          {' '}
          <s className="tw-small">{price(deal.originalPrice)}</s>{' '}
          <span className="shop-chip is-discount">-{d}%</span>
        </>
      ) : null}
      {points > 0 ? <span className="shop-chip is-points">+{points} pts</span> : null}
    </>
  );
}

type TakingSheet = 'claim' | 'order' | 'invite';

/**
 * The ways to take a deal that open a sheet: claiming it at a retailer, ordering it for delivery
 * and inviting a friend. `sheet` is the open one, for the caller to place.
 */
export function useDealTaking(deal: Deal, onTrack?: () => void) {
  const [claimed, setClaimed] = useState(false);
  const [open, setOpen] = useState<TakingSheet | null>(null);
  const close = () => setOpen(null);
  const sheet =
    open === 'claim' ? (
      <RetailerPicker
        deal={deal}
        onClose={close}
        onClaimed={() => {
          setClaimed(true);
          close();
        }}
      />
    ) : open === 'order' ? (
      <DealDeliverySheet deal={deal} onClose={close} onTrack={onTrack} />
    ) : open === 'invite' ? (
      <InviteSheet type="deal" refId={deal.id} title={deal.title} onClose={close} />
    ) : null;
  return { claimed, open: setOpen, sheet };
}

type PickWay = 'nearby' | 'code' | 'scan';

/** Picks the retailer a deal is claimed at (nearby, by code or by its QR), then claims it. */
export function RetailerPicker({
  deal,
  onClose,
  onClaimed,
}: {
  deal: Deal;
  onClose: () => void;
  onClaimed: () => void;
}) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const [way, setWay] = useState<PickWay>('nearby');
  const [chosen, setChosen] = useState<Retailer | null>(null);
  const claim = useMutation({
    mutationFn: (kioskId: string) => claimDeal(api, { dealId: deal.id, kioskId }),
    onSuccess: async () => {
      await invalidateKeys(queryClient, [shopKeys.deals, shopKeys.dealClaims]);
      onClaimed();
    },
  });
  return (
    <Sheet title={`Claim — ${deal.title}`} onClose={onClose}>
      {chosen ? (
        <div className="shop-chosen">
          <p>
            <strong>{chosen.name}</strong> <span className="tw-small">{chosen.code}</span>{' '}
            <button type="button" className="consumer-link" onClick={() => setChosen(null)}>
              Change
            </button>
          </p>
          {/* A refused claim says nothing: the button can be pressed again. */}
          <Button
            busy={claim.isPending}
            busyText="Claiming…"
            onClick={() => claim.mutate(chosen.id)}
          >
            Claim deal at {chosen.name}
          </Button>
        </div>
      ) : (
        <>
          <p>Pick the retailer you&apos;ll claim this deal from:</p>
          <Segmented
            options={[
              { value: 'nearby', label: 'Nearby' },
              { value: 'code', label: 'Code' },
              { value: 'scan', label: 'Scan' },
            ]}
            value={way}
            onChange={setWay}
            label="How to find the retailer"
            role="tab"
          />
          {way === 'nearby' ? <NearbyRetailers onPick={setChosen} /> : null}
          {way === 'code' ? <RetailerByCode onPick={setChosen} /> : null}
          {way === 'scan' ? <RetailerByScan onPick={setChosen} /> : null}
        </>
      )}
    </Sheet>
  );
}

function NearbyRetailers({ onPick }: { onPick: (r: Retailer) => void }) {
  const api = useApiClient();
  const position = useShopPosition();
  const list = useQuery(
    cachedGet<unknown>(
      api,
      shopKeys.nearby(position?.lat ?? 0, position?.lng ?? 0),
      `/geo/nearby?type=kiosk&lat=${position?.lat ?? 0}&lng=${position?.lng ?? 0}&radiusKm=25&limit=20`,
      position !== null,
    ),
  );
  if (!position || list.isPending) return <Spinner />;
  const rows = listOf<NearbyRetailer>(list.data);
  if (rows.length === 0) return <EmptyText>No retailers found near you.</EmptyText>;
  return (
    <ul className="shop-rows">
      {rows.map((r) => (
        <li key={r.id}>
          <button
            type="button"
            className="shop-row-main"
            onClick={() => onPick({ id: r.id, name: r.name, code: r.code ?? '' })}
          >
            <span className="shop-row-text">
              <strong>{r.name}</strong>
              <span className="tw-small">{r.code}</span>
            </span>
            <span className="tw-small">{r.distanceKm} km</span>
          </button>
        </li>
      ))}
    </ul>
  );
}

/** Finds a retailer by its typed code ("KSK-…"). */
export function RetailerByCode({ onPick }: { onPick: (r: Retailer) => void }) {
  const api = useApiClient();
  const [code, setCode] = useState('');
  const [missing, setMissing] = useState(false);
  const [busy, setBusy] = useState(false);
  const find = async () => {
    const valid = retailerCode(code);
    setMissing(false);
    if (!valid) {
      setMissing(true);
      return;
    }
    setBusy(true);
    try {
      onPick(await findRetailerByCode(api, valid));
    } catch {
      setMissing(true);
    } finally {
      setBusy(false);
    }
  };
  return (
    <form
      className="shop-code-form"
      onSubmit={(e) => {
        e.preventDefault();
        void find();
      }}
    >
      <Field label="Retailer code">
        <TextInput
          value={code}
          placeholder="KSK-…"
          autoCapitalize="characters"
          onChange={(e) => setCode(e.target.value.toUpperCase())}
        />
      </Field>
      <Button type="submit" busy={busy} disabled={code.trim() === ''}>
        Find
      </Button>
      <FormError message={missing ? 'No retailer found' : ''} />
    </form>
  );
}

/** Finds a retailer by its scanned QR. */
export function RetailerByScan({ onPick }: { onPick: (r: Retailer) => void }) {
  const api = useApiClient();
  const [unknown, setUnknown] = useState(false);
  const [attempt, setAttempt] = useState(0);
  const onScan = (text: string) => {
    const code = codeFromScan(text);
    setUnknown(false);
    if (!code) {
      setUnknown(true);
      return;
    }
    findRetailerByCode(api, code).then(onPick, () => setUnknown(true));
  };
  return (
    <div>
      <QrScanner key={attempt} onScan={onScan} hint="Point the camera at the retailer QR." />
      {unknown ? (
        <>
          <FormError message="That QR is not a known retailer" />
          <Button variant="ghost" onClick={() => setAttempt((n) => n + 1)}>
            Scan again
          </Button>
        </>
      ) : null}
    </div>
  );
}

type Stage = 'form' | 'paying' | 'placed' | 'failed';

/** Orders a deal delivered: branch, area, quote, payment, then the wait for the payment. */
export function DealDeliverySheet({
  deal,
  onClose,
  onTrack,
}: {
  deal: Deal;
  onClose: () => void;
  onTrack?: () => void;
}) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const { kes } = useCurrency();
  const submission = useSubmissionKey();
  const branches = (deal.outlets ?? []).flatMap((o) => (o.outlet ? [o.outlet] : []));
  const [branch, setBranch] = useState<string | null>(
    branches.length === 1 ? branches[0].id : null,
  );
  const [place, setPlace] = useState<DeliveryPlace>({ zone: '', address: '', pin: null });
  const [quote, setQuote] = useState<DealQuote | null>(null);
  const [payment, setPayment] = useState<PaymentChoice | null>(null);
  const [stage, setStage] = useState<Stage>('form');
  const [order, setOrder] = useState<DealOrder | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const quoteRound = useRef(0);

  // A newer branch or area supersedes the answer to an older one.
  useEffect(() => {
    const round = ++quoteRound.current;
    setQuote(null);
    if (!branch || !place.zone) return;
    quoteDealOrder(api, deal.id, { outletId: branch, destNeighborhoodId: place.zone }).then(
      (answer) => {
        if (quoteRound.current === round) setQuote(answer);
      },
      () => undefined,
    );
  }, [api, deal.id, branch, place.zone]);

  const total = quote ? toAmount(quote.total) : 0;
  const place_ = useMutation({
    mutationFn: (body: Record<string, unknown>) =>
      placeDealOrder(api, { dealId: deal.id, body, key: submission.for(body) }),
    onSuccess: async (answer) => {
      submission.done();
      await invalidateKeys(queryClient, [shopKeys.deals, shopKeys.dealOrders, shopKeys.dealClaims]);
      setOrder(answer);
      const phase = dealOrderPhase(answer.status, answer.payment?.mode);
      setStage(phase === 'placed' ? 'placed' : phase === 'failed' ? 'failed' : 'paying');
    },
    onError: (e) => setError(errorMessage(e, 'Could not place the order')),
  });

  // Every 3 s while the payment is outstanding; a failed read is simply not yet paid.
  useEffect(() => {
    if (stage !== 'paying' || !order) return;
    let alive = true;
    const timer = setInterval(() => {
      readDealOrder(api, order.id).then(
        (answer) => {
          if (!alive) return;
          const phase: DealOrderPhase = dealOrderPhase(answer.status);
          if (phase === 'placed') setStage('placed');
          else if (phase === 'failed') {
            setFailure(answer.status);
            setStage('failed');
          }
        },
        () => undefined,
      );
    }, POLL_MS);
    return () => {
      alive = false;
      clearInterval(timer);
    };
  }, [api, order, stage]);

  const submit = () => {
    if (!branch || !place.zone || !quote || !payment) return;
    setError(null);
    const body: Record<string, unknown> = {
      outletId: branch,
      destNeighborhoodId: place.zone,
      provider: payment.provider,
      payWith: payment.payWith,
    };
    if (place.address.trim()) body.deliveryAddress = place.address.trim();
    if (place.pin) {
      body.destLat = place.pin.lat;
      body.destLng = place.pin.lng;
    }
    if (payment.payWith !== 'mpesa' && payment.pointsUsed !== undefined) {
      body.pointsUsed = payment.pointsUsed;
    }
    place_.mutate(body);
  };

  const title =
    stage === 'placed'
      ? 'Order placed!'
      : stage === 'paying'
        ? 'Complete your payment'
        : stage === 'failed'
          ? 'Payment not completed'
          : `Order — ${deal.title}`;

  return (
    <Sheet title={title} onClose={onClose} className="shop-sheet">
      {stage === 'form' ? (
        <>
          <h3>Which branch fulfils it?</h3>
          {branches.length === 0 ? (
            <EmptyText>No participating branches listed.</EmptyText>
          ) : (
            <div className="shop-branches" role="radiogroup" aria-label="Branch">
              {branches.map((b) => (
                <button
                  key={b.id}
                  type="button"
                  role="radio"
                  aria-checked={branch === b.id}
                  className="shop-branch"
                  onClick={() => setBranch(b.id)}
                >
                  <strong>{b.name}</strong>
                  <span className="tw-small">{branchPlace(b)}</span>
                </button>
              ))}
            </div>
          )}
          <h3>Deliver to</h3>
          <DeliveryAddressPicker value={place} onChange={setPlace} />
          {quote ? (
            <dl className="shop-quote">
              <dt>Deal price</dt>
              <dd>{kes(quote.dealPrice)}</dd>
              <dt>Delivery</dt>
              <dd>{toAmount(quote.deliveryFee) === 0 ? 'FREE' : kes(quote.deliveryFee)}</dd>
              <dt>Total</dt>
              <dd>
                <strong>{kes(quote.total)}</strong>
              </dd>
            </dl>
          ) : null}
          {branch && place.zone && quote ? (
            <PaymentMethodPicker total={total} cardOffered onChange={setPayment} />
          ) : null}
          <FormError message={error ?? ''} />
          <Button
            disabled={!branch || !place.zone || !quote || !payment}
            busy={place_.isPending}
            busyText="Placing order…"
            onClick={submit}
          >
            {orderButtonText({
              branch,
              zone: place.zone || null,
              total,
              payWith: payment?.payWith ?? 'mpesa',
              cash: payment?.cash ?? total,
              pointsUsed: payment?.pointsUsed,
            })}
          </Button>
        </>
      ) : null}
      {stage === 'paying' && order ? (
        <>
          <p>
            <strong>{order.code} — awaiting payment</strong>
          </p>
          <p>{paymentInstruction(order.payment)}</p>
          {order.payment?.mode === 'card' ? (
            order.payment.paymentId ? (
              <CardCheckoutPanel
                paymentId={order.payment.paymentId}
                amount={toAmount(order.payment.amount)}
                checkoutUrl={order.payment.checkoutUrl}
              />
            ) : order.payment.checkoutUrl ? (
              <button
                type="button"
                className="consumer-link"
                onClick={() => openOutside(order.payment!.checkoutUrl!)}
              >
                Open secure card checkout
              </button>
            ) : null
          ) : null}
          <p className="tw-small">
            <Spinner label="Waiting" size="small" /> Waiting for payment confirmation — your order
            is placed the moment it lands.
          </p>
          <Button variant="ghost" onClick={onClose}>
            I&apos;ll finish paying — close
          </Button>
        </>
      ) : null}
      {stage === 'failed' && order ? (
        <>
          <FormError
            message={`${order.code} — the payment was ${failure === 'cancelled' ? 'cancelled' : 'declined'}. Nothing was charged and the branch was not told.`}
          />
          <Button
            onClick={() => {
              setOrder(null);
              setFailure(null);
              setStage('form');
            }}
          >
            Try again
          </Button>
          <Button variant="ghost" onClick={onClose}>
            Close
          </Button>
        </>
      ) : null}
      {stage === 'placed' && order ? (
        <>
          <p>
            <strong>Order {order.code}</strong>
          </p>
          <p>
            Paid — the branch has been notified and will start preparing. You&apos;ll get a delivery
            PIN once it&apos;s packed.
          </p>
          {onTrack ? (
            <Button
              onClick={() => {
                onClose();
                onTrack();
              }}
            >
              Track order
            </Button>
          ) : null}
          <Button variant="ghost" onClick={onClose}>
            Done
          </Button>
        </>
      ) : null}
    </Sheet>
  );
}
