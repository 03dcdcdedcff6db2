import { Segmented } from '../../core/widgets/segmented';
import { useState } from 'react';
import { errorMessage } from '../../core/api/api-error';
import { formatDate } from '../../core/formats/date-time';
import { PhotoListUploader } from '../../core/identity/photo-list-uploader';
import { useSession } from '../../core/session/session-context';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { Field } from '../../core/widgets/field';
import { SearchableChoice } from '../../core/widgets/searchable-choice';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { TextInput } from '../../core/widgets/text-input';
import { NumberInput } from '../../core/widgets/number-input';
import { TagsEditor } from '../inventory/tags-editor';
import {
  useBlockTime,
  useBookingAction,
  useDeleteService,
  useDiary,
  useRemoveClosure,
  useRequestServices,
  useSaveService,
  useSaveServiceSettings,
  useServicePack,
  type Booking,
  type KioskService,
  type ServicePack,
} from '../services-api';
import {
  bookingStatusLabel,
  canMarkNoShow,
  canSaveService,
  capacityText,
  closureLabel,
  closureProblem,
  depositText,
  formatDuration,
  groupByDay,
  kes,
  nairobiInputToIso,
  nairobiTime,
  plural,
  serviceBody,
  type ServiceForm,
} from './services-rules';
import './services.css';
import { FieldTextArea } from '../field-textarea';

const toNumber = (value: unknown) => {
  const n = typeof value === 'number' ? value : Number(value ?? 0);
  return Number.isFinite(n) ? n : 0;
};

function useIsOwner(): boolean {
  const { profile } = useSession();
  const role = (profile?.activeRole as { role?: unknown } | null | undefined)?.role;
  return role === 'kiosk_owner';
}

/** "Services & bookings": the application, the list of services, closures and the diary. */
export function ServicesView() {
  const pack = useServicePack();
  const [segment, setSegment] = useState<'list' | 'diary'>('list');
  if (pack.isLoading) return <Spinner />;
  if (!pack.data) {
    return (
      <EmptyText icon="calendar">Could not load your services. Pull down to try again.</EmptyText>
    );
  }
  if (!pack.data.enabled) return <NotSwitchedOn pack={pack.data} />;
  return (
    <div className="svc-view">
      <Segmented
        label="Services"
        options={[
          { value: 'list', label: 'What we do' },
          { value: 'diary', label: 'Diary' },
        ]}
        value={segment}
        onChange={setSegment}
      />
      {segment === 'list' ? <WhatWeDo pack={pack.data} /> : <DiaryView />}
    </div>
  );
}

function NotSwitchedOn({ pack }: { pack: ServicePack }) {
  const isOwner = useIsOwner();
  const [applying, setApplying] = useState(false);
  const request = pack.request;
  const pending = request?.status === 'pending';
  const kept = (pack.services ?? []).length;
  return (
    <div className="svc-view">
      <section className="svc-card">
        <h3>{pending ? 'Your application is with us' : 'Bookable services are not switched on'}</h3>
        {pack.message ? <p>{pack.message}</p> : null}
      </section>
      {isOwner && request?.canRequest ? (
        <section className="svc-card">
          <h3>Do you want customers to book you?</h3>
          <p>
            Tell us what you would offer. Most work needs no licence at all — a haircut, a repair, a
            fitting — and goes up the moment we switch you on. It is free, and asking does not
            commit you to anything.
          </p>
          <Button onClick={() => setApplying(true)}>
            {request.status === 'declined' ? 'Apply again' : 'Apply to offer services'}
          </Button>
        </section>
      ) : null}
      {pending ? (
        <section className="svc-card">
          <h3>What you told us you would offer</h3>
          <p>{request?.intent}</p>
          <p className="svc-muted">
            {`Sent ${formatDate(request?.requestedAt)}. We will tell you as soon as somebody has looked at it.`}
          </p>
        </section>
      ) : null}
      <section className="svc-card">
        <h3>How this works</h3>
        <ul className="svc-points">
          <li>• Tell us what you would offer.</li>
          <li>
            • A platform admin switches services on for your outlet — you cannot switch it on
            yourself.
          </li>
          <li>
            • Then list anything on your list of trades that needs no licence. Straight away,
            nothing to upload.
          </li>
          <li>
            • A few trades are controlled — eye testing needs an optometrist licence, for example.
            Upload it under “Licences &amp; compliance” and we check it with the authority that
            issued it.
          </li>
        </ul>
      </section>
      {pack.note ? (
        <section className="svc-card">
          <h3>Note from the platform</h3>
          <p>{pack.note}</p>
        </section>
      ) : null}
      {kept > 0 ? (
        <p className="svc-muted">
          {`Your ${plural(kept, 'service')} are kept and will come back the moment this is sorted out. Nothing has been deleted.`}
        </p>
      ) : null}
      {applying ? <RequestSheet onClose={() => setApplying(false)} /> : null}
    </div>
  );
}

