/** An amount as the API sends it: a number, a numeric text, or nothing. */
export type Amount = number | string | null | undefined;

/** Ordinary numeric parsing of the whole text; nothing counts as 0. */
export function toAmount(amount: Amount): number {
  if (amount === null || amount === undefined) return 0;
  return typeof amount === 'number' ? amount : Number(amount);
}

const NUMBER_FORMAT = new Intl.NumberFormat('en-KE', { maximumFractionDigits: 2 });

/** A finite number in the en-KE style: thousands grouped, at most two decimals, no trailing zeros. */
export function formatNumber(value: number): string {
  // Formatting the shortest decimal text (which Intl accepts) rounds 1.005 up, as people
  // expect, where its binary value would round down.
  const text = NUMBER_FORMAT.format(String(value) as unknown as number);
  // A tiny negative amount rounds to nothing, not to "-0".
  return text === '-0' ? '0' : text;
}

/** "KES 1,200.5"; an amount that is not a number reads "KES 0". */
export function formatMoney(amount: Amount, code = 'KES'): string {
  const value = toAmount(amount);
  return `${code} ${Number.isFinite(value) ? formatNumber(value) : '0'}`;
}
