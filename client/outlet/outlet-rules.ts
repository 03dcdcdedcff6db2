import { formatDate } from '../core/formats/date-time';
import { toAmount, type Amount } from '../core/formats/money';
import type { DealOrder, RewardRedemption, Settlement } from './outlet-api';

/** The Kenyan dial code the phone fields start with. */
export const PHONE_START = '+254';
/** A typed phone is worth looking up from this many characters. */
export const MIN_LOOKUP_LENGTH = 10;

export function canLookUp(phone: string): boolean {
  return phone.length >= MIN_LOOKUP_LENGTH;
}

/** The deal's discount in whole percent; 0 when it cannot be worked out. */
export function discountPercent(dealPrice: Amount, originalPrice: Amount): number {
  const percent = Math.round((1 - toAmount(dealPrice) / toAmount(originalPrice)) * 100);
  return Number.isFinite(percent) ? percent : 0;
}

/** "M-Pesa till 123456", "PayBill 400222 · acc SCH-1", "Equity account 0123…". */
export function settlementLabel(settlement: Settlement): string {
  const number = settlement.number ?? '';
  switch (settlement.method) {
    case 'mpesa_till':
      return `M-Pesa till ${number}`;
    case 'paybill':
      return `PayBill ${number} · acc ${settlement.ref || '—'}`;
    default:
      return `${settlement.ref || 'Bank'} account ${number}`;
  }
}

/** "one_time" reads "One-time": the first underscore becomes a dash. */
export function frequencyLabel(frequency: string | null | undefined): string {
  const text = (frequency ?? '').replace('_', '-');
  return text.charAt(0).toUpperCase() + text.slice(1);
}

export function capitalised(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

/** "DO-1007 · Cynthia Mwangi (+254700000003)"; the phone stands in for a missing name. */
export function orderPartyLine(order: DealOrder): string {
  const phone = order.consumer?.phone ?? '';
  return `${order.code} · ${order.consumer?.fullName || phone} (${phone})`;
}

export function orderPlaceLine(order: DealOrder): string {
  const area = order.destNeighborhood?.name || '—';
  return order.deliveryAddress ? `${area} — ${order.deliveryAddress}` : area;
}

/** What a ready order's card says about its rider. */
export function riderNote(order: DealOrder): string {
  if (!order.agent) return 'Waiting for a delivery rider to take the run…';
  return `${order.agent.user?.fullName || 'Rider'} (${order.agent.code ?? ''}) is on the way to collect.`;
}

export function dispatchedNote(order: DealOrder): string {
  const name = order.agent?.user?.fullName || 'the rider';
  return `Handed over to ${name} (${order.agent?.code || '—'}) — delivery confirms with the customer's PIN.`;
}

/** The pickup PIN field keeps digits only, at most four. */
export function pickupPinInput(text: string): string {
  return text.replace(/\D/g, '').slice(0, 4);
}

/** A typed number, or NaN when the text is not one. */
export function typedNumber(text: string): number {
  return text.trim() === '' ? Number.NaN : Number(text);
}

export function isPositive(text: string): boolean {
  const value = typedNumber(text);
  return Number.isFinite(value) && value > 0;
}

/** A payout may be at most the balance. */
export function payoutAllowed(amountText: string, balance: Amount): boolean {
  return isPositive(amountText) && typedNumber(amountText) <= toAmount(balance);
}

/** Counts of points in the device locale's grouping. */
export function groupedCount(value: number | null | undefined): string {
  return (value ?? 0).toLocaleString();
}

/** "20 pts + 1× Filter coffee"; each part only when present. */
export function benefitLine(
  points: number | null | undefined,
  productQty: number | null | undefined,
  product: string | null | undefined,
): string {
  const parts: string[] = [];
  if (points) parts.push(`${points} pts`);
  if (product) parts.push(`${productQty ?? 1}× ${product}`);
  return parts.join(' + ');
}

/** "06/03/2026 · Sarit Partner Outlet · 1× product · +20 pts". */
export function pastRedemptionLine(redemption: RewardRedemption): string {
  let line = `${formatDate(redemption.at)} · ${redemption.where ?? ''}`;
  if ((redemption.productQty ?? 0) > 0) line += ` · ${redemption.productQty}× product`;
  if ((redemption.pointsAwarded ?? 0) > 0) line += ` · +${redemption.pointsAwarded} pts`;
  return line;
}

/** What a tapped order action shows while it is sent. */
export const SENDING = '…';
