import './till.css';
import { memo, useEffect, useMemo, useRef, useState } from 'react';
import { formatDateTime } from '../core/formats/date-time';
import { formatMoney } from '../core/formats/money';
import { Button } from '../core/widgets/button';
import { Spinner } from '../core/widgets/spinner';
import type { CheckoutContext } from './kiosk-api';
import { useOfflineSales, useSaleEngine, useTill } from './sale-engine-context';
import type { SaleOutcome } from './sale-engine-store';
import { phoneIsSendable } from './sale-engine';
import { phoneSearch } from './till-search';
import { TakePaymentSheet } from './take-payment-sheet';
import { toNumber } from './till-book';
import { TillAnnouncer } from './till-announcer';
import { useWhenNear } from './when-near';
import { TillStepper, type SaleLineProps } from './till-stepper';
import { plural } from './till-texts';

/** Product rows drawn at first; more follow as the list is scrolled. */
export const PRODUCT_PAGE = 30;

/** The phone layout's "New sale": banners, customer, products, checkout and the finished views. */
export function PhoneTill() {
  const { sale } = useSaleEngine();
  const { book } = useTill();
  const [paying, setPaying] = useState(false);
  // A finished sale closes the payment sheet; the next sale opens it afresh from Checkout.
  const finished = sale.finished !== null;
  useEffect(() => {
    if (finished) setPaying(false);
  }, [finished]);

  if (sale.finished) return <FinishedSale outcome={sale.finished} />;
  if (book.loading) {
    return (
      <div className="till-center">
        <Spinner label="Loading the till" />
      </div>
    );
  }
  return (
    <div className="till-phone">
      <TillAnnouncer />
      <QueueBanner />
      <HeldNotice />
      <StoredTime />
      <CustomerCard />
      <ProductList />
      {sale.amounts.units > 0 ? (
        <div className="till-checkout-bar">
          <span>{`${plural(sale.amounts.units, 'item')} · Subtotal ${formatMoney(sale.amounts.subtotal)}`}</span>
          <Button className="till-checkout" onClick={() => setPaying(true)}>
            Checkout
          </Button>
        </div>
      ) : null}
      {paying && sale.amounts.units > 0 ? (
        <TakePaymentSheet onClose={() => setPaying(false)} />
      ) : null}
    </div>
  );
}

function QueueBanner() {
  const { online, sync } = useTill();
  const { queue, syncing } = useOfflineSales();
  if (online && queue.length === 0) return null;
  return (
    <div
      className={`till-banner${online ? ' till-banner-online' : ' till-banner-offline'}`}
      role="status"
    >
      <span>
        {online ? 'Back online. ' : 'Offline — sales are saved and will sync automatically. '}
        {plural(queue.length, 'sale')} awaiting sync{syncing ? ' (syncing…)' : ''}.
      </span>
      {online && !syncing ? (
        <button type="button" className="till-link" onClick={sync}>
          Sync now
        </button>
      ) : null}
    </div>
  );
}

function HeldNotice() {
  const { held } = useOfflineSales();
  if (held.length === 0) return null;
  return (
    <p className="till-banner till-banner-warning" role="status">
      {`${plural(held.length, 'offline sale')} could not be posted — open the counter on a computer to review ${held.length === 1 ? 'it' : 'them'}.`}
    </p>
  );
}

function StoredTime() {
  const { online, book } = useTill();
  if (online || !book.data) return null;
  return (
    <p className="till-note">{`Prices and stock as of ${formatDateTime(book.data.takenAt)}.`}</p>
  );
}

function CustomerCard() {
  const { engine, sale } = useSaleEngine();
  const { phone } = sale.draft;
  const { lookup } = sale;
  return (
    <section className="till-card" aria-label="Customer">
      <label className="till-label">
        Customer phone (optional — for points &amp; claimed deals)
        <span className="till-inline">
          <input
            type="tel"
            value={phone}
            placeholder="+2547…"
            onChange={(event) => engine.setPhone(event.target.value)}
          />
          <Button
            variant="ghost"
            className="till-lookup"
            disabled={!phoneIsSendable(phone)}
            busy={lookup.status === 'loading'}
            onClick={() => void engine.lookUp()}
          >
            Look up
          </Button>
        </span>
      </label>
      {lookup.status === 'failed' ? (
        <p className="till-error" role="alert">
          {lookup.message}
        </p>
      ) : null}
      {lookup.status === 'found' ? <LookupAnswer context={lookup.context} /> : null}
    </section>
  );
}

