import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useApiClient } from '../core/api/api-context';
import { errorMessage } from '../core/api/api-error';
import { useCurrency } from '../core/formats/currency';
import { formatDate } from '../core/formats/date-time';
import { useOutletCategories } from '../core/formats/outlet-label';
import { devicePosition } from '../core/maps/device-position';
import type { LatLng } from '../core/maps/map-geometry';
import { MapSpotPicker } from '../core/maps/map-spot-picker';
import { FieldPhoneInput, FormError } from '../core/session/form-parts';
import { phoneProblem } from '../core/formats/phone';
import { Button } from '../core/widgets/button';
import { Card } from '../core/widgets/card';
import { ChoiceRow } from '../core/widgets/choice-row';
import { EmptyText } from '../core/widgets/empty-text';
import { Field } from '../core/widgets/field';
import { SearchableChoice } from '../core/widgets/searchable-choice';
import { Sheet } from '../core/widgets/sheet';
import { Spinner } from '../core/widgets/spinner';
import { TextInput } from '../core/widgets/text-input';
import { useAgentProfile } from './agent-api';
import { useAgentNavigation } from './agent-navigation';
import { functionsOf, type GrowMode } from './agent-rules';
import {
  useAnswerPoll,
  useCampaigns,
  useNeighbourhoods,
  useOnboardings,
  useOnboardRetailer,
  useOnboardWholesaler,
  usePolls,
  useProposeProducts,
  useWholesalers,
  type Campaign,
  type StockPoll,
  type Wholesaler,
} from './field-api';
import { CameraButton } from './field-photo';
import {
  leadMark,
  mayUpdatePoll,
  pollToAnswer,
  proposedProducts,
  retailerReady,
} from './field-rules';
import { FieldSelect } from '../core/widgets/field-select';

const MODES: ReadonlyArray<{ value: GrowMode; label: string }> = [
  { value: 'retailers', label: 'Retailers' },
  { value: 'distributors', label: 'Distributors' },
  { value: 'promos', label: 'Promos' },
  { value: 'polls', label: 'Polls' },
];

export const PLACE_TIMEOUT_MS = 10_000;
const NAIROBI: LatLng = { lat: -1.2864, lng: 36.8172 };

type Place = { state: 'idle' | 'locating' | 'error' } | { state: 'ok'; at: LatLng };

/** The agent's position, taken once with high accuracy when a sign-up sheet opens. */
function usePlace() {
  const [place, setPlace] = useState<Place>({ state: 'idle' });
  const alive = useRef(true);
  const capture = useCallback(() => {
    setPlace({ state: 'locating' });
    void devicePosition(PLACE_TIMEOUT_MS, true).then((at) => {
      if (alive.current) setPlace(at ? { state: 'ok', at } : { state: 'error' });
    });
  }, []);
  useEffect(() => {
    alive.current = true;
    capture();
    return () => {
      alive.current = false;
    };
  }, [capture]);
  return { place, capture, move: (at: LatLng) => setPlace({ state: 'ok', at }) };
}

/** The Grow tab: retailers, distributors, campaigns to pitch and stock polls. */
export function AgentGrow() {
  const { growMode } = useAgentNavigation();
  const [mode, setMode] = useState<GrowMode>(growMode ?? 'retailers');
  const polls = usePolls();
  const waiting = (polls.data ?? []).filter(pollToAnswer).length;
  return (
    <div className="agent-view">
      <ChoiceRow
        className="agent-chips"
        choiceClassName="agent-chip"
        label="Grow"
        countAs="badge"
        choices={MODES.map((m) => (m.value === 'polls' ? { ...m, count: waiting } : m))}
        value={mode}
        onChange={setMode}
      />
      {mode === 'retailers' ? <Retailers /> : null}
      {mode === 'distributors' ? <Distributors /> : null}
      {mode === 'promos' ? <Promos /> : null}
      {mode === 'polls' ? <Polls /> : null}
    </div>
  );
}

