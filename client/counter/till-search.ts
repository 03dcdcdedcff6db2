import type { TillLine } from './till-book';

/**
 * What searching a till book needs, made once per book: each line's lower-cased search text
 * for both layouts, and its lines by barcode and by sku. A supermarket's book has tens of
 * thousands of lines; lower-casing them all again on every keystroke would cost frames.
 */
interface BookIndex {
  /** Name and category (the phone layout's search). */
  phone: string[];
  /** Name, category and sku (the counter layout's search). */
  counter: string[];
  byBarcode: Map<string, TillLine>;
  bySku: Map<string, TillLine>;
}

// Keyed by the rows array itself: a new book is a new array and gets its own index.
const indexes = new WeakMap<readonly TillLine[], BookIndex>();

function bookIndex(rows: readonly TillLine[]): BookIndex {
  let index = indexes.get(rows);
  if (index) return index;
  index = { phone: [], counter: [], byBarcode: new Map(), bySku: new Map() };
  for (const line of rows) {
    // A line end cannot be typed into a search box, so no match spans two fields.
    const nameAndCategory = `${line.name}\n${line.category ?? ''}`.toLowerCase();
    index.phone.push(nameAndCategory);
    index.counter.push(`${nameAndCategory}\n${(line.sku ?? '').toLowerCase()}`);
    // The first line with a code is the one a scan finds.
    if (line.barcode && !index.byBarcode.has(line.barcode)) index.byBarcode.set(line.barcode, line);
    if (line.sku && !index.bySku.has(line.sku)) index.bySku.set(line.sku, line);
  }
  indexes.set(rows, index);
  return index;
}

/**
 * Builds a new book's index while the till is idle, so neither the first keystroke nor the first
 * scan after a load pays for it (tens of milliseconds at supermarket size). Answers a cancel.
 */
export function prepareTillSearch(rows: readonly TillLine[]): () => void {
  if (rows.length === 0 || indexes.has(rows)) return () => undefined;
  const build = () => void bookIndex(rows);
  if (typeof requestIdleCallback === 'function') {
    // The time limit keeps a till that is never idle from waiting for ever.
    const handle = requestIdleCallback(build, { timeout: 1000 });
    return () => cancelIdleCallback(handle);
  }
  const handle = setTimeout(build, 0);
  return () => clearTimeout(handle);
}

/** The phone layout's list: name or category containing the text, ignoring case. */
export function phoneSearch(rows: readonly TillLine[], search: string): TillLine[] {
  const needle = search.trim().toLowerCase();
  if (needle === '') return [...rows];
  const texts = bookIndex(rows).phone;
  return rows.filter((_, i) => texts[i].includes(needle));
}

/**
 * The counter layout's grid over the chip's category: name, category or sku containing the
 * text ignoring case, or the barcode containing it as typed. `text` is trimmed and not a
 * quantity multiplier; empty shows every line.
 */
export function counterSearch(
  rows: readonly TillLine[],
  category: string | null,
  text: string,
): TillLine[] {
  if (text === '') {
    return category === null ? [...rows] : rows.filter((line) => line.category === category);
  }
  const needle = text.toLowerCase();
  const texts = bookIndex(rows).counter;
  return rows.filter(
    (line, i) =>
      (category === null || line.category === category) &&
      (texts[i].includes(needle) || (line.barcode ?? '').includes(text)),
  );
}

/** A scanned code: the line with that barcode, else the line with that sku. */
export function lineByCode(rows: readonly TillLine[], code: string): TillLine | undefined {
  const index = bookIndex(rows);
  return index.byBarcode.get(code) ?? index.bySku.get(code);
}
