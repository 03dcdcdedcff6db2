import type { TillLine } from './till-book';
import { lineKey, toNumber } from './till-book';

export type PaymentMethod = 'cash' | 'mpesa' | 'card' | 'debt';
export type SplitMethod = 'cash' | 'mpesa' | 'card';

export const PAYMENT_METHODS: PaymentMethod[] = ['cash', 'mpesa', 'card', 'debt'];
export const SPLIT_METHODS: SplitMethod[] = ['cash', 'mpesa', 'card'];

/** One cart line. The line as it was when added stays with it, so a refetched book cannot orphan it. */
export interface CartEntry {
  key: string;
  qty: number;
  line: TillLine;
}

/** Everything the assistant has entered for the sale being rung up. */
export interface SaleDraft {
  /** In the order lines were first added; a line brought back to 0 keeps its place. */
  cart: CartEntry[];
  phone: string;
  method: PaymentMethod;
  split: boolean;
  splitAmounts: Record<SplitMethod, string>;
  cashIn: string;
  mpesaPromptSucceeded: boolean;
  mpesaManuallyConfirmed: boolean;
}

export interface SaleAmounts {
  subtotal: number;
  /** Units across the cart lines. */
  units: number;
  splitPaid: number;
  debt: number;
  mpesaAmount: number;
  cashDue: number;
  change: number;
}

export interface SaleRequestItem {
  source: 'local';
  localProductId: string;
  variantId?: string;
  qty: number;
}

export interface SaleRequest {
  items: SaleRequestItem[];
  customerPhone?: string;
  paymentMethod: PaymentMethod;
  payments?: Array<{ method: SplitMethod; amount: number }>;
  at?: string;
  offline?: true;
}

/** Why Charge is disabled; empty when the sale can be charged. */
export type ChargeBlock =
  'empty-cart' | 'debt-needs-phone' | 'split-exceeds' | 'mpesa-unsettled' | 'recording';

export function emptyDraft(): SaleDraft {
  return {
    cart: [],
    phone: '',
    method: 'cash',
    split: false,
    splitAmounts: { cash: '', mpesa: '', card: '' },
    cashIn: '',
    mpesaPromptSucceeded: false,
    mpesaManuallyConfirmed: false,
  };
}

/** Money to the cent; keeps sums such as 0.1 + 0.2 from tipping a comparison with the subtotal. */
export function round2(value: number): number {
  return Math.round((value + Number.EPSILON) * 100) / 100;
}

// Digits with at most two decimals; a sign, a second point or any other character is not money.
const AMOUNT_TEXT = /^(\d+(\.\d{0,2})?|\.\d{1,2})$/;

/**
 * Whether a split amount or "Cash in" may hold this text: empty, or an amount of 0 or more.
 * A negative split part would let another part exceed the sale and still pass the sum check.
 */
export function isAmountText(text: string): boolean {
  const trimmed = text.trim();
  return trimmed === '' || AMOUNT_TEXT.test(trimmed);
}

/** The amount a typed field stands for; anything that is not an amount counts as 0. */
export function amountOf(text: string): number {
  return isAmountText(text) ? toNumber(text.trim()) : 0;
}

export function phoneDigits(phone: string): number {
  return phone.replace(/\D/g, '').length;
}

/** The customer phone is sent, and looked up, only from 10 characters on (as typed). */
export function phoneIsSendable(phone: string): boolean {
  return phone.length >= 10;
}

/** Cart lines that are part of the sale, priced from the current book when the line is still in it. */
export function saleLines(
  cart: CartEntry[],
  lineOf: (key: string) => TillLine | undefined,
): Array<{ line: TillLine; qty: number }> {
  return cart
    .filter((entry) => entry.qty > 0)
    .map((entry) => ({ line: lineOf(entry.key) ?? entry.line, qty: entry.qty }));
}

export function saleAmounts(
  draft: SaleDraft,
  lineOf: (key: string) => TillLine | undefined,
): SaleAmounts {
  const lines = saleLines(draft.cart, lineOf);
  const subtotal = round2(lines.reduce((sum, { line, qty }) => sum + line.price * qty, 0));
  const units = lines.reduce((sum, { qty }) => sum + qty, 0);
  const split = {
    cash: amountOf(draft.splitAmounts.cash),
    mpesa: amountOf(draft.splitAmounts.mpesa),
    card: amountOf(draft.splitAmounts.card),
  };
  const splitPaid = round2(split.cash + split.mpesa + split.card);
  let debt: number;
  let mpesaAmount: number;
  let cashDue: number;
  if (draft.split) {
    debt = Math.max(0, round2(subtotal - splitPaid));
    mpesaAmount = split.mpesa;
    cashDue = split.cash;
  } else {
    debt = draft.method === 'debt' ? subtotal : 0;
    mpesaAmount = draft.method === 'mpesa' ? subtotal : 0;
    cashDue = draft.method === 'cash' ? subtotal : 0;
  }
  // Cash handed over only counts while cash is due: a hidden "Cash in" is no payment.
  const change =
    cashDue > 0 && draft.cashIn.trim() !== ''
      ? Math.max(0, round2(amountOf(draft.cashIn) - cashDue))
      : 0;
  return { subtotal, units, splitPaid, debt, mpesaAmount, cashDue, change };
}

