import { formatMoney } from '../core/formats/money';
import type { SaleEngineSnapshot } from './sale-engine-store';

/** "1 sale" / "2 sales": a trailing (s) used when the count is not 1. */
export function plural(count: number, word: string, many = `${word}s`): string {
  return `${count} ${count === 1 ? word : many}`;
}

/** The phone layout's Charge button text, by the first rule that holds. */
export function phoneChargeLabel(sale: SaleEngineSnapshot): string {
  if (sale.recording) return 'Recording…';
  if (sale.blocks.includes('debt-needs-phone')) return 'Enter customer phone for the debt';
  if (sale.blocks.includes('mpesa-unsettled')) {
    return sale.promptsInUse ? 'Take the M-Pesa payment first' : 'Confirm the M-Pesa payment first';
  }
  return `Charge ${formatMoney(sale.amounts.subtotal)}`;
}
