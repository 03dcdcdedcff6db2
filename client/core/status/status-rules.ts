import { outletCategoryOf, type OutletCategory } from '../formats/outlet-label';
import { timeLeft } from '../formats/relative-time';
import type {
  Pane,
  StatusCartLine,
  StatusItem,
  StatusPost,
  StatusSubject,
  ViewerSource,
} from './status-types';

/** How long a post must stay in view to count as seen, when it says nothing else. */
export const SEEN_AFTER_MS = 4000;
/** The feed asks for more reels once one of its last this many is current. */
export const NEED_MORE_WITHIN = 3;

export const SUBJECT_MARKS: Readonly<Record<string, string>> = {
  outlet_product: '🛍️',
  partner_product: '🏷️',
  deal: '🎁',
  stay: '🛏️',
  experience: '🎟️',
};

/** The kind a subject is favourited and shared as. */
export function subjectKind(subject: StatusSubject | string): string {
  switch (subject) {
    case 'deal':
      return 'deal';
    case 'stay':
      return 'stay';
    case 'experience':
      return 'event';
    default:
      return 'product';
  }
}

/** The viewer's panes: one per reel of a feed, exactly one for any other source. */
export function panesOf(source: ViewerSource): Pane[] {
  switch (source.type) {
    case 'feed':
      return source.reels.map((reel) => ({
        key: reel.key,
        fetch:
          reel.reel.kind === 'outlet'
            ? { type: 'outlet', kioskId: reel.reel.id }
            : { type: 'subject', subject: reel.reel.kind, id: reel.reel.id },
        posts: null,
        cover: reel.cover ?? null,
        title: reel.title ?? null,
        posterName: reel.poster?.name ?? null,
        titleNamesSeller: reel.reel.kind === 'outlet',
        start: 0,
      }));
    case 'reel':
      return [
        {
          key: 'reel',
          fetch: null,
          posts: source.posts,
          cover: source.posts[0] ?? null,
          title: source.title,
          posterName: null,
          titleNamesSeller: false,
          start: source.start ?? 0,
        },
      ];
    case 'outlet':
      return [
        {
          key: `outlet:${source.kioskId}`,
          fetch: { type: 'outlet', kioskId: source.kioskId },
          posts: null,
          cover: null,
          title: null,
          posterName: null,
          titleNamesSeller: true,
          start: 0,
        },
      ];
    case 'subject':
      return [
        {
          key: `${source.subject}:${source.id}`,
          fetch: { type: 'subject', subject: source.subject, id: source.id },
          posts: null,
          cover: null,
          title: null,
          posterName: null,
          titleNamesSeller: true,
          start: 0,
        },
      ];
  }
}

/** A pane's posts: the given ones, else the fetched ones, else its cover alone, else none. */
export function panePosts(pane: Pane, fetched: readonly StatusPost[] | undefined): StatusPost[] {
  if (pane.posts) return [...pane.posts];
  if (fetched) return [...fetched];
  if (pane.cover) return [pane.cover];
  return [];
}

/** The placeholder of a pane too far from the current one to show its posts. */
export function placeholderText(pane: Pane): { title: string; poster: string | null } {
  const title = pane.title || pane.posterName || 'Status';
  return { title, poster: pane.posterName && pane.posterName !== title ? pane.posterName : null };
}

export function headerMark(post: StatusPost, categories: readonly OutletCategory[] = []): string {
  if (post.outlet) return outletCategoryOf(post.outlet.outletCategory, categories).icon;
  return SUBJECT_MARKS[post.subject] ?? '🛍️';
}

export function headerTitle(pane: Pane, post: StatusPost): string {
  return pane.title || post.outlet?.name || post.item?.name || 'Status';
}

export function headerSubtitle(
  pane: Pane,
  post: StatusPost,
  categories: readonly OutletCategory[] = [],
  now = Date.now(),
): string {
  let subtitle: string;
  if (pane.titleNamesSeller) {
    subtitle = post.outlet
      ? outletCategoryOf(post.outlet.outletCategory, categories).name
      : (post.item?.name ?? '');
  } else {
    subtitle = post.outlet?.name || pane.posterName || post.item?.name || '';
  }
  const left = timeLeft(post.expiresAt, now);
  return subtitle ? `${subtitle} · ${left}` : left;
}

/** "2 / 5 · ← →", with " · ↕ 3 of 9" when there is more than one pane. */
export function footerText(
  active: number,
  postCount: number,
  desktop: boolean,
  pane: number,
  paneCount: number,
): string {
  const parts: string[] = [];
  if (postCount > 0) parts.push(`${active + 1} / ${postCount} · ${desktop ? '← →' : 'swipe'}`);
  if (paneCount > 1) parts.push(`↕ ${pane + 1} of ${paneCount}`);
  return parts.join(' · ');
}

