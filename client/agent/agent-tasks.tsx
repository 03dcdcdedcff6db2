import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useMemo, useState } from 'react';
import { useApiClient } from '../core/api/api-context';
import { ApiError, errorMessage } from '../core/api/api-error';
import { invalidateKeys } from '../core/api/query';
import { useCurrency } from '../core/formats/currency';
import { formatDateTime } from '../core/formats/date-time';
import { useOutletCategories } from '../core/formats/outlet-label';
import { QrScanner } from '../core/identity/qr-scanner';
import { FormError } from '../core/session/form-parts';
import { Button } from '../core/widgets/button';
import { Card } from '../core/widgets/card';
import { EmptyText } from '../core/widgets/empty-text';
import { Field } from '../core/widgets/field';
import { NumberInput } from '../core/widgets/number-input';
import { SearchBox } from '../core/widgets/search-box';
import { SearchableChoice } from '../core/widgets/searchable-choice';
import { Sheet } from '../core/widgets/sheet';
import { Spinner } from '../core/widgets/spinner';
import { StatTile } from '../core/widgets/stat-tile';
import { TextInput } from '../core/widgets/text-input';
import { agentKeys } from './agent-api';
import {
  fieldKeys,
  useAreaShops,
  useCancelVisit,
  useCreateProspect,
  useStartVisit,
  useTasks,
  useTaskVisits,
  type AreaShop,
  type CampaignTask,
  type CampaignVisit,
} from './field-api';
import { END_FIX_MS, START_FIX_MS, takeFix, useFix, visitDevice, type FixState } from './field-fix';
import { CameraButton } from './field-photo';
import {
  BUCKETS,
  emptyBucketText,
  OUTCOMES,
  outcomeLabel,
  paySummary,
  scannedShopCode,
  shopForCode,
  vanSale,
  verificationLabel,
  visitClock,
  visitsText,
  type Bucket,
  type Outcome,
} from './field-rules';
import type { VisitBody, VisitFix } from './offline-visits-queue';
import { offlineVisitsQueue } from './offline-visits-queue';
import { useSyncOnOpen, useVisitsQueue } from './visits-queue-hooks';
import { ChoiceRow } from '../core/widgets/choice-row';

type Visits = ReturnType<typeof useVisitsQueue>;

function when(value: string): string {
  const date = new Date(value);
  if (Number.isNaN(date.getTime())) return '';
  return date.toLocaleString(undefined, {
    day: 'numeric',
    month: 'short',
    hour: '2-digit',
    minute: '2-digit',
  });
}

function zonesText(task: CampaignTask): string {
  const zones = (task.zones ?? []).map((z) => z.neighborhood.name);
  return zones.length > 0 ? ` · ${zones.join(', ')}` : '';
}

/** The Tasks tab: the waiting visits, the held ones and the campaign tasks by bucket. */
export function AgentTasks() {
  const tasks = useTasks();
  const visits = useVisitsQueue();
  useSyncOnOpen(visits.sync);
  const [bucket, setBucket] = useState<Bucket>('active');
  const [openId, setOpenId] = useState<string | null>(null);
  const list = useMemo(() => tasks.data?.data ?? [], [tasks.data]);
  const open = list.find((t) => t.id === openId) ?? null;
  const shown = list.filter((t) => t.bucket === bucket);

  return (
    <div className="agent-view">
      <QueueBanner visits={visits} />
      <HeldVisits visits={visits} />
      <ChoiceRow
        className="agent-chips"
        choiceClassName="agent-chip"
        label="Task buckets"
        choices={BUCKETS.map((b) => ({
          ...b,
          count: list.filter((t) => t.bucket === b.value).length,
        }))}
        value={bucket}
        onChange={setBucket}
      />
      {tasks.isPending ? (
        <Spinner label="Loading your tasks" />
      ) : tasks.isError ? (
        <EmptyText icon="warning">
          {errorMessage(tasks.error, 'Could not load your tasks')}
        </EmptyText>
      ) : list.length === 0 ? (
        <EmptyText icon="clipboard">
          No campaign tasks yet. You will be told when one is assigned to you.
        </EmptyText>
      ) : shown.length === 0 ? (
        <EmptyText>{emptyBucketText(bucket)}</EmptyText>
      ) : (
        <ul className="agent-list">
          {shown.map((task) => (
            <li key={task.id}>
              <TaskCard
                task={task}
                waiting={visits.queuedFor(task.id).length}
                onOpen={() => setOpenId(task.id)}
              />
            </li>
          ))}
        </ul>
      )}
      {open ? <TaskSheet task={open} visits={visits} onClose={() => setOpenId(null)} /> : null}
    </div>
  );
}

