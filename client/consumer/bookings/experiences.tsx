import { useQuery } from '@tanstack/react-query';
import { useMemo, useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { useCachedList } from '../../core/api/query';
import { useCurrency } from '../../core/formats/currency';
import { toAmount } from '../../core/formats/money';
import { mediaItems } from '../../core/media/media-types';
import { PictureGallery } from '../../core/media/picture-gallery';
import { saveMediaAs } from '../../core/media/save-media';
import { FavouriteButton } from '../../core/payments/favourites';
import { downloadFile } from '../../core/payments/file-saving';
import { ShareButton } from '../../core/payments/share-sheet';
import { FormError } from '../../core/session/form-parts';
import { openOutside } from '../../core/startup/open-outside';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { Icon } from '../../core/widgets/icon';
import { SearchBox } from '../../core/widgets/search-box';
import { Segmented } from '../../core/widgets/segmented';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import type { PaymentChoice } from '../cart/cart-rules';
import { PaymentMethodPicker } from '../cart/payment-method-picker';
import { CauseSheet } from '../causes/cause-sheet';
import { useShareIntoChats } from '../chat/share-into-chats';
import { eventShare } from '../chat/chat-rules';
import { InviteSheet } from '../invite-sheet';
import {
  addGroupMember,
  availabilityText,
  bookingReference,
  classLeft,
  directionsAddress,
  fewLeftText,
  firstPayment,
  isPictureAddress,
  isSoldOut,
  lowestPrice,
  memberBody,
  minimumFirstPayment,
  payButtonText,
  preDiscountPrice,
  ticketTheme,
  TYPE_FONTS,
} from './booking-rules';
import { pointsPricing, venueAddOnsBody } from './booking-extras';
import {
  bookingTitle,
  BookingOutcome,
  ExtrasBlock,
  useBookingExtras,
  useBookingFlow,
} from './booking-flow';
import {
  bookingKeys,
  eventBookings,
  rowsOf,
  type EventBooking,
  type Experience,
} from './bookings-api';
import './bookings.css';

const dateOf = (iso: string | null | undefined, options: Intl.DateTimeFormatOptions) => {
  const at = iso ? new Date(iso) : null;
  return at && Number.isFinite(at.getTime()) ? at.toLocaleString('en-KE', options) : '';
};

function placeLine(e: Pick<Experience, 'venue' | 'neighborhood'>): string {
  return [e.venue, e.neighborhood?.name].filter(Boolean).join(', ');
}

/** The first picture address, else the `image` text (an emoji) or an icon. */
export function ItemPicture({
  images,
  image,
  icon,
}: {
  images?: string[] | null;
  image?: string | null;
  icon: 'ticket' | 'stay' | 'cause';
}) {
  const api = useApiClient();
  const first = (images ?? []).find((u) => !!u) ?? (isPictureAddress(image) ? image : null);
  if (first) return <img src={api.resolveMediaUrl(first)} alt="" />;
  if (image && !isPictureAddress(image)) return <span aria-hidden="true">{image}</span>;
  return <Icon name={icon} decorative />;
}

/** The Experiences list of the Deals tab: upcoming experiences, or my tickets. */
export function ExperiencesList({ initialSearch = '' }: { initialSearch?: string }) {
  const [mode, setMode] = useState<'upcoming' | 'mine'>('upcoming');
  return (
    <div className="booking-list">
      <Segmented
        options={[
          { value: 'upcoming', label: 'Upcoming' },
          { value: 'mine', label: 'My tickets' },
        ]}
        value={mode}
        onChange={setMode}
        label="Experiences"
      />
      {mode === 'upcoming' ? <UpcomingExperiences initialSearch={initialSearch} /> : <MyTickets />}
    </div>
  );
}

function UpcomingExperiences({ initialSearch }: { initialSearch: string }) {
  const { price } = useCurrency();
  const [search, setSearch] = useState(initialSearch);
  const [typeId, setTypeId] = useState('');
  const [from, setFrom] = useState('');
  const [to, setTo] = useState('');
  const [open, setOpen] = useState<Experience | null>(null);
  const types = useCachedList<{ id: string; name: string }>(
    bookingKeys.eventTypes,
    '/events/types',
  );
  const q = search.trim();
  const list = useCachedList<Experience>(['events', q, from, to, typeId], '/events', {
    page: 1,
    limit: 30,
    ...(q ? { search: q } : {}),
    ...(from ? { from } : {}),
    ...(to ? { to } : {}),
    ...(typeId ? { typeId } : {}),
  });
  const rows = rowsOf<Experience>(list.data);
  const typeRows = rowsOf<{ id: string; name: string }>(types.data);
  return (
    <>
      <SearchBox value={search} onChange={setSearch} placeholder="Search experiences…" />
      <div className="shop-chip-row" role="radiogroup" aria-label="Type">
        {[{ id: '', name: 'All' }, ...typeRows].map((t) => (
          <button
            key={t.id}
            type="button"
            role="radio"
            aria-checked={typeId === t.id}
            className="shop-filter-chip"
            onClick={() => setTypeId(t.id)}
          >
            {t.name}
          </button>
        ))}
      </div>
      <div className="booking-dates">
        <label>
          From <input type="date" value={from} onChange={(e) => setFrom(e.target.value)} />
        </label>
        <label>
          To <input type="date" value={to} onChange={(e) => setTo(e.target.value)} />
        </label>
        {from || to ? (
          <button
            type="button"
            className="tw-link"
            onClick={() => {
              setFrom('');
              setTo('');
            }}
          >
            Clear dates
          </button>
        ) : null}
      </div>
      {list.isPending ? (
        <Spinner />
      ) : rows.length === 0 ? (
        <EmptyText>No experiences found.</EmptyText>
      ) : (
        <ul className="booking-rows">
          {rows.map((e) => {
            const classes = e.ticketClasses ?? [];
            const soldOut = isSoldOut(classes);
            const from_ = lowestPrice(classes.map((c) => c.price));
            return (
              <li key={e.id} className={soldOut ? 'booking-row is-sold-out' : 'booking-row'}>
                <button
                  type="button"
                  className="booking-row-main"
                  disabled={soldOut}
                  onClick={() => setOpen(e)}
                >
                  <span className="booking-row-picture">
                    <ItemPicture images={e.images} image={e.image} icon="ticket" />
                  </span>
                  <span className="booking-row-text">
                    <strong>{e.name}</strong>
                    <span className="tw-small">
                      {e.featured ? <span className="shop-chip">Featured</span> : null}{' '}
                      {e.type?.name ?? ''}
                      {e.rating ? ` · ★ ${e.rating}` : ''}
                      {e.duration ? ` · ${e.duration}` : ''}
                    </span>
                    <span className="tw-small">{placeLine(e)}</span>
                    <span className="tw-small">
                      {dateOf(e.startDate, { dateStyle: 'medium', timeStyle: 'short' })}
                    </span>
                    <span className="tw-small">
                      {from_ ? `from ${price(from_)}` : ''}
                      {e.discountPercent ? (
                        <span className="shop-chip is-discount"> -{e.discountPercent}%</span>
                      ) : null}{' '}
                      {availabilityText(classes)}
                    </span>
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
      {open ? <ExperienceSheet experience={open} onClose={() => setOpen(null)} /> : null}
    </>
  );
}

type PayMode = 'full' | 'bits' | 'group';

/** One experience: pictures, facts, ticket classes, payment and the booking's wait. */
export function ExperienceSheet({
  experience: e,
  onClose,
}: {
  experience: Experience;
  onClose: () => void;
}) {
  const api = useApiClient();
  const { price, kes } = useCurrency();
  const share = useShareIntoChats();
  const flow = useBookingFlow<EventBooking>({
    path: `/events/${encodeURIComponent(e.id)}/bookings`,
    invalidate: [bookingKeys.eventBookings, bookingKeys.events],
    list: eventBookings,
  });
  const extras = useBookingExtras('event', e);
  const classes = useMemo(() => e.ticketClasses ?? [], [e.ticketClasses]);
  const [qty, setQty] = useState<Record<string, number>>({});
  const [payment, setPayment] = useState<PaymentChoice | null>(null);
  const [payMode, setPayMode] = useState<PayMode>('full');
  const [amountText, setAmountText] = useState('');
  const [members, setMembers] = useState<string[]>([]);
  const [memberText, setMemberText] = useState('');
  const [inviting, setInviting] = useState(false);
  const [cause, setCause] = useState(false);

  const chosen = classes.filter((c) => (qty[c.id] ?? 0) > 0);
  const total = chosen.reduce((s, c) => s + toAmount(c.price) * qty[c.id]!, 0) + extras.venueTotal;
  const { pointsPrice, blockedText } = pointsPricing(
    chosen.map((c) => ({ points: c.pointsOffer?.points, qty: qty[c.id]! })),
    extras.venueTotal,
    'One of these is priced in points. Buy it on its own — with anything else on the booking, this is paid in cash.',
  );
  const splitOffered = (e.installmentsEnabled || e.groupBuyEnabled) && total > 0;
  const min = minimumFirstPayment(total, e.installmentMinFirstPercent);
  const typed = Number(amountText);
  const first = firstPayment(min, typed);
  const tooMuch = payMode !== 'full' && first > total;
  const groupShort = payMode === 'group' && members.length === 0;

  const submit = () => {
    const body: Record<string, unknown> = {
      tickets: chosen.map((c) => ({ classId: c.id, qty: qty[c.id] })),
      addOns: venueAddOnsBody(extras.venue),
      provider: payment?.provider ?? 'mpesa',
    };
    if (payMode === 'full') {
      if (payment && payment.payWith !== 'mpesa') {
        body.payWith = payment.payWith;
        if (payment.pointsUsed !== undefined) body.pointsUsed = payment.pointsUsed;
      }
    } else {
      body.firstPayment = first;
      if (payMode === 'bits') body.installment = true;
      else {
        body.groupBuy = true;
        body.members = members.map(memberBody);
      }
    }
    flow.submit(body, extras.addDeliveredToCart);
  };

  const pictures = mediaItems([
    ...(e.images ?? []).map((u) => api.resolveMediaUrl(u)),
    isPictureAddress(e.image) ? api.resolveMediaUrl(e.image) : null,
  ]);
  const shown = flow.stage;
  const title = bookingTitle(shown, e.name, 'event');
  const place = [e.neighborhood?.name, e.neighborhood?.town?.name].filter(Boolean).join(', ');
  const policy =
    e.freeCancellationDays ||
    toAmount(e.refundFee) > 0 ||
    e.refundProcessingDays ||
    e.ticketTransferAllowed ||
    e.cancellationPolicy;
  const buttonText =
    chosen.length === 0
      ? 'Select tickets'
      : payMode !== 'full'
        ? `${payMode === 'group' ? 'Book for the group' : 'Book'} · pay ${price(first)} now`
        : payButtonText(
            'Book',
            {
              total,
              payWith: payment?.payWith ?? 'mpesa',
              cash: payment?.cash ?? total,
              pointsUsed: payment?.pointsUsed,
            },
            price,
          );

  return (
    <Sheet
      title={title}
      onClose={onClose}
      className="shop-sheet booking-sheet"
      action={<FavouriteButton target={{ kind: 'event', id: e.id }} />}
    >
      {shown === 'choose' ? (
        <>
          <PictureGallery
            items={pictures}
            alt={e.name}
            onSave={saveMediaAs(e.name)}
            empty={
              <div className="booking-hero">
                <ItemPicture image={e.image} icon="ticket" />
              </div>
            }
          />
          <p className="tw-small">
            {e.organizer ? `${e.organizer}` : ''}
            {e.rating ? ` · ★ ${e.rating}` : ''}
          </p>
          <div className="booking-actions">
            <Button variant="ghost" icon="users" onClick={() => setInviting(true)}>
              Invite
            </Button>
            <ShareButton target={{ kind: 'event', id: e.id, name: e.name }} />
            <Button
              variant="ghost"
              icon="chat"
              onClick={() =>
                share.open({
                  ...eventShare(e as unknown as Record<string, unknown>),
                  imageUrl: pictures[0]?.url ?? null,
                })
              }
            >
              Send in a Tawindo chat
            </Button>
          </div>
          {e.cause ? (
            <button type="button" className="shop-chip is-cause" onClick={() => setCause(true)}>
              Supports {e.cause.name}
              {toAmount(e.causeAmount) > 0
                ? ` · Tawindo donates ${kes(e.causeAmount)} per ticket`
                : ''}
            </button>
          ) : null}
          {e.description ? <p>{e.description}</p> : null}
          <dl className="booking-facts">
            <dt>Date</dt>
            <dd>{dateOf(e.startDate, { month: 'short', day: 'numeric', year: 'numeric' })}</dd>
            <dt>Time</dt>
            <dd>
              {dateOf(e.startDate, { hour: '2-digit', minute: '2-digit' })}
              {e.endDate ? ` - ${dateOf(e.endDate, { hour: '2-digit', minute: '2-digit' })}` : ''}
            </dd>
            <dt>Venue</dt>
            <dd>
              {e.venue}
              {e.venueAddress ? <span className="tw-small"> {e.venueAddress}</span> : null}
              {place ? <span className="tw-small"> {place}</span> : null}
              {typeof e.lat === 'number' && typeof e.lng === 'number' ? (
                <button
                  type="button"
                  className="tw-link"
                  onClick={() => openOutside(directionsAddress(e.lat!, e.lng!))}
                >
                  Directions to the venue
                </button>
              ) : null}
            </dd>
            {e.duration ? (
              <>
                <dt>Duration</dt>
                <dd>{e.duration}</dd>
              </>
            ) : null}
          </dl>
          <h3>Tickets</h3>
          <ul className="booking-classes">
            {classes.map((c) => {
              const left = classLeft(c);
              const was = preDiscountPrice(c.price, e.discountPercent);
              return (
                <li key={c.id}>
                  <div>
                    <strong>{c.name}</strong>{' '}
                    {fewLeftText(c) ? <span className="shop-chip">{fewLeftText(c)}</span> : null}
                    {c.description ? <p className="tw-small">{c.description}</p> : null}
                    <p className="tw-small">
                      {price(c.price)} {was ? <s>{price(was)}</s> : null}
                      {' · '}
                      {left > 0 ? `${left} left` : 'Sold out'}
                    </p>
                    {c.pointsOffer?.points ? (
                      <p className="tw-small">
                        Buy with {c.pointsOffer.points} points
                        {c.pointsOffer.expiresAt
                          ? ` · until ${dateOf(c.pointsOffer.expiresAt, { dateStyle: 'medium' })}`
                          : ''}
                      </p>
                    ) : null}
                  </div>
                  <QtyStepper
                    name={c.name}
                    qty={qty[c.id] ?? 0}
                    max={left}
                    onChange={(n) => setQty((q) => ({ ...q, [c.id]: n }))}
                  />
                </li>
              );
            })}
          </ul>
          <ExtrasBlock
            extras={extras}
            heading="Available with this Experience"
            note="Ticked extras are bought with your tickets. Anything marked delivered goes to your cart to be sent to you; the rest is collected at the venue."
            venueLabel="Extras collected at the venue"
          />
          {total > 0 ? (
            <p className="checkout-row">
              <span>Total</span> <strong>{price(total)}</strong>
            </p>
          ) : null}
          {e.pointsAwarded ? (
            <p className="tw-small">
              You&apos;ll earn {e.pointsAwarded} points{' '}
              <span>awarded when your booking is confirmed</span>
            </p>
          ) : null}
          {splitOffered ? (
            <section aria-labelledby="pay-how">
              <h3 id="pay-how">How would you like to pay?</h3>
              <div className="checkout-chips" role="radiogroup" aria-label="How to pay">
                {(
                  [
                    ['full', '💳 In full', true],
                    ['bits', '🐢 In bits', !!e.installmentsEnabled],
                    ['group', '👥 As a group', !!e.groupBuyEnabled],
                  ] as const
                )
                  .filter(([, , on]) => on)
                  .map(([value, label]) => (
                    <button
                      key={value}
                      type="button"
                      role="radio"
                      aria-checked={payMode === value}
                      className="checkout-chip"
                      onClick={() => {
                        setPayMode(value);
                        if (value !== 'full') setAmountText(String(min));
                      }}
                    >
                      {label}
                    </button>
                  ))}
              </div>
              {payMode === 'group' ? (
                <div>
                  <p className="tw-small">
                    Choose who else is buying. Any of you can pay towards the booking, and the
                    tickets are confirmed once the total is cleared.
                    {e.groupBuyMaxMembers
                      ? ` Up to ${e.groupBuyMaxMembers} buyers including you.`
                      : ''}
                  </p>
                  <div className="booking-inline">
                    <input
                      aria-label="@username or phone"
                      placeholder="@username or phone"
                      value={memberText}
                      onChange={(ev) => setMemberText(ev.target.value)}
                    />
                    <button
                      type="button"
                      className="checkout-chip"
                      onClick={() => {
                        setMembers((m) => addGroupMember(m, memberText, e.groupBuyMaxMembers));
                        setMemberText('');
                      }}
                    >
                      Add
                    </button>
                  </div>
                  <div className="shop-chips">
                    {members.map((m) => (
                      <span key={m} className="shop-chip">
                        {m}{' '}
                        <button
                          type="button"
                          aria-label={`Remove ${m}`}
                          onClick={() => setMembers((all) => all.filter((x) => x !== m))}
                        >
                          ×
                        </button>
                      </span>
                    ))}
                  </div>
                </div>
              ) : null}
              {payMode !== 'full' ? (
                <div>
                  <label>
                    Pay now (minimum {price(min)})
                    <input
                      inputMode="numeric"
                      value={amountText}
                      onChange={(ev) => setAmountText(ev.target.value)}
                    />
                  </label>
                  <p className="checkout-row">
                    <span>Balance to clear before the event</span>{' '}
                    <strong>{price(Math.max(0, total - first))}</strong>
                  </p>
                  {tooMuch ? <FormError message={`Enter between ${min} and ${total}.`} /> : null}
                  <p className="tw-small">
                    Your tickets are held but stay unconfirmed until the balance is cleared. Cancel
                    and you are refunded less the transaction fees charged to receive and to refund
                    the money.
                  </p>
                </div>
              ) : null}
            </section>
          ) : null}
          {total > 0 && payMode === 'full' ? (
            <PaymentMethodPicker
              total={total}
              cardOffered
              pointsPrice={pointsPrice}
              blockedText={blockedText}
              onChange={setPayment}
            />
          ) : null}
          {policy ? (
            <section className="booking-policy" aria-labelledby="policy-heading">
              <h3 id="policy-heading">Cancellation &amp; Refund Policy</h3>
              <ul className="tw-small">
                {e.freeCancellationDays ? (
                  <li>
                    Free cancellation up to {e.freeCancellationDays}{' '}
                    {e.freeCancellationDays === 1 ? 'day' : 'days'} before event
                  </li>
                ) : null}
                <li>Refund via: Original payment method</li>
                {toAmount(e.refundFee) > 0 ? <li>Processing fee: {kes(e.refundFee)}</li> : null}
                {e.refundProcessingDays ? <li>Processing time: {e.refundProcessingDays}</li> : null}
                {e.ticketTransferAllowed ? (
                  <li>Ticket transfer to another person is allowed</li>
                ) : null}
                {e.cancellationPolicy ? <li>If event cancelled: {e.cancellationPolicy}</li> : null}
              </ul>
            </section>
          ) : null}
          {flow.error ? <FormError message={flow.error} /> : null}
          <Button
            disabled={chosen.length === 0 || tooMuch || groupShort}
            busy={flow.busy}
            busyText="Booking…"
            onClick={submit}
          >
            {buttonText}
          </Button>
        </>
      ) : null}
      <BookingOutcome flow={flow} kind="event" extras={extras} onClose={onClose} />
      {inviting ? (
        <InviteSheet type="event" refId={e.id} title={e.name} onClose={() => setInviting(false)} />
      ) : null}
      {cause && e.cause ? (
        <CauseSheet causeId={e.cause.id} onClose={() => setCause(false)} />
      ) : null}
      {share.sheet}
    </Sheet>
  );
}

export function QtyStepper({
  name,
  qty,
  max,
  onChange,
}: {
  name: string;
  qty: number;
  max: number;
  onChange: (n: number) => void;
}) {
  return (
    <span className="shop-stepper">
      <button
        type="button"
        aria-label={`Fewer ${name}`}
        disabled={qty <= 0}
        onClick={() => onChange(Math.max(0, qty - 1))}
      >
        −
      </button>
      <span aria-label={`${name} chosen`}>{qty}</span>
      <button
        type="button"
        aria-label={`More ${name}`}
        disabled={qty >= max}
        onClick={() => onChange(Math.min(max, qty + 1))}
      >
        +
      </button>
    </span>
  );
}

function MyTickets() {
  const api = useApiClient();
  const list = useQuery({
    queryKey: bookingKeys.eventBookings,
    queryFn: () => eventBookings(api),
  });
  if (list.isPending) return <Spinner />;
  const rows = list.data ?? [];
  if (rows.length === 0) return <EmptyText>No event bookings yet.</EmptyText>;
  return (
    <ul className="booking-tickets">
      {rows.map((b) => (
        <li key={b.id}>
          <ThemedTicket booking={b} />
        </li>
      ))}
    </ul>
  );
}

const STATUS_TAGS: Record<string, string> = {
  confirmed: 'Confirmed',
  pending_payment: 'Awaiting payment',
  cancelled: 'Cancelled',
  failed: 'Not paid',
};

/** The booking's ticket in its theme: header band, lines, tear line and the stub with the QR. */
export function ThemedTicket({ booking: b }: { booking: EventBooking }) {
  const api = useApiClient();
  const share = useShareIntoChats();
  const { price } = useCurrency();
  const [downloading, setDownloading] = useState(false);
  const theme = ticketTheme(b.ticketTheme);
  const font = TYPE_FONTS[theme.typeTreatment];
  const upper = theme.typeTreatment === 'display' || theme.typeTreatment === 'mono';
  const name = b.event?.name ?? 'Ticket';
  const mark = (
    <span
      className="booking-ticket-mark"
      style={{ background: theme.accent, color: theme.accentInk }}
    >
      TAWINDO
    </span>
  );
  const ref = bookingReference(b.id);
  const qr = b.qrSvg ? `data:image/svg+xml;charset=utf-8,${encodeURIComponent(b.qrSvg)}` : null;
  const guests = (b.tickets ?? []).flatMap((t) => t.guestNames ?? []).filter(Boolean);
  return (
    <article
      className="booking-ticket"
      aria-label={`Ticket for ${name}`}
      style={{ background: theme.plate, color: theme.ink, fontFamily: font }}
    >
      <header
        className="booking-ticket-head"
        style={{
          backgroundColor: theme.background,
          backgroundImage: theme.patternUrl
            ? `url("${theme.patternUrl}"), linear-gradient(${theme.background}, ${theme.plate})`
            : `linear-gradient(${theme.background}, ${theme.plate})`,
          justifyContent: theme.markPlacement === 'header_right' ? 'flex-end' : 'flex-start',
        }}
      >
        {theme.markPlacement === 'header_left' || theme.markPlacement === 'header_right'
          ? mark
          : null}
      </header>
      <div className="booking-ticket-body">
        <h3>{upper ? name.toUpperCase() : name}</h3>
        <p style={{ color: theme.muted }}>
          {b.event?.venue ?? ''} ·{' '}
          {dateOf(b.event?.startDate, { dateStyle: 'medium', timeStyle: 'short' }) || '—'}
        </p>
        {(b.tickets ?? []).map((t, i) => (
          <p key={i}>
            {t.name ?? 'Ticket'} × {t.qty}
          </p>
        ))}
        {guests.length > 0 ? <p style={{ color: theme.muted }}>{guests.join(', ')}</p> : null}
        {(b.addOns ?? []).map((x) => (
          <p key={x.addOnId}>
            {x.name} × {x.qty} · collect at the venue
          </p>
        ))}
        <p>
          <span className="shop-chip">{STATUS_TAGS[b.status] ?? b.status}</span> {price(b.total)}
        </p>
      </div>
      <div className="booking-ticket-tear" style={{ borderColor: theme.muted }} />
      <div className="booking-ticket-stub">
        {theme.markPlacement === 'stub' ? mark : null}
        {qr ? (
          <img className="booking-ticket-qr" src={qr} alt={`QR code for ticket ${ref}`} />
        ) : (
          <p>Pay to activate this ticket</p>
        )}
        <p className="booking-ticket-ref">{ref}</p>
        <p style={{ color: theme.muted }}>
          {qr ? 'Show this at the gate' : 'Present this reference on arrival'}
        </p>
        {theme.markPlacement === 'footer' ? mark : null}
        <div className="booking-actions">
          <ShareButton target={{ kind: 'ticket', id: b.id, name }} />
          {b.event?.id ? (
            <Button
              variant="ghost"
              icon="chat"
              onClick={() =>
                share.open({
                  kind: 'event',
                  itemId: b.event!.id!,
                  name,
                  price: 0,
                  imageUrl: null,
                  where: b.event!.venue ?? null,
                  when: b.event!.startDate ?? null,
                })
              }
            >
              Send in a Tawindo chat
            </Button>
          ) : null}
          <Button
            variant="ghost"
            icon="download"
            busy={downloading}
            onClick={() => {
              setDownloading(true);
              void downloadFile(
                api,
                `/consumer/event-bookings/${encodeURIComponent(b.id)}/ticket.pdf`,
              ).finally(() => setDownloading(false));
            }}
          >
            Ticket PDF
          </Button>
        </div>
      </div>
      {share.sheet}
    </article>
  );
}
