import { toAddOnOffer, type AddOnOffer } from '../shop/product-rules';

/** An extra offered with an experience or a stay: collected there, or delivered through the cart. */
export interface BookingAddOn extends AddOnOffer {
  fulfilment: 'collect_at_venue' | 'delivered';
}

export function toBookingAddOn(raw: Record<string, unknown>): BookingAddOn {
  return {
    ...toAddOnOffer(raw),
    fulfilment: raw.fulfilment === 'delivered' ? 'delivered' : 'collect_at_venue',
  };
}

/** Units bought of an extra: its minimum, at least one. */
export const unitsOf = (offer: Pick<AddOnOffer, 'moq'>) => Math.max(1, offer.moq ?? 1);

/** The chosen extras split by how they reach the customer; the venue ones are paid with the booking. */
export function splitExtras(chosen: readonly BookingAddOn[]): {
  venue: BookingAddOn[];
  delivered: BookingAddOn[];
  venueTotal: number;
} {
  const venue = chosen.filter((o) => o.fulfilment === 'collect_at_venue');
  return {
    venue,
    delivered: chosen.filter((o) => o.fulfilment === 'delivered'),
    venueTotal: venue.reduce((sum, o) => sum + o.price * unitsOf(o), 0),
  };
}

/** "A", "A and B", "A, B and C". */
export function namesText(names: readonly string[]): string {
  if (names.length <= 1) return names[0] ?? '';
  return `${names.slice(0, -1).join(', ')} and ${names[names.length - 1]}`;
}

const verb = (items: readonly unknown[]) => (items.length > 1 ? 'are' : 'is');

export function deliveredNote(delivered: readonly BookingAddOn[]): string | null {
  if (delivered.length === 0) return null;
  return `${namesText(delivered.map((o) => o.name))} ${verb(delivered)} delivered — added to your cart when you book, and paid for at checkout.`;
}

/** What the booked screen says about the extras. */
export function extrasOutcome(
  venue: readonly BookingAddOn[],
  delivered: readonly BookingAddOn[],
  where: 'venue' | 'check-in',
): { collect: string | null; waiting: string | null } {
  const collected = namesText(venue.map((o) => o.name));
  return {
    collect: venue.length
      ? where === 'venue'
        ? `Collect ${collected} at the venue — it is on your ticket.`
        : `Collect ${collected} when you check in — it is on your booking.`
      : null,
    waiting: delivered.length
      ? `${namesText(delivered.map((o) => o.name))} ${verb(delivered)} waiting in your cart.`
      : null,
  };
}

/** The booking body's `addOns`: the venue extras, each at its minimum. */
export function venueAddOnsBody(venue: readonly BookingAddOn[]) {
  return venue.map((o) => ({ addOnId: o.id, qty: unitsOf(o) }));
}

/**
 * The points price of a booking: only when every chosen line has a points offer and no venue
 * extra is paid with it. When some line has an offer but no points price applies, the picker
 * says why.
 */
export function pointsPricing(
  lines: ReadonlyArray<{ points?: number | null; qty: number }>,
  venueTotal: number,
  blocked: string,
): { pointsPrice: number | null; blockedText: string | null } {
  const sum = lines.reduce((s, l) => s + (l.points ?? 0) * l.qty, 0);
  const every = lines.length > 0 && lines.every((l) => (l.points ?? 0) > 0);
  const pointsPrice = every && venueTotal === 0 && sum > 0 ? sum : null;
  const some = lines.some((l) => (l.points ?? 0) > 0);
  return { pointsPrice, blockedText: some && pointsPrice === null ? blocked : null };
}