function QueueBanner({ visits }: { visits: Visits }) {
  const n = visits.queue.length;
  if (visits.online && n === 0) return null;
  const title = !visits.online
    ? 'No connection'
    : visits.syncing
      ? 'Sending your visits…'
      : 'Visits waiting to send';
  return (
    <div className="agent-warning" role="status">
      <p className="agent-strong">{title}</p>
      <p>
        {n > 0
          ? `${visitsText(n)} saved on this phone. ${visits.online ? '' : 'They will send themselves when you are back online. '}The time and place recorded are the ones from when you were there.`
          : 'Keep recording — visits are saved on this phone until the signal returns.'}
      </p>
      {visits.online && n > 0 ? (
        <Button variant="ghost" disabled={visits.syncing} onClick={() => void visits.sync()}>
          Send now
        </Button>
      ) : null}
    </div>
  );
}

function HeldVisits({ visits }: { visits: Visits }) {
  if (visits.held.length === 0) return null;
  return (
    <section className="agent-section">
      <h2>{visitsText(visits.held.length)} could not be saved</h2>
      <ul className="agent-list">
        {visits.held.map((held) => (
          <li key={held.clientKey}>
            <Card className="agent-card">
              <p className="agent-strong">{held.retailerName}</p>
              <p className="agent-muted">{held.reason}</p>
              <div className="agent-offer-buttons">
                <Button variant="ghost" onClick={() => visits.discard(held.clientKey)}>
                  Discard
                </Button>
                <Button onClick={() => void visits.retry(held.clientKey)}>Try again</Button>
              </div>
            </Card>
          </li>
        ))}
      </ul>
    </section>
  );
}

function TaskCard({
  task,
  waiting,
  onOpen,
}: {
  task: CampaignTask;
  waiting: number;
  onOpen: () => void;
}) {
  const { price } = useCurrency();
  const logo = task.campaign.manufacturer?.logoUrl;
  return (
    <button type="button" className="agent-card agent-task-card" onClick={onOpen}>
      <span className="agent-task-head">
        {logo ? <img src={logo} alt="" className="agent-task-logo" /> : <span aria-hidden>✨</span>}
        <span>
          <span className="agent-strong">{task.campaign.name}</span>
          <span className="agent-muted">
            {task.campaign.manufacturer?.name || 'Campaign'} · {task.town?.name ?? ''}
            {zonesText(task)}
          </span>
        </span>
      </span>
      <span>
        {task.uniqueRetailers}/{task.targetRetailerCount} shops
      </span>
      <span
        className="agent-bar"
        role="progressbar"
        aria-label="Shops visited"
        aria-valuenow={task.progressPercent}
        aria-valuemin={0}
        aria-valuemax={100}
      >
        <span style={{ width: `${Math.min(100, task.progressPercent)}%` }} />
      </span>
      <span className="agent-muted">{paySummary(task.compensation, price)}</span>
      <span className="agent-muted">
        {when(task.startsAt)} → {when(task.endsAt)}
      </span>
      {task.overdue ? (
        <span className="agent-badge">Past its end time — you can still record</span>
      ) : null}
      {waiting > 0 ? <span className="agent-badge">{waiting} waiting to send</span> : null}
      {(task.visitsPendingReview ?? 0) > 0 ? (
        <span className="agent-badge">{task.visitsPendingReview} being checked</span>
      ) : null}
    </button>
  );
}

/** The chosen shop of a visit about to start or in progress. */
interface ShopChoice {
  kioskId?: string;
  prospectId?: string;
  name: string;
  line: string;
}

