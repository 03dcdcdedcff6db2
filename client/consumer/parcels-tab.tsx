import { useEffect, useState } from 'react';
import { useApiClient } from '../core/api/api-context';
import { useCachedGet } from '../core/api/query';
import { formatDate, formatDateTime } from '../core/formats/date-time';
import { ParcelBookingForm } from '../core/parcels/parcel-booking-form';
import { statusWords } from '../core/parcels/parcel-form-rules';
import {
  receiptPath,
  useReceivedParcels,
  useSentParcels,
  useTrackedParcel,
  type SentParcel,
  type TrackedParcel,
} from '../core/parcels/parcels-api';
import { downloadFile } from '../core/payments/file-saving';
import { Button } from '../core/widgets/button';
import { EmptyText } from '../core/widgets/empty-text';
import { Field } from '../core/widgets/field';
import { Spinner } from '../core/widgets/spinner';
import { TextInput } from '../core/widgets/text-input';
import { InternationalView } from './abroad/international-view';
import { SendAbroadForm } from './abroad/send-abroad-form';
import { ordersCount, type HqOrder } from './parcels-rules';
import '../core/parcels/parcels.css';

type ParcelsView = 'send' | 'international' | 'track' | 'mine';

const VIEWS: ReadonlyArray<{ key: ParcelsView; label: string }> = [
  { key: 'send', label: 'Send' },
  { key: 'international', label: 'International' },
  { key: 'track', label: 'Track' },
  { key: 'mine', label: 'My parcels' },
];

/** The consumer's Parcels tab: send, track and the parcels sent and received. */
export function ParcelsTab() {
  const [view, setView] = useState<ParcelsView>('send');
  const [pendingCode, setPendingCode] = useState('');
  const openTrack = (code: string) => {
    setPendingCode(code);
    setView('track');
  };
  return (
    <div className="consumer-parcels">
      <h2>Parcels</h2>
      <Segments
        label="Parcels"
        items={VIEWS}
        value={view}
        onChange={(next) => {
          setPendingCode('');
          setView(next);
        }}
      />
      {view === 'send' ? <SendView /> : null}
      {view === 'international' ? <InternationalView /> : null}
      {view === 'track' ? <TrackView initialCode={pendingCode} /> : null}
      {view === 'mine' ? <MyParcels onTrack={openTrack} /> : null}
    </div>
  );
}

function Segments<K extends string>({
  label,
  items,
  value,
  onChange,
}: {
  label: string;
  items: ReadonlyArray<{ key: K; label: string }>;
  value: K;
  onChange: (key: K) => void;
}) {
  return (
    <div className="tw-parcel-choice" role="group" aria-label={label}>
      {items.map((item) => (
        <button
          key={item.key}
          type="button"
          className="tw-parcel-option"
          aria-pressed={item.key === value}
          onClick={() => onChange(item.key)}
        >
          {item.label}
        </button>
      ))}
    </div>
  );
}

function SendView() {
  const [where, setWhere] = useState<'local' | 'abroad'>('local');
  return (
    <>
      <div className="tw-parcel-choice" role="group" aria-label="Where to">
        <button
          type="button"
          className="tw-parcel-option"
          aria-pressed={where === 'local'}
          onClick={() => setWhere('local')}
        >
          <strong>📍 Local</strong> <span className="tw-small">Within the country</span>
        </button>
        <button
          type="button"
          className="tw-parcel-option"
          aria-pressed={where === 'abroad'}
          onClick={() => setWhere('abroad')}
        >
          <strong>🌍 Abroad</strong> <span className="tw-small">Send a parcel abroad</span>
        </button>
      </div>
      {where === 'local' ? <ParcelBookingForm /> : <SendAbroadForm />}
    </>
  );
}

const VEHICLE_SILHOUETTES: Readonly<Record<string, string>> = {
  motorbike: '🏍️',
  bicycle: '🚲',
  car: '🚗',
  van: '🚐',
  truck: '🚚',
  tuktuk: '🛺',
};

function silhouette(vehicle: string | null | undefined): string {
  return (vehicle && VEHICLE_SILHOUETTES[vehicle]) || '🛵';
}

