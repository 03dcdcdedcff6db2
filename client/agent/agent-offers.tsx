import { useState } from 'react';
import { errorMessage } from '../core/api/api-error';
import { useCurrency } from '../core/formats/currency';
import { outletLabel } from '../core/formats/outlet-label';
import { Card } from '../core/widgets/card';
import { Icon } from '../core/widgets/icon';
import { Spinner } from '../core/widgets/spinner';
import {
  useOfferAnswer,
  useOffers,
  type DealRun,
  type OfferKind,
  type OutletRun,
  type ParcelAssignment,
  type PartnerDelivery,
} from './agent-api';

export const BADGES: Record<OfferKind, string> = {
  parcel: 'Parcel',
  outlet: 'Outlet run',
  deal: 'Deal run',
  partner: 'Partner',
};

export function Badge({ kind }: { kind: OfferKind }) {
  return <span className={`agent-badge agent-badge-${kind}`}>{BADGES[kind]}</span>;
}

/** "{neighbourhood} — {address}", or "—" when both are missing. */
export function placeLine(area?: string | null, address?: string | null): string {
  return [area, address].filter(Boolean).join(' — ') || '—';
}

/** The Take and Pass buttons of one offer; a failure keeps the card and says why. */
function OfferButtons({
  kind,
  id,
  takeLabel,
  passLabel,
  onTaken,
}: {
  kind: OfferKind;
  id: string;
  takeLabel: string;
  passLabel: string;
  onTaken?: () => void;
}) {
  const answer = useOfferAnswer(kind);
  const [doing, setDoing] = useState<'take' | 'pass' | null>(null);
  const [error, setError] = useState<string | null>(null);
  const run = (take: boolean) => {
    setDoing(take ? 'take' : 'pass');
    setError(null);
    // Not the per-call callbacks: the card may be gone (its list refetched) when they would run.
    answer.mutateAsync({ id, take }).then(
      () => {
        setDoing(null);
        if (take) onTaken?.();
      },
      (e: unknown) => {
        setDoing(null);
        setError(errorMessage(e));
      },
    );
  };
  return (
    <>
      <div className="agent-offer-buttons">
        <button
          type="button"
          className="tw-button tw-button-ghost"
          disabled={doing !== null}
          onClick={() => run(false)}
        >
          {doing === 'pass' ? 'Passing…' : passLabel}
        </button>
        <button
          type="button"
          className="tw-button tw-button-primary"
          disabled={doing !== null}
          onClick={() => run(true)}
        >
          {doing === 'take' ? 'Taking…' : takeLabel}
        </button>
      </div>
      {error ? (
        <p className="agent-error" role="alert">
          {error}
        </p>
      ) : null}
    </>
  );
}

function Route({ from, to }: { from?: string | null; to?: string | null }) {
  return (
    <p className="agent-route">
      {from ?? '—'} <Icon name="arrow-right" label="to" /> {to ?? '—'}
    </p>
  );
}

export function ParcelOffer({ job, onTaken }: { job: ParcelAssignment; onTaken?: () => void }) {
  const p = job.parcel;
  const pickup = job.type === 'pickup';
  const counter = pickup ? p.originKiosk?.name : p.destKiosk?.name;
  const address = pickup ? p.originAddress : p.destAddress;
  return (
    <Card className="agent-card" role="group" aria-label={`Parcel ${p.trackingCode}`}>
      <p>
        <Badge kind="parcel" /> {job.type}
      </p>
      <p className="agent-strong">{p.trackingCode}</p>
      <Route from={p.originNeighborhood?.name} to={p.destNeighborhood?.name} />
      {counter ? <p>🏪 {counter}</p> : address ? <p>📍 {address}</p> : null}
      <p className="agent-muted">
        {p.weight ?? 0} kg{p.containsBatteries ? ' batteries' : ''}
      </p>
      {p.appearanceDescription ? <p className="agent-muted">“{p.appearanceDescription}”</p> : null}
      <OfferButtons
        kind="parcel"
        id={job.id}
        takeLabel="Accept"
        passLabel="Decline"
        onTaken={onTaken}
      />
    </Card>
  );
}