function RequestSheet({ onClose }: { onClose: () => void }) {
  const [intent, setIntent] = useState('');
  const send = useRequestServices();
  return (
    <Sheet title="What would you offer?" onClose={onClose}>
      <form
        className="svc-form"
        onSubmit={(event) => {
          event.preventDefault();
          if (intent.trim().length >= 10) send.mutate(intent, { onSuccess: onClose });
        }}
      >
        <p className="svc-muted">
          In your own words. This is what tells us which licence your shop needs — cutting hair and
          testing eyes are not the same paperwork.
        </p>
        <Field label="What customers would book you for">
          <FieldTextArea
            className="svc-textarea"
            value={intent}
            placeholder="Barbering — cuts, shaves and beard trims. Two chairs."
            onChange={(e) => setIntent(e.target.value)}
          />
        </Field>
        {send.isError ? (
          <p className="svc-error" role="alert">
            {errorMessage(send.error, 'Could not send it')}
          </p>
        ) : null}
        <Button
          type="submit"
          disabled={intent.trim().length < 10}
          busy={send.isPending}
          busyText="Sending…"
        >
          Send the application
        </Button>
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
      </form>
    </Sheet>
  );
}

function WhatWeDo({ pack }: { pack: ServicePack }) {
  const isOwner = useIsOwner();
  const [editing, setEditing] = useState<KioskService | 'new' | null>(null);
  const [settings, setSettings] = useState(false);
  const [blocking, setBlocking] = useState(false);
  const removeClosure = useRemoveClosure();
  const services = pack.services ?? [];
  const closures = pack.closures ?? [];
  return (
    <div className="svc-view">
      {(pack.blockedCategories ?? []).map((paused) => (
        <section key={paused.categoryId} className="svc-card svc-paused">
          <h3>{`“${paused.name}” is paused`}</h3>
          {paused.message ? <p>{paused.message}</p> : null}
          <p className="svc-muted">
            Your other services are unaffected, and nothing has been deleted. Appointments already
            in your diary stand.
          </p>
        </section>
      ))}
      {isOwner ? (
        <div className="svc-actions">
          <Button onClick={() => setEditing('new')}>+ Add a service</Button>
          <Button variant="ghost" onClick={() => setSettings(true)}>
            How I work
          </Button>
        </div>
      ) : null}
      {services.length === 0 ? (
        <EmptyText icon="calendar">
          Nothing listed yet. Add what you do and how long it takes — customers book against your
          opening hours.
        </EmptyText>
      ) : (
        <ul className="svc-list">
          {services.map((service) => (
            <li key={service.id}>
              <ServiceRow
                service={service}
                onOpen={isOwner ? () => setEditing(service) : undefined}
              />
            </li>
          ))}
        </ul>
      )}
      <section className="svc-card">
        <div className="svc-card-head">
          <h3>Time off the calendar</h3>
          <span className="svc-muted">
            {closures.length === 0 ? 'Nothing blocked out' : `${closures.length} blocked out`}
          </span>
        </div>
        {isOwner ? (
          <Button variant="ghost" onClick={() => setBlocking(true)}>
            Block time
          </Button>
        ) : null}
        <ul className="svc-list">
          {closures.map((closure) => (
            <li key={closure.id} className="svc-closure">
              <span>
                <strong>{closureLabel(closure.startsAt, closure.endsAt)}</strong>
                {closure.reason ? <small>{closure.reason}</small> : null}
              </span>
              {isOwner ? (
                <button
                  type="button"
                  className="svc-link"
                  disabled={removeClosure.isPending}
                  onClick={() => removeClosure.mutate(closure.id)}
                >
                  Remove
                </button>
              ) : null}
            </li>
          ))}
        </ul>
        {removeClosure.isError ? (
          <p className="svc-error" role="alert">
            {errorMessage(removeClosure.error)}
          </p>
        ) : null}
      </section>
      <p className="svc-muted">
        {capacityText(pack.capacity ?? 1, pack.bufferMinutes ?? 0, pack.leadMinutes ?? 0)}
      </p>
      {editing ? (
        <ServiceEditor
          pack={pack}
          service={editing === 'new' ? null : editing}
          onClose={() => setEditing(null)}
        />
      ) : null}
      {settings ? <HowIWork pack={pack} onClose={() => setSettings(false)} /> : null}
      {blocking ? <BlockTime onClose={() => setBlocking(false)} /> : null}
    </div>
  );
}

