import type { Suggestion } from './consumer-api';
import type { ConsumerPlace, DealsFilter } from './consumer-places';

/** The search text is taken this long after the last keystroke. */
export const SEARCH_DEBOUNCE_MS = 180;
export const MIN_QUERY = 2;
/** Where Discover measures from when the device gives no position. */
export const FALLBACK_POSITION = { lat: -1.2921, lng: 36.8219 };
export const DISCOVER_FIX_TIMEOUT_MS = 4000;

/** "45 min", "1 hr", "2 hrs", "1 hr 30 min". */
export function durationLabel(minutes: number): string {
  if (minutes < 60) return `${minutes} min`;
  const hours = Math.floor(minutes / 60);
  const rest = minutes % 60;
  if (rest > 0) return `${hours} hr ${rest} min`;
  return hours === 1 ? '1 hr' : `${hours} hrs`;
}

export const KIND_CHIPS: Readonly<Record<string, string>> = {
  product: 'Product',
  shop_item: 'In an outlet',
  deal: 'Deal',
  event: 'Experience',
  hotel: 'Stay',
  service: 'Book',
};

export type SuggestionTarget = { service: string } | ConsumerPlace;

/** Where tapping a suggestion leads. */
export function suggestionTarget(
  s: Pick<Suggestion, 'id' | 'kind' | 'label' | 'kioskId'>,
): SuggestionTarget {
  if (s.kind === 'service') return { service: s.id };
  if (s.kind === 'shop_item' && s.kioskId) return { shop: s.kioskId, search: s.label };
  const filter: DealsFilter =
    s.kind === 'event' ? 'events' : s.kind === 'hotel' ? 'stays' : 'products';
  return { deals: filter, search: s.label };
}

/** Where a Discover post's item leads: the Deals tab searching the query. */
export function discoverItemPlace(subject: string, q: string): ConsumerPlace {
  if (subject === 'stay') return { deals: 'stays', search: q };
  if (subject === 'experience') return { deals: 'events', search: q };
  return { deals: 'products', search: q };
}

/** A price worth showing: a number, or numeric text. */
export function numericPrice(value: unknown): number | null {
  if (value === null || value === undefined || value === '' || typeof value === 'boolean')
    return null;
  const n = Number(value);
  return Number.isFinite(n) ? n : null;
}