function TaskSheet({
  task,
  visits,
  onClose,
}: {
  task: CampaignTask;
  visits: Visits;
  onClose: () => void;
}) {
  const { price } = useCurrency();
  const recorded = useTaskVisits(task.id);
  useSyncOnOpen(visits.sync);
  const [picking, setPicking] = useState(false);
  const [starting, setStarting] = useState<ShopChoice | null>(null);
  const [newShop, setNewShop] = useState(false);
  const [savedOffline, setSavedOffline] = useState<string | null>(null);
  const waiting = visits.queuedFor(task.id);
  const queuedVisitIds = new Set(waiting.map((v) => v.body.visitId).filter(Boolean));
  const all = recorded.data?.data ?? [];
  // A visit finished on this phone but not yet sent is waiting, not in progress.
  const current = all.find((v) => v.status === 'in_progress' && !queuedVisitIds.has(v.id));
  const others = all.filter((v) => v.status !== 'in_progress');
  const checking = task.visitsPendingReview ?? 0;
  const products = task.products ?? [];
  const evidence = task.evidence ?? {};
  const asks = [
    evidence.requirePhoto ? '📷 A photo of the shelf or display' : null,
    evidence.requireRetailerPin
      ? '🔢 The 6-digit code the shop is sent — ask them to read it out'
      : null,
    evidence.requireRetailerConfirmation
      ? '✅ The shop’s own confirmation, which they answer afterwards'
      : null,
  ].filter((a): a is string => a !== null);

  return (
    <Sheet title={task.campaign.name} onClose={onClose}>
      <div className="agent-figures">
        <StatTile label="Target" value={task.targetRetailerCount} />
        <StatTile label="Visited" value={task.uniqueRetailers} />
        <StatTile
          label="Left"
          value={task.remaining ?? Math.max(0, task.targetRetailerCount - task.uniqueRetailers)}
        />
      </div>
      <dl className="agent-facts">
        <dt>Your area</dt>
        <dd>
          {task.town?.name ?? ''}
          {zonesText(task)}
        </dd>
        <dt>When</dt>
        <dd>
          {when(task.startsAt)} → {when(task.endsAt)}
        </dd>
        <dt>Your pay</dt>
        <dd>{paySummary(task.compensation, price)}</dd>
      </dl>
      {task.overdue ? (
        <p className="agent-note">
          This task’s time is up, but a visit you really made still counts — record it and the time
          you were there is what is saved.
        </p>
      ) : null}
      <p>
        Earned so far: {price(task.earnedAmount ?? 0)}
        {checking > 0 ? ` · ${checking} still being checked` : ''}
      </p>
      {products.length > 0 || task.briefing ? (
        <section className="agent-section">
          <h3>{task.canSell ? 'What to pitch and sell' : 'What to pitch'}</h3>
          {task.supplier?.name ? (
            <p className="agent-muted">Stock from {task.supplier.name} — sales are paid to them.</p>
          ) : null}
          <ul className="agent-plain-list">
            {products.map((p) => {
              const product = p.campaignProduct.product;
              const cashback = product.kioskCashbackPerBatch;
              return (
                <li key={p.id} className="agent-product">
                  {product.imageUrl ? <img src={product.imageUrl} alt="" /> : null}
                  <span>
                    <span className="agent-strong">{product.name}</span>
                    <span className="agent-muted">
                      {product.sku ?? ''}
                      {cashback ? ` · ${price(cashback)} cashback a batch` : ''}
                    </span>
                  </span>
                  <span>
                    {p.unitPrice !== null && p.unitPrice !== undefined
                      ? price(p.unitPrice)
                      : 'Pitch only'}
                  </span>
                </li>
              );
            })}
          </ul>
          {task.briefing ? <p className="agent-briefing">{task.briefing}</p> : null}
        </section>
      ) : null}
      {asks.length > 0 ? (
        <section className="agent-section">
          <h3>This campaign also asks for</h3>
          <ul className="agent-plain-list">
            {asks.map((a) => (
              <li key={a}>{a}</li>
            ))}
          </ul>
          <p className="agent-muted">
            A visit without these is still saved. It is checked by the office instead of counting
            straight away.
          </p>
        </section>
      ) : null}
      {current ? (
        <VisitInProgress
          task={task}
          visit={current}
          visits={visits}
          onSavedOffline={setSavedOffline}
        />
      ) : task.recordingOpen ? (
        <div className="agent-offer-buttons">
          <Button onClick={() => setPicking(true)}>Record a visit</Button>
          <Button variant="ghost" onClick={() => setNewShop(true)}>
            + Shop that is not on Tawindo
          </Button>
        </div>
      ) : null}
      {waiting.length > 0 ? (
        <section className="agent-section">
          <h3>Waiting to send</h3>
          <ul className="agent-plain-list">
            {waiting.map((v) => (
              <li key={v.clientKey}>{v.retailerName} saved on this phone</li>
            ))}
          </ul>
        </section>
      ) : null}
      {others.length > 0 ? (
        <section className="agent-section">
          <h3>Recorded</h3>
          <ul className="agent-plain-list">
            {others.map((v) => (
              <li key={v.id} className="agent-visit-line">
                <span className="agent-strong">
                  {v.kiosk?.name ?? v.prospect?.name ?? ''}
                  {v.prospect ? <span className="agent-badge">NEW</span> : null}
                </span>
                <span className="agent-muted">
                  {formatDateTime(v.startedAt)} · {outcomeLabel(v.outcome)}
                </span>
                <span>{verificationLabel(v.verification)}</span>
              </li>
            ))}
          </ul>
        </section>
      ) : null}
      {picking ? (
        <ShopPicker
          task={task}
          onClose={() => setPicking(false)}
          onChoose={(shop) => setStarting(shop)}
        />
      ) : null}
      {starting ? (
        <StartSheet
          task={task}
          shop={starting}
          onClose={() => setStarting(null)}
          onStarted={() => {
            setStarting(null);
            setPicking(false);
          }}
        />
      ) : null}
      {newShop ? <NewShopSheet task={task} onClose={() => setNewShop(false)} /> : null}
      {savedOffline !== null ? (
        <SavedOfflineSheet shopName={savedOffline} onClose={() => setSavedOffline(null)} />
      ) : null}
    </Sheet>
  );
}

