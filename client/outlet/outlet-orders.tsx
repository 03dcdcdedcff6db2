import { useState } from 'react';
import { errorMessage } from '../core/api/api-error';
import { formatMoney } from '../core/formats/money';
import { Button } from '../core/widgets/button';
import { Card } from '../core/widgets/card';
import { EmptyText } from '../core/widgets/empty-text';
import { Icon } from '../core/widgets/icon';
import { Spinner } from '../core/widgets/spinner';
import { TextInput } from '../core/widgets/text-input';
import { useDealOrders, useOrderAction, type DealOrder, type OrderAction } from './outlet-api';
import {
  SENDING,
  capitalised,
  dispatchedNote,
  orderPartyLine,
  orderPlaceLine,
  pickupPinInput,
  riderNote,
} from './outlet-rules';
import { FormError } from '../core/session/form-parts';

/** The one open decline form and the one open PIN form, each with its order and text. */
interface OpenForms {
  decline: { id: string; reason: string } | null;
  pin: { id: string; pin: string } | null;
}

const DECLINE_HINT = 'Why decline? (the customer sees this)';
const PIN_HINT = "Rider's 4-digit pickup PIN";

const CLOSED: OpenForms = { decline: null, pin: null };

/** The branch's deal orders for delivery, each with the actions its state allows. */
export function OutletOrders() {
  const orders = useDealOrders();
  const action = useOrderAction();
  const [forms, setForms] = useState<OpenForms>(CLOSED);
  const [error, setError] = useState('');

  const send = (next: OrderAction) => {
    setError('');
    action.mutate(next, {
      onSuccess: () => setForms(CLOSED),
      onError: (failure) => setError(errorMessage(failure)),
    });
  };

  if (orders.isPending) return <Spinner />;
  const list = orders.data?.data ?? [];
  if (list.length === 0) {
    return <EmptyText icon="rider">No delivery orders yet. Paid deal orders land here.</EmptyText>;
  }
  const busy = action.isPending;

  return (
    <div className="outlet-tab">
      <FormError message={error} className="outlet-error" />
      <ul className="outlet-list" aria-label="Delivery orders">
        {list.map((order) => (
          <li key={order.id}>
            <OrderCard order={order} forms={forms} setForms={setForms} busy={busy} send={send} />
          </li>
        ))}
      </ul>
    </div>
  );
}

function OrderCard({
  order,
  forms,
  setForms,
  busy,
  send,
}: {
  order: DealOrder;
  forms: OpenForms;
  setForms: (update: (forms: OpenForms) => OpenForms) => void;
  busy: boolean;
  send: (action: OrderAction) => void;
}) {
  const declining = forms.decline?.id === order.id ? forms.decline : null;
  const entering = forms.pin?.id === order.id ? forms.pin : null;
  const label = (text: string) => (busy ? SENDING : text);
  const openDecline = () => setForms((f) => ({ ...f, decline: { id: order.id, reason: '' } }));

  let actions = null;
  if (declining) {
    actions = (
      <div className="outlet-form">
        <TextInput
          value={declining.reason}
          aria-label={DECLINE_HINT}
          placeholder={DECLINE_HINT}
          onChange={(e) =>
            setForms((f) => ({ ...f, decline: { id: order.id, reason: e.target.value } }))
          }
        />
        <div className="outlet-actions">
          <Button
            variant="ghost"
            disabled={busy}
            onClick={() => setForms((f) => ({ ...f, decline: null }))}
          >
            Back
          </Button>
          <Button
            variant="danger"
            disabled={busy || declining.reason.trim() === ''}
            onClick={() => send({ kind: 'decline', id: order.id, reason: declining.reason })}
          >
            {label('Decline order')}
          </Button>
        </div>
      </div>
    );
  } else if (order.status === 'paid' || order.status === 'accepted') {
    actions = (
      <div className="outlet-actions">
        <Button variant="ghost" disabled={busy} onClick={openDecline}>
          Decline
        </Button>
        {order.status === 'paid' ? (
          <Button
            icon="check-circle"
            disabled={busy}
            onClick={() => send({ kind: 'accept', id: order.id })}
          >
            {label('Accept')}
          </Button>
        ) : (
          <Button
            icon="parcel"
            disabled={busy}
            onClick={() => send({ kind: 'ready', id: order.id })}
          >
            {label('Ready — call a rider')}
          </Button>
        )}
      </div>
    );
  } else if (order.status === 'ready') {
    actions = (
      <>
        <p className="outlet-note">Delivery PIN issued to the customer. {riderNote(order)}</p>
        {entering ? (
          <div className="outlet-form">
            <TextInput
              value={entering.pin}
              inputMode="numeric"
              aria-label={PIN_HINT}
              placeholder={PIN_HINT}
              onChange={(e) =>
                setForms((f) => ({
                  ...f,
                  pin: { id: order.id, pin: pickupPinInput(e.target.value) },
                }))
              }
            />
            <div className="outlet-actions">
              <Button
                variant="ghost"
                disabled={busy}
                onClick={() => setForms((f) => ({ ...f, pin: null }))}
              >
                Back
              </Button>
              <Button
                icon="partner"
                disabled={busy || entering.pin.length !== 4}
                onClick={() => send({ kind: 'handover', id: order.id, pin: entering.pin })}
              >
                {label('Hand over')}
              </Button>
            </div>
          </div>
        ) : (
          <Button
            variant="ghost"
            disabled={busy}
            onClick={() => setForms((f) => ({ ...f, pin: { id: order.id, pin: '' } }))}
          >
            Rider here? Enter their pickup PIN
          </Button>
        )}
      </>
    );
  } else if (order.status === 'dispatched') {
    actions = <p className="outlet-note">{dispatchedNote(order)}</p>;
  }

  return (
    <Card className="outlet-order" aria-label={`Order ${order.code}`} role="group">
      <div className="outlet-row">
        <span className="outlet-strong">{order.deal?.title ?? ''}</span>
        <span className={`outlet-status outlet-status-${order.status}`}>
          {capitalised(order.status)}
        </span>
      </div>
      <p className="outlet-muted">{orderPartyLine(order)}</p>
      <p className="outlet-muted">
        <Icon name="pin" decorative /> {orderPlaceLine(order)}
      </p>
      <div className="outlet-row">
        <span className="outlet-muted">
          Deal {formatMoney(order.dealPrice)} + delivery {formatMoney(order.deliveryFee)}
        </span>
        <span className="outlet-strong">{formatMoney(order.total)}</span>
      </div>
      {order.status === 'declined' && order.declineReason ? (
        <p className="outlet-declined">Declined: {order.declineReason}</p>
      ) : null}
      {actions}
    </Card>
  );
}