export interface ChargeContext {
  online: boolean;
  /** The counter settings enable till prompts and the till is online. */
  promptsInUse: boolean;
  recording: boolean;
}

export function mpesaSettled(draft: SaleDraft, promptsInUse: boolean): boolean {
  return promptsInUse ? draft.mpesaPromptSucceeded : draft.mpesaManuallyConfirmed;
}

export function chargeBlocks(
  draft: SaleDraft,
  amounts: SaleAmounts,
  context: ChargeContext,
): ChargeBlock[] {
  const blocks: ChargeBlock[] = [];
  if (amounts.units === 0) blocks.push('empty-cart');
  if (amounts.debt > 0 && phoneDigits(draft.phone) < 10) blocks.push('debt-needs-phone');
  if (draft.split && amounts.splitPaid > amounts.subtotal) blocks.push('split-exceeds');
  // Offline there is nobody to ask: the sale queues and the money was taken at the counter.
  if (amounts.mpesaAmount > 0 && context.online && !mpesaSettled(draft, context.promptsInUse)) {
    blocks.push('mpesa-unsettled');
  }
  if (context.recording) blocks.push('recording');
  return blocks;
}

export function buildSaleRequest(
  draft: SaleDraft,
  amounts: SaleAmounts,
  lineOf: (key: string) => TillLine | undefined,
): SaleRequest {
  const items = saleLines(draft.cart, lineOf).map(({ line, qty }) => {
    const item: SaleRequestItem = { source: 'local', localProductId: line.productId, qty };
    if (line.variantId) item.variantId = line.variantId;
    return item;
  });
  const request: SaleRequest = {
    items,
    paymentMethod: draft.split ? (amounts.debt > 0 ? 'debt' : 'cash') : draft.method,
  };
  if (phoneIsSendable(draft.phone)) request.customerPhone = draft.phone;
  if (draft.split) {
    request.payments = SPLIT_METHODS.map((method) => ({
      method,
      amount: amountOf(draft.splitAmounts[method]),
    })).filter((p) => p.amount > 0);
  }
  return request;
}

/** Units per line key that sales still waiting in the offline queue have taken. */
export function reservedUnits(
  queuedBodies: Iterable<{ items?: Array<Partial<SaleRequestItem>> }>,
): Map<string, number> {
  const reserved = new Map<string, number>();
  for (const body of queuedBodies) {
    for (const item of body.items ?? []) {
      if (!item.localProductId) continue;
      const key = lineKey(item.localProductId, item.variantId);
      reserved.set(key, (reserved.get(key) ?? 0) + Math.max(0, Math.trunc(toNumber(item.qty))));
    }
  }
  return reserved;
}

export function availableUnits(line: TillLine | undefined, reserved: Map<string, number>): number {
  if (!line) return 0;
  return Math.max(0, line.stock - (reserved.get(line.key) ?? 0));
}

/**
 * Adds (or, with a negative count, removes) units of a line, clamped to between 0 and the
 * units available. A line no longer in the book has none available.
 */
export function changeCartLine(
  cart: CartEntry[],
  key: string,
  count: number,
  line: TillLine | undefined,
  available: number,
): CartEntry[] {
  const index = cart.findIndex((entry) => entry.key === key);
  const current = index >= 0 ? cart[index].qty : 0;
  const qty = Math.max(0, Math.min(current + count, available));
  if (index >= 0) {
    if (qty === current) return cart;
    const next = cart.slice();
    next[index] = { ...cart[index], qty, line: line ?? cart[index].line };
    return next;
  }
  if (!line || qty === 0) return cart;
  return [...cart, { key, qty, line }];
}

/** The phone layout's product search: name or category, ignoring case. */
export function matchesProductSearch(line: TillLine, search: string): boolean {
  const needle = search.trim().toLowerCase();
  if (needle === '') return true;
  return (
    line.name.toLowerCase().includes(needle) || (line.category ?? '').toLowerCase().includes(needle)
  );
}