function Retailers() {
  const onboardings = useOnboardings();
  const [open, setOpen] = useState(false);
  const list = onboardings.data?.data ?? [];
  return (
    <>
      <Button onClick={() => setOpen(true)}>+ Onboard a retailer</Button>
      {onboardings.isPending ? (
        <Spinner label="Loading your retailers" />
      ) : list.length === 0 ? (
        <EmptyText>No retailers onboarded yet. Grow your network!</EmptyText>
      ) : (
        <ul className="agent-list">
          {list.map((o) => (
            <li key={o.id}>
              <Card className="agent-card">
                <p className="agent-strong">{o.kiosk?.name ?? o.kioskName ?? 'Retailer'}</p>
                <span className="agent-badge">{o.status}</span>
                {o.feeStatus ? <p className="agent-muted">Onboarding fee: {o.feeStatus}</p> : null}
                {o.rejectionReason ? <p className="agent-warning">{o.rejectionReason}</p> : null}
              </Card>
            </li>
          ))}
        </ul>
      )}
      {open ? <RetailerSignUp onClose={() => setOpen(false)} /> : null}
    </>
  );
}

interface RetailerForm {
  kioskName: string;
  ownerName: string;
  idNumber: string;
  ownerPhone: string;
  kioskPhone: string;
  till: string;
  outletCategoryId: string | null;
  neighborhoodId: string | null;
}

const EMPTY_RETAILER: RetailerForm = {
  kioskName: '',
  ownerName: '',
  idNumber: '',
  ownerPhone: '+254',
  kioskPhone: '+254',
  till: '',
  outletCategoryId: null,
  neighborhoodId: null,
};

// Category and neighbourhood stay for the next retailer signed up nearby; the owner's details,
// phones and payout till never carry over to another outlet.
let lastRetailer: Pick<RetailerForm, 'outletCategoryId' | 'neighborhoodId'> = {
  outletCategoryId: null,
  neighborhoodId: null,
};

function PlaceBox({
  place,
  required,
  onCapture,
}: {
  place: Place;
  required: boolean;
  onCapture: () => void;
}) {
  if (place.state === 'ok')
    return <p className="agent-strong">Location captured — check the PIN on the map below</p>;
  if (place.state === 'locating') return <p className="agent-muted">Getting GPS location…</p>;
  return (
    <Button variant="ghost" onClick={onCapture}>
      {required
        ? 'GPS required — tap to enable location'
        : 'Capture GPS (recommended — powers retailer discovery)'}
    </Button>
  );
}

