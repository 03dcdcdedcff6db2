/** One sold line as the receipt prints it; the line amount is worked out when printing. */
export interface ReceiptLine {
  name: string;
  qty: number;
  unitPrice: number;
}

export interface ReceiptPayment {
  method: string;
  amount: number;
}

/** What the till hands to the printer service after a sale. Amounts are KES as plain numbers. */
export interface Receipt {
  shopName: string;
  shopCode: string | null;
  at: Date;
  reference: string | null;
  offline?: boolean;
  lines: ReceiptLine[];
  subtotal: number;
  discount?: number;
  total: number;
  paymentMethod: string;
  payments?: ReceiptPayment[];
  debt?: number;
  cash?: number;
  change?: number;
  pointsAwarded?: number;
  customerPhone: string | null;
  servedBy: string | null;
  paybill: string | null;
  paybillAccount: string | null;
}

const receiptMoney = new Intl.NumberFormat('en-KE', {
  minimumFractionDigits: 2,
  maximumFractionDigits: 2,
  useGrouping: true,
});

/** An amount as receipts write it: grouped, exactly two decimals, no currency sign. */
export function formatReceiptAmount(value: number): string {
  const amount = Number.isFinite(value) ? Math.round(value * 100) / 100 : 0;
  // Keep "-0.00" off the paper when a rounding leaves a negative zero.
  return receiptMoney.format(amount === 0 ? 0 : amount);
}

/** A quantity is written as the number's plain text (2, 1.5). */
export function formatReceiptQty(qty: number): string {
  return String(qty);
}

export function lineAmount(line: ReceiptLine): number {
  return line.qty * line.unitPrice;
}

export function formatReceiptTime(at: Date): string {
  return at.toLocaleString('en-KE');
}

export function paymentLabel(method: string): string {
  if (method === 'mpesa') return 'M-Pesa';
  if (method === 'debt') return 'On credit';
  return method.charAt(0).toUpperCase() + method.slice(1);
}

/** The payment rows: the split entries, or the one method paying the whole total. */
export function receiptPayments(receipt: Receipt): ReceiptPayment[] {
  if (receipt.payments && receipt.payments.length > 0) return receipt.payments;
  return [{ method: receipt.paymentMethod, amount: receipt.total }];
}

export function isAbove0(value: number | undefined): value is number {
  return typeof value === 'number' && value > 0;
}