function ServiceRow({ service, onOpen }: { service: KioskService; onOpen?: () => void }) {
  const price = toNumber(service.price);
  const body = (
    <>
      <span className="svc-icon" aria-hidden="true">
        {service.imageUrl ? '🖼' : (service.category?.icon ?? '🛠')}
      </span>
      <span className="svc-row-main">
        <strong>{service.name}</strong>
        <small>
          {formatDuration(service.durationMinutes ?? 0)}
          {service.category?.name ? ` · ${service.category.name}` : ''}
        </small>
        <small>
          {price > 0
            ? `${kes(price)} · ${service.depositPercent ?? 30}% to book`
            : 'No price yet — customers cannot book it'}
        </small>
      </span>
      {service.status === 'inactive' ? <span className="svc-muted">Retired</span> : null}
    </>
  );
  return onOpen ? (
    <button type="button" className="svc-row" onClick={onOpen}>
      {body}
    </button>
  ) : (
    <div className="svc-row">{body}</div>
  );
}

function formOf(service: KioskService | null): ServiceForm {
  return {
    name: service?.name ?? '',
    duration: String(service?.durationMinutes ?? 30),
    price: service?.price ? String(service.price) : '',
    deposit: String(service?.depositPercent ?? 30),
    categoryId: service?.category?.id ?? null,
    description: service?.description ?? '',
    photos: [service?.imageUrl, ...(service?.images ?? [])].filter(
      (url): url is string => typeof url === 'string' && url !== '',
    ),
    tags: service?.tags ?? [],
  };
}

function ServiceEditor({
  pack,
  service,
  onClose,
}: {
  pack: ServicePack;
  service: KioskService | null;
  onClose: () => void;
}) {
  const [form, setForm] = useState(() => formOf(service));
  const save = useSaveService(service?.id ?? null);
  const remove = useDeleteService();
  const set = <K extends keyof ServiceForm>(key: K, value: ServiceForm[K]) =>
    setForm((f) => ({ ...f, [key]: value }));
  const trades = pack.categories ?? [];
  const trade = trades.find((t) => t.id === form.categoryId);
  const price = form.price.trim() === '' ? null : Number(form.price);
  const deposit = form.deposit.trim() === '' ? null : Number(form.deposit);
  const failure = save.error ?? remove.error;

  return (
    <Sheet title={service ? 'Edit service' : 'Add a service'} onClose={onClose}>
      <form
        className="svc-form"
        onSubmit={(event) => {
          event.preventDefault();
          if (canSaveService(form)) save.mutate(serviceBody(form), { onSuccess: onClose });
        }}
      >
        <Field label="What is it called?">
          <TextInput
            value={form.name}
            placeholder="Cut & style"
            onChange={(e) => set('name', e.target.value)}
          />
        </Field>
        <Field
          label="How long does one take?"
          hint="Your calendar is built from this: appointments start one after another, inside your opening hours."
        >
          <span className="svc-unit">
            <NumberInput
              kind="whole"
              min="5"
              step="5"
              value={form.duration}
              onText={(text) => set('duration', text)}
            />
            minutes
          </span>
        </Field>
        <Field
          label="What does it cost?"
          hint="Yours in full. The customer pays the deposit now and the rest to you at the shop."
        >
          <span className="svc-unit">
            KES
            <NumberInput
              kind="money"
              value={form.price}
              placeholder="1500"
              onText={(text) => set('price', text)}
            />
          </span>
        </Field>
        <Field label="How much to book?" hint={depositText(price, deposit)}>
          <span className="svc-unit">
            <NumberInput
              kind="whole"
              min="30"
              max="100"
              value={form.deposit}
              onText={(text) => set('deposit', text)}
            />
            % deposit
          </span>
        </Field>
        <Field label="What kind of service (optional)">
          {trades.length === 0 ? (
            <p className="svc-muted">
              Nothing is listed for your kind of shop yet. You can still add a service without a
              kind — tell us what you do and we will add it to your outlet category.
            </p>
          ) : (
            <SearchableChoice
              title="Kind of service"
              placeholder="Pick one"
              value={form.categoryId}
              onChange={(id) => set('categoryId', id)}
              options={trades.map((t) => ({
                value: t.id,
                label: `${t.icon ?? ''} ${t.name}${t.allowed === false ? ' 🔒' : ''}`.trim(),
              }))}
            />
          )}
        </Field>
        {trade?.requiresLicense ? (
          <p className={trade.allowed ? 'svc-muted' : 'svc-error'}>
            {trade.allowed
              ? 'Controlled trade — your licence is on file and valid.'
              : trade.blockedReason}
          </p>
        ) : null}
        <Field label="Description (optional)">
          <FieldTextArea
            className="svc-textarea"
            value={form.description}
            placeholder="What the customer gets"
            onChange={(e) => set('description', e.target.value)}
          />
        </Field>
        <PhotoListUploader
          photos={form.photos}
          maximum={6}
          label="Photos (shown to customers)"
          onChange={(photos) => set('photos', photos)}
        />
        <Field label="Search tags (optional)">
          <TagsEditor
            tags={form.tags}
            placeholder="barber, dreadlocks, kids"
            onChange={(tags) => set('tags', tags)}
          />
        </Field>
        {failure ? (
          <p className="svc-error" role="alert">
            {errorMessage(failure)}
          </p>
        ) : null}
        <Button
          type="submit"
          disabled={!canSaveService(form)}
          busy={save.isPending}
          busyText="Saving…"
        >
          {service ? 'Save' : 'Add service'}
        </Button>
        {service ? (
          <Button
            variant="danger"
            busy={remove.isPending}
            onClick={() => remove.mutate(service.id, { onSuccess: onClose })}
          >
            Take it off the list
          </Button>
        ) : null}
      </form>
    </Sheet>
  );
}