function RetailerSignUp({ onClose }: { onClose: () => void }) {
  const api = useApiClient();
  const categories = useOutletCategories();
  const areas = useNeighbourhoods();
  const submit = useOnboardRetailer();
  const { place, capture, move } = usePlace();
  const [form, setForm] = useState<RetailerForm>({ ...EMPTY_RETAILER, ...lastRetailer });
  const [closeUp, setCloseUp] = useState<string | null>(null);
  const [building, setBuilding] = useState<string | null>(null);
  const [error, setError] = useState('');
  const [done, setDone] = useState(false);
  const set = (patch: Partial<RetailerForm>) => setForm((f) => ({ ...f, ...patch }));
  const at = place.state === 'ok' ? place.at : null;
  const { ready, hint } = retailerReady({ ...form, place: at, closeUp, building });

  function send() {
    if (!at) return;
    const problem = phoneProblem(form.ownerPhone) ?? phoneProblem(form.kioskPhone);
    setError(problem ?? '');
    if (problem) return;
    const body: Record<string, unknown> = {
      kioskName: form.kioskName.trim(),
      ownerName: form.ownerName.trim(),
      ownerPhone: form.ownerPhone.trim(),
      kioskPhone: form.kioskPhone.trim(),
      outletCategoryId: Number(form.outletCategoryId),
      neighborhoodId: form.neighborhoodId,
      lat: at.lat,
      lng: at.lng,
      images: closeUp && building ? [closeUp, building] : [],
    };
    if (form.idNumber.trim()) body.idNumber = form.idNumber.trim();
    if (form.till.trim()) body.mpesaTillNumber = form.till.trim();
    submit.mutate(body, {
      onSuccess: () => {
        lastRetailer = {
          outletCategoryId: form.outletCategoryId,
          neighborhoodId: form.neighborhoodId,
        };
        setDone(true);
      },
      onError: (e) => setError(errorMessage(e, 'Onboarding failed')),
    });
  }

  if (done) {
    return (
      <Sheet title="Submitted!" onClose={onClose}>
        <p>Onboarding submitted for review. You'll earn once it's approved.</p>
        <Button onClick={onClose}>Done</Button>
      </Sheet>
    );
  }

  const slot = (
    label: string,
    icon: string,
    url: string | null,
    setUrl: (url: string | null) => void,
  ) => (
    <div className="agent-photo-slot">
      {url ? <img src={api.resolveMediaUrl(url)} alt={`${label} photo`} /> : null}
      <CameraButton
        className="tw-button tw-button-ghost"
        label={`${label} photo`}
        fallback="Onboarding failed"
        onUploaded={setUrl}
        onError={setError}
      >
        {(progress) =>
          progress === null
            ? `${icon} ${label} photo`
            : progress > 0
              ? `${Math.round(progress * 100)}%`
              : '…'
        }
      </CameraButton>
      {url ? (
        <Button variant="ghost" onClick={() => setUrl(null)}>
          Remove {label.toLowerCase()} photo
        </Button>
      ) : null}
    </div>
  );

  return (
    <Sheet title="Onboard a retailer" onClose={onClose}>
      <PlaceBox place={place} required onCapture={capture} />
      {at ? (
        <MapSpotPicker
          pin={at}
          centre={at}
          label="Retailer location"
          hint="The PIN must sit on the retailer's outlet — tap the map to correct it."
          onChange={(next) => (next ? move(next) : undefined)}
        />
      ) : null}
      <h3>Retailer photos (optional — needed before the retailer can handle parcels)</h3>
      <div className="agent-photo-slots">
        {slot('Close-up', '📷', closeUp, setCloseUp)}
        {slot('Building', '🏢', building, setBuilding)}
      </div>
      <Field label="Retailer name">
        <TextInput
          value={form.kioskName}
          placeholder="e.g. Mama Njeri Shop"
          onChange={(event) => set({ kioskName: event.target.value })}
        />
      </Field>
      <Field label="Outlet category">
        <FieldSelect
          value={form.outletCategoryId ?? ''}
          onChange={(value) => set({ outletCategoryId: value || null })}
        >
          <option value="">Select…</option>
          {categories.map((c) => (
            <option key={c.id} value={String(c.id)}>
              {c.icon} {c.name}
            </option>
          ))}
        </FieldSelect>
      </Field>
      <Field label="Neighbourhood">
        <SearchableChoice
          title="Outlet neighbourhood"
          placeholder="Select…"
          searchPlaceholder="Search area, town or county…"
          emptyText="No area matches that search"
          options={(areas.data ?? []).map((a) => ({ value: a.id, label: a.label }))}
          value={form.neighborhoodId}
          onChange={(neighborhoodId) => set({ neighborhoodId })}
        />
      </Field>
      <Field label="Owner name">
        <TextInput
          value={form.ownerName}
          onChange={(event) => set({ ownerName: event.target.value })}
        />
      </Field>
      <Field label="Owner ID no. (optional)">
        <TextInput
          value={form.idNumber}
          placeholder="Needed before first cashout"
          onChange={(event) => set({ idNumber: event.target.value })}
        />
      </Field>
      <Field label="Owner phone">
        <FieldPhoneInput value={form.ownerPhone} onChange={(ownerPhone) => set({ ownerPhone })} />
      </Field>
      <Field label="Retailer phone">
        <FieldPhoneInput value={form.kioskPhone} onChange={(kioskPhone) => set({ kioskPhone })} />
      </Field>
      <Field label="Owner's M-Pesa till (optional — saved as where Tawindo pays the outlet)">
        <TextInput
          inputMode="numeric"
          value={form.till}
          placeholder="e.g. 5203092"
          onChange={(event) => set({ till: event.target.value })}
        />
      </Field>
      <FormError message={error} />
      <Button disabled={!ready || submit.isPending} onClick={send}>
        {submit.isPending ? 'Submitting…' : 'Submit onboarding'}
      </Button>
      {hint ? <p className="agent-muted">{hint}</p> : null}
    </Sheet>
  );
}

