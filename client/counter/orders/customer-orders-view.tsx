import { useState } from 'react';
import { errorMessage } from '../../core/api/api-error';
import { formatMoney } from '../../core/formats/money';
import { isWebAddress, openOutside } from '../../core/startup/open-outside';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { Field } from '../../core/widgets/field';
import { Segmented } from '../../core/widgets/segmented';
import { Spinner } from '../../core/widgets/spinner';
import { TextInput } from '../../core/widgets/text-input';
import {
  useCustomerOrders,
  useHandOverPickup,
  useHqPickups,
  useOrderAction,
  type OrderAction,
  type PartnerPickup,
} from '../customer-orders-api';
import {
  PIN_TEXTS,
  canAccept,
  destinationLine,
  isDelivery,
  itemsLine,
  pinStepOf,
  prescriptionState,
  riderLine,
  settlementLine,
  typedPin4,
  type CustomerOrder,
} from './order-rules';
import '../restock/restock.css';

type Segment = 'orders' | 'pickups';

/** "Customer orders": consumers' orders to the counter, and partner order parcels to hand over. */
export function CustomerOrdersView() {
  const [segment, setSegment] = useState<Segment>('orders');
  return (
    <div className="rs-view">
      <Segmented
        label="Customer orders"
        value={segment}
        onChange={setSegment}
        options={[
          { value: 'orders', label: 'Customer orders' },
          { value: 'pickups', label: 'Partner pickups' },
        ]}
      />
      {segment === 'orders' ? <OrdersList /> : <PartnerPickups />}
    </div>
  );
}

interface PinTarget {
  id: string;
  instruction: string;
  confirm: string;
  send: (pin: string) => Promise<unknown>;
}

/** One hand-over at a time: the instruction, the 4-digit field, Back and the confirm button. */
function PinStep({ target, onClose }: { target: PinTarget; onClose: () => void }) {
  const [pin, setPin] = useState('');
  const [sending, setSending] = useState(false);
  const [error, setError] = useState('');
  const submit = async () => {
    if (pin.length !== 4 || sending) return;
    setSending(true);
    setError('');
    try {
      await target.send(pin);
      onClose();
    } catch (failure) {
      setError(errorMessage(failure, 'PIN check failed'));
    } finally {
      setSending(false);
    }
  };
  return (
    <form
      className="rs-pay"
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <p>{target.instruction}</p>
      {error ? (
        <p className="rs-error" role="alert">
          {error}
        </p>
      ) : null}
      <Field label="4-digit PIN">
        <TextInput
          inputMode="numeric"
          autoComplete="off"
          autoFocus
          value={pin}
          onChange={(event) => setPin(typedPin4(event.target.value))}
        />
      </Field>
      <div className="rs-row-actions">
        <Button variant="ghost" onClick={onClose}>
          Back
        </Button>
        <Button type="submit" disabled={pin.length !== 4} busy={sending} busyText="…">
          {target.confirm}
        </Button>
      </div>
    </form>
  );
}

function OrdersList() {
  const orders = useCustomerOrders();
  const action = useOrderAction();
  const [pinTarget, setPinTarget] = useState<PinTarget | null>(null);
  const [failure, setFailure] = useState('');
  const list = orders.data?.data ?? [];

  const run = (input: OrderAction) => {
    setFailure('');
    action.mutate(input, { onError: (error) => setFailure(errorMessage(error)) });
  };

  if (orders.isLoading) return <Spinner />;
  if (list.length === 0) return <EmptyText icon="cart">No orders yet.</EmptyText>;
  return (
    <>
      {failure ? (
        <p className="rs-error" role="alert">
          {failure}
        </p>
      ) : null}
      <ul className="rs-list">
        {list.map((order) => (
          <li key={order.id} className="rs-item">
            <div className="rs-line-text">
              <OrderCard
                order={order}
                busy={action.isPending && action.variables?.id === order.id}
                run={run}
                openPin={(target) => setPinTarget(target)}
                pinOpen={pinTarget?.id === order.id}
                sendPin={(input) => action.mutateAsync(input)}
              />
              {pinTarget?.id === order.id ? (
                <PinStep target={pinTarget} onClose={() => setPinTarget(null)} />
              ) : null}
            </div>
          </li>
        ))}
      </ul>
    </>
  );
}

function OrderCard({
  order,
  busy,
  run: act,
  openPin,
  pinOpen,
  sendPin,
}: {
  order: CustomerOrder;
  busy: boolean;
  run: (input: OrderAction) => void;
  openPin: (target: PinTarget) => void;
  pinOpen: boolean;
  sendPin: (input: OrderAction) => Promise<unknown>;
}) {
  const destination = destinationLine(order);
  const settlement = settlementLine(order);
  const step = pinStepOf(order);
  const rider = riderLine(order);
  return (
    <>
      <strong>{order.consumer?.fullName || 'Customer'}</strong>
      <span>
        {order.consumer?.phone ? `${order.consumer.phone} · ` : ''}
        {isDelivery(order) ? 'delivery' : 'pickup'}
      </span>
      <span className="tw-small">{order.status}</span>
      <span>{itemsLine(order.items)}</span>
      {destination ? <span className="tw-small">{destination}</span> : null}
      <strong>{formatMoney(order.total)}</strong>
      {settlement ? <span className="tw-small">{settlement}</span> : null}
      <Prescription order={order} act={act} busy={busy} />
      {order.status === 'pending' ? (
        <div className="rs-row-actions">
          <Button
            variant="ghost"
            disabled={busy}
            onClick={() => act({ id: order.id, action: 'decline' })}
          >
            Decline
          </Button>
          {canAccept(order) ? (
            <Button disabled={busy} onClick={() => act({ id: order.id, action: 'accept' })}>
              Accept
            </Button>
          ) : null}
        </div>
      ) : null}
      {order.status === 'processing' ? (
        <Button disabled={busy} onClick={() => act({ id: order.id, action: 'ready' })}>
          Mark ready{isDelivery(order) ? ' — a rider will be sent' : ''}
        </Button>
      ) : null}
      {rider ? <span>{rider}</span> : null}
      {step && !pinOpen ? (
        <Button
          variant="ghost"
          onClick={() =>
            openPin({
              id: order.id,
              instruction: PIN_TEXTS[step].instruction,
              confirm: PIN_TEXTS[step].confirm,
              send: (pin) =>
                sendPin({
                  id: order.id,
                  action: step === 'handover' ? 'handover' : 'complete',
                  pin,
                }),
            })
          }
        >
          {PIN_TEXTS[step].button}
        </Button>
      ) : null}
      {order.status === 'dispatched' ? (
        <span>
          {order.agent
            ? `${order.agent.user?.fullName || 'Rider'} (${order.agent.code ?? ''})`
            : 'The rider'}{' '}
          has the order — it completes when the customer&apos;s PIN is entered at the door.
        </span>
      ) : null}
    </>
  );
}

