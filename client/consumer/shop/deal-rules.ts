import { formatMoney, toAmount } from '../../core/formats/money';

export interface DealOutlet {
  id: string;
  name?: string | null;
  code?: string | null;
  neighborhood?: { name?: string | null } | null;
  town?: { name?: string | null } | null;
}

export interface Deal {
  id: string;
  title: string;
  imageUrl?: string | null;
  dealPrice?: number | string | null;
  originalPrice?: number | string | null;
  rewardRules?: Array<{ pointsAwarded?: number | null }> | null;
  dealPartner?: { name?: string | null } | null;
  category?: { name?: string | null } | null;
  cause?: { id: string; name?: string | null } | null;
  causeAmount?: number | string | null;
  fulfilment?: string | null;
  outlets?: Array<{ outlet?: DealOutlet | null }> | null;
}

/** d = round((1 − dealPrice ÷ originalPrice) × 100); anything that is not a number counts as 0. */
export function dealDiscount(deal: Pick<Deal, 'dealPrice' | 'originalPrice'>): number {
  const price = toAmount(deal.dealPrice ?? NaN);
  const original = toAmount(deal.originalPrice ?? NaN);
  if (!Number.isFinite(price) || !Number.isFinite(original) || original <= 0) return 0;
  const d = Math.round((1 - price / original) * 100);
  return Number.isFinite(d) && d > 0 ? d : 0;
}

export function dealPoints(deal: Pick<Deal, 'rewardRules'>): number {
  const first = Array.isArray(deal.rewardRules) ? deal.rewardRules[0] : undefined;
  const n = Number(first?.pointsAwarded ?? 0);
  return Number.isFinite(n) && n > 0 ? n : 0;
}

/** Absent means "outlet": claimable unless "delivery", deliverable unless "outlet". */
export function fulfilmentOf(deal: Pick<Deal, 'fulfilment'>): {
  claim: boolean;
  delivery: boolean;
} {
  const f = deal.fulfilment || 'outlet';
  return { claim: f !== 'delivery', delivery: f !== 'outlet' };
}

export function fulfilmentText(deal: Pick<Deal, 'fulfilment'>): string {
  const { claim, delivery } = fulfilmentOf(deal);
  if (claim && delivery) return 'Claim to collect in store, or order it delivered to your door.';
  if (delivery) return 'Delivery only — pick the branch, pay in-app, and it comes to you.';
  return 'Claim this deal, then collect and pay at the retailer you pick.';
}

/** A branch's place: "{neighbourhood}, {town}", the neighbourhood alone, or its code. */
export function branchPlace(outlet: DealOutlet): string {
  const area = outlet.neighborhood?.name?.trim();
  const town = outlet.town?.name?.trim();
  if (area && town) return `${area}, ${town}`;
  return area || outlet.code || '';
}

// Ids and codes from links and scanned QR texts end up in request paths, so only plain ones pass.
const ID_SHAPE = /^[A-Za-z0-9][A-Za-z0-9_.:-]{0,99}$/;
const CODE_SHAPE = /^[A-Z0-9][A-Z0-9-]{1,31}$/;

/** An id from outside (a link, a notification), or null when it is not a plain id. */
export function safeId(value: unknown): string | null {
  if (typeof value !== 'string') return null;
  const id = value.trim();
  return ID_SHAPE.test(id) && !id.includes('..') ? id : null;
}

/** A typed retailer code, upper-cased; null when it cannot be a code. */
export function retailerCode(typed: string): string | null {
  const code = typed.trim().toUpperCase();
  return CODE_SHAPE.test(code) ? code : null;
}

/**
 * The retailer code in a scanned QR text: its last segment after "/" (the whole text without
 * one), upper-cased. A trailing "/" is ignored so ".../k/ksk-123/" still names KSK-123.
 */
export function codeFromScan(text: string): string | null {
  const trimmed = text.trim().replace(/\/+$/, '');
  const last = trimmed.includes('/') ? trimmed.slice(trimmed.lastIndexOf('/') + 1) : trimmed;
  return retailerCode(last.split(/[?#]/)[0] ?? '');
}

/** Statuses a deal order reaches once its payment landed. */
const PLACED = new Set(['paid', 'accepted', 'ready', 'dispatched', 'delivered']);
const FAILED = new Set(['declined', 'cancelled', 'failed', 'payment_failed']);

export type DealOrderPhase = 'placed' | 'waiting' | 'failed';

/** Only a paid order (or a settled payment) counts as placed; a declined or cancelled one failed. */
export function dealOrderPhase(
  status: string | null | undefined,
  mode?: string | null,
): DealOrderPhase {
  if (status && PLACED.has(status)) return 'placed';
  if (status && FAILED.has(status)) return 'failed';
  if (status === 'pending_payment' && mode === 'settled') return 'placed';
  return 'waiting';
}

const kes = (amount: unknown) => formatMoney(toAmount(amount as number));

export interface DealPayment {
  mode?: string | null;
  provider?: string | null;
  phone?: string | null;
  amount?: number | string | null;
  simulated?: boolean | null;
  paymentId?: string | null;
  checkoutUrl?: string | null;
  paybill?: string | null;
  account?: string | null;
}

const hasAmount = (amount: unknown) =>
  amount !== null &&
  amount !== undefined &&
  amount !== '' &&
  Number.isFinite(toAmount(amount as number));

/** What the waiting sheet asks the customer to do. */
export function paymentInstruction(payment: DealPayment | null | undefined): string {
  const p = payment ?? {};
  if (p.mode === 'stk') {
    const wallet = p.provider === 'airtel' ? 'Airtel Money' : 'M-Pesa';
    return `Approve the ${wallet} prompt on ${p.phone ?? ''}${
      hasAmount(p.amount) ? ` for ${kes(p.amount)}` : ''
    }.${p.simulated ? ' (dev: simulated)' : ''}`;
  }
  if (p.mode === 'card') {
    return `Complete your ${kes(p.amount)} card payment${p.checkoutUrl ? ' via the secure checkout:' : ':'}`;
  }
  if (p.mode === 'paybill') {
    return `Pay ${kes(p.amount)} to paybill ${p.paybill ?? ''}, account ${p.account ?? ''}.`;
  }
  return 'Finalising your payment…';
}

/** The order button: what is missing first, then "Order · {amount}" with the points part. */
export function orderButtonText(input: {
  branch: string | null;
  zone: string | null;
  total: number;
  payWith: string;
  cash: number;
  pointsUsed?: number;
}): string {
  if (!input.branch) return 'Pick a branch';
  if (!input.zone) return 'Pick your delivery area';
  const amount = formatMoney(input.payWith === 'mpesa' ? input.total : input.cash);
  if (input.payWith === 'points') return `Order · ${amount} (points)`;
  if ((input.pointsUsed ?? 0) > 0) return `Order · ${amount} + ${input.pointsUsed} pts`;
  return `Order · ${amount}`;
}
