import type { FeedReel } from '../core/status/status-types';
import type { HotDeal } from './consumer-api';
import type { ConsumerPlace } from './consumer-places';

/** Reels on Home's "Available to you" strip. */
export const STRIP_REELS = 15;
/** Rows of Home's "Hot deals". */
export const HOT_DEAL_ROWS = 8;

/** The strip's reels: the local ones, or every reel when none is local; at most 15. */
export function stripReels(reels: readonly FeedReel[]): FeedReel[] {
  const local = reels.filter((r) => r.band === 'local');
  return (local.length > 0 ? local : reels).slice(0, STRIP_REELS);
}

export type BadgeTone = 'discount' | 'points' | 'plain';

/** A badge starting with "-" is a discount; one on a row with points a points badge. */
export function hotDealBadgeTone(deal: Pick<HotDeal, 'badge' | 'points'>): BadgeTone {
  if (deal.badge?.startsWith('-')) return 'discount';
  if (deal.points) return 'points';
  return 'plain';
}

/** "from " before a stay's price. */
export function hotDealPricePrefix(kind: string): string {
  return kind === 'stay' ? 'from ' : '';
}

/**
 * Where tapping a hot deal leads, except a "deal", which first fetches its record (and falls
 * back to this place when that fails).
 */
export function hotDealPlace(deal: Pick<HotDeal, 'kind' | 'title' | 'kioskId'>): ConsumerPlace {
  switch (deal.kind) {
    case 'event':
      return { deals: 'events', search: deal.title };
    case 'stay':
      return { deals: 'stays', search: deal.title };
    case 'shop_item':
      if (deal.kioskId) return { shop: deal.kioskId, search: deal.title };
      return { deals: 'products', search: deal.title };
    default:
      return { deals: 'products', search: deal.title };
  }
}

const REEL_ICONS: Readonly<Record<string, string>> = {
  outlet: '🛍️',
  partner_product: '🏷️',
  deal: '🎁',
  stay: '🛏️',
  experience: '🎟️',
};

/** The icon beside a reel's poster: set by the reel's kind (an outlet's category comes first). */
export function reelIcon(kind: string): string {
  return REEL_ICONS[kind] ?? '🛍️';
}
