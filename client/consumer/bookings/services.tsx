import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import { invalidateKeys } from '../../core/api/query';
import { useSubmissionKey } from '../../core/api/submission-key';
import type { WeekHours } from '../../core/hours/hours-rules';
import { WeekSheet } from '../../core/hours/week-sheet';
import { FormError } from '../../core/session/form-parts';
import { openOutside } from '../../core/startup/open-outside';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { Icon } from '../../core/widgets/icon';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { durationLabel } from '../search-rules';
import { useShopPosition } from '../shop/shop-position';
import {
  dayChipText,
  firstDayWithSlots,
  safeWebAddress,
  serviceMoney,
  slotEnd,
  slotText,
} from './booking-rules';
import {
  bookingKeys,
  fetchService,
  type Service,
  type ServiceBooking,
  type ServiceDays,
  type ServiceQuote,
} from './bookings-api';
import './bookings.css';

function ServicePicture({ service }: { service: Service }) {
  const api = useApiClient();
  if (service.imageUrl) return <img src={api.resolveMediaUrl(service.imageUrl)} alt="" />;
  if (service.category?.icon) return <span aria-hidden="true">{service.category.icon}</span>;
  return <Icon name="tools" decorative />;
}

/** "Book with {outlet}": an outlet's bookable services, filtered by the page's search. */
export function OutletServices({
  kioskId,
  outletName,
  search = '',
}: {
  kioskId: string;
  outletName: string;
  search?: string;
}) {
  const api = useApiClient();
  const [open, setOpen] = useState<Service | null>(null);
  const pack = useQuery({
    queryKey: ['services', 'outlet', kioskId],
    queryFn: () =>
      api.get<{ bookable: boolean; services: Service[] }>(
        `/services/outlets/${encodeURIComponent(kioskId)}`,
      ),
  });
  const q = search.trim().toLowerCase();
  const services = (pack.data?.services ?? []).filter(
    (s) =>
      !q ||
      [s.name, s.description, s.category?.name, ...(s.tags ?? [])].some((t) =>
        (t ?? '').toLowerCase().includes(q),
      ),
  );
  if (!pack.data?.bookable || services.length === 0) return null;
  return (
    <section aria-label={`Book with ${outletName}`}>
      <h2 className="shop-heading">
        Book with {outletName}{' '}
        <span className="tw-small">
          {services.length} {services.length === 1 ? 'service' : 'services'}
        </span>
      </h2>
      <ul className="booking-rows">
        {services.map((s) => (
          <li key={s.id} className="booking-row">
            <span className="booking-row-picture">
              <ServicePicture service={s} />
            </span>
            <span className="booking-row-text">
              <strong>{s.name}</strong>
              <span className="tw-small">
                {s.durationMinutes ? durationLabel(s.durationMinutes) : ''}
                {s.category?.name ? ` · ${s.category.name}` : ''}
              </span>
            </span>
            <button type="button" className="checkout-chip" onClick={() => setOpen(s)}>
              Book
            </button>
          </li>
        ))}
      </ul>
      {open ? <ServiceSheet service={open} onClose={() => setOpen(null)} /> : null}
    </section>
  );
}

/** "Book near you": services within 25 km of the device, with the search text. */
export function BookNearYou({ search = '' }: { search?: string }) {
  const api = useApiClient();
  const position = useShopPosition();
  const [open, setOpen] = useState<Service | null>(null);
  const q = search.trim();
  const list = useQuery({
    queryKey: ['services', 'nearby', position?.lat, position?.lng, q],
    queryFn: () =>
      api.get<Service[]>('/services/nearby', {
        lat: position!.lat,
        lng: position!.lng,
        radiusKm: 25,
        limit: 20,
        ...(q ? { q } : {}),
      }),
    enabled: position !== null,
  });
  const services = Array.isArray(list.data) ? list.data : [];
  if (services.length === 0) return null;
  return (
    <section aria-label="Book near you">
      <h2 className="shop-heading">Book near you</h2>
      <ul className="booking-strip">
        {services.map((s) => (
          <li key={s.id} className="booking-strip-card">
            <button type="button" className="booking-row-main" onClick={() => setOpen(s)}>
              <span className="booking-row-picture">
                <ServicePicture service={s} />
              </span>
              <span className="booking-row-text">
                <strong>{s.name}</strong>
                <span className="tw-small">{s.outlet?.name}</span>
                <span className="tw-small">
                  {s.outlet?.distanceKm ?? '—'} km
                  {s.durationMinutes ? ` · ${durationLabel(s.durationMinutes)}` : ''}
                </span>
              </span>
            </button>
          </li>
        ))}
      </ul>
      {open ? <ServiceSheet service={open} onClose={() => setOpen(null)} /> : null}
    </section>
  );
}