function Prescription({
  order,
  act,
  busy,
}: {
  order: CustomerOrder;
  act: (input: OrderAction) => void;
  busy: boolean;
}) {
  const [refusing, setRefusing] = useState(false);
  const [reason, setReason] = useState('');
  const state = prescriptionState(order);
  if (state === null) return null;
  if (state === 'confirmed') {
    const by = order.prescriptionReviewedBy?.fullName;
    return <p className="rs-note rs-good">℞ Prescription confirmed{by ? ` by ${by}` : ''}.</p>;
  }
  if (state === 'rejected') {
    const why = order.prescriptionRejectionReason;
    return (
      <p className="rs-note rs-bad">
        ℞ Prescription refused{why ? `: ${why}` : ''}. Decline this order, or ask the customer for a
        valid one in Customer chats.
      </p>
    );
  }
  const pictures = (order.prescriptionUrls ?? []).filter(isWebAddress);
  return (
    <div className="rs-note">
      <strong>℞ Prescription to check</strong>
      <span className="tw-small">
        Read it before accepting. Confirming is a professional judgement and it is recorded against
        your name.
      </span>
      {order.prescriptionNote ? <span>“{order.prescriptionNote}”</span> : null}
      {pictures.length > 0 ? (
        <div className="rs-row-actions">
          {pictures.map((url, index) => (
            <button
              key={url}
              type="button"
              className="tw-link"
              aria-label={`Open prescription picture ${index + 1}`}
              onClick={() => openOutside(url)}
            >
              <img src={url} alt="" width={72} height={96} />
            </button>
          ))}
        </div>
      ) : null}
      {refusing ? (
        <>
          <TextInput
            aria-label="Why the prescription is refused"
            placeholder="Expired · not in the buyer's name · illegible"
            value={reason}
            onChange={(event) => setReason(event.target.value)}
          />
          <div className="rs-row-actions">
            <Button variant="ghost" onClick={() => setRefusing(false)}>
              Back
            </Button>
            <Button
              variant="danger"
              disabled={busy || reason.trim().length < 3}
              onClick={() =>
                act({
                  id: order.id,
                  action: 'prescription',
                  decision: 'reject',
                  reason: reason.trim(),
                })
              }
            >
              Refuse it
            </Button>
          </div>
        </>
      ) : (
        <div className="rs-row-actions">
          <Button variant="ghost" disabled={busy} onClick={() => setRefusing(true)}>
            Refuse
          </Button>
          <Button
            disabled={busy}
            onClick={() => act({ id: order.id, action: 'prescription', decision: 'confirm' })}
          >
            It is valid
          </Button>
        </div>
      )}
    </div>
  );
}

function PartnerPickups() {
  const pickups = useHqPickups();
  const handOver = useHandOverPickup();
  const [pinFor, setPinFor] = useState<string | null>(null);
  const list = Array.isArray(pickups.data) ? pickups.data : [];
  if (pickups.isLoading) return <Spinner />;
  if (list.length === 0) {
    return <EmptyText icon="parcel">No partner order parcels inbound to this retailer.</EmptyText>;
  }
  return (
    <ul className="rs-list">
      {list.map((pickup: PartnerPickup) => (
        <li key={pickup.id} className="rs-item">
          <div className="rs-line-text">
            <strong>{pickup.customer?.fullName || 'Customer'}</strong>
            <span>{pickup.customer?.phone}</span>
            <span className="tw-small">{pickup.status.replace(/_/g, ' ')}</span>
            <span>
              {(pickup.items ?? [])
                .map((i) => `${String(i.qty ?? 0)}× ${i.inventory?.name || 'item'}`)
                .join(', ')}
            </span>
            {pickup.status !== 'at_kiosk' ? (
              <span className="tw-small">Awaiting agent drop-off…</span>
            ) : pinFor === pickup.id ? (
              <PinStep
                target={{
                  id: pickup.id,
                  instruction: "Enter the CUSTOMER's 4-digit pickup PIN to hand the parcel over.",
                  confirm: '🤝 Hand over',
                  send: (pin) => handOver.mutateAsync({ id: pickup.id, pin }),
                }}
                onClose={() => setPinFor(null)}
              />
            ) : (
              <Button onClick={() => setPinFor(pickup.id)}>Hand over to customer</Button>
            )}
          </div>
        </li>
      ))}
    </ul>
  );
}
