import { useState } from 'react';
import { errorMessage } from '../core/api/api-error';
import { useCurrency } from '../core/formats/currency';
import { outletLabel } from '../core/formats/outlet-label';
import {
  EMPTY_ID_CHECK,
  IdCheckBlock,
  idCheckBody,
  idCheckComplete,
} from '../core/identity/id-check';
import { useBuyerRequirements } from '../core/identity/buyer-requirements';
import { RouteSheet } from '../core/routes/route-sheet';
import type { RouteStop } from '../core/routes/route-rules';
import { Button } from '../core/widgets/button';
import { Card } from '../core/widgets/card';
import { Field } from '../core/widgets/field';
import { Sheet } from '../core/widgets/sheet';
import { Spinner } from '../core/widgets/spinner';
import { TextInput } from '../core/widgets/text-input';
import {
  useAssignmentIdentity,
  useConsumeSupplierOrder,
  useParcelHandover,
  usePartnerDropoff,
  usePartnerPickup,
  useRunDelivery,
  useTakenJobs,
  type DealRun,
  type OutletRun,
  type ParcelAssignment,
  type PartnerDelivery,
} from './agent-api';
import { Badge, OffersList, placeLine } from './agent-offers';
import { activeJobs, handoverMinimumAge } from './agent-rules';

const digits = (value: string) => value.replace(/\D/g, '').slice(0, 4);

function hasPoint(lat?: number | null, lng?: number | null): boolean {
  return typeof lat === 'number' && typeof lng === 'number';
}

function NavigateButton({ stops, label = 'Navigate' }: { stops: RouteStop[]; label?: string }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" className="agent-link" onClick={() => setOpen(true)}>
        {label}
      </button>
      {open ? <RouteSheet stops={stops} onClose={() => setOpen(false)} /> : null}
    </>
  );
}

function ErrorLine({ message }: { message: string | null }) {
  return message ? (
    <p className="agent-error" role="alert">
      {message}
    </p>
  ) : null;
}

function ParcelAtWork({ job }: { job: ParcelAssignment }) {
  const p = job.parcel;
  const pickup = job.type === 'pickup';
  const requirement = useAssignmentIdentity(job.id);
  const handover = useParcelHandover();
  const [pin, setPin] = useState('');
  const [id, setId] = useState(EMPTY_ID_CHECK);
  const [error, setError] = useState<string | null>(null);
  const target = pickup
    ? { lat: p.originLat, lng: p.originLng, name: p.originKiosk?.name ?? p.originAddress }
    : { lat: p.destLat, lng: p.destLng, name: p.destKiosk?.name ?? p.destAddress };
  const ready = pin.length === 4 && idCheckComplete(requirement.data, id);
  return (
    <Card className="agent-card" role="group" aria-label={`Parcel ${p.trackingCode}`}>
      <p>
        <Badge kind="parcel" /> {job.type}
      </p>
      <p className="agent-strong">{p.trackingCode}</p>
      <p className="agent-muted">
        {p.originNeighborhood?.name ?? '—'} → {p.destNeighborhood?.name ?? '—'}
      </p>
      {job.type !== 'hub_dropoff' && hasPoint(target.lat, target.lng) ? (
        <NavigateButton
          stops={[
            {
              name: target.name ?? p.trackingCode,
              lat: target.lat,
              lng: target.lng,
              kind: pickup ? 'pickup' : 'delivery',
              parcels: 1,
              trackingCodes: [p.trackingCode],
            },
          ]}
        />
      ) : null}
      {job.dropOff ? (
        <div className="agent-pin-box">
          <p>
            Drop-off PIN for {job.dropOff.nodeName} — read it out; they enter it to take the parcel.
          </p>
          <p className="agent-big-pin">{job.dropOff.pin}</p>
        </div>
      ) : (
        <>
          {requirement.isPending ? <Spinner size="small" label="Checking what to ask" /> : null}
          <IdCheckBlock
            requirement={requirement.data}
            value={id}
            onChange={setId}
            who={pickup ? 'the sender' : 'whoever is collecting'}
          />
          <Field label="Custody PIN">
            <TextInput
              value={pin}
              inputMode="numeric"
              maxLength={4}
              autoComplete="off"
              onChange={(e) => {
                setPin(e.target.value.slice(0, 4));
                setError(null);
              }}
            />
          </Field>
          <Button
            disabled={!ready}
            busy={handover.isPending}
            busyText="…"
            onClick={() =>
              handover.mutate(
                {
                  id: job.id,
                  step: pickup ? 'pickup' : 'deliver',
                  pin,
                  ...idCheckBody(requirement.data, id),
                },
                {
                  onError: (e) => {
                    setPin('');
                    setError(errorMessage(e, 'Action failed'));
                  },
                },
              )
            }
          >
            {pickup ? 'Pick up' : 'Deliver'}
          </Button>
          <ErrorLine message={error} />
        </>
      )}
    </Card>
  );
}