function shopLine(shop: AreaShop): string {
  return `${shop.outletCategory?.name || 'Shop'} · ${shop.neighborhood?.name ?? ''}`;
}

function ShopPicker({
  task,
  onClose,
  onChoose,
}: {
  task: CampaignTask;
  onClose: () => void;
  onChoose: (shop: ShopChoice) => void;
}) {
  const [search, setSearch] = useState('');
  const [hideDone, setHideDone] = useState(true);
  const [scanning, setScanning] = useState(false);
  const [scanError, setScanError] = useState('');
  const shops = useAreaShops(task.id, search, hideDone);
  const list = shops.data?.data ?? [];
  const choose = (shop: AreaShop) =>
    onChoose({ kioskId: shop.id, name: shop.name, line: shopLine(shop) });

  return (
    <Sheet title="Which shop?" onClose={onClose}>
      <SearchBox value={search} onChange={setSearch} placeholder="Search shops in your area…" />
      <Button
        variant="ghost"
        onClick={() => {
          setScanError('');
          setScanning(true);
        }}
      >
        Scan the shop’s code instead
      </Button>
      <label className="agent-tick">
        <input
          type="checkbox"
          checked={hideDone}
          onChange={(event) => setHideDone(event.target.checked)}
        />
        Hide shops I have already done on this task
      </label>
      <FormError message={scanError} />
      {shops.isPending ? (
        <Spinner label="Loading shops" />
      ) : list.length === 0 ? (
        <EmptyText>
          {search.trim() !== ''
            ? 'No shop by that name in your area.'
            : 'Every shop in your area is done. Add one that is not on Tawindo.'}
        </EmptyText>
      ) : (
        <ul className="agent-list">
          {list.map((shop) => (
            <li key={shop.id}>
              <button type="button" className="agent-card agent-shop" onClick={() => choose(shop)}>
                <span aria-hidden>{shop.outletCategory?.icon || '🏪'}</span>
                <span>
                  <span className="agent-strong">{shop.name}</span>
                  <span className="agent-muted">
                    {shop.neighborhood?.name ?? ''}
                    {(shop.visitedOnCampaign ?? 0) > 0
                      ? ` · seen ${shop.visitedOnCampaign}× on this campaign`
                      : ''}
                  </span>
                </span>
              </button>
            </li>
          ))}
        </ul>
      )}
      {scanning ? (
        <Sheet title="Scan the shop’s code" onClose={() => setScanning(false)}>
          <QrScanner
            hint="Point at the Tawindo code on the shop’s counter or wall."
            onScan={(text) => {
              setScanning(false);
              const code = scannedShopCode(text);
              const shop = shopForCode(list, code);
              if (shop) choose(shop);
              else setScanError(`No shop with the code ${code} in your area for this task.`);
            }}
          />
        </Sheet>
      ) : null}
    </Sheet>
  );
}

