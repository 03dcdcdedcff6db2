import { useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { formatMoney, toAmount } from '../../core/formats/money';
import { downloadFile } from '../../core/payments/file-saving';
import { useAction } from '../../core/session/use-action';
import { Button } from '../../core/widgets/button';
import { Card } from '../../core/widgets/card';
import { EmptyText } from '../../core/widgets/empty-text';
import { Spinner } from '../../core/widgets/spinner';
import {
  useCancelDealOrder,
  useCancelOutletOrder,
  useCancelWarehouseOrder,
  useDealOrders,
  useDeleteDealOrder,
  useDeleteOutletOrder,
  useOrderPayment,
  useOutletOrders,
  usePromptAgain,
  useWarehouseOrders,
  type DealOrder,
  type OrderAgent,
  type OutletOrder,
  type WarehouseOrder,
} from './orders-api';
import {
  DELIVERY_PIN_CAPTION,
  OUTLET_STEPS,
  TRACK_LABEL,
  outletPinCaption,
  outletStatusWord,
  outletTrackButton,
  stepIndex,
  warehousePinCaption,
  warehouseSteps,
  warehouseTrackButton,
  type Steps,
  type TrackButton,
} from './order-rules';
import { TrackingSheet } from './tracking-sheet';
import { DEAL_STEPS, dealStatusWord, warehouseTotal } from './tracking-rules';
import './orders.css';
import { FormError } from '../../core/session/form-parts';

type Tracking = { id: string; base: string };

/** "My orders": warehouse orders, deal deliveries and outlet orders, each with its progress. */
export function OrdersView() {
  const outlet = useOutletOrders();
  const warehouse = useWarehouseOrders();
  const deals = useDealOrders();
  const [tracking, setTracking] = useState<Tracking | null>(null);
  if (outlet.isPending) return <Spinner />;
  const outletList = outlet.data?.data ?? [];
  const warehouseList = warehouse.data ?? [];
  const dealList = deals.data?.data ?? [];
  if (outletList.length === 0 && warehouseList.length === 0 && dealList.length === 0) {
    return (
      <EmptyText icon="receipt">No orders yet. Browse outlets or the catalogue to order.</EmptyText>
    );
  }
  return (
    <div className="co-view">
      {warehouseList.length > 0 ? (
        <section aria-label="Warehouse orders" className="co-view">
          <h3>Warehouse orders</h3>
          {warehouseList.map((order) => (
            <WarehouseOrderCard
              key={order.id}
              order={order}
              onTrack={() => setTracking({ id: order.id, base: '/consumer/hq-orders' })}
            />
          ))}
        </section>
      ) : null}
      {dealList.length > 0 ? (
        <section aria-label="Deal deliveries" className="co-view">
          <h3>Deal deliveries</h3>
          {dealList.map((order) => (
            <DealOrderCard
              key={order.id}
              order={order}
              onTrack={() => setTracking({ id: order.id, base: '/consumer/deal-orders' })}
            />
          ))}
        </section>
      ) : null}
      {outletList.map((order) => (
        <OutletOrderCard
          key={order.id}
          order={order}
          onTrack={() => setTracking({ id: order.id, base: '/orders' })}
        />
      ))}
      {tracking ? (
        <TrackingSheet id={tracking.id} base={tracking.base} onClose={() => setTracking(null)} />
      ) : null}
    </div>
  );
}

function StepBar({ steps, status }: { steps: Steps; status: string }) {
  const step = stepIndex(steps, status);
  if (step < 0) return null;
  return (
    <div>
      <div
        className="co-steps"
        style={{ gridTemplateColumns: `repeat(${steps.length}, 1fr)` }}
        aria-hidden
      >
        {steps.map(([s], index) => (
          <span key={s} className={index <= step ? 'co-step-done' : undefined} />
        ))}
      </div>
      <p className="co-muted">{steps[step][1]}</p>
    </div>
  );
}

function PinBox({ caption, pin }: { caption: string | null; pin?: string | null }) {
  if (!caption || !pin) return null;
  return (
    <div className="co-pin">
      <span className="co-muted">{caption}</span>
      <strong>{pin}</strong>
    </div>
  );
}

function RiderLine({ agent, tail }: { agent?: OrderAgent | null; tail: string }) {
  if (!agent) return null;
  const vehicle = agent.vehicle;
  return (
    <>
      <p>
        {vehicle?.silhouette ?? '🛵'} {agent.user?.fullName || 'Rider'} ({agent.code}){tail}
      </p>
      {vehicle?.verified ? (
        <div className="co-pin">
          <span>{vehicle.silhouette ?? '🛵'}</span>{' '}
          <strong className="co-vehicle">{vehicle.description || vehicle.typeName}</strong>
          <span className="co-muted">
            {vehicle.description
              ? vehicle.typeName
              : `Arriving by ${(vehicle.typeName ?? '').toLowerCase()}`}
          </span>
          {vehicle.registration ? <span className="co-plate">{vehicle.registration}</span> : null}
        </div>
      ) : null}
    </>
  );
}

function TrackButtonFor({ kind, onTrack }: { kind: TrackButton; onTrack: () => void }) {
  return kind ? <Button onClick={onTrack}>{TRACK_LABEL[kind]}</Button> : null;
}

function DeleteControl({ onDelete }: { onDelete: () => Promise<unknown> }) {
  const { busy, error, run } = useAction();
  const [asking, setAsking] = useState(false);
  if (!asking) {
    return (
      <button type="button" className="tw-link" onClick={() => setAsking(true)}>
        Delete from my orders
      </button>
    );
  }
  return (
    <div className="co-view">
      <p>
        Delete this order from your account? This only removes it on your side — the outlet,
        delivery rider and Tawindo still keep the order details in their accounts.
      </p>
      <div className="co-row">
        <Button variant="ghost" onClick={() => setAsking(false)}>
          Keep it
        </Button>
        <Button
          variant="danger"
          busy={busy === 'delete'}
          busyText="…"
          onClick={() => void run('delete', () => onDelete().then(() => undefined))}
        >
          Delete for me
        </Button>
      </div>
      <FormError message={error} className="co-muted" />
    </div>
  );
}

function OutletOrderCard({ order, onTrack }: { order: OutletOrder; onTrack: () => void }) {
  const api = useApiClient();
  const cancel = useCancelOutletOrder();
  const remove = useDeleteOutletOrder();
  const { busy, error, run } = useAction();
  const word = outletStatusWord(order);
  const awaiting = word === 'awaiting payment';
  const notPlaced = word === 'not placed';
  const pickup = order.deliveryMethod === 'pickup';
  const fee = toAmount(order.deliveryFee);
  const category = order.kiosk?.outletCategory;
  const finished = ['completed', 'declined', 'cancelled'].includes(order.status);
  const title = `${order.kiosk?.name ?? 'Outlet'}${category?.name ? ` · ${category.name}` : ''}`;
  return (
    <Card className="co-card" aria-label={`Order from ${title}`} role="group">
      <div className="co-row">
        <strong>
          {category?.icon ? `${category.icon} ` : ''}
          {title}
        </strong>
        <span>{word}</span>
      </div>
      <p className="co-muted">
        {(order.items ?? []).map((i) => `${i.qty}× ${i.itemName}`).join(', ')}
      </p>
      {awaiting ? (
        <p>
          Approve the payment prompt on your phone — the outlet only sees your order once it lands.
          {pickup ? ' Your order is packed for collection as soon as it does.' : ''}
        </p>
      ) : null}
      {notPlaced ? <RetryPayment orderId={order.id} /> : null}
      {!pickup && !awaiting && !notPlaced ? (
        <StepBar steps={OUTLET_STEPS} status={order.status} />
      ) : null}
      {order.longHaul && order.deliveryParcel?.trackingCode && order.status !== 'completed' ? (
        <p className="co-muted">
          Travelling through the parcel network — track it as {order.deliveryParcel.trackingCode}{' '}
          under Parcels → Track. The hand-over PIN arrives with the parcel's delivery message.
        </p>
      ) : null}
      <PinBox caption={outletPinCaption(order)} pin={order.deliveryPin} />
      {order.status !== 'completed' ? (
        <RiderLine
          agent={order.agent}
          tail={order.status === 'ready' ? ' is heading to the outlet' : ' has your order'}
        />
      ) : null}
      <TrackButtonFor kind={outletTrackButton(order)} onTrack={onTrack} />
      <div className="co-row">
        <span className="co-muted">
          {pickup ? 'Pickup' : `Delivery${fee > 0 ? ` · fee ${formatMoney(fee)}` : ''}`}
        </span>
        <strong>{formatMoney(order.total)}</strong>
      </div>
      <div className="co-row">
        {order.status === 'pending' ? (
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
        <Button
          variant="ghost"
          busy={busy === 'receipt'}
          onClick={() =>
            void run('receipt', async () => {
              await downloadFile(api, `/orders/${encodeURIComponent(order.id)}/receipt`);
            })
          }
        >
          Download receipt
        </Button>
      </div>
      {finished ? <DeleteControl onDelete={() => remove.mutateAsync(order.id)} /> : null}
      <FormError message={error} className="co-muted" />
    </Card>
  );
}

function RetryPayment({ orderId }: { orderId: string }) {
  const payment = useOrderPayment(orderId, true);
  const again = usePromptAgain();
  const { busy, error, run } = useAction();
  const [sent, setSent] = useState(false);
  const retryId = payment.data?.retryPaymentId;
  return (
    <div className="co-view">
      <p>The payment wasn't completed, so this was never placed. Nothing was taken.</p>
      {sent ? (
        <p role="status">Prompt sent — approve it on your phone.</p>
      ) : retryId ? (
        <Button
          busy={busy === 'again'}
          busyText="Sending…"
          onClick={() =>
            void run('again', async () => {
              await again.mutateAsync(retryId);
              setSent(true);
            })
          }
        >
          Send the payment prompt again
        </Button>
      ) : null}
      <FormError message={error} className="co-muted" />
    </div>
  );
}

function WarehouseOrderCard({ order, onTrack }: { order: WarehouseOrder; onTrack: () => void }) {
  const cancel = useCancelWarehouseOrder();
  const { busy, error, run } = useAction();
  const pickup = order.deliveryType === 'kiosk_pickup';
  const items = order.items ?? [];
  const fee = toAmount(order.deliveryFee);
  const where = pickup
    ? `collect at ${order.kiosk?.name ?? ''}${order.kiosk?.outletCategory?.name ? ` · ${order.kiosk.outletCategory.name}` : ''}`
    : [order.destNeighborhood?.name, order.deliveryAddress].filter(Boolean).join(' — ') ||
      'delivered to you';
  const title =
    items.length > 0
      ? items.map((i) => `${i.qty}× ${i.inventory?.name || 'item'}`).join(', ')
      : 'Order';
  const unfinished = !['delivered', 'completed', 'cancelled'].includes(order.status);
  return (
    <Card className="co-card" aria-label={`Order ${order.code}`} role="group">
      <div className="co-row">
        <strong>{title}</strong>
        <span>{order.status.replace(/_/g, ' ')}</span>
      </div>
      <p className="co-muted">
        {order.code} · {where}
      </p>
      <StepBar steps={warehouseSteps(pickup)} status={order.status} />
      {order.status === 'placed' ? (
        <p>
          Approve the payment prompt on your phone — nobody starts on the order until the money is
          in.
        </p>
      ) : null}
      <PinBox caption={warehousePinCaption(order)} pin={order.deliveryPin} />
      {unfinished ? <RiderLine agent={order.agent} tail=" has your order" /> : null}
      <TrackButtonFor kind={warehouseTrackButton(order)} onTrack={onTrack} />
      <div className="co-row">
        <span className="co-muted">
          {pickup ? 'Collect at an outlet' : 'Delivery'}
          {fee > 0 ? ` · fee ${formatMoney(fee)}` : ''}
        </span>
        <strong>{formatMoney(warehouseTotal(order))}</strong>
      </div>
      {order.status === 'placed' ? (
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
      <FormError message={error} className="co-muted" />
    </Card>
  );
}

function DealOrderCard({ order, onTrack }: { order: DealOrder; onTrack: () => void }) {
  const cancel = useCancelDealOrder();
  const remove = useDeleteDealOrder();
  const { busy, error, run } = useAction();
  const withPin = order.status === 'ready' || order.status === 'dispatched';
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
      <StepBar steps={DEAL_STEPS} status={order.status} />
      <PinBox caption={withPin ? DELIVERY_PIN_CAPTION : null} pin={order.deliveryPin} />
      {order.status !== 'delivered' ? (
        <RiderLine
          agent={order.agent}
          tail={order.status === 'ready' ? ' is heading to the outlet' : ' has your order'}
        />
      ) : null}
      <TrackButtonFor kind={trackable ? 'live' : null} onTrack={onTrack} />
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
      {finished ? <DeleteControl onDelete={() => remove.mutateAsync(order.id)} /> : null}
      <FormError message={error} className="co-muted" />
    </Card>
  );
}
