import { useState } from 'react';
import { formatMoney, toAmount } from '../../core/formats/money';
import { useAction } from '../../core/session/use-action';
import { Button } from '../../core/widgets/button';
import { Card } from '../../core/widgets/card';
import { EmptyText } from '../../core/widgets/empty-text';
import { Spinner } from '../../core/widgets/spinner';
import {
  useCancelDealOrder,
  useDeleteDealOrder,
  useDealOrders,
  type DealOrder,
} from './orders-api';
import { TrackingSheet } from './tracking-sheet';
import { DEAL_STEPS, dealStatusWord } from './tracking-rules';
import './orders.css';

const DELIVERY_CAPTION =
  'Delivery PIN — give it to the rider only when your order is in your hands';

/** "My orders": the deal deliveries with their progress, PIN, rider and tracking. */
export function OrdersView() {
  const deals = useDealOrders();
  const [tracking, setTracking] = useState<string | null>(null);
  if (deals.isPending) return <Spinner />;
  const list = deals.data?.data ?? [];
  if (list.length === 0) {
    return (
      <EmptyText icon="receipt">No orders yet. Browse outlets or the catalogue to order.</EmptyText>
    );
  }
  return (
    <div className="co-view">
      <section aria-label="Deal deliveries" className="co-view">
        <h3>Deal deliveries</h3>
        {list.map((order) => (
          <DealOrderCard key={order.id} order={order} onTrack={() => setTracking(order.id)} />
        ))}
      </section>
      {tracking ? <TrackingSheet id={tracking} onClose={() => setTracking(null)} /> : null}
    </div>
  );
}

function DealOrderCard({ order, onTrack }: { order: DealOrder; onTrack: () => void }) {
  const cancel = useCancelDealOrder();
  const remove = useDeleteDealOrder();
  const { busy, error, run } = useAction();
  const [confirmDelete, setConfirmDelete] = useState(false);
  const step = DEAL_STEPS.findIndex(([status]) => status === order.status);
  const withPin = (order.status === 'ready' || order.status === 'dispatched') && order.deliveryPin;
  const trackable = (order.status === 'ready' && !!order.agent) || order.status === 'dispatched';
  const finished = ['delivered', 'declined', 'cancelled'].includes(order.status);
  const fee = toAmount(order.deliveryFee);
  return (
    <Card className="co-card" aria-label={`Order ${order.code}`} role="group">
      <div className="co-row">
        <strong>{order.deal?.title}</strong>
        <span>{dealStatusWord(order.status)}</span>
      </div>
      <p className="co-muted">
        {order.code} · from {order.outlet?.name}
        {order.destNeighborhood?.name ? ` → ${order.destNeighborhood.name}` : ''}
      </p>
      {step >= 0 ? (
        <div>
          <div className="co-steps" aria-hidden>
            {DEAL_STEPS.map(([status], index) => (
              <span key={status} className={index <= step ? 'co-step-done' : undefined} />
            ))}
          </div>
          <p className="co-muted">{DEAL_STEPS[step][1]}</p>
        </div>
      ) : null}
      {withPin ? (
        <div className="co-pin">
          <span className="co-muted">{DELIVERY_CAPTION}</span>
          <strong>{order.deliveryPin}</strong>
        </div>
      ) : null}
      {order.agent && order.status !== 'delivered' ? (
        <p>
          {order.agent.vehicle?.silhouette ?? '🛵'} {order.agent.user?.fullName || 'Rider'} (
          {order.agent.code})
          {order.status === 'ready' ? ' is heading to the outlet' : ' has your order'}
        </p>
      ) : null}
      {trackable ? <Button onClick={onTrack}>🗺️ Track your rider live</Button> : null}
      <div className="co-row">
        <span className="co-muted">Delivery{fee > 0 ? ` · ${formatMoney(fee)}` : ''}</span>
        <strong>{formatMoney(order.total)}</strong>
      </div>
      {order.status === 'delivered' && (order.pointsAwarded ?? 0) > 0 ? (
        <p className="co-muted">Earned {order.pointsAwarded} points</p>
      ) : null}
      {order.status === 'pending_payment' ? (
        <Button
          variant="ghost"
          busy={busy === 'cancel'}
          onClick={() =>
            void run('cancel', () => cancel.mutateAsync(order.id).then(() => undefined))
          }
        >
          Cancel order
        </Button>
      ) : null}
      {finished ? (
        confirmDelete ? (
          <div className="co-view">
            <p>
              Delete this order from your account? This only removes it on your side — the outlet,
              delivery rider and Tawindo still keep the order details in their accounts.
            </p>
            <div className="co-row">
              <Button variant="ghost" onClick={() => setConfirmDelete(false)}>
                Keep it
              </Button>
              <Button
                variant="danger"
                busy={busy === 'delete'}
                busyText="…"
                onClick={() =>
                  void run('delete', () => remove.mutateAsync(order.id).then(() => undefined))
                }
              >
                Delete for me
              </Button>
            </div>
          </div>
        ) : (
          <button type="button" className="tw-link" onClick={() => setConfirmDelete(true)}>
            Delete from my orders
          </button>
        )
      ) : null}
      {error ? (
        <p className="co-muted" role="alert">
          {error}
        </p>
      ) : null}
    </Card>
  );
}
