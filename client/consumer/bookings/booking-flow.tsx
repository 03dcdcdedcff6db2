import { useMutation, useQueryClient, type QueryKey } from '@tanstack/react-query';
import { useCallback, useMemo, useState } from 'react';
import type { ApiClient } from '../../core/api/api-client';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import { invalidateKeys } from '../../core/api/query';
import { useSubmissionKey } from '../../core/api/submission-key';
import { useCurrency } from '../../core/formats/currency';
import { Button } from '../../core/widgets/button';
import { useCart } from '../cart/cart-context';
import { AddOnRow } from '../shop/add-on-row';
import { addOnLine } from '../shop/product-rules';
import { useAddOns } from '../shop/shop-api';
import type { DealPayment } from '../shop/deal-rules';
import {
  deliveredNote,
  extrasOutcome,
  splitExtras,
  toBookingAddOn,
  unitsOf,
  type BookingAddOn,
} from './booking-extras';
import { PaymentFailed, PaymentWaitBody, usePaymentPoll } from './booking-wait';

export type BookingStage = 'choose' | 'waiting' | 'booked' | 'lost' | 'failed';

/** What an experience or stay booking answers, and what its list gives back while polling. */
export interface BookingRecord {
  id: string;
  status: string;
  /** Set by the platform when the money went back. */
  refunded?: boolean;
  payment?: DealPayment | null;
}

/** Where a booking answer stands. */
export function stageOf(b: Pick<BookingRecord, 'status'>): BookingStage {
  if (b.status === 'confirmed') return 'booked';
  if (b.status === 'cancelled') return 'lost';
  if (b.status === 'failed' || b.status === 'declined' || b.status === 'payment_failed') {
    return 'failed';
  }
  return 'waiting';
}

/**
 * The booking of an experience or a stay: the POST with its Idempotency-Key, then the wait that
 * reads my bookings every 3 s until this one is confirmed, lost or declined.
 */
export function useBookingFlow<B extends BookingRecord>({
  path,
  invalidate,
  list,
}: {
  path: string;
  invalidate: readonly QueryKey[];
  list: (api: ApiClient) => Promise<B[]>;
}) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const submission = useSubmissionKey();
  const [booking, setBooking] = useState<B | null>(null);
  const [stage, setStage] = useState<BookingStage>('choose');
  const [error, setError] = useState('');

  const book = useMutation({
    mutationFn: ({ body }: { body: Record<string, unknown>; then?: () => void }) =>
      api.post<B>(path, body, { 'Idempotency-Key': submission.for(body) }),
    onSuccess: async (answer, { then }) => {
      submission.done();
      then?.();
      await invalidateKeys(queryClient, invalidate);
      setBooking(answer);
      setStage(stageOf(answer));
    },
    onError: (err) => setError(errorMessage(err, 'Booking failed')),
  });

  const check = useCallback(async () => {
    const found = (await list(api)).find((b) => b.id === booking?.id);
    if (!found) return 'waiting' as const;
    const s = stageOf(found);
    if (s !== 'waiting') setBooking(found);
    return s === 'booked' ? 'done' : s === 'lost' ? 'lost' : s === 'failed' ? 'failed' : 'waiting';
  }, [api, list, booking?.id]);
  const outcome = usePaymentPoll(stage === 'waiting', check);
  const shown: BookingStage =
    stage !== 'waiting'
      ? stage
      : outcome === 'done'
        ? 'booked'
        : outcome === 'lost'
          ? 'lost'
          : outcome === 'failed'
            ? 'failed'
            : 'waiting';

  return {
    stage: shown,
    booking,
    error,
    busy: book.isPending,
    /** Sends the booking; `then` runs once it is accepted (delivered extras go to the cart). */
    submit(body: Record<string, unknown>, then?: () => void) {
      setError('');
      book.mutate({ body, then });
    },
    retry() {
      setBooking(null);
      setStage('choose');
    },
  };
}

export type BookingFlow = ReturnType<typeof useBookingFlow>;

/** A booked experience (`event`) or stay (`hotel`). */
export type BookedKind = 'event' | 'hotel';

/** What each sheet says once its booking is sent, and where its venue extras are collected. */
export const OUTCOME_TEXTS: Record<
  BookedKind,
  {
    bookedTitle: string;
    reserved: string;
    lands: string;
    booked: string;
    lost: string;
    why: string;
    collectAt: 'venue' | 'check-in';
  }
> = {
  event: {
    bookedTitle: 'Tickets booked!',
    reserved: 'Tickets reserved. ',
    lands: 'Your booking confirms the moment the payment lands.',
    booked: 'Payment received — your tickets are booked. Find them under My tickets.',
    lost: 'It sold out while your payment was being confirmed — somebody else paid for the last of it first.',
    why: 'Nothing is held for a booking until it is paid for, which is why this can happen.',
    collectAt: 'venue',
  },
  hotel: {
    bookedTitle: 'Stay booked!',
    reserved: 'Stay reserved. ',
    lands: 'Your reservation confirms the moment the payment lands.',
    booked: 'Payment received — your reservation is confirmed. Find it under My stays.',
    lost: 'The last room went while your payment was being confirmed — somebody else paid for it first.',
    why: 'A room is only held once it is paid for, which is why this can happen.',
    collectAt: 'check-in',
  },
};