/** Whether the feed should ask for more reels with `current` shown. */
export function needsMore(current: number, paneCount: number): boolean {
  return paneCount > 0 && current >= paneCount - NEED_MORE_WITHIN;
}

/** How long a post must be active before it counts as seen. */
export function seenDelay(post: StatusPost): number {
  if (post.kind === 'video' && typeof post.durationMs === 'number' && post.durationMs > 0)
    return post.durationMs;
  return SEEN_AFTER_MS;
}

function priceNumber(price: StatusItem['price']): number | null {
  if (price === null || price === undefined || price === '') return null;
  const n = Number(price);
  return Number.isFinite(n) ? n : null;
}

/** The item bar's line: price, stock, minimum and venue. */
export function itemLine(item: StatusItem, price: (amount: number) => string): string {
  const amount = priceNumber(item.price);
  let line =
    amount === null ? 'Price on request' : `${item.priceFrom ? 'from ' : ''}${price(amount)}`;
  if (item.cta === 'buy') {
    if (item.inStock === false) line += ' · out of stock';
    else if (typeof item.maxQty === 'number') line += ` · only ${item.maxQty} left`;
    if (typeof item.moq === 'number' && item.moq > 1) line += ` · min ${item.moq}`;
  }
  if (item.venue) line += ` · ${item.venue}`;
  return line;
}

export type ItemAction =
  | { kind: 'sold-out' }
  | { kind: 'stepper'; quantity: number; plusDisabled: boolean }
  | { kind: 'buy' }
  | { kind: 'open'; label: string };

const OPEN_LABELS: Readonly<Record<string, string>> = {
  view_deal: 'See deal',
  view_stay: 'View stay',
  view_experience: 'Get tickets',
};

/**
 * The item bar's action. A buyable item without a price cannot go in the cart (it would go in
 * at 0): it opens the item like one with options does.
 */
export function itemAction(item: StatusItem, inCart: number): ItemAction {
  if (item.cta !== 'buy') return { kind: 'open', label: OPEN_LABELS[item.cta] ?? 'See deal' };
  if (item.hasOptions) return { kind: 'open', label: 'Choose' };
  if (priceNumber(item.price) === null) return { kind: 'open', label: 'View item' };
  if (item.inStock === false) return { kind: 'sold-out' };
  if (inCart > 0) {
    const max = typeof item.maxQty === 'number' ? item.maxQty : null;
    return { kind: 'stepper', quantity: inCart, plusDisabled: max !== null && inCart >= max };
  }
  return { kind: 'buy' };
}

/** What "Buy" puts in the cart. */
export function cartLineOf(post: StatusPost, item: StatusItem): StatusCartLine {
  return {
    id: item.id,
    source: post.subject === 'outlet_product' ? 'local' : 'hq',
    name: item.name,
    price: priceNumber(item.price) ?? 0,
    imageUrl: item.imageUrl ?? undefined,
    buyerRequirementIds: item.buyerRequirementIds ?? [],
    ...(post.outlet
      ? {
          kioskId: post.outlet.id,
          kioskName: post.outlet.name,
          outletCategory: post.outlet.outletCategory,
        }
      : {}),
    moq: item.moq,
    installmentsEnabled: item.installmentsEnabled,
    installmentMinFirstPercent: item.installmentMinFirstPercent,
    installmentDays: item.installmentDays,
  };
}

export interface LikeState {
  liked: boolean;
  likes: number;
}

/** A like pressed: flipped, and the count moved by one but never below 0. */
export function toggledLike(state: LikeState): LikeState {
  return state.liked
    ? { liked: false, likes: Math.max(0, state.likes - 1) }
    : { liked: true, likes: state.likes + 1 };
}

/** The path of a post's download relative to the API base, which already ends in /v1. */
export function downloadPath(url: string): string {
  return url.startsWith('/v1/') ? url.slice(3) : url;
}

/** "m:ss" for the clip controls; "0:00" while the length is unknown. */
export function clockText(seconds: number): string {
  if (!Number.isFinite(seconds) || seconds < 0) return '0:00';
  const whole = Math.floor(seconds);
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}

/** What the favourite button keeps: the item (with the post), else the outlet, else nothing. */
export function favouriteTarget(
  post: StatusPost,
): { kind: string; id: string; statusId?: string } | null {
  if (post.item) return { kind: subjectKind(post.subject), id: post.item.id, statusId: post.id };
  if (post.outlet) return { kind: 'outlet', id: post.outlet.id };
  return null;
}

/** What the share button shares: the post, with its item or else its outlet. */
export function shareTarget(post: StatusPost) {
  return {
    kind: 'status' as const,
    id: post.id,
    name: post.item?.name || post.outlet?.name || 'Tawindo',
    item: post.item
      ? { kind: subjectKind(post.subject), id: post.item.id }
      : post.outlet
        ? { kind: 'outlet', id: post.outlet.id }
        : null,
  };
}
