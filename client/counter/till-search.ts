import type { TillLine } from './till-book';

/**
 * What searching a till book needs, made once per book. A supermarket's book has tens of
 * thousands of lines: testing each line's text on every keystroke costs frames in the slower
 * script engines, so each layout's lower-cased texts are joined into one string that the engine
 * scans natively, and a hit is mapped back to its line by its offset.
 */
interface Haystack {
  /** Every line's text, in book order, each followed by LINE_END. */
  text: string;
  /** Where each line's text starts in `text`, and one more: the end. */
  starts: Int32Array;
}

interface BookIndex {
  /** Name and category (the phone layout's search). */
  phone: Haystack;
  /** Name, category and sku (the counter layout's search). */
  counter: Haystack;
  /** Barcodes as typed (the counter layout finds them case and all). */
  barcodes: Haystack;
  byBarcode: Map<string, TillLine>;
  bySku: Map<string, TillLine>;
}

// Neither can be typed into a search box, so no match spans two fields or two lines; a search
// holding one (only a pasted or scripted value could) takes the line-by-line way instead.
const FIELD_END = '\n';
const LINE_END = '\u0000';

function haystack(texts: string[]): Haystack {
  const starts = new Int32Array(texts.length + 1);
  let at = 0;
  texts.forEach((text, i) => {
    starts[i] = at;
    at += text.length + 1;
  });
  starts[texts.length] = at;
  return { text: texts.join(LINE_END) + LINE_END, starts };
}

// Keyed by the rows array itself: a new book is a new array and gets its own index.
const indexes = new WeakMap<readonly TillLine[], BookIndex>();

function phoneText(line: TillLine): string {
  return `${line.name}${FIELD_END}${line.category ?? ''}`.toLowerCase();
}

function counterText(line: TillLine): string {
  return `${phoneText(line)}${FIELD_END}${(line.sku ?? '').toLowerCase()}`;
}

function bookIndex(rows: readonly TillLine[]): BookIndex {
  let index = indexes.get(rows);
  if (index) return index;
  const byBarcode = new Map<string, TillLine>();
  const bySku = new Map<string, TillLine>();
  for (const line of rows) {
    // The first line with a code is the one a scan finds.
    if (line.barcode && !byBarcode.has(line.barcode)) byBarcode.set(line.barcode, line);
    if (line.sku && !bySku.has(line.sku)) bySku.set(line.sku, line);
  }
  index = {
    phone: haystack(rows.map(phoneText)),
    counter: haystack(rows.map(counterText)),
    barcodes: haystack(rows.map((line) => line.barcode ?? '')),
    byBarcode,
    bySku,
  };
  indexes.set(rows, index);
  return index;
}

/**
 * The line whose text holds offset `at`, at or after line `from` (whose text starts at or before
 * it). Galloping on from `from`: a common text's next hit is most often a line or two on.
 */
function lineAt(starts: Int32Array, at: number, from: number): number {
  const last = starts.length - 2;
  let low = from;
  let step = 1;
  let high = from + 1;
  while (high <= last && starts[high] <= at) {
    low = high;
    step *= 2;
    high = low + step;
  }
  high = Math.min(high - 1, last);
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (starts[middle] <= at) low = middle;
    else high = middle - 1;
  }
  return low;
}

/** Marks in `hits` every line whose text contains `needle`; one native scan of the book. */
function markHits(hay: Haystack, needle: string, hits: Uint8Array) {
  let line = 0;
  for (;;) {
    // On from the next line's start: one hit is enough for a line.
    const at = hay.text.indexOf(needle, hay.starts[line]);
    if (at < 0) return;
    line = lineAt(hay.starts, at, line);
    hits[line] = 1;
    line += 1;
  }
}

function crossesFields(needle: string): boolean {
  return needle.includes(FIELD_END) || needle.includes(LINE_END);
}

function picked(rows: readonly TillLine[], hits: Uint8Array, category?: string | null): TillLine[] {
  const found: TillLine[] = [];
  for (let i = 0; i < rows.length; i += 1) {
    if (hits[i] === 1 && (category == null || rows[i].category === category)) found.push(rows[i]);
  }
  return found;
}

/**
 * Builds a new book's index while the till is idle, so neither the first keystroke nor the first
 * scan after a load pays for it (tens of milliseconds at supermarket size). Answers a cancel.
 */
export function prepareTillSearch(rows: readonly TillLine[]): () => void {
  if (rows.length === 0 || indexes.has(rows)) return () => undefined;
  const build = () => {
    const index = bookIndex(rows);
    // One scan of each layout's texts for the commonest letter, thrown away: a script engine
    // runs code it has not seen in its slowest tier, which made the first keystroke of the
    // day take a frame or two on a supermarket book.
    const scratch = new Uint8Array(rows.length);
    markHits(index.phone, 'e', scratch);
    markHits(index.counter, 'e', scratch);
    picked(rows, scratch);
  };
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
  if (crossesFields(needle)) {
    return rows.filter(
      (line) =>
        line.name.toLowerCase().includes(needle) ||
        (line.category ?? '').toLowerCase().includes(needle),
    );
  }
  const hits = new Uint8Array(rows.length);
  markHits(bookIndex(rows).phone, needle, hits);
  return picked(rows, hits);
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
  if (crossesFields(text) || crossesFields(needle)) {
    return rows.filter(
      (line) =>
        (category === null || line.category === category) &&
        ([line.name, line.category ?? '', line.sku ?? ''].some((field) =>
          field.toLowerCase().includes(needle),
        ) ||
          (line.barcode ?? '').includes(text)),
    );
  }
  const index = bookIndex(rows);
  const hits = new Uint8Array(rows.length);
  markHits(index.counter, needle, hits);
  markHits(index.barcodes, text, hits);
  return picked(rows, hits, category);
}

/** A scanned code: the line with that barcode, else the line with that sku. */
export function lineByCode(rows: readonly TillLine[], code: string): TillLine | undefined {
  const index = bookIndex(rows);
  return index.byBarcode.get(code) ?? index.bySku.get(code);
}