/** The sheet's title for each stage. */
export function bookingTitle(stage: BookingStage, name: string, kind: BookedKind): string {
  if (stage === 'waiting') return 'Complete your payment';
  if (stage === 'booked') return OUTCOME_TEXTS[kind].bookedTitle;
  if (stage === 'failed') return 'Payment not completed';
  return name;
}

/** Waiting, booked, lost or declined: everything the sheet shows after the booking is sent. */
export function BookingOutcome({
  flow,
  kind,
  extras,
  onClose,
}: {
  flow: Pick<BookingFlow, 'stage' | 'booking' | 'retry'>;
  kind: BookedKind;
  extras: Pick<BookingExtras, 'venue' | 'delivered'>;
  onClose: () => void;
}) {
  const texts = OUTCOME_TEXTS[kind];
  const { stage, booking } = flow;
  if (stage === 'waiting' && booking) {
    return (
      <PaymentWaitBody
        intro={texts.reserved}
        payment={booking.payment}
        landsText={texts.lands}
        onClose={onClose}
      />
    );
  }
  if (stage === 'booked') {
    const { collect, waiting } = extrasOutcome(extras.venue, extras.delivered, texts.collectAt);
    return (
      <>
        <p>{texts.booked}</p>
        {collect ? <p>{collect}</p> : null}
        {waiting ? <p>{waiting}</p> : null}
        <Button onClick={onClose}>Done</Button>
      </>
    );
  }
  if (stage === 'lost' && booking) {
    return (
      <>
        <p role="alert">
          {texts.lost} Your booking was not completed
          {booking.refunded ? ' and you are being refunded in full.' : '.'}
        </p>
        <p className="tw-small">{texts.why}</p>
        <Button onClick={onClose}>Close</Button>
      </>
    );
  }
  if (stage === 'failed') return <PaymentFailed onRetry={flow.retry} onClose={onClose} />;
  return null;
}

/**
 * The extras of an experience (`event`) or stay (`hotel`) and which are ticked; nothing starts
 * ticked, since the venue ones add to what the booking costs.
 */
export function useBookingExtras(kind: 'event' | 'hotel', parent: { id: string; name: string }) {
  const cart = useCart();
  const answer = useAddOns(kind, parent.id);
  const offers = useMemo(
    () => (Array.isArray(answer.data) ? answer.data.map(toBookingAddOn) : []),
    [answer.data],
  );
  const [ticked, setTicked] = useState<ReadonlySet<string>>(new Set());
  const [sent, setSent] = useState<ReadonlySet<string>>(new Set());
  const chosen = offers.filter((o) => ticked.has(o.id));
  const split = splitExtras(chosen);
  return {
    offers,
    ticked,
    chosen,
    ...split,
    toggle(offer: BookingAddOn) {
      setTicked((all) => {
        const next = new Set(all);
        if (next.has(offer.id)) next.delete(offer.id);
        else next.add(offer.id);
        return next;
      });
    },
    /** Once the booking is accepted: the delivered extras go to the cart, once per sheet. */
    addDeliveredToCart() {
      const parentOf = { kind: kind === 'event' ? 'event' : 'stay', ...parent } as const;
      const fresh = split.delivered.filter((o) => !sent.has(o.id));
      for (const offer of fresh) {
        const { line } = addOnLine(offer, parentOf);
        cart.add(line, unitsOf(offer));
      }
      setSent((all) => new Set([...all, ...fresh.map((o) => o.id)]));
    },
  };
}

export type BookingExtras = ReturnType<typeof useBookingExtras>;

/** The "Available with this …" block in its selection form. */
export function ExtrasBlock({
  extras,
  heading,
  note,
  venueLabel,
}: {
  extras: BookingExtras;
  heading: string;
  note: string;
  venueLabel: string;
}) {
  const { price } = useCurrency();
  if (extras.offers.length === 0) return null;
  const delivered = deliveredNote(extras.delivered);
  return (
    <section className="shop-add-ons" aria-label={heading}>
      <h3>{heading}</h3>
      <p className="tw-small">{note}</p>
      <ul className="shop-add-on-list">
        {extras.offers.map((o) => (
          <li key={o.id}>
            <AddOnRow offer={o} on={extras.ticked.has(o.id)} onToggle={() => extras.toggle(o)} />
          </li>
        ))}
      </ul>
      {delivered ? <p className="tw-small">{delivered}</p> : null}
      {extras.venueTotal > 0 ? (
        <p className="checkout-row">
          <span>{venueLabel}</span> <strong>{price(extras.venueTotal)}</strong>
        </p>
      ) : null}
    </section>
  );
}