function FixLine({ fix, onRetry }: { fix: FixState; onRetry: () => void }) {
  if (fix.state === 'locating') return <p className="agent-muted">Finding you…</p>;
  if (fix.state === 'ok')
    return (
      <p>
        Captured
        {fix.fix.accuracyM !== undefined ? ` · accurate to about ${fix.fix.accuracyM} m` : ''}
      </p>
    );
  return (
    <div>
      <p>The phone would not give a location.</p>
      <p className="agent-muted">
        You can still record this visit — it will be marked as having no location and checked by the
        office, rather than counted straight away.
      </p>
      <Button variant="ghost" onClick={onRetry}>
        Try again
      </Button>
    </div>
  );
}

function StartSheet({
  task,
  shop,
  onClose,
  onStarted,
}: {
  task: CampaignTask;
  shop: ShopChoice;
  onClose: () => void;
  onStarted: () => void;
}) {
  const { fix, retake } = useFix(START_FIX_MS);
  const start = useStartVisit(task.id);
  const [error, setError] = useState('');
  return (
    <Sheet title={shop.name} onClose={onClose}>
      <p className="agent-strong">{shop.name}</p>
      <p className="agent-muted">{shop.line}</p>
      <h3>Your location</h3>
      <FixLine fix={fix} onRetry={retake} />
      <FormError message={error} />
      <Button
        disabled={fix.state === 'locating' || start.isPending}
        onClick={() => {
          setError('');
          start.mutate(
            {
              clientKey: globalThis.crypto.randomUUID(),
              kioskId: shop.kioskId,
              prospectId: shop.prospectId,
              startedAt: new Date().toISOString(),
              fix: fix.state === 'ok' ? fix.fix : undefined,
              device: shop.kioskId ? visitDevice() : undefined,
            },
            {
              onSuccess: onStarted,
              onError: (e) => setError(errorMessage(e, 'Could not start the visit')),
            },
          );
        }}
      >
        {start.isPending ? 'Starting…' : 'Start visit'}
      </Button>
    </Sheet>
  );
}

function VisitInProgress({
  task,
  visit,
  visits,
  onSavedOffline,
}: {
  task: CampaignTask;
  visit: CampaignVisit;
  visits: Visits;
  onSavedOffline: (shopName: string) => void;
}) {
  const [now, setNow] = useState(() => Date.now());
  const [finishing, setFinishing] = useState(false);
  const cancel = useCancelVisit(task.id);
  const [error, setError] = useState('');
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, []);
  const name = visit.kiosk?.name ?? visit.prospect?.name ?? '';
  return (
    <Card className="agent-card agent-visit-card">
      <p className="agent-strong">Visit in progress</p>
      <p>{name}</p>
      <p className="agent-clock" aria-label="Time at the shop">
        {visitClock(visit.startedAt, now)}
      </p>
      <FormError message={error} />
      <Button onClick={() => setFinishing(true)}>Finish and record the outcome</Button>
      <Button
        variant="ghost"
        disabled={cancel.isPending}
        onClick={() =>
          cancel.mutate(visit.id, {
            onError: (e) => setError(errorMessage(e, 'Could not cancel the visit')),
          })
        }
      >
        The shop was shut — cancel this visit
      </Button>
      {finishing ? (
        <OutcomeSheet
          task={task}
          visit={visit}
          shopName={name}
          visits={visits}
          onClose={() => setFinishing(false)}
          onSavedOffline={onSavedOffline}
        />
      ) : null}
    </Card>
  );
}

