import { useState } from 'react';
import { useCurrency } from '../core/formats/currency';
import { useStaffWallet } from '../core/payments/staff-wallet-api';
import { RouteSheet } from '../core/routes/route-sheet';
import type { RouteStop } from '../core/routes/route-rules';
import { ProfilePromptCard } from '../core/settings/profile-prompt';
import { Button } from '../core/widgets/button';
import { Card } from '../core/widgets/card';
import { Icon } from '../core/widgets/icon';
import { StatTile } from '../core/widgets/stat-tile';
import {
  useAgentIdentity,
  useAgentProfile,
  useAgreement,
  useDashboard,
  useSetDuty,
  useTakenJobs,
} from './agent-api';
import { useAgentNavigation } from './agent-navigation';
import { OffersList } from './agent-offers';
import { dueWhen, parcelsText } from './agent-rules';

/** The agreement and ID banners shown while either gate stops offers (or soon will). */
function GateBanners() {
  const { openSub } = useAgentNavigation();
  const agreement = useAgreement().data;
  const identity = useAgentIdentity().data;
  return (
    <>
      {agreement && !agreement.accepted ? (
        <button type="button" className="agent-banner" onClick={() => openSub('agreement')}>
          {agreement.acceptedVersion ? (
            <>
              <strong>Your agent agreement has changed</strong>
              <span>
                No new jobs are offered to you until you accept the new version. Anything you are
                already carrying is unaffected. Tap to read it.
              </span>
            </>
          ) : (
            <>
              <strong>Accept your agent agreement</strong>
              <span>
                No jobs are offered to you until you accept it. Tap to read it — it takes a minute.
              </span>
            </>
          )}
        </button>
      ) : null}
      {identity && !identity.verified ? (
        <button type="button" className="agent-banner" onClick={() => openSub('my-id')}>
          {identity.blocked ? (
            <>
              <strong>Verify your ID to start getting jobs again</strong>
              <span>
                No jobs are being offered to you until somebody has checked your ID. It takes a
                minute to send and is usually checked the same day.
              </span>
            </>
          ) : (
            <>
              <strong>Verify your ID</strong>
              <span>
                Nobody carries other people's goods anonymously. Jobs stop being offered to you{' '}
                {identity.dueAt ? dueWhen(identity.dueAt, Date.now()) : 'soon'} unless we have
                checked your ID. Tap to send it.
              </span>
            </>
          )}
        </button>
      ) : null}
    </>
  );
}

function DutyCard() {
  const profile = useAgentProfile().data;
  const agreement = useAgreement().data;
  const identity = useAgentIdentity().data;
  const duty = useSetDuty();
  const onDuty = profile?.isOnDuty ?? false;
  let line = 'Paused — no new jobs';
  if (onDuty) {
    if (agreement && !agreement.accepted) line = 'No offers until you accept the agreement';
    else if (identity?.blocked) line = 'No offers until your ID is checked';
    else line = 'Receiving job offers';
  }
  return (
    <Card className="agent-card agent-duty-card">
      <div>
        <p className="agent-strong">{onDuty ? 'On duty' : 'Off duty'}</p>
        <p className="agent-muted">{line}</p>
      </div>
      <label className="agent-switch">
        <input
          type="checkbox"
          role="switch"
          aria-label="On duty"
          checked={onDuty}
          disabled={duty.isPending}
          onChange={() => duty.mutate(!onDuty)}
        />
        <span aria-hidden="true" />
      </label>
    </Card>
  );
}

function NextStop() {
  const dashboard = useDashboard().data;
  const [stops, setStops] = useState<RouteStop[] | null>(null);
  const next = dashboard?.nextStop;
  if (!next) return null;
  const all = dashboard?.stops ?? [];
  return (
    <Card className="agent-card">
      <p className="agent-muted">Next stop</p>
      <p>
        <span className="agent-badge">{next.kind}</span> <strong>{next.locationName}</strong>
      </p>
      {next.trackingCode ? <p className="agent-muted">{next.trackingCode}</p> : null}
      <p className="agent-muted">{parcelsText(next.parcels ?? 0)} here</p>
      <Button
        icon="compass"
        onClick={() =>
          setStops(
            all.map((s) => ({
              name: s.locationName,
              lat: s.lat,
              lng: s.lng,
              kind: s.kind,
              parcels: s.parcels,
              trackingCodes: s.trackingCodes,
            })),
          )
        }
      >
        {all.length > 1 ? `Navigate route · ${all.length} stops` : 'Start navigation'}
      </Button>
      {stops ? <RouteSheet stops={stops} onClose={() => setStops(null)} /> : null}
    </Card>
  );
}

function Figures() {
  const { price } = useCurrency();
  const { openTab } = useAgentNavigation();
  const today = useDashboard().data?.today;
  const wallet = useStaffWallet().data;
  const count = (n: number | null | undefined) => (typeof n === 'number' ? String(n) : '—');
  return (
    <div className="agent-figures">
      <button type="button" onClick={() => openTab('earnings')}>
        <StatTile label="Earned today" value={today ? price(today.earnings) : '—'} />
      </button>
      <button type="button" onClick={() => openTab('earnings')}>
        <StatTile label="Wallet balance" value={wallet ? price(wallet.available) : '—'} />
      </button>
      <StatTile label="Pickups today" value={count(today?.pickups)} />
      <StatTile label="Deliveries today" value={count(today?.deliveries)} />
    </div>
  );
}

function PendingActions() {
  const { openTab } = useAgentNavigation();
  const parcels = useTakenJobs(false).parcels.data?.data ?? [];
  if (parcels.length === 0) return null;
  return (
    <section className="agent-section">
      <h3>
        Pending actions <span className="agent-count">{parcels.length}</span>
      </h3>
      {parcels.slice(0, 3).map((job) => (
        <button
          key={job.id}
          type="button"
          className="agent-pending"
          onClick={() => openTab('active')}
        >
          <span>
            {job.type} · {job.parcel.trackingCode}
          </span>
          <span className="agent-muted">
            {job.parcel.originNeighborhood?.name ?? '—'} <Icon name="arrow-right" label="to" />{' '}
            {job.parcel.destNeighborhood?.name ?? '—'}
          </span>
        </button>
      ))}
      <Button variant="ghost" onClick={() => openTab('active')}>
        View all
      </Button>
    </section>
  );
}

/** Home: the gates, duty, shortcuts, the next stop, today's figures and the offers. */
export function AgentHome() {
  const { openSub, openTab } = useAgentNavigation();
  return (
    <div className="agent-view">
      <ProfilePromptCard onOpen={() => openSub('settings')} />
      <GateBanners />
      <DutyCard />
      <div className="agent-shortcuts">
        <button type="button" onClick={() => openTab('grow', 'retailers')}>
          <Icon name="outlet" decorative /> Onboard retailer
        </button>
        <button type="button" onClick={() => openTab('grow', 'polls')}>
          <Icon name="ballot" decorative /> Stock polls
        </button>
        <button type="button" onClick={() => openTab('earnings')}>
          <Icon name="cash" decorative /> Cash out
        </button>
      </div>
      <NextStop />
      <Figures />
      <section className="agent-section">
        <h3>New job offers</h3>
        <OffersList onTaken={() => openTab('active')} />
      </section>
      <PendingActions />
    </div>
  );
}