/** Every product of every active campaign, as "{product} · {campaign}". */
function campaignProducts(campaigns: readonly Campaign[]) {
  return campaigns.flatMap((c) =>
    (c.products ?? []).map((p) => ({ id: p.id, label: `${p.name} · ${c.name}` })),
  );
}

function ProductTicks({
  products,
  ticked,
  owned,
  onToggle,
}: {
  products: Array<{ id: string; label: string }>;
  ticked: ReadonlySet<string>;
  owned: ReadonlySet<string>;
  onToggle: (id: string, on: boolean) => void;
}) {
  if (products.length === 0)
    return <p className="agent-muted">No active campaigns with products right now.</p>;
  return (
    <ul className="agent-plain-list">
      {products.map((p) => (
        <li key={p.id}>
          <label className="agent-tick">
            <input
              type="checkbox"
              disabled={owned.has(p.id)}
              checked={owned.has(p.id) || ticked.has(p.id)}
              onChange={(event) => onToggle(p.id, event.target.checked)}
            />
            {p.label}
          </label>
        </li>
      ))}
    </ul>
  );
}

function useTicks() {
  const [ticked, setTicked] = useState<Set<string>>(new Set());
  const toggle = (id: string, on: boolean) =>
    setTicked((set) => {
      const next = new Set(set);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });
  return { ticked, toggle };
}

function Distributors() {
  const wholesalers = useWholesalers();
  const [open, setOpen] = useState(false);
  const [proposing, setProposing] = useState<Wholesaler | null>(null);
  const list = wholesalers.data ?? [];
  return (
    <>
      <Button onClick={() => setOpen(true)}>+ Onboard a distributor</Button>
      {wholesalers.isPending ? (
        <Spinner label="Loading your distributors" />
      ) : list.length === 0 ? (
        <EmptyText>
          No distributors onboarded yet. Sign up wholesalers stocking campaign products!
        </EmptyText>
      ) : (
        <ul className="agent-list">
          {list.map((w) => (
            <li key={w.id}>
              <Card className="agent-card">
                <p className="agent-strong">{w.name}</p>
                <p className="agent-muted">
                  {w.neighborhood?.name || '—'}
                  {w.contactPhone ? ` · ${w.contactPhone}` : ''}
                </p>
                <span className="agent-badge">{w.approvalStatus}</span>
                {w.rejectionReason ? <p className="agent-warning">{w.rejectionReason}</p> : null}
                <p>
                  {(w.products ?? []).map((p) => (
                    <span key={p.product?.id} className={`agent-chip agent-chip-${p.status}`}>
                      {p.product?.name}
                    </span>
                  ))}
                </p>
                {w.approvalStatus === 'approved' ? (
                  <Button variant="ghost" onClick={() => setProposing(w)}>
                    + Propose campaign products
                  </Button>
                ) : null}
              </Card>
            </li>
          ))}
        </ul>
      )}
      {open ? <DistributorSignUp onClose={() => setOpen(false)} /> : null}
      {proposing ? (
        <ProposeSheet wholesaler={proposing} onClose={() => setProposing(null)} />
      ) : null}
    </>
  );
}

