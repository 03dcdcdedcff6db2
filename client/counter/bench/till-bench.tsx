import { QueryClientProvider } from '@tanstack/react-query';
import { flushSync } from 'react-dom';
import { createRoot, type Root } from 'react-dom/client';
import { ApiClient } from '../../core/api/api-client';
import { ApiClientProvider } from '../../core/api/api-context';
import { createQueryClient } from '../../core/api/query';
import { API_BASE_URL } from '../../core/config';
import { SessionProvider } from '../../core/session/session-context';
import { TOKENS_KEY } from '../../core/session/stored-session';
import { CounterTill } from '../counter-layout/counter-till';
import { gridLines } from '../counter-layout/counter-rules';
import { kioskKeys } from '../kiosk-api';
import { OfflineSalesQueue } from '../offline-sales-queue';
import { PhoneTill } from '../phone-till';
import { SaleEngineProvider } from '../sale-engine-context';
import {
  fetchTillBook,
  flattenTillBook,
  tillBookCodec,
  type LocalProduct,
  type TillBook,
} from '../till-book';
import { phoneSearch } from '../till-search';

// The benchmark page: runs the till's own code in the browser against the sandbox and hands
// timings to the driver (run-till-bench.ts) through window.tillBench.

declare global {
  interface Window {
    tillBench: typeof bench;
    gc?: () => void;
  }
  interface Performance {
    memory?: { usedJSHeapSize: number };
  }
}

const api = new ApiClient(API_BASE_URL);
let book: TillBook | null = null;
let products: LocalProduct[] = [];
let root: Root | null = null;

function setInputValue(input: HTMLInputElement, value: string) {
  // React tracks the value it last rendered; the native setter makes the change visible to it.
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  setter.call(input, value);
  input.dispatchEvent(new Event('input', { bubbles: true }));
}

const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => resolve(null)));

function keyEvents(value: string): KeyboardEvent[] {
  return ['keydown', 'keyup'].map(
    (type) => new KeyboardEvent(type, { key: value, bubbles: true, cancelable: true }),
  );
}

function key(target: Element, value: string) {
  for (const event of keyEvents(value)) target.dispatchEvent(event);
}

/** Live heap after a collection, when the engine tells (Chromium with --expose-gc); else null. */
function heap(): number | null {
  if (!window.gc || !performance.memory) return null;
  window.gc();
  return performance.memory.usedJSHeapSize;
}

/** Empties the counter layout's sale the way a cashier does: Escape, then "Clear the sale". */
async function clearSale(input: HTMLInputElement) {
  input.focus();
  key(input, 'Escape');
  await nextFrame();
  const clear = Array.from(document.querySelectorAll<HTMLButtonElement>('button')).find(
    (button) => button.textContent === 'Clear the sale',
  );
  if (!clear) throw new Error('the sale could not be cleared');
  clear.click();
  await nextFrame();
  await nextFrame();
}