/** A service opened by its id (from search or a link). */
export function ServiceByIdSheet({ id, onClose }: { id: string; onClose: () => void }) {
  const api = useApiClient();
  const service = useQuery({
    queryKey: ['services', 'detail', id],
    queryFn: () => fetchService(api, id),
    retry: false,
  });
  if (service.isPending) {
    return (
      <Sheet title="Loading…" onClose={onClose}>
        <Spinner />
      </Sheet>
    );
  }
  if (!service.data?.bookable) {
    return (
      <Sheet title={service.data?.name ?? 'Service'} onClose={onClose}>
        <EmptyText>This shop is not taking bookings at the moment.</EmptyText>
      </Sheet>
    );
  }
  return <ServiceSheet service={service.data} onClose={onClose} />;
}

/** Booking one service: free days and slots, the quote, a note, and the held slot. */
export function ServiceSheet({ service, onClose }: { service: Service; onClose: () => void }) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const submission = useSubmissionKey();
  const id = encodeURIComponent(service.id);
  const daysKey = ['services', service.id, 'availability'];
  const quoteKey = ['services', service.id, 'quote'];
  const days = useQuery({
    queryKey: daysKey,
    queryFn: () => api.get<ServiceDays>(`/services/${id}/availability`, { days: 14 }),
  });
  const quote = useQuery({
    queryKey: quoteKey,
    queryFn: () => api.get<ServiceQuote>(`/services/${id}/quote`),
  });
  const [dayIndex, setDayIndex] = useState<number | null>(null);
  const [slot, setSlot] = useState<{ startsAt: string; endsAt: string; time: string } | null>(null);
  const [note, setNote] = useState('');
  const [error, setError] = useState('');
  const [hours, setHours] = useState(false);
  const [result, setResult] = useState<ServiceBooking | null>(null);

  const book = useMutation({
    mutationFn: (body: Record<string, unknown>) =>
      api.post<ServiceBooking>(`/services/${id}/bookings`, body, {
        'Idempotency-Key': submission.for(body),
      }),
    onSuccess: async (answer) => {
      submission.done();
      await invalidateKeys(queryClient, [bookingKeys.serviceBookings, daysKey, quoteKey]);
      const checkout = safeWebAddress(answer.payment?.checkoutUrl);
      if (checkout) openOutside(checkout);
      setResult(answer);
    },
    onError: (err) => setError(errorMessage(err, 'Something went wrong')),
  });

  if (result) {
    const booked = result.payment?.mode === 'settled' || result.status === 'confirmed';
    return (
      <Sheet title={booked ? 'Booked' : 'Slot held'} onClose={onClose}>
        <p>
          <strong>{service.name}</strong>
        </p>
        <p>{slotText(result.startsAt)}</p>
        <p className="booking-ticket-ref">{result.code}</p>
        <p>
          {booked
            ? 'Your slot is confirmed.'
            : `Check your phone for the ${serviceMoney(result.payable)} prompt. The slot is held for ${
                result.holdMinutes ?? 15
              } minutes — if the deposit does not arrive, it goes back and somebody else can take it.`}
        </p>
        {Number(result.balanceDue) > 0 ? (
          <p>{serviceMoney(result.balanceDue)} to pay at the shop.</p>
        ) : null}
        <Button onClick={onClose}>Done</Button>
      </Sheet>
    );
  }

  const dayList = days.data?.days ?? [];
  const anyFree = dayList.some((d) => d.slots.length > 0);
  const chosenDay = dayIndex ?? firstDayWithSlots(dayList);
  const day = dayList[chosenDay];
  const q = quote.data;
  const outletName = days.data?.outlet?.name ?? service.outlet?.name ?? '';
  const week = days.data?.hours as WeekHours | null | undefined;
  const payable = q ? serviceMoney(q.payable) : '';

  return (
    <Sheet title={service.name} onClose={onClose} className="shop-sheet booking-sheet">
      <div className="booking-hero booking-row-picture">
        <ServicePicture service={service} />
      </div>
      <p className="tw-small">
        {service.durationMinutes ? durationLabel(service.durationMinutes) : ''}
      </p>
      <button
        type="button"
        className="tw-link"
        disabled={!week || typeof week !== 'object'}
        onClick={() => setHours(true)}
      >
        {outletName} · opening hours
      </button>
      {service.description ? <p>{service.description}</p> : null}
      {days.isPending ? (
        <Spinner />
      ) : !anyFree ? (
        <EmptyText>
          Nothing free in the next fortnight. Check the shop&apos;s opening hours, or chat with
          them.
        </EmptyText>
      ) : (
        <>
          <div className="booking-days" role="radiogroup" aria-label="Day">
            {dayList.map((d, i) => (
              <button
                key={d.date}
                type="button"
                role="radio"
                aria-checked={i === chosenDay}
                disabled={d.slots.length === 0}
                className="shop-filter-chip"
                onClick={() => {
                  setDayIndex(i);
                  setSlot(null);
                }}
              >
                {dayChipText(d.date)}{' '}
                <small>
                  {d.slots.length > 0
                    ? `${d.slots.length} free`
                    : d.hours === 'Closed'
                      ? 'Closed'
                      : '—'}
                </small>
              </button>
            ))}
          </div>
          {day ? (
            <>
              <p className="tw-small">
                {dayChipText(day.date)} · {day.hours}
              </p>
              {day.slots.length === 0 ? (
                <p>Nothing free that day.</p>
              ) : (
                <div className="booking-slots" role="radiogroup" aria-label="Time">
                  {day.slots.map((s) => (
                    <button
                      key={s.startsAt}
                      type="button"
                      role="radio"
                      aria-checked={slot?.startsAt === s.startsAt}
                      className="checkout-chip"
                      onClick={() => setSlot(s)}
                    >
                      {s.time}
                    </button>
                  ))}
                </div>
              )}
            </>
          ) : null}
        </>
      )}
      {slot ? (
        <>
          <label>
            Anything they should know (optional)
            <textarea value={note} maxLength={500} onChange={(e) => setNote(e.target.value)} />
          </label>
          <p>
            {slotText(slot.startsAt)} – {slotEnd(slot.endsAt)}
          </p>
          {q ? (
            <dl className="booking-facts">
              <dt>Deposit ({q.depositPercent}%)</dt>
              <dd>{serviceMoney(q.deposit)}</dd>
              {Number(q.creditApplied) > 0 ? (
                <>
                  <dt>From your credit here</dt>
                  <dd>− {serviceMoney(q.creditApplied)}</dd>
                </>
              ) : null}
              {Number(q.bookingFee) > 0 ? (
                <>
                  <dt>Booking fee</dt>
                  <dd>{serviceMoney(q.bookingFee)}</dd>
                </>
              ) : null}
              <dt>Pay now</dt>
              <dd>
                <strong>{payable}</strong>
              </dd>
            </dl>
          ) : null}
          {q ? (
            <p className="tw-small">
              {Number(q.balanceDue) > 0
                ? `${serviceMoney(q.balanceDue)} to pay at the shop.`
                : 'Nothing more to pay at the shop.'}
            </p>
          ) : null}
          {q?.credit ? (
            <p className="tw-small">
              You have {serviceMoney(q.credit.available)} here from booking {q.credit.code}.
            </p>
          ) : null}
        </>
      ) : null}
      {error ? <FormError message={error} /> : null}
      <Button
        disabled={!slot}
        busy={book.isPending}
        busyText="Holding the slot…"
        onClick={() => {
          if (!slot) return;
          setError('');
          const body: Record<string, unknown> = { startsAt: slot.startsAt };
          if (note.trim()) body.note = note.trim();
          if (q?.credit?.bookingId) body.creditFromId = q.credit.bookingId;
          book.mutate(body);
        }}
      >
        {!slot
          ? 'Pick a time'
          : q && Number(q.payable) > 0
            ? `Book ${slot.time} · ${payable}`
            : `Book ${slot.time}`}
      </Button>
      {hours && week ? (
        <WeekSheet name={outletName} week={week} onClose={() => setHours(false)} />
      ) : null}
    </Sheet>
  );
}