function TrackView({ initialCode }: { initialCode: string }) {
  const [typed, setTyped] = useState(initialCode);
  const [code, setCode] = useState(initialCode);
  useEffect(() => {
    setTyped(initialCode);
    setCode(initialCode);
  }, [initialCode]);
  const tracked = useTrackedParcel(code);
  return (
    <div className="tw-parcel-result">
      <h3>Track a parcel</h3>
      <p className="tw-parcel-note">Enter a tracking code to see its status.</p>
      <form
        className="consumer-track-form"
        onSubmit={(e) => {
          e.preventDefault();
          setCode(typed.trim());
        }}
      >
        <Field label="Tracking code">
          <TextInput
            value={typed}
            placeholder="TW-…"
            autoCapitalize="characters"
            onChange={(e) => setTyped(e.target.value.toUpperCase())}
          />
        </Field>
        <Button type="submit" disabled={typed.trim() === ''} busy={tracked.isFetching}>
          Track
        </Button>
      </form>
      {code !== '' && tracked.isError ? (
        <p className="tw-error" role="alert">
          Parcel not found
        </p>
      ) : null}
      {tracked.data ? <TrackedCard parcel={tracked.data} /> : null}
      <SentList
        title="My sent parcels"
        onTrack={(next) => {
          setTyped(next);
          setCode(next);
        }}
        hideEmpty
      />
    </div>
  );
}

function TrackedCard({ parcel }: { parcel: TrackedParcel }) {
  const handover = parcel.lastHandover;
  return (
    <section className="consumer-tracked" aria-label={`Parcel ${parcel.trackingCode}`}>
      <p className="tw-parcel-code">{parcel.trackingCode}</p>
      <p>
        <strong>{parcel.statusLabel || statusWords(parcel.status)}</strong>
      </p>
      <p>{`${parcel.originNeighborhood?.name ?? ''} → ${parcel.destNeighborhood?.name ?? ''}`}</p>
      {handover ? (
        <div className="tw-small">
          {handover.label ? <p>{handover.label}</p> : null}
          <p>{[handover.area, handover.town].filter(Boolean).join(', ')}</p>
          {handover.at ? <p>{`Checked in ${formatDateTime(handover.at)}`}</p> : null}
        </div>
      ) : null}
      {parcel.liveTracking ? (
        <p>
          <span aria-hidden="true">{silhouette(parcel.rider?.vehicle)} </span>
          Out for delivery — a rider has it for the final leg
        </p>
      ) : null}
      {parcel.rider ? (
        <div className="consumer-rider">
          <p>
            <span aria-hidden="true">{silhouette(parcel.rider.vehicle)} </span>
            {parcel.rider.vehicle ? statusWords(parcel.rider.vehicle) : null}
          </p>
          <p>{`${parcel.rider.name} (${parcel.rider.code ?? ''})`}</p>
          {parcel.rider.phone ? (
            <a className="tw-button tw-button-ghost" href={`tel:${parcel.rider.phone}`}>
              Call
            </a>
          ) : null}
        </div>
      ) : null}
      {parcel.eta ? <p>{`ETA ${formatDateTime(parcel.eta)}`}</p> : null}
    </section>
  );
}

function SentRow({ parcel, onTrack }: { parcel: SentParcel; onTrack: (code: string) => void }) {
  const api = useApiClient();
  return (
    <li className="consumer-parcel-entry">
      <button type="button" className="tw-parcel-row" onClick={() => onTrack(parcel.trackingCode)}>
        <strong>{parcel.trackingCode}</strong>
        <span>{statusWords(parcel.status)}</span>
        <span className="tw-small">
          {`To ${parcel.receiverName ?? ''}`}
          {parcel.destNeighborhood?.name ? ` · ${parcel.destNeighborhood.name}` : ''}
        </span>
        {parcel.flagged ? (
          <span className="tw-small">Needs attention — support is on it</span>
        ) : parcel.awaitingRider ? (
          <span className="tw-small">Awaiting rider…</span>
        ) : null}
      </button>
      <button
        type="button"
        className="tw-link"
        onClick={() => void downloadFile(api, receiptPath(parcel.trackingCode))}
      >
        Download receipt
      </button>
    </li>
  );
}

function SentList({
  title,
  onTrack,
  hideEmpty = false,
}: {
  title?: string;
  onTrack: (code: string) => void;
  hideEmpty?: boolean;
}) {
  const sent = useSentParcels();
  const rows = sent.data?.data ?? [];
  if (hideEmpty && (sent.isPending || rows.length === 0)) return null;
  return (
    <section aria-label={title ?? 'Sent by me'}>
      {title ? <h3>{title}</h3> : null}
      {rows.length === 0 ? (
        <EmptyText>No parcels sent yet — anything you send shows up here.</EmptyText>
      ) : (
        <ul className="tw-parcel-list">
          {rows.map((parcel) => (
            <SentRow key={parcel.id} parcel={parcel} onTrack={onTrack} />
          ))}
        </ul>
      )}
    </section>
  );
}