function DistributorSignUp({ onClose }: { onClose: () => void }) {
  const areas = useNeighbourhoods();
  const campaigns = useCampaigns();
  const submit = useOnboardWholesaler();
  const { place, capture, move } = usePlace();
  const { ticked, toggle } = useTicks();
  const [name, setName] = useState('');
  const [phone, setPhone] = useState('+254');
  const [area, setArea] = useState<string | null>(null);
  const [error, setError] = useState('');
  const [done, setDone] = useState(false);
  const products = useMemo(() => campaignProducts(campaigns.data ?? []), [campaigns.data]);
  const at = place.state === 'ok' ? place.at : null;
  const ready = name.trim() !== '' && phone.trim().length >= 10 && !!area;

  if (done) {
    return (
      <Sheet title="Submitted!" onClose={onClose}>
        <p>Distributor submitted for platform review — you'll be notified when it's approved.</p>
        <Button onClick={onClose}>Done</Button>
      </Sheet>
    );
  }

  return (
    <Sheet title="Onboard a distributor" onClose={onClose}>
      <PlaceBox place={place} required={false} onCapture={capture} />
      {at ? (
        <MapSpotPicker
          pin={at}
          centre={at ?? NAIROBI}
          label="Distributor location"
          hint="The PIN must sit on the distributor's premises — tap the map to correct it."
          onChange={(next) => (next ? move(next) : undefined)}
        />
      ) : null}
      <Field label="Distributor name">
        <TextInput
          value={name}
          placeholder="e.g. Mama Pima Distributors"
          onChange={(event) => setName(event.target.value)}
        />
      </Field>
      <Field label="Contact phone">
        <FieldPhoneInput value={phone} onChange={setPhone} />
      </Field>
      <Field label="Neighbourhood">
        <SearchableChoice
          title="Distributor neighbourhood"
          placeholder="Select…"
          searchPlaceholder="Search area, town or county…"
          emptyText="No area matches that search"
          options={(areas.data ?? []).map((a) => ({ value: a.id, label: a.label }))}
          value={area}
          onChange={setArea}
        />
      </Field>
      <h3>Campaign products they stock (optional — admin approves)</h3>
      <ProductTicks products={products} ticked={ticked} owned={new Set()} onToggle={toggle} />
      <FormError message={error} />
      <Button
        disabled={!ready || submit.isPending}
        onClick={() => {
          const problem = phoneProblem(phone);
          setError(problem ?? '');
          if (problem) return;
          const body: Record<string, unknown> = {
            name: name.trim(),
            contactPhone: phone.trim(),
            neighborhoodId: area,
          };
          if (at) {
            body.lat = at.lat;
            body.lng = at.lng;
          }
          if (ticked.size > 0) body.productIds = [...ticked];
          submit.mutate(body, {
            onSuccess: () => setDone(true),
            onError: (e) => setError(errorMessage(e, 'Something went wrong')),
          });
        }}
      >
        {submit.isPending ? 'Submitting…' : 'Submit for approval'}
      </Button>
    </Sheet>
  );
}

function ProposeSheet({ wholesaler, onClose }: { wholesaler: Wholesaler; onClose: () => void }) {
  const campaigns = useCampaigns();
  const propose = useProposeProducts();
  const { ticked, toggle } = useTicks();
  const [error, setError] = useState('');
  const products = useMemo(() => campaignProducts(campaigns.data ?? []), [campaigns.data]);
  const has = wholesaler.products ?? [];
  const owned = new Set(has.map((p) => p.product?.id).filter((id): id is string => !!id));
  const chosen = proposedProducts(ticked, has);
  const n = chosen.length;
  return (
    <Sheet title={`Propose products — ${wholesaler.name}`} onClose={onClose}>
      <p className="agent-muted">
        Pick the campaign products this distributor stocks — the platform reviews each proposal.
      </p>
      <ProductTicks products={products} ticked={ticked} owned={owned} onToggle={toggle} />
      <FormError message={error} />
      <Button
        disabled={n === 0 || propose.isPending}
        onClick={() => {
          setError('');
          propose.mutate(
            { id: wholesaler.id, productIds: chosen },
            {
              onSuccess: onClose,
              onError: (e) => setError(errorMessage(e, 'Something went wrong')),
            },
          );
        }}
      >
        {propose.isPending ? 'Proposing…' : `Propose ${n} product${n === 1 ? '' : 's'}`}
      </Button>
    </Sheet>
  );
}

function Promos() {
  const campaigns = useCampaigns();
  const { price } = useCurrency();
  const list = campaigns.data ?? [];
  if (campaigns.isPending) return <Spinner label="Loading campaigns" />;
  return (
    <>
      <p className="agent-muted">
        Pitch these to retailers and distributors — retailers earn the shown cashback per batch when
        they redeem campaign tokens.
      </p>
      {list.length === 0 ? (
        <EmptyText>
          No active campaigns right now — you'll be notified when one goes live.
        </EmptyText>
      ) : (
        <ul className="agent-list">
          {list.map((c) => (
            <li key={c.id}>
              <Card className="agent-card">
                <p className="agent-strong">{c.name}</p>
                <p className="agent-muted">
                  {c.manufacturer?.name || '—'} · ends {formatDate(c.endDate)}
                </p>
                <ul className="agent-plain-list">
                  {(c.products ?? []).map((p) => (
                    <li key={p.id}>
                      <span className="agent-strong">{p.name}</span>
                      <span className="agent-muted">
                        {p.sku ?? ''} · batch of {p.batchSize ?? '—'}
                      </span>
                      <span>
                        Retailer cashback{' '}
                        {price(p.retailerCashbackPerBatch ?? p.kioskCashbackPerBatch ?? 0)}/batch
                      </span>
                      <span className="agent-muted">
                        +{p.pointsPerUnit ?? 0} pts/unit for buyers
                      </span>
                    </li>
                  ))}
                </ul>
              </Card>
            </li>
          ))}
        </ul>
      )}
    </>
  );
}