const bench = {
  async signIn(phone: string, pin: string) {
    const answer = await api.login<{ tokens: { accessToken: string; refreshToken: string } }>({
      phone,
      pin,
    });
    api.setTokens(answer.tokens);
    localStorage.setItem(TOKENS_KEY, JSON.stringify(answer.tokens));
  },

  /** Fetches every page of the book from the sandbox and flattens it; milliseconds. */
  async loadBook(): Promise<{ ms: number; lines: number; products: number }> {
    const start = performance.now();
    book = await fetchTillBook(api);
    return {
      ms: performance.now() - start,
      lines: book.rows.length,
      products: new Set(book.rows.map((r) => r.productId)).size,
    };
  },

  /** Flattening alone, over products fetched once; milliseconds per run. */
  async flattenRuns(runs: number): Promise<number[]> {
    products = [];
    for (let page = 1; page <= 40; page += 1) {
      const envelope = await api.list<LocalProduct>('/kiosk/inventory/local', {
        page,
        limit: 100,
        status: 'active',
      });
      products.push(...envelope.data);
      if (envelope.data.length < 100) break;
    }
    const times: number[] = [];
    for (let i = 0; i < runs; i += 1) {
      const start = performance.now();
      flattenTillBook(products);
      times.push(performance.now() - start);
    }
    return times;
  },

  /** What the flattened book holds: heap bytes (where measurable) and its stored copy's size. */
  memory(): { heapBytes: number | null; storedChars: number } {
    const before = heap();
    const kept: TillBook = { takenAt: new Date().toISOString(), rows: flattenTillBook(products) };
    const after = heap();
    return {
      heapBytes: before === null || after === null ? null : after - before,
      // The offline mirror's record, as the persistent store would have to keep it.
      storedChars: JSON.stringify({ takenAt: kept.takenAt, data: tillBookCodec.pack(kept) }).length,
    };
  },

  /** Mounts one layout of the till over the loaded book, as the Sell tab shows it. */
  async mount(layout: 'phone' | 'counter') {
    root?.unmount();
    const queryClient = createQueryClient();
    queryClient.setQueryData(kioskKeys.tillBook, book);
    queryClient.setQueryData(kioskKeys.me, { tillPromptsEnabled: false });
    root = createRoot(document.getElementById('root')!);
    const till = (
      <SaleEngineProvider scope={null} queue={new OfflineSalesQueue()}>
        {layout === 'phone' ? <PhoneTill /> : <CounterTill printerHost={null} />}
      </SaleEngineProvider>
    );
    root.render(
      layout === 'phone' ? (
        <QueryClientProvider client={queryClient}>
          <ApiClientProvider client={api}>{till}</ApiClientProvider>
        </QueryClientProvider>
      ) : (
        <SessionProvider client={api} queryClient={queryClient}>
          {till}
        </SessionProvider>
      ),
    );
    await new Promise((resolve) => setTimeout(resolve, 800));
    return document.querySelectorAll(
      layout === 'phone' ? '.till-line' : 'li:not([hidden]) > .tw-counter-tile',
    ).length;
  },

  /**
   * The layout's search alone, without drawing, per text over the loaded book: what of a
   * keystroke's time is the filter. Ms per text.
   */
  searches(layout: 'phone' | 'counter', texts: string[]): number[] {
    const rows = book?.rows ?? [];
    return texts.map((text) => {
      const start = performance.now();
      if (layout === 'phone') phoneSearch(rows, text);
      else gridLines(rows, null, text);
      return performance.now() - start;
    });
  },

  /**
   * Types each text into the layout's product search, one keystroke at a time, and times each
   * from the input event until the filtered list is rendered and laid out; ms per keystroke, in
   * all and the part of it that was style and layout.
   */
  async keystrokes(texts: string[]): Promise<{ total: number[]; layout: number[] }> {
    const input = document.querySelector<HTMLInputElement>('.till-search, input[type=search]')!;
    const total: number[] = [];
    const layout: number[] = [];
    for (const text of texts) {
      const start = performance.now();
      // Rendered before flushSync returns, so the time covers the filter and the render.
      flushSync(() => setInputValue(input, text));
      const rendered = performance.now();
      void document.body.offsetHeight;
      const end = performance.now();
      total.push(end - start);
      layout.push(end - rendered);
      // Named in the page's timeline, so a profile shows each keystroke's work.
      performance.measure(`till keystroke "${text}"`, { start, end });
      await nextFrame();
    }
    return { total, layout };
  },

  /**
   * Scans each code as a keyboard-wedge scanner types it (digits, then Enter) into the counter
   * layout and times it until the line stands in the cart, laid out; ms per scan. The codes go
   * into baskets of `basket` lines, as a cashier rings up one customer's goods; between baskets
   * the sale is cleared (Escape, then "Clear the sale"), untimed.
   */
  async scans(count: number, basket = 20): Promise<number[]> {
    const input = document.querySelector<HTMLInputElement>('input[type=search]')!;
    const coded = (book?.rows ?? []).filter((r) => r.barcode);
    const times: number[] = [];
    const cartText = () => document.querySelector('[aria-label="Cart"]')?.textContent ?? '';
    for (let i = 0; i < count; i += 1) {
      // Spread over the whole book, the last lines included.
      const line = coded[Math.floor(((i * 7919) % count) * (coded.length / count))];
      input.focus();
      const start = performance.now();
      // Made at once: an event's time is when it was made, and a scanner's keys arrive together
      // however late the page handles them (as a real keyboard's keys carry their arrival time).
      const events = [...line.barcode!, 'Enter'].flatMap(keyEvents);
      flushSync(() => {
        for (const event of events) input.dispatchEvent(event);
      });
      void document.body.offsetHeight;
      let ms = performance.now() - start;
      if (!cartText().includes(line.name)) {
        // Not drawn yet within the same task: wait for it and count the wait.
        while (!cartText().includes(line.name)) {
          await new Promise((resolve) => setTimeout(resolve, 0));
          if (performance.now() - start > 2000)
            throw new Error(`scan of ${line.barcode} not added`);
        }
        ms = performance.now() - start;
      }
      times.push(ms);
      performance.measure(`till scan ${line.barcode}`, { start, end: start + ms });
      await nextFrame();
      if ((i + 1) % basket === 0 || i === count - 1) await clearSale(input);
    }
    return times;
  },
};

window.tillBench = bench;