/** Said once a visit is stored on this phone for sending later. */
function SavedOfflineSheet({ shopName, onClose }: { shopName: string; onClose: () => void }) {
  return (
    <Sheet title="Saved on this phone" onClose={onClose}>
      <p className="agent-strong">Your visit to {shopName} is safe.</p>
      <p>
        There was no connection, so it is stored on this phone and will send itself when the signal
        returns. The time and place saved are the ones from when you were there — not from when it
        sends.
      </p>
      <Button onClick={onClose}>Done</Button>
    </Sheet>
  );
}

function OutcomeSheet({
  task,
  visit,
  shopName,
  visits,
  onClose,
  onSavedOffline,
}: {
  task: CampaignTask;
  visit: CampaignVisit;
  shopName: string;
  visits: Visits;
  onClose: () => void;
  /** The visit went into the queue; the card holding this sheet leaves once it is queued. */
  onSavedOffline: (shopName: string) => void;
}) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const { price } = useCurrency();
  useSyncOnOpen(visits.sync);
  const [outcome, setOutcome] = useState<Outcome | null>(null);
  const [counts, setCounts] = useState<Record<string, number>>({});
  const [value, setValue] = useState('');
  const [feedback, setFeedback] = useState('');
  const [comeBack, setComeBack] = useState(false);
  const [photos, setPhotos] = useState<string[]>([]);
  const [photoError, setPhotoError] = useState('');
  const [pin, setPin] = useState('');
  const [error, setError] = useState('');
  const [saving, setSaving] = useState(false);

  const priced = (task.products ?? []).filter(
    (p) => p.unitPrice !== null && p.unitPrice !== undefined,
  );
  const itemised = outcome === 'bought_van_sale' && !!task.canSell && priced.length > 0;
  const askValue = outcome === 'order_placed' || (outcome === 'bought_van_sale' && !itemised);
  const sale = vanSale(priced, counts);
  const evidence = task.evidence ?? {};
  const photoField = !!evidence.requirePhoto || evidence.verificationLevel === 'high_value';

  async function save() {
    setError('');
    if (!outcome) {
      setError('Pick what came of the visit');
      return;
    }
    if (itemised && sale.lines.length === 0) {
      setError('Add what they bought — a van sale is what left the van');
      return;
    }
    setSaving(true);
    const endedAt = new Date().toISOString();
    const fix: VisitFix | null = await takeFix(END_FIX_MS);
    const body: Omit<VisitBody, 'taskId' | 'startedAt'> = {
      outcome,
      revisitRequired: comeBack || outcome === 'revisit_required',
      endedAt,
    };
    if (feedback.trim() !== '') body.feedback = feedback.trim();
    if (askValue && value.trim() !== '' && Number.isFinite(Number(value)))
      body.orderValue = Number(value);
    if (itemised) body.sale = sale.lines;
    if (fix) body.fix = fix;
    if (photos.length > 0) body.photoUrls = photos;
    if (pin.trim() !== '') body.retailerPin = pin.trim();
    try {
      await api.post(`/agent/campaign/visits/${encodeURIComponent(visit.id)}/complete`, body);
      await invalidateKeys(queryClient, [fieldKeys.visits(task.id), agentKeys.tasks]);
      onClose();
    } catch (failure) {
      if (failure instanceof ApiError && failure.status >= 400 && failure.status < 500) {
        setError(errorMessage(failure, 'Could not save the visit'));
      } else {
        try {
          offlineVisitsQueue().enqueue({
            userId: visits.userId,
            taskId: task.id,
            retailerName: shopName,
            body: {
              ...body,
              taskId: task.id,
              ...(visit.kiosk ? { kioskId: visit.kiosk.id } : {}),
              ...(visit.prospect ? { prospectId: visit.prospect.id } : {}),
              visitId: visit.id,
              startedAt: visit.startedAt,
            },
          });
          onSavedOffline(shopName);
        } catch {
          setError('Could not save the visit');
        }
      }
    } finally {
      setSaving(false);
    }
  }

  return (
    <Sheet title="How did it go?" onClose={onClose}>
      <div className="agent-outcomes" role="radiogroup" aria-label="Outcome">
        {OUTCOMES.map((o) => (
          <button
            key={o.value}
            type="button"
            role="radio"
            aria-checked={outcome === o.value}
            className="agent-chip"
            onClick={() => setOutcome(o.value)}
          >
            <span aria-hidden>{o.icon}</span> {o.label}
          </button>
        ))}
      </div>
      {outcome === 'bought_van_sale' ? (
        itemised ? (
          <section className="agent-section">
            <h3>What did they buy?</h3>
            {task.supplier?.name ? (
              <p className="agent-muted">Paid to {task.supplier.name}</p>
            ) : null}
            <ul className="agent-plain-list">
              {priced.map((p) => {
                const n = counts[p.id] ?? 0;
                const name = p.campaignProduct.product.name;
                return (
                  <li key={p.id} className="agent-counter-line">
                    <span>
                      <span className="agent-strong">{name}</span>
                      <span className="agent-muted">{price(p.unitPrice)} each</span>
                    </span>
                    <button
                      type="button"
                      aria-label={`One less ${name}`}
                      onClick={() => setCounts({ ...counts, [p.id]: Math.max(0, n - 1) })}
                    >
                      −
                    </button>
                    <span aria-label={`${name} count`}>{n}</span>
                    <button
                      type="button"
                      aria-label={`One more ${name}`}
                      onClick={() => setCounts({ ...counts, [p.id]: n + 1 })}
                    >
                      +
                    </button>
                  </li>
                );
              })}
            </ul>
            {sale.total > 0 ? <p className="agent-strong">Total {price(sale.total)}</p> : null}
          </section>
        ) : (
          <p className="agent-note">
            This round has no priced stock on it, so the sale cannot be itemised. Put in what it
            came to and the office will follow it up.
          </p>
        )
      ) : null}
      {askValue ? (
        <Field label="Value of the order / sale (optional)">
          <NumberInput kind="money" value={value} onText={setValue} placeholder="e.g. 4500" />
        </Field>
      ) : null}
      <Field label="What did they say? (optional)">
        <textarea
          className="tw-input"
          value={feedback}
          onChange={(event) => setFeedback(event.target.value)}
          placeholder="Their words, in your own — price, competitors, what they asked for…"
        />
      </Field>
      {outcome !== 'revisit_required' ? (
        <label className="agent-tick">
          <input
            type="checkbox"
            checked={comeBack}
            onChange={(event) => setComeBack(event.target.checked)}
          />
          They want me to come back
        </label>
      ) : null}
      {photoField ? (
        <section className="agent-section">
          <h3>
            {evidence.requirePhoto ? 'Photo (this campaign asks for one)' : 'Photo (optional)'}
          </h3>
          <ul className="tw-photo-grid">
            {photos.map((url, index) => (
              <li key={url} className="tw-photo">
                <img src={api.resolveMediaUrl(url)} alt={`Visit photo ${index + 1}`} />
              </li>
            ))}
          </ul>
          <CameraButton
            className="tw-button tw-button-ghost"
            label="Visit photo"
            fallback="Could not upload that photo"
            onUploaded={(url) => setPhotos((list) => [...list, url])}
            onError={setPhotoError}
          >
            {(progress) =>
              progress !== null
                ? `Uploading ${Math.round(progress * 100)}%`
                : photos.length === 0
                  ? 'Take a photo'
                  : 'Add another'
            }
          </CameraButton>
          <p className="agent-muted">
            The shelf, the display or the promotional material — not people.
          </p>
          <FormError message={photoError} />
        </section>
      ) : null}
      {evidence.requireRetailerPin ? (
        <Field
          label="Shop’s PIN (this campaign asks for one)"
          hint="The shop was sent a code — ask them to read it out. Without it the visit is still saved, and checked by the office instead of counting straight away."
        >
          <TextInput
            inputMode="numeric"
            maxLength={6}
            value={pin}
            placeholder="6 digits"
            onChange={(event) => setPin(event.target.value)}
          />
        </Field>
      ) : null}
      <FormError message={error} />
      <Button disabled={saving} onClick={() => void save()}>
        {saving ? 'Saving…' : 'Save visit'}
      </Button>
    </Sheet>
  );
}

