import { toAmount, type Amount } from '../../core/formats/money';

/**
 * A quick-pay button's amount: the share of what is left, at least the plan's minimum and at
 * most what is left.
 */
export function quickAmount(outstanding: number, minimum: number, share: number): number {
  return Math.min(outstanding, Math.max(minimum, Math.round(outstanding * share)));
}

/** The hint of the amount field: max(minimum, min(outstanding, 500)). */
export function payHint(outstanding: number, minimum: number): number {
  return Math.max(minimum, Math.min(outstanding, 500));
}

/** A progress bar is drawn between 2 % and 100 %, so a new plan still shows a sliver. */
export function barPercent(percent: number | null | undefined): number {
  const value = Number.isFinite(percent) ? Number(percent) : 0;
  return Math.min(100, Math.max(2, value));
}

const PLAN_STATUS: Readonly<Record<string, string>> = {
  active: 'Paying',
  completed: 'Fully paid',
  cancelled: 'Cancelled',
  defaulted: 'Deadline missed',
};

export function planStatusLabel(status: string): string {
  return PLAN_STATUS[status] ?? status.replace(/_/g, ' ');
}

/** "{n} day to go" / "{n} days to go". */
export function daysToGo(days: number | null | undefined): string {
  const n = days ?? 0;
  return `${n} ${n === 1 ? 'day' : 'days'} to go`;
}

/** A points movement's line: who it went to or came from, else its type in words. */
export function pointsTransactionLabel(type: string, counterparty?: string | null): string {
  if (counterparty && type === 'share_out') return `Sent to ${counterparty}`;
  if (counterparty && type === 'share_in') return `Received from ${counterparty}`;
  return type.replace(/_/g, ' ');
}

export function signedPoints(points: number): string {
  return points >= 0 ? `+${points}` : `${points}`;
}

export type CatalogButton = 'Out of stock' | 'Redeem' | 'Not enough';

/** Stock comes first: a sold-out reward is "Out of stock" even when the balance covers it. */
export function catalogButton(
  item: { stock?: number | null; pointsCost: number },
  balance: number,
): CatalogButton {
  if (item.stock !== null && item.stock !== undefined && item.stock <= 0) return 'Out of stock';
  return balance >= item.pointsCost ? 'Redeem' : 'Not enough';
}

/** Points typed into a spend form: a whole number within the balance. */
export function pointsWithin(text: string, balance: number): number | null {
  const n = Number(text);
  return Number.isInteger(n) && n > 0 && n <= balance ? n : null;
}

/** "Send with PIN": a chosen contact or a typed phone of 10+ characters, and points in range. */
export function transferReady(
  recipient: { contactId?: string | null; phone?: string },
  points: number | null,
): boolean {
  const who = !!recipient.contactId || (recipient.phone ?? '').trim().length >= 10;
  return who && points !== null;
}

/** "Expires 03/27": the month padded to two digits, the last two digits of the year. */
export function cardExpiryText(month: number | null | undefined, year: number | null | undefined) {
  if (!month || !year) return '';
  return `Expires ${String(month).padStart(2, '0')}/${String(year).slice(-2)}`;
}

export function amountOf(value: Amount): number {
  return toAmount(value);
}

/**
 * The code in a scanned token QR: the text after its last "/" (a link or the bare code).
 * Blank (a link ending in "/") gives null, so nothing empty is sent.
 */
export function tokenCodeFromScan(text: string): string | null {
  const code = text.trim().split('/').pop()?.trim() ?? '';
  return code === '' ? null : code;
}

/** "one_time" → "one-time": only the first underscore becomes a dash. */
export function frequencyText(frequency: string): string {
  return frequency.replace('_', '-');
}

/** What a sponsored reward gives: "{points} pts" and/or "{qty}× {product}", joined by " + ". */
export function sponsoredBenefit(reward: {
  benefitPoints?: number | null;
  benefitProduct?: string | null;
  benefitProductQty?: number | null;
}): string {
  const parts: string[] = [];
  if (reward.benefitPoints && reward.benefitPoints > 0) parts.push(`${reward.benefitPoints} pts`);
  if (reward.benefitProduct)
    parts.push(`${reward.benefitProductQty || 1}× ${reward.benefitProduct}`);
  return parts.join(' + ');
}

/** "Visa •••• 4242", "Card •••• 4242" when the brand is unknown. */
export function cardTitle(brand: string | null | undefined, last4: string | null | undefined) {
  return `${brand || 'Card'} •••• ${last4 ?? ''}`;
}
