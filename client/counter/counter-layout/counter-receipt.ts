import type { Receipt } from '../printing/receipt';
import type { KioskSettings } from '../kiosk-api';
import type { SaleOutcome } from '../sale-engine-store';
import { toNumber } from '../till-book';

export interface ReceiptContext {
  settings: KioskSettings | undefined;
  /** The signed-in user's full name. */
  servedBy: string | null;
  now: Date;
}

function textOrNull(value: unknown): string | null {
  return typeof value === 'string' && value.trim() !== '' ? value : null;
}

/** The receipt of a finished counter sale: the cart as charged, with the platform's answer. */
export function counterReceipt(outcome: SaleOutcome, context: ReceiptContext): Receipt {
  const { settings } = context;
  const result = outcome.kind === 'recorded' ? outcome.result : undefined;
  const cashGiven = outcome.cashIn.trim() !== '';
  const receipt: Receipt = {
    shopName: textOrNull(settings?.name) ?? 'Tawindo',
    shopCode: textOrNull(settings?.code),
    at: context.now,
    reference: result ? String(result.id).slice(-8).toUpperCase() : null,
    lines: outcome.lines.map(({ line, qty }) => ({
      name: line.name || 'Item',
      qty,
      unitPrice: line.price,
    })),
    subtotal: outcome.amounts.subtotal,
    discount: result ? toNumber(result.discountTotal) : 0,
    total: result ? toNumber(result.total) : outcome.amounts.subtotal,
    // With a split the chosen method button is not how the sale was paid: an all-credit split
    // must not print as a cash payment when no split amount was entered.
    paymentMethod: outcome.split ? outcome.request.paymentMethod : outcome.method,
    debt: result ? toNumber(result.debtAmount) : outcome.amounts.debt,
    pointsAwarded: result ? toNumber(result.pointsAwarded) : 0,
    customerPhone: outcome.phone === '' ? null : outcome.phone,
    servedBy: context.servedBy,
    paybill: textOrNull(settings?.paybill),
    paybillAccount: textOrNull(settings?.paybillAccount),
  };
  if (outcome.split) receipt.payments = outcome.request.payments ?? [];
  if (cashGiven) {
    receipt.cash = toNumber(outcome.cashIn);
    receipt.change = outcome.amounts.change;
  }
  if (outcome.kind === 'queued') receipt.offline = true;
  return receipt;
}

/** Units sold beyond the shelf count, over the platform's answer. */
export function oversoldUnits(outcome: SaleOutcome): number {
  return (outcome.result?.items ?? []).reduce((sum, item) => sum + toNumber(item.oversold), 0);
}