function RunAtWork({ kind, job }: { kind: 'outlet' | 'deal'; job: OutletRun | DealRun }) {
  const { price } = useCurrency();
  const deliver = useRunDelivery(kind);
  const [entering, setEntering] = useState(false);
  const [pin, setPin] = useState('');
  const [error, setError] = useState<string | null>(null);
  const ready = job.status === 'ready';
  const outlet = kind === 'outlet' ? (job as OutletRun).kiosk : (job as DealRun).outlet;
  const dealRun = kind === 'deal' ? (job as DealRun) : null;
  const what = dealRun
    ? `${dealRun.deal?.title ?? ''} · ${dealRun.code}`
    : ((job as OutletRun).items ?? []).map((i) => `${i.qty}× ${i.itemName}`).join(', ');
  const stage =
    kind === 'outlet'
      ? ready
        ? 'Collect at the outlet'
        : 'Deliver to customer'
      : ready
        ? 'Collect at the branch'
        : 'Deliver to customer';
  const area = outlet?.neighborhood?.name;
  return (
    <Card
      className="agent-card"
      role="group"
      aria-label={`${kind === 'outlet' ? 'Outlet run' : 'Deal run'}`}
    >
      <p>
        <Badge kind={kind} /> {stage}
      </p>
      <p className="agent-strong">Earn {price(job.earning)}</p>
      <p>{what}</p>
      <p>
        {kind === 'outlet'
          ? `Pickup: ${outletLabel(outlet)}`
          : `Pickup at branch: ${outlet?.name ?? ''}`}
        {area ? ` · ${area}` : ''}{' '}
        {hasPoint(outlet?.lat, outlet?.lng) ? (
          <NavigateButton
            stops={[
              {
                name: outlet?.name ?? 'Pickup',
                lat: outlet?.lat,
                lng: outlet?.lng,
                kind: 'pickup',
              },
            ]}
          />
        ) : null}
      </p>
      <p>
        Drop-off: {job.consumer?.fullName || 'Customer'}
        {job.consumer?.phone ? ` (${job.consumer.phone})` : ''}
      </p>
      <p className="agent-muted">
        {placeLine(job.destNeighborhood?.name, job.deliveryAddress)}{' '}
        {hasPoint(job.destLat, job.destLng) ? (
          <NavigateButton
            stops={[
              { name: 'Customer GPS pin', lat: job.destLat, lng: job.destLng, kind: 'delivery' },
            ]}
          />
        ) : null}
      </p>
      {ready ? (
        <div className="agent-pin-box">
          <p>
            {kind === 'outlet'
              ? 'Your pickup PIN — read it out to the outlet; they enter it to hand you the order.'
              : 'Your pickup PIN — read it out to the branch staff; they enter it to hand you the order.'}
          </p>
          <p className="agent-big-pin">{job.pickupPin || '····'}</p>
        </div>
      ) : entering ? (
        <>
          <Field label="Customer's 4-digit PIN">
            <TextInput
              value={pin}
              inputMode="numeric"
              autoComplete="off"
              onChange={(e) => {
                setPin(digits(e.target.value));
                setError(null);
              }}
            />
          </Field>
          <div className="agent-offer-buttons">
            <Button variant="ghost" onClick={() => setEntering(false)}>
              Back
            </Button>
            <Button
              disabled={pin.length !== 4}
              busy={deliver.isPending}
              busyText="…"
              onClick={() =>
                deliver.mutate(
                  { id: job.id, pin },
                  {
                    onSuccess: () => setEntering(false),
                    onError: (e) => setError(errorMessage(e, 'Action failed')),
                  },
                )
              }
            >
              Confirm delivery
            </Button>
          </div>
          <ErrorLine message={error} />
        </>
      ) : (
        <Button onClick={() => setEntering(true)}>Delivered — enter customer PIN</Button>
      )}
    </Card>
  );
}

