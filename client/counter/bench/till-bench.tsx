import { QueryClientProvider } from '@tanstack/react-query';
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { ApiClient } from '../../core/api/api-client';
import { ApiClientProvider } from '../../core/api/api-context';
import { createQueryClient } from '../../core/api/query';
import { API_BASE_URL } from '../../core/config';
import { kioskKeys } from '../kiosk-api';
import { OfflineSalesQueue } from '../offline-sales-queue';
import { PhoneTill } from '../phone-till';
import { SaleEngineProvider } from '../sale-engine-context';
import { fetchTillBook, flattenTillBook, type LocalProduct, type TillBook } from '../till-book';

// The benchmark page: runs the till's own code in the browser against the sandbox and hands
// timings to the driver (run-till-bench.ts) through window.tillBench.

declare global {
  interface Window {
    tillBench: typeof bench;
  }
}

const api = new ApiClient(API_BASE_URL);
let book: TillBook | null = null;

function setInputValue(input: HTMLInputElement, value: string) {
  // React tracks the value it last rendered; the native setter makes the change visible to it.
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  setter.call(input, value);
  input.dispatchEvent(new Event('input', { bubbles: true }));
}

const bench = {
  async signIn(phone: string, pin: string) {
    const answer = await api.login<{ tokens: { accessToken: string; refreshToken: string } }>({
      phone,
      pin,
    });
    api.setTokens(answer.tokens);
  },

  /** Fetches every page of the book from the sandbox and flattens it; milliseconds. */
  async loadBook(): Promise<{ ms: number; lines: number }> {
    const start = performance.now();
    book = await fetchTillBook(api);
    return { ms: performance.now() - start, lines: book.rows.length };
  },

  /** Flattening alone, over products fetched once; milliseconds per run. */
  async flattenRuns(runs: number): Promise<number[]> {
    const products: LocalProduct[] = [];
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

  /** Mounts the phone till over the loaded book, as the Sell tab shows it. */
  async mount() {
    const queryClient = createQueryClient();
    queryClient.setQueryData(kioskKeys.tillBook, book);
    queryClient.setQueryData(kioskKeys.me, { tillPromptsEnabled: false });
    const root = createRoot(document.getElementById('root')!);
    root.render(
      <QueryClientProvider client={queryClient}>
        <ApiClientProvider client={api}>
          <SaleEngineProvider scope="bench.counter" queue={new OfflineSalesQueue()}>
            <PhoneTill />
          </SaleEngineProvider>
        </ApiClientProvider>
      </QueryClientProvider>,
    );
    await new Promise((resolve) => setTimeout(resolve, 500));
    return document.querySelectorAll('.till-line').length;
  },

  /**
   * Types each text into the product search, one keystroke at a time, and times each from the
   * input event until the filtered list is rendered and laid out; milliseconds per keystroke.
   */
  async keystrokes(texts: string[]): Promise<number[]> {
    const input = document.querySelector<HTMLInputElement>('.till-search')!;
    const times: number[] = [];
    for (const text of texts) {
      const start = performance.now();
      // Rendered before flushSync returns, so the time covers the filter and the render.
      flushSync(() => setInputValue(input, text));
      void document.body.offsetHeight;
      times.push(performance.now() - start);
      await new Promise((resolve) => requestAnimationFrame(() => resolve(null)));
    }
    return times;
  },
};

window.tillBench = bench;
