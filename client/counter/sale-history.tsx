import './till.css';
import { useState } from 'react';
import { useCachedList } from '../core/api/query';
import { errorMessage } from '../core/api/api-error';
import { formatDateTime, toDate } from '../core/formats/date-time';
import { formatMoney } from '../core/formats/money';
import { Button } from '../core/widgets/button';
import { Sheet } from '../core/widgets/sheet';
import { Spinner } from '../core/widgets/spinner';
import { useOnline } from '../core/startup/connectivity';
import { kioskKeys, SALE_HISTORY_QUERY, type SaleResult } from './kiosk-api';
import { toNumber } from './till-book';

const WHEN = new Intl.DateTimeFormat('en-KE', {
  weekday: 'short',
  day: 'numeric',
  month: 'short',
  hour: '2-digit',
  minute: '2-digit',
});

function sellerName(sale: SaleResult, fallback: string): string {
  const name = sale.soldBy?.fullName || fallback;
  const username = sale.soldBy?.consumerProfile?.username;
  return username ? `${name} (@${username})` : name;
}

/** "M-Pesa KES 200 + cash KES 300", else the method, else "—". */
export function paymentText(sale: SaleResult): string {
  const parts = (sale.paymentsBreakdown ?? [])
    .filter((p) => toNumber(p.amount) > 0)
    .map((p) => `${p.method === 'mpesa' ? 'M-Pesa' : p.method} ${formatMoney(p.amount)}`);
  if (parts.length > 0) return parts.join(' + ');
  if (sale.paymentMethod) return sale.paymentMethod === 'mpesa' ? 'M-Pesa' : sale.paymentMethod;
  return '—';
}

function itemName(item: NonNullable<SaleResult['items']>[number]): string {
  return item.localProduct?.name || item.batch?.product?.name || 'Item';
}

/** The 30 latest sales of the counter, each opening its detail. */
export function SaleHistory() {
  const online = useOnline();
  const sales = useCachedList<SaleResult>(kioskKeys.sales, '/kiosk/sales', SALE_HISTORY_QUERY);
  const [open, setOpen] = useState<SaleResult | null>(null);

  if (sales.isPending) {
    if (!online)
      return <p className="till-empty">The sale history shows when you are back online.</p>;
    return (
      <div className="till-center">
        <Spinner label="Loading the sales" />
      </div>
    );
  }
  if (sales.isError) {
    return (
      <div className="till-empty">
        <p role="alert">{errorMessage(sales.error)}</p>
        <Button variant="ghost" onClick={() => void sales.refetch()}>
          Retry
        </Button>
      </div>
    );
  }
  const list = sales.data.data ?? [];
  if (list.length === 0) return <p className="till-empty">No sales recorded yet.</p>;
  return (
    <>
      <ul className="till-history">
        {list.map((sale) => (
          <li key={sale.id}>
            <button type="button" className="till-history-row" onClick={() => setOpen(sale)}>
              <span className="till-history-main">
                <strong>{formatMoney(sale.total)}</strong>
                <span>
                  {formatDateTime(sale.createdAt)}
                  {sale.customerPhone ? ` · ${sale.customerPhone}` : ''}
                </span>
                {sale.soldBy ? <span>{`by ${sellerName(sale, 'team member')}`}</span> : null}
              </span>
              <span className="till-history-side">
                <span>{`+${toNumber(sale.pointsAwarded)} pts`}</span>
                {toNumber(sale.debtAmount) > 0 ? (
                  <span className="till-debt">{`${formatMoney(sale.debtAmount)} debt`}</span>
                ) : null}
                <span className="till-link">Details ›</span>
              </span>
            </button>
          </li>
        ))}
      </ul>
      {open ? <SaleDetail sale={open} onClose={() => setOpen(null)} /> : null}
    </>
  );
}

function SaleDetail({ sale, onClose }: { sale: SaleResult; onClose: () => void }) {
  const when = toDate(sale.createdAt);
  const customer = [sale.customerName, sale.customerPhone].filter(Boolean).join(' · ');
  const items = sale.items ?? [];
  const subtotal = sale.subtotal ?? sale.total;
  return (
    <Sheet title={`Sale · ${formatMoney(sale.total)}`} onClose={onClose} className="till-sheet">
      <dl className="till-detail">
        <dt>When</dt>
        <dd>{when ? WHEN.format(when) : '—'}</dd>
        <dt>Payment</dt>
        <dd>{paymentText(sale)}</dd>
        {customer ? (
          <>
            <dt>Customer</dt>
            <dd>{customer}</dd>
          </>
        ) : null}
        <dt>Rung up by</dt>
        <dd>{sellerName(sale, 'Team member')}</dd>
      </dl>
      {items.length === 0 ? (
        <p className="till-note">Item details are not available for this sale.</p>
      ) : (
        <ul className="till-detail-items">
          {items.map((item) => (
            <li key={item.id}>
              <span>{`${item.qty}× ${itemName(item)}`}</span>
              <span className="till-line-meta">{`@ ${formatMoney(item.unitPrice)}`}</span>
              <span>{formatMoney(toNumber(item.unitPrice) * item.qty)}</span>
            </li>
          ))}
        </ul>
      )}
      <dl className="till-detail till-detail-sums">
        <dt>Subtotal</dt>
        <dd>{formatMoney(subtotal)}</dd>
        {toNumber(sale.discountTotal) > 0 ? (
          <>
            <dt>Deals &amp; redemptions</dt>
            <dd>{`−${formatMoney(sale.discountTotal)}`}</dd>
          </>
        ) : null}
        <dt>Total</dt>
        <dd>{formatMoney(sale.total)}</dd>
        {toNumber(sale.debtAmount) > 0 ? (
          <>
            <dt>Sold on credit</dt>
            <dd>{formatMoney(sale.debtAmount)}</dd>
          </>
        ) : null}
        <dt>Points awarded</dt>
        <dd>{`+${toNumber(sale.pointsAwarded)}`}</dd>
      </dl>
    </Sheet>
  );
}
