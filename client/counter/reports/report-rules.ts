import { formatMoney, toAmount, type Amount } from '../../core/formats/money';

const DAY_MS = 24 * 60 * 60 * 1000;

/**
 * Where the three periods start: today from local midnight, this week the last 7 × 24 hours,
 * this month the last 30 × 24 hours.
 */
export function periodStarts(now: Date) {
  const midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate());
  return {
    today: midnight.toISOString(),
    week: new Date(now.getTime() - 7 * DAY_MS).toISOString(),
    month: new Date(now.getTime() - 30 * DAY_MS).toISOString(),
  };
}

export type Period = keyof ReturnType<typeof periodStarts>;

/** The periods a sale made at `at` counts in. */
export function periodsOf(at: string | Date, now: Date): Period[] {
  const when = typeof at === 'string' ? Date.parse(at) : at.getTime();
  const starts = periodStarts(now);
  return (Object.keys(starts) as Period[]).filter(
    (p) => when >= Date.parse(starts[p]) && when <= now.getTime(),
  );
}

export function salesCount(n: number): string {
  return `${n} sale${n === 1 ? '' : 's'}`;
}

const num = (amount: Amount) => {
  const n = toAmount(amount);
  return Number.isFinite(n) ? n : 0;
};

export interface Debt {
  id: string;
  customerName?: string | null;
  customerPhone?: string | null;
  principal?: Amount;
  balance?: Amount;
  status?: string | null;
}

export function debtLine(debt: Debt): string {
  const balance = num(debt.balance);
  const principal = num(debt.principal);
  const paid = Math.round((principal - balance) * 100) / 100;
  return `Owes ${formatMoney(balance)}${paid > 0 ? ` · paid ${formatMoney(paid)} of ${formatMoney(principal)}` : ''}`;
}

/** A repayment must be above 0 and no more than is still owed. */
export function canRecordPayment(amountText: string, balance: Amount): boolean {
  const amount = Number(amountText.trim());
  return (
    amountText.trim() !== '' && Number.isFinite(amount) && amount > 0 && amount <= num(balance)
  );
}