function SupplierOrderRow({
  order,
}: {
  order: NonNullable<PartnerDelivery['supplierOrders']>[number];
}) {
  const consume = useConsumeSupplierOrder();
  const [pin, setPin] = useState('');
  const [failed, setFailed] = useState(false);
  return (
    <li>
      <p>
        {order.supplier?.name || 'Supplier'} · {order.code}
        {order.status !== 'pending' ? ' · Collected' : ''}
      </p>
      {order.status === 'pending' ? (
        <>
          <Field label="4-digit PIN">
            <TextInput
              value={pin}
              inputMode="numeric"
              autoComplete="off"
              onChange={(e) => {
                setPin(digits(e.target.value));
                setFailed(false);
              }}
            />
          </Field>
          <Button
            disabled={pin.length !== 4}
            busy={consume.isPending}
            busyText="…"
            onClick={() =>
              consume.mutate(
                { supplierOrderId: order.id, pickupCode: pin },
                { onError: () => setFailed(true) },
              )
            }
          >
            Take custody
          </Button>
          {failed ? (
            <p className="agent-error" role="alert">
              PIN not accepted — confirm it with the supplier
            </p>
          ) : null}
        </>
      ) : null}
    </li>
  );
}

function PartnerAtWork({ job }: { job: PartnerDelivery }) {
  const pickedUp = !!job.pickedUpAt;
  const toCustomer = job.deliveryType === 'agent_delivery';
  const pickup = usePartnerPickup();
  const dropoff = usePartnerDropoff();
  const requirements = useBuyerRequirements();
  const [ticked, setTicked] = useState<ReadonlySet<string>>(new Set());
  const [pin, setPin] = useState('');
  const [asking, setAsking] = useState(false);
  const [refused, setRefused] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const items = job.items ?? [];
  const pending = (job.supplierOrders ?? []).filter((o) => o.status === 'pending');
  const age = handoverMinimumAge(
    items.map((i) => i.inventory?.buyerRequirementIds),
    requirements.data,
  );

  const warehouses: RouteStop[] = [];
  for (const item of items) {
    const w = item.inventory?.warehouse;
    if (!w?.name || warehouses.some((s) => s.name === w.name)) continue;
    warehouses.push({ name: w.name, lat: w.lat, lng: w.lng, kind: 'pickup' });
  }
  const kioskLabel = job.kiosk ? outletLabel(job.kiosk) : null;
  const dropName = toCustomer
    ? `${job.customer?.fullName || 'Customer'}${job.customer?.phone ? ` (${job.customer.phone})` : ''}`
    : (kioskLabel ?? 'Pickup outlet');
  const dropLine = toCustomer
    ? [job.destNeighborhood?.name, job.deliveryAddress].filter(Boolean).join(' — ') ||
      'Customer address'
    : [kioskLabel, job.destNeighborhood?.name].filter(Boolean).join(' — ') || 'Pickup outlet';
  const dropPoint = toCustomer
    ? { lat: job.deliveryLat, lng: job.deliveryLng }
    : { lat: job.kiosk?.lat, lng: job.kiosk?.lng };
  const dropStop: RouteStop = { name: dropLine, ...dropPoint, kind: 'delivery' };
  const routeStops = pickedUp ? [dropStop] : [...warehouses, dropStop];

  const send = (adult: boolean) =>
    dropoff.mutate(
      { id: job.id, pin, ...(adult ? { recipientIsAdult: true } : {}) },
      { onError: (e) => setError(errorMessage(e, 'Action failed')) },
    );

  return (
    <Card className="agent-card" role="group" aria-label="Partner delivery">
      <p>
        <Badge kind="partner" /> {toCustomer ? 'To customer' : 'To retailer'}
      </p>
      <p className="agent-muted">{job.destNeighborhood?.name ?? ''}</p>
      <p>{toCustomer ? job.customer?.fullName || 'Customer' : (kioskLabel ?? 'Retailer')}</p>
      {!pickedUp
        ? warehouses.map((w) => (
            <p key={w.name}>
              Pickup: {w.name}{' '}
              <span className="agent-muted">
                {items.find((i) => i.inventory?.warehouse?.name === w.name)?.inventory?.warehouse
                  ?.address ?? ''}
              </span>{' '}
              {hasPoint(w.lat, w.lng) ? <NavigateButton stops={[w]} /> : null}
            </p>
          ))
        : null}
      <p>Drop-off: {dropName}</p>
      <p className="agent-muted">
        {dropLine}{' '}
        {hasPoint(dropPoint.lat, dropPoint.lng) ? (
          <NavigateButton stops={[dropStop]} />
        ) : toCustomer && job.customer?.phone ? (
          <a className="agent-link" href={`tel:${job.customer.phone}`}>
            Call
          </a>
        ) : null}
      </p>
      {routeStops.some((s) => hasPoint(s.lat, s.lng)) ? (
        <NavigateButton
          stops={routeStops}
          label={pickedUp ? 'Start navigating to the drop-off' : 'Start navigating'}
        />
      ) : null}
      {!pickedUp ? (
        <>
          {(job.supplierOrders ?? []).length > 0 ? (
            <section>
              <h4>Supplier pickups</h4>
              <p className="agent-muted">
                Ask each supplier for their order's handover PIN (it's in the order message we sent
                them) and enter it to take custody.
              </p>
              <ul className="agent-plain-list">
                {(job.supplierOrders ?? []).map((o) => (
                  <SupplierOrderRow key={o.id} order={o} />
                ))}
              </ul>
            </section>
          ) : null}
          <h4>Verify the order before pickup</h4>
          <p className="agent-muted">
            Tick each item once you've matched it against what you're collecting.
          </p>
          {items.map((item) => (
            <label key={item.id} className="agent-tick">
              <input
                type="checkbox"
                checked={ticked.has(item.id)}
                onChange={() =>
                  setTicked((now) => {
                    const next = new Set(now);
                    if (next.has(item.id)) next.delete(item.id);
                    else next.add(item.id);
                    return next;
                  })
                }
              />{' '}
              {item.qty}× {item.inventory?.name || 'item'}
            </label>
          ))}
          {pending.length > 0 ? (
            <p className="agent-muted">
              Collect the supplier goods above first — enter each supplier's handover PIN.
            </p>
          ) : null}
          <Button
            disabled={pending.length > 0 || items.some((i) => !ticked.has(i.id))}
            busy={pickup.isPending}
            busyText="Confirming…"
            onClick={() =>
              pickup.mutate(job.id, { onError: (e) => setError(errorMessage(e, 'Action failed')) })
            }
          >
            Contents match — confirm pickup
          </Button>
        </>
      ) : toCustomer ? (
        <>
          <h4>Recipient handover PIN</h4>
          <p className="agent-muted">
            Ask the recipient for the 4-digit delivery PIN we sent them and enter it to complete the
            delivery.
          </p>
          {age && age > 0 ? (
            <p className="agent-warning" role="note">
              {refused
                ? `Do not hand this order over. Take it back and tell support the recipient was under ${age}.`
                : `Age-restricted — you will be asked to confirm the person collecting it is ${age} or over.`}
            </p>
          ) : null}
          <Field label="4-digit delivery PIN">
            <TextInput
              value={pin}
              inputMode="numeric"
              autoComplete="off"
              onChange={(e) => {
                setPin(digits(e.target.value));
                setError(null);
              }}
            />
          </Field>
          {age === null ? <Spinner size="small" label="Checking the goods' age limits" /> : null}
          <Button
            disabled={pin.length !== 4 || age === null}
            busy={dropoff.isPending}
            busyText="Completing…"
            onClick={() => {
              setRefused(false);
              if (age && age > 0) setAsking(true);
              else send(false);
            }}
          >
            Mark delivered
          </Button>
          {asking && age ? (
            <Sheet title={`Is this person ${age} or over?`} onClose={() => setAsking(false)}>
              <p>
                This order contains age-restricted goods. Look at the person collecting it and
                answer honestly — you do not need to write anything down.
              </p>
              <div className="agent-offer-buttons">
                <Button
                  variant="ghost"
                  onClick={() => {
                    setAsking(false);
                    setRefused(true);
                  }}
                >
                  No
                </Button>
                <Button
                  onClick={() => {
                    setAsking(false);
                    send(true);
                  }}
                >
                  Yes
                </Button>
              </div>
            </Sheet>
          ) : null}
        </>
      ) : (
        <Button
          busy={dropoff.isPending}
          busyText="…"
          onClick={() =>
            dropoff.mutate(
              { id: job.id },
              { onError: (e) => setError(errorMessage(e, 'Action failed')) },
            )
          }
        >
          Drop at retailer
        </Button>
      )}
      <ErrorLine message={error} />
    </Card>
  );
}