type MineView = 'sent' | 'received' | 'orders';

function counted(label: string, n: number): string {
  return n > 0 ? `${label} (${n})` : label;
}

function MyParcels({ onTrack }: { onTrack: (code: string) => void }) {
  const sent = useSentParcels();
  const received = useReceivedParcels();
  // Warehouse orders come from the orders service; until it answers, there are none to show.
  const orders = useCachedGet<HqOrder[]>(['consumer', 'hq-orders'], '/consumer/hq-orders');
  const [view, setView] = useState<MineView>('sent');
  if (sent.isPending || received.isPending || orders.isPending) return <Spinner />;
  const sentRows = sent.data?.data ?? [];
  const receivedRows = received.data?.data ?? [];
  const orderRows = Array.isArray(orders.data) ? orders.data : [];
  return (
    <div className="tw-parcel-result">
      <Segments
        label="My parcels"
        value={view}
        onChange={setView}
        items={[
          { key: 'sent', label: counted('📤 Sent by me', sentRows.length) },
          { key: 'received', label: counted('📥 Sent to me', receivedRows.length) },
          { key: 'orders', label: counted('🛒 Orders', ordersCount(orderRows)) },
        ]}
      />
      {view === 'sent' ? <SentList onTrack={onTrack} /> : null}
      {view === 'received' ? (
        receivedRows.length === 0 ? (
          <EmptyText>
            Nothing addressed to you yet — parcels sent to your number show up here.
          </EmptyText>
        ) : (
          <ul className="tw-parcel-list">
            {receivedRows.map((parcel) => (
              <li key={parcel.id}>
                <button
                  type="button"
                  className="tw-parcel-row"
                  onClick={() => onTrack(parcel.trackingCode)}
                >
                  <strong>{parcel.trackingCode}</strong>
                  <span>{statusWords(parcel.status)}</span>
                  <span className="tw-small">
                    {`From ${parcel.senderName ?? ''}`}
                    {parcel.originNeighborhood?.name ? ` · ${parcel.originNeighborhood.name}` : ''}
                  </span>
                  {parcel.deliveredAt ? (
                    <span className="tw-small">{`Delivered ${formatDate(parcel.deliveredAt)}`}</span>
                  ) : null}
                </button>
              </li>
            ))}
          </ul>
        )
      ) : null}
      {view === 'orders' ? <OrdersList orders={orderRows} /> : null}
    </div>
  );
}

function orderItems(order: HqOrder): string {
  const items = order.items ?? [];
  return items.length > 0 ? items.map((i) => `${i.qty}× ${i.name}`).join(', ') : 'Order';
}

function OrdersList({ orders }: { orders: readonly HqOrder[] }) {
  const delivered = orders.filter(
    (o) =>
      o.deliveryType === 'agent_delivery' && (o.status === 'delivered' || o.status === 'completed'),
  );
  const open = orders.filter(
    (o) =>
      o.deliveryType === 'agent_delivery' &&
      (o.status === 'processing' || o.status === 'dispatched'),
  );
  if (open.length + delivered.length === 0)
    return (
      <EmptyText>
        No delivered orders yet — orders a Tawindo agent delivers to you show up here.
      </EmptyText>
    );
  return (
    <ul className="tw-parcel-list">
      {open.map((o) => (
        <li key={o.id} className="tw-parcel-row">
          <strong>{orderItems(o)}</strong>
          <span>{o.status === 'dispatched' ? 'out for delivery' : statusWords(o.status)}</span>
          {o.status === 'dispatched' && o.deliveryPin ? (
            <span className="tw-parcel-pin">
              Delivery PIN — give it to the rider only when your order is in your hands:{' '}
              {o.deliveryPin}
            </span>
          ) : null}
        </li>
      ))}
      {delivered.map((o) => (
        <li key={o.id} className="tw-parcel-row">
          <strong>{orderItems(o)}</strong>
          <span>{statusWords(o.status)}</span>
          <span className="tw-small">{`${formatDate(o.at)} · delivered by a Tawindo agent`}</span>
        </li>
      ))}
    </ul>
  );
}
