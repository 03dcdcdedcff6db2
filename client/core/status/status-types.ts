import type { OutletCategory } from '../formats/outlet-label';

export type StatusSubject = 'outlet_product' | 'partner_product' | 'deal' | 'stay' | 'experience';

export type StatusCta = 'buy' | 'view_deal' | 'view_stay' | 'view_experience';

export interface StatusItem {
  id: string;
  name: string;
  price: number | string | null;
  priceFrom?: boolean;
  cta: StatusCta;
  hasOptions?: boolean;
  inStock?: boolean;
  maxQty?: number | null;
  moq?: number;
  venue?: string;
  imageUrl?: string | null;
  icon?: string | null;
  buyerRequirementIds?: string[];
  installmentsEnabled?: boolean;
  installmentMinFirstPercent?: number | null;
  installmentDays?: number | null;
}

export interface StatusOutlet {
  id: string;
  name: string;
  outletCategory?: OutletCategory | string | number | null;
}

export interface StatusPost {
  id: string;
  kind: string;
  url: string;
  posterUrl?: string | null;
  durationMs?: number | null;
  hasAudio?: boolean;
  caption?: string | null;
  subject: StatusSubject;
  item?: StatusItem | null;
  outlet?: StatusOutlet | null;
  expiresAt: string;
  postedAt?: string;
  downloadUrl?: string | null;
  liked: boolean;
  likes: number;
}

/** One reel of a feed, as the feed list gives it. */
export interface FeedReel {
  key: string;
  reel: { kind: string; id: string };
  cover: StatusPost;
  title?: string | null;
  poster?: { name?: string | null; kind?: string; outletCategory?: OutletCategory | string | null };
  count?: number;
  unseen?: number;
  postedAt?: string;
  band?: string;
  reach?: string | null;
  distanceKm?: number | null;
  price?: number | string | null;
  priceFrom?: boolean;
}

/** What the viewer is opened on. */
export type ViewerSource =
  | { type: 'feed'; reels: readonly FeedReel[]; start: number; onNeedMore?: () => void }
  | { type: 'reel'; posts: readonly StatusPost[]; title: string; start?: number }
  | { type: 'outlet'; kioskId: string }
  | { type: 'subject'; subject: StatusSubject; id: string };

/** One pane of the viewer: one reel. */
export interface Pane {
  key: string;
  fetch:
    { type: 'outlet'; kioskId: string } | { type: 'subject'; subject: string; id: string } | null;
  posts: readonly StatusPost[] | null;
  cover: StatusPost | null;
  title: string | null;
  posterName: string | null;
  /** The title names the seller (an outlet's reel), so the subtitle names what it sells. */
  titleNamesSeller: boolean;
  start: number;
}

/** What the viewer's Buy button needs from the cart; the consumer app gives it. */
export interface StatusCart {
  quantityOf: (itemId: string) => number;
  add: (line: StatusCartLine) => void;
  setQuantity: (itemId: string, quantity: number) => void;
}

export interface StatusCartLine {
  id: string;
  source: 'local' | 'hq';
  name: string;
  price: number;
  imageUrl?: string;
  buyerRequirementIds: string[];
  kioskId?: string;
  kioskName?: string;
  outletCategory?: StatusOutlet['outletCategory'];
  moq?: number;
  installmentsEnabled?: boolean;
  installmentMinFirstPercent?: number | null;
  installmentDays?: number | null;
}