/** Active: the jobs at work, the run offers, and the last deal runs delivered. */
export function AgentActive() {
  const { price } = useCurrency();
  const taken = useTakenJobs(true);
  const lists = [taken.parcels, taken.outlet, taken.deal, taken.partner];
  if (lists.some((q) => q.isPending)) return <Spinner label="Loading your jobs" />;
  const dealRuns = taken.deal.data?.data ?? [];
  const jobs = activeJobs({
    parcels: taken.parcels.data?.data ?? [],
    outletRuns: taken.outlet.data?.data ?? [],
    dealRuns,
    partner: taken.partner.data?.data ?? [],
  });
  const delivered = dealRuns.filter((d) => d.status === 'delivered').slice(0, 5);
  return (
    <div className="agent-view">
      {jobs.length > 0 ? (
        <section className="agent-section">
          <h3>
            In progress <span className="agent-count">{jobs.length}</span>
          </h3>
          {jobs.map(({ kind, job }) => {
            switch (kind) {
              case 'parcel': {
                const j = job as ParcelAssignment;
                return <ParcelAtWork key={`p-${j.id}-${j.type}`} job={j} />;
              }
              case 'outlet':
                return (
                  <RunAtWork
                    key={`o-${(job as OutletRun).id}`}
                    kind="outlet"
                    job={job as OutletRun}
                  />
                );
              case 'deal':
                return (
                  <RunAtWork key={`d-${(job as DealRun).id}`} kind="deal" job={job as DealRun} />
                );
              case 'partner':
                return (
                  <PartnerAtWork
                    key={`h-${(job as PartnerDelivery).id}`}
                    job={job as PartnerDelivery}
                  />
                );
            }
          })}
        </section>
      ) : null}
      <section className="agent-section">
        <h3>Offered to you</h3>
        <OffersList parcels={false} />
      </section>
      {delivered.length > 0 ? (
        <section className="agent-section">
          <h3>Delivered</h3>
          <ul className="agent-plain-list">
            {delivered.map((d) => (
              <li key={d.id} className="agent-delivered">
                <span>
                  {d.deal?.title ?? ''} · {d.code}
                </span>
                <span>+{price(d.earning)}</span>
              </li>
            ))}
          </ul>
        </section>
      ) : null}
      {jobs.length === 0 && delivered.length === 0 ? (
        <p className="agent-muted">
          No active jobs. A job offered to you appears here and on Home.
        </p>
      ) : null}
    </div>
  );
}
