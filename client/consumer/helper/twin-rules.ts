import { formatMoney, toAmount } from '../../core/formats/money';
import { readJson, writeJson } from '../../core/startup/stores';
import type { CartLine } from '../cart/cart-rules';
import type { ConsumerPlace, DealsFilter } from '../consumer-places';
import type { TwinItem, TwinPlan, TwinSuggestion } from './twin-api';

export const THREAD_KEY = 'tw_twin_thread_v1';
export const DEFAULT_NAME = 'Twin';
export const TURN_FAILED = "Sorry — I couldn't do that. Try again?";

export interface TwinMessage {
  role: 'user' | 'twin';
  text: string;
}

export interface TwinThread {
  msgs: TwinMessage[];
  plan: TwinPlan | null;
}

export const EMPTY_THREAD: TwinThread = { msgs: [], plan: null };

/** The stored conversation; a value without a list of messages counts as empty. */
export function readThread(): TwinThread {
  const value = readJson('persistent', THREAD_KEY);
  if (typeof value !== 'object' || value === null) return EMPTY_THREAD;
  const record = value as { msgs?: unknown; plan?: unknown };
  if (!Array.isArray(record.msgs)) return EMPTY_THREAD;
  const msgs = record.msgs.filter(
    (m): m is TwinMessage =>
      typeof m === 'object' &&
      m !== null &&
      ((m as TwinMessage).role === 'user' || (m as TwinMessage).role === 'twin') &&
      typeof (m as TwinMessage).text === 'string',
  );
  const plan = isPlan(record.plan) ? record.plan : null;
  return { msgs, plan };
}

function isPlan(value: unknown): value is TwinPlan {
  if (typeof value !== 'object' || value === null) return false;
  const cart = (value as TwinPlan).cart;
  return typeof cart === 'object' && cart !== null && Array.isArray(cart.items);
}

export function writeThread(thread: TwinThread): void {
  writeJson('persistent', THREAD_KEY, thread);
}

/** The helper's name while its identity loads, and whether it has been named. */
export function helperIdentity(helper: { name?: string | null; named?: boolean } | undefined) {
  return { name: helper?.name || DEFAULT_NAME, named: helper?.named ?? true };
}

/** "Find it for me" needs a request of 2 characters or more and no budget or one above 0. */
export function firstTurnReady(budget: string, request: string): boolean {
  if (request.trim().length < 2) return false;
  if (budget.trim() === '') return true;
  const value = Number(budget);
  return Number.isFinite(value) && value > 0;
}

/** The budget to send: whole shillings, or null when left empty. */
export function budgetOf(budget: string): number | null {
  return budget.trim() === '' ? null : Math.round(Number(budget));
}

/** What the customer is shown to have said on the first turn. */
export function firstMessage(budget: number | null, request: string): string {
  return budget === null ? request.trim() : `Budget ${formatMoney(budget)} — ${request.trim()}`;
}

export function variantReply(optionTerm: string, term: string): string {
  return `${optionTerm} instead of ${term}`;
}

export function budgetReply(minimumBudget: number): string {
  return `budget ${minimumBudget}`;
}

/** A name of 2 to 20 characters once trimmed. */
export function nameReady(name: string): boolean {
  const n = name.trim().length;
  return n >= 2 && n <= 20;
}

function itemsCount(n: number): string {
  return n === 1 ? '1 item' : `${n} items`;
}

/** The launcher's second line: the basket's size and total, else an invitation. */
export function launcherLine(plan: TwinPlan | null): string {
  const items = plan?.cart.items ?? [];
  if (items.length === 0) return 'Shop on a budget';
  const total = plan!.cart.grandTotal ?? plan!.cart.total;
  return `${itemsCount(items.length)} · ${formatMoney(toAmount(total))}`;
}

export function basketTitle(name: string, plan: TwinPlan): string {
  if (plan.shopLabel) return `${name}'s basket · from ${plan.shopLabel}`;
  if (plan.areaLabel) return `${name}'s basket · near ${plan.areaLabel}`;
  return `${name}'s basket`;
}

export function deliveryLabel(fee: unknown): string {
  return fee === null || fee === undefined ? 'Delivery' : 'Delivery (est.)';
}

export function deliveryValue(fee: unknown): string {
  return fee === null || fee === undefined
    ? 'set location to price'
    : formatMoney(toAmount(fee as number));
}

/** "KES 300 over" when the basket passes the budget, else "KES 120 left". */
export function budgetLine(remaining: unknown): string | null {
  if (remaining === null || remaining === undefined || remaining === '') return null;
  const value = toAmount(remaining as number);
  if (!Number.isFinite(value)) return null;
  return value < 0 ? `${formatMoney(-value)} over` : `${formatMoney(value)} left`;
}

/** The cart line a basket item becomes; outlet fields only for an outlet's item. */
export function cartLineOf(item: TwinItem): Omit<CartLine, 'qty'> {
  const line: Omit<CartLine, 'qty'> = {
    id: item.id,
    source: item.source,
    name: item.name,
    price: toAmount(item.price),
    imageUrl: item.imageUrl ?? null,
  };
  if (item.source === 'local') {
    line.kioskId = item.kioskId ?? undefined;
    line.kioskName = item.kioskName ?? undefined;
    line.outletCategory = item.outletCategory ?? null;
  }
  return line;
}

const SUGGESTION_FILTERS: Readonly<Record<string, DealsFilter>> = {
  stay: 'stays',
  event: 'events',
  deal: 'products',
};

/** Where a suggestion leads: the Deals tab searching its title; unknown kinds go to products. */
export function suggestionPlace(suggestion: TwinSuggestion): ConsumerPlace {
  return { deals: SUGGESTION_FILTERS[suggestion.kind] ?? 'products', search: suggestion.title };
}
