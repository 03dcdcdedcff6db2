import { formatMoney, toAmount, type Amount } from '../formats/money';

/** A wallet movement as the platform lists it; `direction` is given by newer answers. */
export interface WalletEntry {
  type?: string | null;
  amount: Amount;
  direction?: string | null;
}

export type EntryDirection = 'credit' | 'debit';

// Older answers carry neither a direction nor a signed amount: these types take money out.
const DEBIT_TYPE = /(^|_)(cashout|payout|fee|reversal|refund_out|withdrawal|chargeback)(_|$)/;

/**
 * Whether a movement took money out or put it in: the platform's `direction` first, then a
 * negative amount, then the types that always take money out.
 */
export function entryDirection(entry: WalletEntry): EntryDirection {
  if (entry.direction === 'debit' || entry.direction === 'credit') return entry.direction;
  if (toAmount(entry.amount) < 0) return 'debit';
  return entry.type && DEBIT_TYPE.test(entry.type) ? 'debit' : 'credit';
}

/** "−KES 4,000" for money out, "+KES 1,200" for money in. */
export function signedEntryAmount(entry: WalletEntry): string {
  const sign = entryDirection(entry) === 'debit' ? '−' : '+';
  return `${sign}${formatMoney(Math.abs(toAmount(entry.amount)))}`;
}

/** "deal_sale_reversal" reads "Deal sale reversal". */
export function entryTypeLabel(type: string | null | undefined): string {
  const words = (type ?? '').replace(/_/g, ' ');
  return words.charAt(0).toUpperCase() + words.slice(1);
}