function Polls() {
  const polls = usePolls();
  const profile = useAgentProfile();
  const isLead = functionsOf(profile.data).includes('lead');
  const answer = useAnswerPoll();
  const [error, setError] = useState('');
  if (polls.isPending) return <Spinner label="Loading stock polls" />;
  const list = polls.data ?? [];
  if (list.length === 0)
    return (
      <EmptyText>
        No poll items yet — they appear when a campaign goes live with distributors in your region.
      </EmptyText>
    );
  const open = list.filter(pollToAnswer);
  const answered = list.filter((p) => !pollToAnswer(p));
  const send = (id: string, value: 'yes' | 'no') => {
    setError('');
    answer.mutate(
      { id, answer: value },
      { onError: (e) => setError(errorMessage(e, 'Could not save your answer')) },
    );
  };
  const card = (poll: StockPoll) => (
    <li key={poll.id}>
      <PollCard poll={poll} isLead={isLead} busy={answer.isPending} onAnswer={send} />
    </li>
  );
  return (
    <>
      <FormError message={error} />
      <section className="agent-section">
        <h2>To answer ({open.length})</h2>
        <ul className="agent-list">{open.map(card)}</ul>
      </section>
      {answered.length > 0 ? (
        <section className="agent-section">
          <h2>Answered</h2>
          <ul className="agent-list">{answered.map(card)}</ul>
        </section>
      ) : null}
    </>
  );
}

function PollCard({
  poll,
  isLead,
  busy,
  onAnswer,
}: {
  poll: StockPoll;
  isLead: boolean;
  busy: boolean;
  onAnswer: (id: string, answer: 'yes' | 'no') => void;
}) {
  const products = (poll.campaign?.products ?? []).map((p) => p.name).join(', ');
  const area = poll.wholesaler?.neighborhood?.name;
  const assigned = poll.assignedAgent;
  const unanswered = !poll.answer;
  return (
    <Card className="agent-card">
      <p className="agent-strong">{poll.wholesaler?.name ?? ''}</p>
      <p className="agent-muted">
        {poll.campaign?.name ?? ''}
        {area ? ` · ${area}` : ''}
      </p>
      <p>Do they stock: {products}? Look for the Tawindo sticker.</p>
      {isLead && assigned ? (
        <p className="agent-muted">
          assigned to {assigned.code ?? ''} {assigned.user?.fullName ?? ''}
        </p>
      ) : null}
      {unanswered ? (
        poll.lockedForMe ? (
          <p className="agent-muted">Answered by your lead — nothing to do here.</p>
        ) : (
          <div className="agent-offer-buttons">
            <Button variant="ghost" disabled={busy} onClick={() => onAnswer(poll.id, 'no')}>
              No — not stocked
            </Button>
            <Button disabled={busy} onClick={() => onAnswer(poll.id, 'yes')}>
              Yes — in stock
            </Button>
          </div>
        )
      ) : poll.answer === 'no' ? (
        <>
          <p>
            Not stocked{leadMark(poll)} —{' '}
            {poll.dueAgain
              ? 'check again now'
              : `check again ${poll.remindAt ? formatDate(poll.remindAt) : 'in a week'}`}
          </p>
          {mayUpdatePoll(poll, isLead) ? (
            <Button disabled={busy} onClick={() => onAnswer(poll.id, 'yes')}>
              They stock it now
            </Button>
          ) : (
            <p className="agent-muted">Your lead answered — only a lead can update this one.</p>
          )}
        </>
      ) : (
        <p>In stock{leadMark(poll)} — nearby retailers were notified.</p>
      )}
    </Card>
  );
}
