import { formatMoney, toAmount } from '../core/formats/money';
import type { IconName } from '../core/widgets/icon';
import type { KioskPlace } from './kiosk-places';
import type { CompliancePack, RetailerAgreement } from './outlet-standing-api';
import type { Campaign, CampaignProduct } from './promotions-api';
import type { PartnerProduct } from './restock-api';
import type { TeamMember } from './team-api';

export interface HomeBanner {
  title: string;
  text: string;
  place: KioskPlace;
}

/** The banner of an agreement that waits to be accepted; none once it is. */
export function agreementBanner(agreement: RetailerAgreement | undefined): HomeBanner | null {
  if (!agreement || agreement.accepted !== false) return null;
  return {
    title: agreement.acceptedVersion
      ? 'Your retailer agreement has changed'
      : 'Accept your retailer agreement',
    text: 'Your till and new product listings are on hold until it is accepted. Tap to read it.',
    place: { sub: 'agreement' },
  };
}

/** The banner of an outlet that licences concern and that is not cleared yet. */
export function clearanceBanner(pack: CompliancePack | undefined): HomeBanner | null {
  const clearance = pack?.clearance;
  if (!clearance || clearance.applies !== true || clearance.cleared !== false) return null;
  const blocker = clearance.blockers?.find((b) => b?.message)?.message;
  return {
    title:
      clearance.hold === 'all'
        ? 'Your shop is not visible to customers'
        : 'Your controlled products are hidden',
    text: `${blocker || 'Your licences need attention.'} Tap to fix it.`,
    place: { sub: 'compliance' },
  };
}

/**
 * How many people are signed into the counter, the signed-in user included, when anyone else
 * of the team is; null when the user is alone.
 */
export function signedInCount(
  team: readonly TeamMember[] | undefined,
  userId: string | null | undefined,
): number | null {
  const others = (team ?? []).filter(
    (member) => member.online === true && member.userId !== userId,
  );
  return others.length > 0 ? others.length + 1 : null;
}

export function signedInText(count: number): string {
  return `${count} users signed into this kiosk — sales record under whoever rings them up.`;
}

export interface HomeTile {
  label: string;
  icon: IconName;
  place: KioskPlace;
  /** Shown only above 0. */
  badge?: number;
}

export function homeTiles(counts: {
  pendingOrders?: number;
  pendingRedemptions?: number;
  /** Held bookings, or undefined while services are off. */
  heldBookings?: number;
  servicesOn: boolean;
}): HomeTile[] {
  const tiles: HomeTile[] = [
    { label: 'Promotions', icon: 'manufacturer', place: { sub: 'campaigns' } },
    { label: 'Orders', icon: 'cart', place: { sub: 'orders' }, badge: counts.pendingOrders },
    {
      label: 'Award',
      icon: 'points',
      place: { sub: 'redeem' },
      badge: counts.pendingRedemptions,
    },
  ];
  if (counts.servicesOn) {
    tiles.push({
      label: 'Bookings',
      icon: 'calendar',
      place: { sub: 'services' },
      badge: counts.heldBookings,
    });
  }
  return tiles;
}

/** Tiles sit two to a row when their number is even, else three. */
export function tileColumns(count: number): 2 | 3 {
  return count % 2 === 0 ? 2 : 3;
}

/** The badge of a tile, or null when there is nothing to show. */
export function tileBadge(value: number | undefined): number | null {
  return value !== undefined && value > 0 ? value : null;
}

export function categoryName(category: CampaignProduct['category']): string | null {
  if (!category) return null;
  if (typeof category === 'string') return category || null;
  return category.name || null;
}

/** A name or category that contains the search text, ignoring case; everything matches none. */
export function matchesSearch(
  name: string | null | undefined,
  category: string | null | undefined,
  search: string,
): boolean {
  const needle = search.trim().toLowerCase();
  if (!needle) return true;
  return (
    (name ?? '').toLowerCase().includes(needle) || (category ?? '').toLowerCase().includes(needle)
  );
}

export interface PromotionItem {
  key: string;
  product: CampaignProduct;
  campaign: Campaign;
  /** The manufacturer's name, else the campaign's. */
  tag: string;
  category: string | null;
  cashback: number;
  footer: string;
}

export function retailerCashback(product: CampaignProduct): number {
  const amount = toAmount(product.retailerCashbackPerBatch ?? product.kioskCashbackPerBatch);
  return Number.isFinite(amount) ? amount : 0;
}

export function promotionFooter(cashback: number, pointsPerUnit: number | null | undefined) {
  const points = pointsPerUnit ?? 0;
  return cashback > 0
    ? `💰 ${formatMoney(cashback)}/batch · +${points} pts`
    : `+${points} pts/unit`;
}

/** Every product of every campaign, in campaign order. */
export function promotionItems(campaigns: readonly Campaign[] | undefined): PromotionItem[] {
  return (campaigns ?? []).flatMap((campaign) =>
    (campaign.products ?? []).map((product) => {
      const cashback = retailerCashback(product);
      return {
        key: `${campaign.id}:${product.id}`,
        product,
        campaign,
        tag: campaign.manufacturer?.name || campaign.name,
        category: categoryName(product.category),
        cashback,
        footer: promotionFooter(cashback, product.pointsPerUnit),
      };
    }),
  );
}

export function partnerCategory(product: PartnerProduct): string | null {
  return product.category?.name || null;
}

/** A partner product's tag: its category, else "Partner". */
export function partnerTag(product: PartnerProduct): string {
  return partnerCategory(product) ?? 'Partner';
}