function NewShopSheet({ task, onClose }: { task: CampaignTask; onClose: () => void }) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const categories = useOutletCategories();
  const prospect = useCreateProspect();
  const { fix } = useFix(START_FIX_MS);
  const [name, setName] = useState('');
  const [category, setCategory] = useState<string | null>(null);
  const [zone, setZone] = useState<string | null>(null);
  const [contact, setContact] = useState('');
  const [phone, setPhone] = useState('');
  const [note, setNote] = useState('');
  const [error, setError] = useState('');
  const [duplicates, setDuplicates] = useState('');
  const [saving, setSaving] = useState(false);
  const zones = task.zones ?? [];

  async function save() {
    setError('');
    if (name.trim() === '') {
      setError('What is the shop called?');
      return;
    }
    setSaving(true);
    const taken = fix.state === 'ok' ? fix.fix : undefined;
    try {
      const body: Record<string, unknown> = { taskId: task.id, name: name.trim() };
      if (contact.trim()) body.contactName = contact.trim();
      if (phone.trim()) body.phone = phone.trim();
      if (category) body.outletCategoryId = Number(category);
      if (zone) body.neighborhoodId = zone;
      if (note.trim()) body.locationNote = note.trim();
      if (taken) body.fix = taken;
      const answer = await prospect.mutateAsync(body);
      const near = answer.possibleDuplicates ?? [];
      if (near.length > 0)
        setDuplicates(
          `A shop has already been recorded near here: ${near.map((d) => `${d.name} (${d.metres} m)`).join(', ')}. The office will sort out whether they are the same one.`,
        );
      await api.post('/agent/campaign/visits/start', {
        taskId: task.id,
        clientKey: globalThis.crypto.randomUUID(),
        prospectId: answer.id,
        startedAt: new Date().toISOString(),
        ...(taken ? { fix: taken } : {}),
      });
      await invalidateKeys(queryClient, [fieldKeys.visits(task.id), agentKeys.tasks]);
      onClose();
    } catch (failure) {
      setError(errorMessage(failure, 'Could not save the shop'));
    } finally {
      setSaving(false);
    }
  }

  return (
    <Sheet title="New shop" onClose={onClose}>
      <p className="agent-muted">
        A shop that is not on Tawindo still counts towards your target. The office will follow it
        up.
      </p>
      <Field label="Shop name">
        <TextInput
          value={name}
          placeholder="e.g. Mama Otieno Stores"
          onChange={(event) => setName(event.target.value)}
        />
      </Field>
      <Field label="What kind of shop?">
        <SearchableChoice
          title="Kind of shop"
          placeholder="Choose…"
          options={categories.map((c) => ({ value: String(c.id), label: `${c.icon} ${c.name}` }))}
          value={category}
          onChange={setCategory}
        />
      </Field>
      {zones.length > 0 ? (
        <Field label="Which zone?">
          <SearchableChoice
            title="Zone"
            placeholder="Choose…"
            options={zones.map((z) => ({ value: z.neighborhood.id, label: z.neighborhood.name }))}
            value={zone}
            onChange={setZone}
          />
        </Field>
      ) : null}
      <Field label="Owner / contact name (optional)">
        <TextInput value={contact} onChange={(event) => setContact(event.target.value)} />
      </Field>
      <Field label="Phone (optional — for the office to follow up)">
        <TextInput
          type="tel"
          value={phone}
          placeholder="+254…"
          onChange={(event) => setPhone(event.target.value)}
        />
      </Field>
      <Field label="How would someone find it? (optional)">
        <TextInput
          value={note}
          placeholder="Opposite the Total station"
          onChange={(event) => setNote(event.target.value)}
        />
      </Field>
      <p className="agent-muted">
        {fix.state === 'locating'
          ? 'Finding the shop’s location…'
          : fix.state === 'ok'
            ? `Location captured${fix.fix.accuracyM !== undefined ? ` · about ${fix.fix.accuracyM} m` : ''}`
            : 'No location — the shop will be saved without one and the office will need to find it another way.'}
      </p>
      {duplicates ? <p className="agent-note">{duplicates}</p> : null}
      <FormError message={error} />
      <Button disabled={saving || fix.state === 'locating'} onClick={() => void save()}>
        {saving ? 'Saving…' : 'Save and start the visit'}
      </Button>
    </Sheet>
  );
}