function HowIWork({ pack, onClose }: { pack: ServicePack; onClose: () => void }) {
  const [capacity, setCapacity] = useState(String(pack.capacity ?? 1));
  const [buffer, setBuffer] = useState(String(pack.bufferMinutes ?? 0));
  const [lead, setLead] = useState(String(pack.leadMinutes ?? 0));
  const save = useSaveServiceSettings();
  return (
    <Sheet title="How I work" onClose={onClose}>
      <form
        className="svc-form"
        onSubmit={(event) => {
          event.preventDefault();
          save.mutate(
            {
              serviceCapacity: Number(capacity),
              serviceBufferMinutes: Number(buffer),
              serviceLeadMinutes: Number(lead),
            },
            { onSuccess: onClose },
          );
        }}
      >
        <Field
          label="How many customers can I serve at once?"
          hint="This is your whole shop, not one service — a chair booked for a cut is not free for a shave."
        >
          <NumberInput kind="whole" min="1" value={capacity} onText={setCapacity} />
        </Field>
        <Field label="Turnaround between customers (minutes)">
          <NumberInput kind="whole" min="0" value={buffer} onText={setBuffer} />
        </Field>
        <Field
          label="How much notice do I want? (minutes)"
          hint="Slots sooner than this are not offered."
        >
          <NumberInput kind="whole" min="0" value={lead} onText={setLead} />
        </Field>
        {save.isError ? (
          <p className="svc-error" role="alert">
            {errorMessage(save.error)}
          </p>
        ) : null}
        <Button type="submit" busy={save.isPending} busyText="Saving…">
          Save
        </Button>
      </form>
    </Sheet>
  );
}

function BlockTime({ onClose }: { onClose: () => void }) {
  const [from, setFrom] = useState('');
  const [until, setUntil] = useState('');
  const [reason, setReason] = useState('');
  const [clashing, setClashing] = useState<number | null>(null);
  const block = useBlockTime();
  const problem = closureProblem(from, until);
  const ready = nairobiInputToIso(from) !== null && nairobiInputToIso(until) !== null && !problem;
  return (
    <Sheet title="Block time out" onClose={onClose}>
      <form
        className="svc-form"
        onSubmit={(event) => {
          event.preventDefault();
          if (!ready) return;
          setClashing(null);
          block.mutate(
            {
              startsAt: nairobiInputToIso(from)!,
              endsAt: nairobiInputToIso(until)!,
              reason: reason.trim(),
            },
            {
              onSuccess: (answer) => {
                const n = answer?.clashingBookings ?? 0;
                if (n > 0) setClashing(n);
                else onClose();
              },
            },
          );
        }}
      >
        <Field label="From">
          <TextInput type="datetime-local" value={from} onChange={(e) => setFrom(e.target.value)} />
        </Field>
        <Field label="Until">
          <TextInput
            type="datetime-local"
            value={until}
            onChange={(e) => setUntil(e.target.value)}
          />
        </Field>
        <Field label="Why (only you see this)">
          <TextInput
            value={reason}
            placeholder="Funeral, stock take, day off"
            onChange={(e) => setReason(e.target.value)}
          />
        </Field>
        {problem ? (
          <p className="svc-error" role="alert">
            {problem}
          </p>
        ) : null}
        {clashing ? (
          <p className="svc-warning" role="status">
            {`${plural(clashing, 'appointment')} already booked in that window. They have NOT been cancelled — ring the customers, then cancel them from the diary.`}
          </p>
        ) : null}
        {block.isError ? (
          <p className="svc-error" role="alert">
            {errorMessage(block.error)}
          </p>
        ) : null}
        <Button type="submit" disabled={!ready} busy={block.isPending} busyText="Saving…">
          Block it out
        </Button>
      </form>
    </Sheet>
  );
}

