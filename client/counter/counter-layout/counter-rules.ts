import type { PaymentMethod } from '../sale-engine';
import type { TillLine } from '../till-book';
import { counterSearch, lineByCode } from '../till-search';

const MULTIPLIER = /^(\d{1,3})\*$/;

/** "3*" asks for 3 units of the next addition; four digits and a star are ordinary search text. */
export function parseMultiplier(text: string): number | null {
  const match = MULTIPLIER.exec(text.trim());
  return match ? Math.max(1, Number(match[1])) : null;
}

/** The category chips: every distinct category of the book, sorted. */
export function bookCategories(rows: TillLine[]): string[] {
  const categories = new Set<string>();
  for (const line of rows) if (line.category) categories.add(line.category);
  return [...categories].sort((a, b) => a.localeCompare(b));
}

/** Name, category or sku containing the text, ignoring case; or the barcode containing it as typed. */
export function matchesCounterSearch(line: TillLine, search: string): boolean {
  const text = search.trim();
  if (text === '' || parseMultiplier(text) !== null) return true;
  const needle = text.toLowerCase();
  return (
    line.name.toLowerCase().includes(needle) ||
    (line.category ?? '').toLowerCase().includes(needle) ||
    (line.sku ?? '').toLowerCase().includes(needle) ||
    (line.barcode ?? '').includes(text)
  );
}

/**
 * The grid: the category chip narrows first, then the search text (as `matchesCounterSearch`
 * says, through the book's index).
 */
export function gridLines(rows: TillLine[], category: string | null, search: string): TillLine[] {
  const text = search.trim();
  return counterSearch(rows, category, parseMultiplier(text) !== null ? '' : text);
}

/** A scanned code: the line with that barcode, else the line with that sku. */
export function lineForCode(rows: TillLine[], code: string): TillLine | undefined {
  return lineByCode(rows, code);
}

const METHOD_CYCLE: PaymentMethod[] = ['cash', 'mpesa', 'card', 'debt'];

export function nextMethod(method: PaymentMethod): PaymentMethod {
  return METHOD_CYCLE[(METHOD_CYCLE.indexOf(method) + 1) % METHOD_CYCLE.length];
}
