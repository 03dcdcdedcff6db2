import { useQuery } from '@tanstack/react-query';
import { useEffect, useMemo, useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { useCachedList } from '../../core/api/query';
import { useCurrency } from '../../core/formats/currency';
import { formatMoney, toAmount } from '../../core/formats/money';
import { mediaItems } from '../../core/media/media-types';
import { PictureGallery } from '../../core/media/picture-gallery';
import { saveMediaAs } from '../../core/media/save-media';
import { copyText } from '../../core/payments/copy-text';
import { FavouriteButton } from '../../core/payments/favourites';
import { saveFile } from '../../core/payments/file-saving';
import { ShareButton } from '../../core/payments/share-sheet';
import { FormError } from '../../core/session/form-parts';
import { openOutside } from '../../core/startup/open-outside';
import { useTowns } from '../../core/settings/counter-account-api';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { Field } from '../../core/widgets/field';
import { SearchBox } from '../../core/widgets/search-box';
import { SearchableChoice } from '../../core/widgets/searchable-choice';
import { Segmented } from '../../core/widgets/segmented';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import type { PaymentChoice } from '../cart/cart-rules';
import { PaymentMethodPicker } from '../cart/payment-method-picker';
import { CauseSheet } from '../causes/cause-sheet';
import { stayShare } from '../chat/chat-rules';
import { useShareIntoChats } from '../chat/share-into-chats';
import { useNeighborhoods } from '../consumer-api';
import { InviteSheet } from '../invite-sheet';
import {
  bookingReference,
  directionsAddress,
  placeFilter,
  placeOptions,
  isPictureAddress,
  lowestPrice,
  nightsBetween,
  nightsProblem,
  payButtonText,
  PRICE_BANDS,
  priceBandLabel,
  roomAvailabilityText,
  voucherFileName,
  voucherHtml,
  voucherText,
  type Voucher,
} from './booking-rules';
import { pointsPricing, venueAddOnsBody } from './booking-extras';
import {
  bookingTitle,
  BookingOutcome,
  ExtrasBlock,
  useBookingExtras,
  useBookingFlow,
} from './booking-flow';
import { bookingKeys, hotelBookings, rowsOf, type HotelBooking, type Stay } from './bookings-api';
import { ItemPicture, QtyStepper } from './experiences';
import './bookings.css';

/** The Stays list of the Deals tab: browsing stays, or my stays. */
export function StaysList({ initialSearch = '' }: { initialSearch?: string }) {
  const [mode, setMode] = useState<'browse' | 'mine'>('browse');
  return (
    <div className="booking-list">
      <Segmented
        options={[
          { value: 'browse', label: 'Browse' },
          { value: 'mine', label: 'My stays' },
        ]}
        value={mode}
        onChange={setMode}
        label="Stays"
      />
      {mode === 'browse' ? <BrowseStays initialSearch={initialSearch} /> : <MyStays />}
    </div>
  );
}

/** The typed value, 350 ms after the last change. */
function useSettled<T>(value: T, ms = 350): T {
  const [settled, setSettled] = useState(value);
  useEffect(() => {
    const timer = setTimeout(() => setSettled(value), ms);
    return () => clearTimeout(timer);
  }, [value, ms]);
  return settled;
}

function BrowseStays({ initialSearch }: { initialSearch: string }) {
  const { price, currency } = useCurrency();
  const neighborhoods = useNeighborhoods();
  const towns = useTowns(true);
  const [search, setSearch] = useState(initialSearch);
  const [where, setWhere] = useState('');
  const [minText, setMinText] = useState('');
  const [maxText, setMaxText] = useState('');
  const [checkIn, setCheckIn] = useState('');
  const [checkOut, setCheckOut] = useState('');
  const [open, setOpen] = useState<Stay | null>(null);
  const rate = currency.rate || 1;
  const toKes = (text: string) =>
    text.trim() && Number.isFinite(Number(text)) ? Math.round(Number(text) * rate) : null;
  const min = useSettled(toKes(minText));
  const max = useSettled(toKes(maxText));
  const q = search.trim();
  const townRows = rowsOf<{ id: string; label: string }>(towns.data);
  const areaRows = neighborhoods.data ?? [];
  const place = placeFilter(where, townRows, areaRows);
  const list = useCachedList<Stay>(
    ['hotels', q, place.townId, place.neighborhoodId, min ?? '', max ?? ''],
    '/hotels',
    {
      page: 1,
      limit: 30,
      ...(q ? { search: q } : {}),
      ...(place.townId ? { townId: place.townId } : {}),
      ...(place.neighborhoodId ? { neighborhoodId: place.neighborhoodId } : {}),
      ...(min !== null ? { priceMin: min } : {}),
      ...(max !== null ? { priceMax: max } : {}),
    },
  );
  const rows = rowsOf<Stay>(list.data);
  const nights = nightsBetween(checkIn, checkOut);
  const priced = min !== null || max !== null;
  const unit = (kes: number) => String(Math.round(kes / rate));
  return (
    <>
      <SearchBox value={search} onChange={setSearch} placeholder="Search hotels…" />
      <Field label="Where · search a town or neighborhood">
        <SearchableChoice
          options={placeOptions(townRows, areaRows)}
          value={where}
          onChange={setWhere}
          title="Where are you staying?"
          placeholder="Anywhere"
          searchPlaceholder="Search town or neighborhood…"
          emptyText="No town or neighborhood matches that search"
        />
      </Field>
      <div>
        <p className="tw-small">
          Price per night{currency.code !== 'KES' ? ` (${currency.code})` : ''}
        </p>
        <div className="shop-chip-row" role="radiogroup" aria-label="Price per night">
          {PRICE_BANDS.map((band) => {
            const chosen = toKes(minText) === band.min && toKes(maxText) === band.max;
            return (
              <button
                key={`${band.min}-${band.max}`}
                type="button"
                role="radio"
                aria-checked={chosen}
                className="shop-filter-chip"
                onClick={() => {
                  if (chosen) {
                    setMinText('');
                    setMaxText('');
                  } else {
                    setMinText(band.min === null ? '' : unit(band.min));
                    setMaxText(band.max === null ? '' : unit(band.max));
                  }
                }}
              >
                {priceBandLabel(band, rate)}
              </button>
            );
          })}
        </div>
        <div className="booking-dates">
          <label>
            Min{' '}
            <input
              inputMode="numeric"
              value={minText}
              onChange={(e) => setMinText(e.target.value)}
            />
          </label>
          <label>
            Max{' '}
            <input
              inputMode="numeric"
              value={maxText}
              onChange={(e) => setMaxText(e.target.value)}
            />
          </label>
        </div>
        {min !== null && max !== null && max < min ? (
          <p className="tw-small">Max price is below the min — no stays can match.</p>
        ) : null}
      </div>
      {where || priced ? (
        <p className="tw-small">
          Showing{place.label ? ` stays in ${place.label}` : ' all stays'}
          {priced
            ? ` · ${min !== null ? price(min) : 'any'} – ${max !== null ? price(max) : 'any'} per night`
            : ''}{' '}
          <button
            type="button"
            className="tw-link"
            onClick={() => {
              setWhere('');
              setMinText('');
              setMaxText('');
            }}
          >
            Clear filters
          </button>
        </p>
      ) : null}
      <div className="booking-dates">
        <span className="tw-small">Stay dates · check-in → check-out</span>
        <label>
          Check-in{' '}
          <input type="date" value={checkIn} onChange={(e) => setCheckIn(e.target.value)} />
        </label>
        <label>
          Check-out{' '}
          <input type="date" value={checkOut} onChange={(e) => setCheckOut(e.target.value)} />
        </label>
      </div>
      {nights > 0 ? (
        <p className="tw-small">
          {nights} {nights === 1 ? 'night' : 'nights'} · availability shown per hotel
        </p>
      ) : null}
      {list.isPending ? (
        <Spinner />
      ) : rows.length === 0 ? (
        <EmptyText>
          {priced
            ? 'No stays in that price range — try widening it.'
            : where
              ? 'No hotels in this area yet.'
              : 'No hotels found.'}
        </EmptyText>
      ) : (
        <ul className="booking-rows">
          {rows.map((h) => {
            const prices = (h.roomTypes ?? []).map((r) => toAmount(r.pricePerNight));
            const inside = prices.filter(
              (p) => (min === null || p >= min) && (max === null || p <= max),
            );
            const from = lowestPrice(inside.length > 0 ? inside : prices);
            return (
              <li key={h.id} className="booking-row">
                <button type="button" className="booking-row-main" onClick={() => setOpen(h)}>
                  <span className="booking-row-picture">
                    <ItemPicture images={h.images} image={h.image} icon="stay" />
                  </span>
                  <span className="booking-row-text">
                    <strong>{h.name}</strong>
                    <span className="tw-small">
                      {h.rating ? `★ ${h.rating} (${h.reviewsCount ?? 0})` : ''}{' '}
                      {h.starRating ? '★'.repeat(h.starRating) : ''}
                    </span>
                    <span className="tw-small">
                      {[h.type?.name, h.neighborhood?.name].filter(Boolean).join(' · ')}
                    </span>
                    <span className="tw-small">
                      {from ? `from ${price(from)}/night` : ''}
                      {h.discountPercent ? ` -${h.discountPercent}%` : ''}
                    </span>
                  </span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
      {open ? (
        <StaySheet
          stay={open}
          checkIn={checkIn}
          checkOut={checkOut}
          onClose={() => setOpen(null)}
        />
      ) : null}
    </>
  );
}

/** One stay: facts, dates, rooms with availability, payment and the booking's wait. */
export function StaySheet({
  stay: h,
  checkIn: initialIn = '',
  checkOut: initialOut = '',
  onClose,
}: {
  stay: Stay;
  checkIn?: string;
  checkOut?: string;
  onClose: () => void;
}) {
  const api = useApiClient();
  const { price, kes } = useCurrency();
  const share = useShareIntoChats();
  const flow = useBookingFlow<HotelBooking>({
    path: `/hotels/${encodeURIComponent(h.id)}/bookings`,
    invalidate: [bookingKeys.hotelBookings, bookingKeys.hotels],
    list: hotelBookings,
  });
  const extras = useBookingExtras('hotel', h);
  const [checkIn, setCheckIn] = useState(initialIn);
  const [checkOut, setCheckOut] = useState(initialOut);
  const [guests, setGuests] = useState('2');
  const [qty, setQty] = useState<Record<string, number>>({});
  const [payment, setPayment] = useState<PaymentChoice | null>(null);
  const [inviting, setInviting] = useState(false);
  const [cause, setCause] = useState(false);
  const [allAttractions, setAllAttractions] = useState(false);
  const rooms = useMemo(() => h.roomTypes ?? [], [h.roomTypes]);
  const nights = nightsBetween(checkIn, checkOut);
  const problem = nightsProblem(nights, h.minNights, h.maxNights);
  const datesValid = nights > 0 && !problem;
  const isoIn = checkIn ? new Date(`${checkIn}T00:00:00`).toISOString() : '';
  const isoOut = checkOut ? new Date(`${checkOut}T00:00:00`).toISOString() : '';
  const availability = useQuery({
    queryKey: ['hotel-avail', h.id, isoIn, isoOut],
    queryFn: () =>
      api.get<Array<{ roomTypeId: string; available: number }>>(
        `/hotels/${encodeURIComponent(h.id)}/availability`,
        { checkIn: isoIn, checkOut: isoOut },
      ),
    enabled: datesValid,
  });
  const free = (id: string) =>
    datesValid && availability.data
      ? (availability.data.find((a) => a.roomTypeId === id)?.available ?? 0)
      : null;
  const chosen = rooms.filter((r) => (qty[r.id] ?? 0) > 0);
  const roomCount = chosen.reduce((s, r) => s + qty[r.id]!, 0);
  const total =
    chosen.reduce((s, r) => s + toAmount(r.pricePerNight) * qty[r.id]! * nights, 0) +
    extras.venueTotal;
  const guestCount = Number(guests);
  const ready = datesValid && roomCount > 0 && guestCount > 0;
  const { pointsPrice, blockedText } = pointsPricing(
    chosen.map((r) => ({ points: r.pointsOffer?.points, qty: qty[r.id]! * nights })),
    extras.venueTotal,
    'One of these is priced in points. Book it on its own — with anything else on the booking, this is paid in cash.',
  );

  const pictures = mediaItems([
    ...(h.images ?? []).map((u) => api.resolveMediaUrl(u)),
    isPictureAddress(h.image) ? api.resolveMediaUrl(h.image) : null,
  ]);
  const place = [h.neighborhood?.name, h.neighborhood?.town?.name].filter(Boolean).join(', ');
  const attractions = h.attractions ?? [];
  const shownAttractions = allAttractions ? attractions : attractions.slice(0, 3);
  const shown = flow.stage;
  const title = bookingTitle(shown, h.name, 'hotel');
  const minNights = h.minNights || 1;

  return (
    <Sheet
      title={title}
      onClose={onClose}
      className="shop-sheet booking-sheet"
      action={<FavouriteButton target={{ kind: 'stay', id: h.id }} />}
    >
      {shown === 'choose' ? (
        <>
          <div className="booking-actions">
            <Button variant="ghost" icon="users" onClick={() => setInviting(true)}>
              Invite
            </Button>
            <ShareButton target={{ kind: 'stay', id: h.id, name: h.name }} />
            <Button
              variant="ghost"
              icon="chat"
              onClick={() =>
                share.open({
                  ...stayShare(h as unknown as Record<string, unknown>),
                  imageUrl: pictures[0]?.url ?? null,
                  where: h.address ?? h.neighborhood?.name ?? null,
                })
              }
            >
              Send in a Tawindo chat
            </Button>
          </div>
          <PictureGallery
            items={pictures}
            alt={h.name}
            onSave={saveMediaAs(h.name)}
            empty={
              <div className="booking-hero">
                <ItemPicture image={h.image} icon="stay" />
              </div>
            }
          />
          <p className="tw-small">
            {place}
            {h.rating ? ` · ★ ${h.rating} (${h.reviewsCount ?? 0} reviews)` : ''}
            {h.starRating ? ` · ${'★'.repeat(h.starRating)}` : ''}
          </p>
          {h.cause ? (
            <button type="button" className="shop-chip is-cause" onClick={() => setCause(true)}>
              Supports {h.cause.name}
              {toAmount(h.causeAmount) > 0
                ? ` · Tawindo donates ${kes(h.causeAmount)} per room`
                : ''}
            </button>
          ) : null}
          {h.description ? <p>{h.description}</p> : null}
          <p className="tw-small">
            {h.address}{' '}
            {typeof h.lat === 'number' && typeof h.lng === 'number' ? (
              <button
                type="button"
                className="tw-link"
                onClick={() => openOutside(directionsAddress(h.lat!, h.lng!))}
              >
                Directions to the property
              </button>
            ) : null}
          </p>
          <p className="tw-small">
            {h.checkInTime ? `Check-in: ${h.checkInTime}` : ''}
            {h.checkOutTime ? ` · Check-out: ${h.checkOutTime}` : ''}
          </p>
          <div className="booking-dates">
            <span className="tw-small">Stay dates · check-in → check-out</span>
            <label>
              Check-in{' '}
              <input type="date" value={checkIn} onChange={(e) => setCheckIn(e.target.value)} />
            </label>
            <label>
              Check-out{' '}
              <input type="date" value={checkOut} onChange={(e) => setCheckOut(e.target.value)} />
            </label>
          </div>
          <p className="tw-small">
            Nights: {nights > 0 ? nights : '—'} (
            {h.maxNights
              ? `${minNights}–${h.maxNights} nights allowed`
              : `${minNights}+ nights allowed`}
            )
          </p>
          {problem ? <p className="tw-small">{problem}</p> : null}
          <label>
            Guests{' '}
            <input inputMode="numeric" value={guests} onChange={(e) => setGuests(e.target.value)} />
          </label>
          {(h.amenities ?? []).length > 0 ? (
            <section aria-label="Amenities">
              <h3 className="tw-small">Amenities</h3>
              <div className="shop-chips">
                {(h.amenities ?? []).map((a) => (
                  <span key={a} className="shop-chip">
                    {a}
                  </span>
                ))}
              </div>
            </section>
          ) : null}
          {attractions.length > 0 ? (
            <section aria-label="Nearby attractions">
              <h3 className="tw-small">Nearby attractions</h3>
              <ul className="tw-small">
                {shownAttractions.map((a) => (
                  <li key={a.name}>
                    {a.name} ({a.distanceKm}km)
                  </li>
                ))}
              </ul>
              {!allAttractions && attractions.length > 3 ? (
                <button type="button" className="tw-link" onClick={() => setAllAttractions(true)}>
                  Show {attractions.length - 3} more{' '}
                  {attractions.length - 3 === 1 ? 'attraction' : 'attractions'}
                </button>
              ) : null}
            </section>
          ) : null}
          <h3>Rooms</h3>
          <ul className="booking-classes">
            {rooms.map((r) => {
              const left = free(r.id);
              return (
                <li key={r.id}>
                  <div>
                    <strong>{r.name}</strong>
                    <p className="tw-small">
                      {price(r.pricePerNight)}/night · sleeps {r.capacity ?? '—'}
                    </p>
                    {r.pointsOffer?.points ? (
                      <p className="tw-small">
                        Buy with {r.pointsOffer.points} points/night
                        {r.pointsOffer.expiresAt
                          ? ` · until ${new Date(r.pointsOffer.expiresAt).toLocaleDateString('en-KE')}`
                          : ''}
                      </p>
                    ) : null}
                    {left !== null ? (
                      <p className="tw-small">{roomAvailabilityText(left)}</p>
                    ) : null}
                    <PictureGallery
                      items={mediaItems((r.images ?? []).map((u) => api.resolveMediaUrl(u)))}
                      alt={r.name}
                      look="strip"
                      onSave={saveMediaAs(r.name)}
                    />
                  </div>
                  <QtyStepper
                    name={r.name}
                    qty={qty[r.id] ?? 0}
                    max={left ?? 20}
                    onChange={(n) => setQty((q) => ({ ...q, [r.id]: n }))}
                  />
                </li>
              );
            })}
          </ul>
          <ExtrasBlock
            extras={extras}
            heading="Available with this Stay"
            note="Ticked extras are bought with your room. Anything marked delivered goes to your cart to be sent to you; the rest is collected at check-in."
            venueLabel="Extras collected at check-in"
          />
          {nights > 0 && roomCount > 0 ? (
            <p className="checkout-row">
              <span>
                {nights} {nights === 1 ? 'night' : 'nights'}
              </span>{' '}
              <strong>{price(total)}</strong>
            </p>
          ) : null}
          {ready ? (
            <>
              <PaymentMethodPicker
                total={total}
                cardOffered
                pointsPrice={pointsPrice}
                blockedText={blockedText}
                onChange={setPayment}
              />
              {h.pointsAwarded ? (
                <p className="tw-small">
                  You&apos;ll earn {h.pointsAwarded} points{' '}
                  <span>awarded when your stay is confirmed</span>
                </p>
              ) : null}
              {h.freeCancellationHours || h.cancellationPolicy ? (
                <section className="booking-policy" aria-labelledby="stay-policy">
                  <h3 id="stay-policy">Cancellation &amp; Refund Policy</h3>
                  <ul className="tw-small">
                    {h.freeCancellationHours ? (
                      <li>Free cancellation {h.freeCancellationHours} hours before check-in</li>
                    ) : null}
                    {h.cancellationPolicy ? <li>{h.cancellationPolicy}</li> : null}
                  </ul>
                </section>
              ) : null}
            </>
          ) : null}
          {flow.error ? <FormError message={flow.error} /> : null}
          <Button
            disabled={!ready}
            busy={flow.busy}
            busyText="Booking…"
            onClick={() => {
              const body: Record<string, unknown> = {
                checkIn: isoIn,
                checkOut: isoOut,
                guests: guestCount,
                rooms: chosen.map((r) => ({ roomTypeId: r.id, qty: qty[r.id] })),
                addOns: venueAddOnsBody(extras.venue),
                provider: payment?.provider ?? 'mpesa',
              };
              if (payment && payment.payWith !== 'mpesa') {
                body.payWith = payment.payWith;
                if (payment.pointsUsed !== undefined) body.pointsUsed = payment.pointsUsed;
              }
              flow.submit(body, extras.addDeliveredToCart);
            }}
          >
            {ready
              ? payButtonText(
                  `Book ${roomCount} ${roomCount === 1 ? 'Room' : 'Rooms'} × ${nights} ${
                    nights === 1 ? 'Night' : 'Nights'
                  }`,
                  {
                    total,
                    payWith: payment?.payWith ?? 'mpesa',
                    cash: payment?.cash ?? total,
                    pointsUsed: payment?.pointsUsed,
                  },
                  price,
                )
              : 'Pick dates & rooms'}
          </Button>
        </>
      ) : null}
      <BookingOutcome flow={flow} kind="hotel" extras={extras} onClose={onClose} />
      {inviting ? (
        <InviteSheet type="hotel" refId={h.id} title={h.name} onClose={() => setInviting(false)} />
      ) : null}
      {cause && h.cause ? (
        <CauseSheet causeId={h.cause.id} onClose={() => setCause(false)} />
      ) : null}
      {share.sheet}
    </Sheet>
  );
}

const stayDay = (iso: string | null | undefined) => {
  const at = iso ? new Date(iso) : null;
  return at && Number.isFinite(at.getTime())
    ? at.toLocaleDateString('en-KE', { weekday: 'short', day: 'numeric', month: 'short' })
    : '—';
};

export function stayVoucher(b: HotelBooking): Voucher {
  const rows: Array<[string, string]> = [
    ['Hotel', b.hotel?.name ?? ''],
    ['Check-in', stayDay(b.checkIn)],
    ['Check-out', stayDay(b.checkOut)],
    ['Status', b.status],
  ];
  if (b.totalAmount !== null && b.totalAmount !== undefined) {
    rows.push(['Paid', formatMoney(toAmount(b.totalAmount))]);
  }
  return {
    kind: 'Hotel booking',
    title: b.hotel?.name ?? 'Stay',
    reference: bookingReference(b.id),
    rows,
  };
}

function MyStays() {
  const api = useApiClient();
  const { price } = useCurrency();
  const [note, setNote] = useState<{ id: string; text: string } | null>(null);
  const chats = useShareIntoChats();
  const list = useQuery({ queryKey: bookingKeys.hotelBookings, queryFn: () => hotelBookings(api) });
  if (list.isPending) return <Spinner />;
  const rows = list.data ?? [];
  if (rows.length === 0) return <EmptyText>No hotel bookings yet.</EmptyText>;

  async function share(b: HotelBooking) {
    const voucher = stayVoucher(b);
    const text = voucherText(voucher);
    if (typeof navigator.share === 'function') {
      try {
        await navigator.share({ title: `${voucher.title} — Tawindo`, text });
        return;
      } catch (error) {
        if (error instanceof DOMException && error.name === 'AbortError') return;
      }
    }
    setNote({
      id: b.id,
      text: (await copyText(text)) ? 'Voucher details copied to clipboard.' : text,
    });
  }

  return (
    <>
      <ul className="booking-rows">
        {rows.map((b) => (
          <li key={b.id} className="booking-row">
            <div>
              <strong>{b.hotel?.name}</strong>
              <p className="tw-small">
                {stayDay(b.checkIn)} → {stayDay(b.checkOut)} · {b.status}
              </p>
              <p>{price(b.totalAmount)}</p>
              <div className="booking-actions">
                <Button variant="ghost" icon="send" onClick={() => void share(b)}>
                  Share
                </Button>
                <Button
                  variant="ghost"
                  icon="download"
                  onClick={() => {
                    const voucher = stayVoucher(b);
                    void saveFile(
                      new Blob([voucherHtml(voucher)], { type: 'text/html' }),
                      voucherFileName(voucher),
                    );
                  }}
                >
                  Download
                </Button>
                {b.hotel?.id ? (
                  <Button
                    variant="ghost"
                    icon="chat"
                    onClick={() =>
                      chats.open({
                        kind: 'stay',
                        itemId: b.hotel!.id!,
                        name: b.hotel!.name ?? 'Stay',
                        price: 0,
                        imageUrl: null,
                        where: null,
                        when: b.checkIn ?? null,
                      })
                    }
                  >
                    Send in a Tawindo chat
                  </Button>
                ) : null}
              </div>
              {note?.id === b.id ? (
                <p role="status" className="tw-small">
                  {note.text}
                </p>
              ) : null}
            </div>
          </li>
        ))}
      </ul>
      {chats.sheet}
    </>
  );
}