function DiaryView() {
  const diary = useDiary(true);
  const act = useBookingAction();
  const [armed, setArmed] = useState<string | null>(null);
  if (diary.isLoading) return <Spinner />;
  if (!diary.data) {
    return (
      <EmptyText icon="calendar">Could not load your diary. Pull down to try again.</EmptyText>
    );
  }
  const bookings = diary.data.bookings ?? [];
  if (bookings.length === 0) {
    return <EmptyText icon="calendar">Nothing booked in the next fortnight.</EmptyText>;
  }
  const now = new Date();
  return (
    <div className="svc-view">
      {act.isError ? (
        <p className="svc-error" role="alert">
          {errorMessage(act.error)}
        </p>
      ) : null}
      {groupByDay(bookings).map((day) => (
        <section key={day.key} aria-label={day.heading}>
          <h3 className="svc-day">{day.heading}</h3>
          <ul className="svc-list">
            {day.bookings.map((b) => (
              <BookingRow
                key={b.id}
                booking={b}
                now={now}
                armed={armed === b.id}
                busy={act.isPending}
                onAction={(action) => {
                  if (action === 'cancel' && armed !== b.id) {
                    setArmed(b.id);
                    return;
                  }
                  setArmed(null);
                  act.mutate({ id: b.id, action });
                }}
              />
            ))}
          </ul>
        </section>
      ))}
    </div>
  );
}

function BookingRow({
  booking,
  now,
  armed,
  busy,
  onAction,
}: {
  booking: Booking;
  now: Date;
  armed: boolean;
  busy: boolean;
  onAction: (action: 'complete' | 'no-show' | 'cancel') => void;
}) {
  const status = booking.status ?? '';
  const deposit = toNumber(booking.depositAmount);
  const balance = toNumber(booking.balanceDue);
  const penalty = toNumber(booking.penaltyAmount);
  const live = status === 'held' || status === 'confirmed';
  return (
    <li className="svc-booking">
      <div className="svc-booking-head">
        <strong>{`${nairobiTime(booking.startsAt)} – ${booking.endsAt ? nairobiTime(booking.endsAt) : ''}`}</strong>
        <span className={`svc-status svc-status-${status}`}>{bookingStatusLabel(status)}</span>
      </div>
      <span>{booking.serviceName}</span>
      <small>
        {`${booking.customer?.fullName || 'Customer'} · ${booking.customer?.phone ?? ''} · ${booking.code ?? ''}`}
      </small>
      {booking.customerNote ? <small>{`“${booking.customerNote}”`}</small> : null}
      {deposit > 0 ? (
        <small>
          {`${kes(deposit)} deposit`}
          {balance > 0 ? ` · collect ${kes(balance)}` : ''}
        </small>
      ) : null}
      {status === 'held' && booking.holdExpiresAt ? (
        <small className="svc-muted">
          {`Waiting for the deposit. Held until ${nairobiTime(booking.holdExpiresAt)}, then the slot goes back.`}
        </small>
      ) : null}
      {status === 'no_show' && penalty > 0 ? (
        <small className="svc-muted">{`${kes(penalty)} of the deposit is yours; the rest is theirs to rebook with.`}</small>
      ) : null}
      {status === 'cancelled' && penalty > 0 ? (
        <small className="svc-muted">{`Cancelled at short notice — ${kes(penalty)} of the deposit is yours.`}</small>
      ) : null}
      {live ? (
        <div className="svc-actions">
          {status === 'confirmed' ? (
            <Button variant="ghost" disabled={busy} onClick={() => onAction('complete')}>
              Done
            </Button>
          ) : null}
          {canMarkNoShow(status, booking.startsAt, now) ? (
            <Button variant="ghost" disabled={busy} onClick={() => onAction('no-show')}>
              No-show
            </Button>
          ) : null}
          <Button variant="danger" disabled={busy} onClick={() => onAction('cancel')}>
            {armed ? 'Tap again to cancel' : 'Cancel'}
          </Button>
        </div>
      ) : null}
      {armed && deposit > 0 ? (
        <small className="svc-warning">
          Their deposit goes back to them, less the payment charge. You keep nothing — a booking you
          call off yourself earns you no penalty.
        </small>
      ) : null}
    </li>
  );
}