function LookupAnswer({ context }: { context: CheckoutContext }) {
  if (!context.consumer) {
    return (
      <p className="till-note">No customer found for that number — sale proceeds without points.</p>
    );
  }
  const deals = context.claimedDeals ?? [];
  const redemptions = context.pendingRedemptions ?? [];
  const redeemed = redemptions.reduce((sum, r) => sum + toNumber(r.kesValue), 0);
  return (
    <div className="till-customer" role="status">
      <strong>{context.consumer.fullName}</strong>
      {deals.length > 0 ? (
        <>
          <ul className="till-deals">
            {deals.map((deal) => (
              <li key={deal.claimId}>{`${deal.title} · −${formatMoney(deal.discount)}`}</li>
            ))}
          </ul>
          <p className="till-note">Applied automatically to matching items.</p>
        </>
      ) : (
        <p className="till-note">No claimed deals.</p>
      )}
      {redemptions.length > 0 ? (
        <p className="till-note">
          {`${plural(redemptions.length, 'point redemption')} · −${formatMoney(redeemed)} applied at checkout`}
        </p>
      ) : null}
    </div>
  );
}

function ProductList() {
  const { engine, sale } = useSaleEngine();
  const { book } = useTill();
  const [search, setSearch] = useState('');
  const rows = useMemo(() => book.data?.rows ?? [], [book.data]);
  const matches = useMemo(
    () => (search.trim() === '' ? rows : phoneSearch(rows, search)),
    [rows, search],
  );
  const [shown, setShown] = useState(PRODUCT_PAGE);
  useEffect(() => setShown(PRODUCT_PAGE), [search, rows]);

  const quantities = useMemo(
    () => new Map(sale.draft.cart.map((e) => [e.key, e.qty])),
    [sale.draft.cart],
  );

  return (
    <section className="till-products" aria-label="Products">
      <h2>Products</h2>
      <input
        type="search"
        className="till-search"
        value={search}
        placeholder="🔍 Search products…"
        aria-label="Search products"
        onChange={(event) => setSearch(event.target.value)}
      />
      {rows.length === 0 ? (
        <p className="till-empty">No in-stock products. Add them in the Inventory tab.</p>
      ) : matches.length === 0 ? (
        <p className="till-empty">No products match your search.</p>
      ) : (
        <ul className="till-lines">
          {matches.slice(0, shown).map((line) => (
            <ProductRow
              key={line.key}
              line={line}
              qty={quantities.get(line.key) ?? 0}
              available={engine.available(line.key)}
              engine={engine}
            />
          ))}
        </ul>
      )}
      {matches.length > shown ? (
        <MoreRows
          remaining={matches.length - shown}
          onMore={() => setShown((n) => n + PRODUCT_PAGE)}
        />
      ) : null}
    </section>
  );
}

/** Draws the next rows when the end of the list scrolls into view, or on a press. */
function MoreRows({ remaining, onMore }: { remaining: number; onMore: () => void }) {
  const button = useRef<HTMLButtonElement>(null);
  useWhenNear(button, onMore, []);
  return (
    <button ref={button} type="button" className="till-more" onClick={onMore}>
      {`Show more (${remaining} left)`}
    </button>
  );
}

const ProductRow = memo(function ProductRow({ line, qty, available, engine }: SaleLineProps) {
  return (
    <li className="till-line">
      <div className="till-line-text">
        <span className="till-line-name">{line.name}</span>
        <span className="till-line-meta">{`${formatMoney(line.price)} · ${available} in stock`}</span>
      </div>
      {qty > 0 ? (
        <TillStepper
          line={line}
          qty={qty}
          available={available}
          engine={engine}
          className="till-stepper"
          grouped
        />
      ) : (
        <button
          type="button"
          className="till-add"
          aria-label={`Add ${line.name}`}
          disabled={available <= 0}
          onClick={() => engine.add(line.key)}
        >
          Add
        </button>
      )}
    </li>
  );
});

function FinishedSale({ outcome }: { outcome: SaleOutcome }) {
  const { engine } = useSaleEngine();
  const { queue } = useOfflineSales();
  const result = outcome.result;
  return (
    <div className="till-finished" role="status">
      {outcome.kind === 'recorded' && result ? (
        <>
          <h2>Sale recorded</h2>
          <p className="till-finished-total">{formatMoney(result.total)}</p>
          {toNumber(result.discountTotal) > 0 ? (
            <p>{`−${formatMoney(result.discountTotal)} deals & redemptions applied`}</p>
          ) : null}
          {toNumber(result.debtAmount) > 0 ? (
            <p>{`${formatMoney(result.debtAmount)} recorded as debt`}</p>
          ) : null}
          <p>{`+${toNumber(result.pointsAwarded)} points awarded`}</p>
        </>
      ) : (
        <>
          <h2>Saved offline</h2>
          <p>
            The sale is queued and will sync when you&apos;re back online. Points &amp; redemptions
            issue then.
          </p>
          <p>{`${plural(queue.length, 'sale')} awaiting sync`}</p>
        </>
      )}
      <Button onClick={() => engine.dismissFinished()}>New sale</Button>
    </div>
  );
}