const STATUS_TAGS: Record<string, string> = {
  held: 'Deposit due',
  confirmed: 'Confirmed',
  completed: 'Done',
  cancelled: 'Cancelled',
  no_show: 'Missed',
  rebooked: 'Rebooked',
};

/** My bookings: appointments coming up (with cancel) and earlier ones. */
export function BookingsView() {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const [armed, setArmed] = useState<string | null>(null);
  const [error, setError] = useState('');
  const list = useQuery({
    queryKey: bookingKeys.serviceBookings,
    queryFn: () =>
      api.get<{ upcoming: ServiceBooking[]; past: ServiceBooking[] }>('/services/bookings/mine'),
  });
  const cancel = useMutation({
    mutationFn: (id: string) => api.post(`/services/bookings/${encodeURIComponent(id)}/cancel`, {}),
    onSuccess: async () => {
      setArmed(null);
      await invalidateKeys(queryClient, [bookingKeys.serviceBookings]);
    },
    onError: (err) => setError(errorMessage(err, 'Something went wrong')),
  });
  if (list.isPending) return <Spinner />;
  if (list.isError || !list.data) {
    return <EmptyText>Could not load your bookings. Pull down to try again.</EmptyText>;
  }
  const { upcoming = [], past = [] } = list.data;
  if (upcoming.length === 0 && past.length === 0) {
    return (
      <EmptyText>
        You have not booked anything yet. Outlets that take appointments show a Book button on their
        page.
      </EmptyText>
    );
  }
  return (
    <div className="booking-list">
      {error ? <FormError message={error} /> : null}
      {upcoming.length > 0 ? (
        <section aria-labelledby="coming-up">
          <h2 id="coming-up" className="shop-heading">
            Coming up
          </h2>
          <ul className="booking-rows">
            {upcoming.map((b) => {
              const paidSomething = Number(b.payable ?? b.depositAmount) > 0;
              return (
                <li key={b.id} className="booking-row">
                  <div>
                    <strong>{b.serviceName}</strong>{' '}
                    <span className="shop-chip">{STATUS_TAGS[b.status] ?? b.status}</span>
                    <p className="tw-small">{b.kiosk?.name}</p>
                    <p className="tw-small">
                      {slotText(b.startsAt)} – {slotEnd(b.endsAt)} · {b.code}
                    </p>
                    {b.status === 'confirmed' && Number(b.balanceDue) > 0 ? (
                      <p className="tw-small">
                        {serviceMoney(b.depositAmount)} paid · {serviceMoney(b.balanceDue)} at the
                        shop
                      </p>
                    ) : null}
                    {b.status === 'held' ? (
                      <p className="tw-small">
                        Waiting for your {serviceMoney(b.payable)} deposit. Until it lands the slot
                        is not yours — check your phone for the prompt.
                      </p>
                    ) : null}
                    {armed === b.id ? (
                      <p className="tw-small">
                        {paidSomething
                          ? 'A small charge is kept to cover the payment charge on your deposit. The rest is held as credit at this shop — and if you are inside the notice they asked for, some of it stays with them for the time they held.'
                          : 'Your credit goes back to you, in full.'}
                      </p>
                    ) : null}
                    <Button
                      variant={armed === b.id ? 'danger' : 'ghost'}
                      busy={cancel.isPending && armed === b.id}
                      onClick={() => {
                        setError('');
                        if (armed === b.id) cancel.mutate(b.id);
                        else setArmed(b.id);
                      }}
                    >
                      {armed === b.id ? 'Tap again to cancel' : 'Cancel booking'}
                    </Button>
                  </div>
                </li>
              );
            })}
          </ul>
        </section>
      ) : null}
      {past.length > 0 ? (
        <section aria-labelledby="earlier">
          <h2 id="earlier" className="shop-heading">
            Earlier
          </h2>
          <ul className="booking-rows">
            {past.map((b) => (
              <li key={b.id} className="booking-row">
                <div>
                  <strong>{b.serviceName}</strong>{' '}
                  <span className="shop-chip">{STATUS_TAGS[b.status] ?? b.status}</span>
                  <p className="tw-small">
                    {b.kiosk?.name} · {slotText(b.startsAt)}
                  </p>
                  {b.cancelReason ? <p className="tw-small">“{b.cancelReason}”</p> : null}
                  {Number(b.creditAmount) > 0 ? (
                    <p className="tw-small">
                      {serviceMoney(b.creditAmount)} of this is still yours — it comes off your next
                      booking at {b.kiosk?.name}.
                    </p>
                  ) : null}
                  {Number(b.cancellationFee) > 0 ? (
                    <p className="tw-small">
                      {serviceMoney(b.cancellationFee)} was kept to cover the payment charge on the
                      deposit.
                    </p>
                  ) : null}
                </div>
              </li>
            ))}
          </ul>
        </section>
      ) : null}
    </div>
  );
}