function RunOffer({
  kind,
  job,
  what,
  from,
  onTaken,
}: {
  kind: 'outlet' | 'deal';
  job: OutletRun | DealRun;
  what: string;
  from: string;
  onTaken?: () => void;
}) {
  const { price } = useCurrency();
  return (
    <Card className="agent-card" role="group" aria-label={BADGES[kind]}>
      <p>
        <Badge kind={kind} /> Offered to you
      </p>
      <p className="agent-strong">Earn {price(job.earning)}</p>
      <p>{what}</p>
      <p className="agent-route">
        {from} → <Icon name="pin" decorative />{' '}
        {placeLine(job.destNeighborhood?.name, job.deliveryAddress)}
      </p>
      <OfferButtons
        kind={kind}
        id={job.id}
        takeLabel="Take this run"
        passLabel="Pass"
        onTaken={onTaken}
      />
    </Card>
  );
}

export function OutletOffer({ job, onTaken }: { job: OutletRun; onTaken?: () => void }) {
  const area = job.kiosk?.neighborhood?.name;
  return (
    <RunOffer
      kind="outlet"
      job={job}
      what={(job.items ?? []).map((i) => `${i.qty}× ${i.itemName}`).join(', ')}
      from={`${outletLabel(job.kiosk)}${area ? ` (${area})` : ''}`}
      onTaken={onTaken}
    />
  );
}

export function DealOffer({ job, onTaken }: { job: DealRun; onTaken?: () => void }) {
  const area = job.outlet?.neighborhood?.name;
  return (
    <RunOffer
      kind="deal"
      job={job}
      what={job.deal?.title ?? ''}
      from={`${job.outlet?.name ?? 'Branch'}${area ? ` (${area})` : ''}`}
      onTaken={onTaken}
    />
  );
}

export function PartnerOffer({ job, onTaken }: { job: PartnerDelivery; onTaken?: () => void }) {
  return (
    <Card className="agent-card" role="group" aria-label={BADGES.partner}>
      <p>
        <Badge kind="partner" /> Offered to you · {job.destNeighborhood?.name ?? ''}
      </p>
      <p>{(job.items ?? []).map((i) => `${i.qty}× ${i.inventory?.name || 'item'}`).join(', ')}</p>
      <OfferButtons
        kind="partner"
        id={job.id}
        takeLabel="Accept job"
        passLabel="Pass"
        onTaken={onTaken}
      />
    </Card>
  );
}

/** The jobs offered to the agent: outlet runs, deal runs, partner deliveries, then parcels. */
export function OffersList({
  onTaken,
  parcels = true,
}: {
  onTaken?: () => void;
  /** The Active tab lists only the three run kinds. */
  parcels?: boolean;
}) {
  const offers = useOffers();
  const lists = [offers.outlet, offers.deal, offers.partner, ...(parcels ? [offers.parcels] : [])];
  if (lists.some((q) => q.isPending)) return <Spinner label="Loading job offers" />;
  const outlet = offers.outlet.data?.data ?? [];
  const deal = offers.deal.data?.data ?? [];
  const partner = offers.partner.data?.data ?? [];
  const parcel = parcels ? (offers.parcels.data?.data ?? []) : [];
  if (outlet.length + deal.length + partner.length + parcel.length === 0) {
    return parcels ? (
      <p className="agent-muted">
        No jobs offered to you right now. Stay on duty — you're next in line.
      </p>
    ) : null;
  }
  return (
    <div className="agent-list">
      {outlet.map((job) => (
        <OutletOffer key={job.id} job={job} onTaken={onTaken} />
      ))}
      {deal.map((job) => (
        <DealOffer key={job.id} job={job} onTaken={onTaken} />
      ))}
      {partner.map((job) => (
        <PartnerOffer key={job.id} job={job} onTaken={onTaken} />
      ))}
      {parcel.map((job) => (
        <ParcelOffer key={job.id} job={job} onTaken={onTaken} />
      ))}
    </div>
  );
}
