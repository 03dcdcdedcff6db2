import { onlineManager } from '@tanstack/react-query';
import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent, { type UserEvent } from '@testing-library/user-event';
import { http, HttpResponse } from 'msw';
import { ApiClient } from '../../core/api/api-client';
import { profileFor, storeSession, tokenPair } from '../../core/session/session-fixtures';
import { SessionProvider } from '../../core/session/session-context';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { createTestQueryClient } from '../../test/render-with-app';
import { HELD_KEY, OfflineSalesQueue, QUEUE_KEY } from '../offline-sales-queue';
import { renderReceipt } from '../printing/escpos-receipt';
import type { HostPrinting } from '../printing/host-printing';
import { PRINTER_KEY } from '../printing/printer-settings';
import { SaleEngineProvider } from '../sale-engine-context';
import type { LocalProduct } from '../till-book';
import {
  CounterTill,
  setScannerTimingForTesting,
  screenfulOfTiles,
  tileSlots,
} from './counter-till';
import { STORE_REFUSED_RETRY } from './held-sales-sheet';

const SUGAR_CODE = '5901234123457';
const products: LocalProduct[] = [
  {
    id: 'sugar',
    name: 'Sugar 1kg',
    category: 'Groceries',
    price: 185,
    stock: 20,
    status: 'active',
    variants: [{ id: 'v-sugar', status: 'active', sku: 'SUG-1', barcode: SUGAR_CODE }],
  },
  {
    id: 'bread',
    name: 'Bread 400g',
    category: 'Bakery',
    price: '65.00',
    stock: 3,
    status: 'active',
  },
  {
    id: 'soap',
    name: 'Soap bar',
    category: 'Household',
    price: 50,
    stock: 2,
    status: 'active',
    // No barcode: the 8-digit sku is what the scanner finds it by.
    variants: [{ id: 'v-soap', status: 'active', sku: '40001234', barcode: null }],
  },
];
const settings = { name: "Amina's Duka", code: 'KSK-0042', tillPromptsEnabled: false };
const profile = profileFor('kiosk_owner');

interface FakePrinterHost extends HostPrinting {
  sent: Array<{ to: string; bytes: Uint8Array }>;
  failure?: string;
}

function fakePrinterHost(): FakePrinterHost {
  const host: FakePrinterHost = {
    sent: [],
    listPrinters: async () => [],
    printRaw: async () => true,
    printTcp: async (address, port, data) => {
      host.sent.push({
        to: `${address}:${port}`,
        bytes: Uint8Array.from(atob(data), (c) => c.charCodeAt(0)),
      });
      if (host.failure) throw host.failure;
      return true;
    },
  };
  return host;
}

// The scanner's clock and idle timer, moved by hand so key timings are exact.
let clock = 0;
let timers: Array<{ at: number; run: () => void }> = [];

function advance(ms: number) {
  clock += ms;
  for (const timer of [...timers].sort((a, b) => a.at - b.at)) {
    if (timer.at > clock || !timers.includes(timer)) continue;
    timers = timers.filter((t) => t !== timer);
    act(() => timer.run());
  }
}

function setOnline(online: boolean) {
  Object.defineProperty(navigator, 'onLine', { configurable: true, get: () => online });
  // The query cache follows the network on its own; it outlives each test's cache.
  onlineManager.setOnline(online);
  act(() => {
    window.dispatchEvent(new Event(online ? 'online' : 'offline'));
  });
}

async function renderTill({ oversold = 0, book = products } = {}) {
  storeSession(tokenPair('ur-1'), { userRoleId: 'ur-1', profile });
  localStorage.setItem(
    PRINTER_KEY,
    JSON.stringify({ kind: 'network', host: '10.0.0.9', port: 9100 }),
  );
  const sales: Array<{ body: unknown; key: string | null }> = [];
  server.use(
    http.get(`${TEST_API_BASE}/me`, () => HttpResponse.json({ data: profile })),
    http.get(`${TEST_API_BASE}/kiosk/inventory/local`, ({ request }) => {
      const query = new URL(request.url).searchParams;
      const limit = Number(query.get('limit') ?? 100);
      const from = (Number(query.get('page') ?? 1) - 1) * limit;
      return HttpResponse.json({ data: book.slice(from, from + limit), meta: {} });
    }),
    http.get(`${TEST_API_BASE}/kiosk/me`, () => HttpResponse.json({ data: settings })),
    http.post(`${TEST_API_BASE}/kiosk/sales`, async ({ request }) => {
      sales.push({ body: await request.json(), key: request.headers.get('Idempotency-Key') });
      return HttpResponse.json({
        data: {
          id: 'sale_01hx9f3a61c2',
          total: 555,
          discountTotal: 0,
          debtAmount: 0,
          pointsAwarded: 5,
          createdAt: '2025-03-14T06:05:00Z',
          items: [
            { id: 'i1', qty: 3, unitPrice: 185, oversold },
            { id: 'i2', qty: 1, unitPrice: 65, oversold: null },
          ],
        },
      });
    }),
  );
  const api = new ApiClient(TEST_API_BASE);
  const printer = fakePrinterHost();
  const queue = new OfflineSalesQueue();
  const user = userEvent.setup();
  render(
    <SessionProvider client={api} queryClient={createTestQueryClient()}>
      <SaleEngineProvider scope={null} queue={queue}>
        <CounterTill printerHost={printer} />
      </SaleEngineProvider>
    </SessionProvider>,
  );
  await screen.findByRole('button', { name: new RegExp(`^${book[0].name},`) });
  const search = screen.getByRole('searchbox', { name: 'Search products' });
  return { user, printer, sales, search, queue };
}

/** Types keys one by one, moving the scanner's clock on by `gapMs` before each. */
async function typeKeys(user: UserEvent, keys: string[], gapMs: number) {
  for (const key of keys) {
    advance(gapMs);
    await user.keyboard(key);
  }
}
const digits = (code: string) => Array.from(code);

/** A scanner burst: a pause, then the code at 5 ms a key and Enter. */
async function scan(user: UserEvent, code: string) {
  advance(500);
  await typeKeys(user, [...digits(code), '{Enter}'], 5);
}
const quiet = (ms: number) => advance(ms);

function cartLine(name: string) {
  return within(screen.getByRole('list', { name: 'Cart' })).getByRole('listitem', { name });
}

beforeEach(() => {
  clock = 0;
  timers = [];
  setScannerTimingForTesting({
    now: () => clock,
    setTimer: (run, ms) => {
      const timer = { at: clock + ms, run };
      timers.push(timer);
      return timer;
    },
    clearTimer: (timer) => {
      timers = timers.filter((t) => t !== timer);
    },
  });
  setOnline(true);
});
afterEach(() => setScannerTimingForTesting({}));

describe('counter till: scanner', () => {
  it('adds a fast 13-digit scan ended by Enter, and the Enter adds nothing else', async () => {
    const { user, search } = await renderTill();
    expect(search).toHaveFocus();
    await scan(user, SUGAR_CODE);
    expect(within(cartLine('Sugar 1kg')).getByLabelText('Quantity')).toHaveTextContent('1');
    expect(search).toHaveValue('');
    expect(
      within(screen.getByRole('list', { name: 'Cart' })).getAllByRole('listitem'),
    ).toHaveLength(1);
  });

  it('recognises 8 digits without a terminator after 90 ms, taking them out of the focused field', async () => {
    const { user } = await renderTill();
    const phone = screen.getByRole('textbox', { name: 'Customer phone (F2)' });
    await user.click(phone);
    await typeKeys(user, digits('0712'), 200);
    advance(200);
    await typeKeys(user, digits('40001234'), 10);
    expect(phone).toHaveValue('071240001234');
    quiet(120);
    expect(phone).toHaveValue('0712');
    await waitFor(() => expect(cartLine('Soap bar')).toBeVisible());
  });

  it('does not take a slow typist for a scanner; their Enter adds the first match', async () => {
    const { user, search } = await renderTill();
    await typeKeys(user, digits('590123'), 150);
    quiet(120);
    expect(search).toHaveValue('590123');
    expect(screen.getByText('Scan an item, or start typing.')).toBeVisible();
    await typeKeys(user, ['{Enter}'], 150);
    expect(cartLine('Sugar 1kg')).toBeVisible();
  });

  it('applies a quantity multiplier to the next scan, clamped to what is available', async () => {
    const { user, search } = await renderTill();
    await typeKeys(user, ['1', '2', '*', '{Enter}'], 200);
    expect(search).toHaveValue('');
    expect(screen.getByLabelText('Quantity multiplier')).toHaveTextContent('×12');
    // Four digits and a star are search text, not a multiplier.
    await typeKeys(user, digits('1234*'), 200);
    expect(screen.queryByLabelText('Quantity multiplier')).toHaveTextContent('×12');
    await user.clear(search);
    await scan(user, SUGAR_CODE);
    expect(within(cartLine('Sugar 1kg')).getByLabelText('Quantity')).toHaveTextContent('12');
    expect(screen.queryByLabelText('Quantity multiplier')).toBeNull();
    // Bread has 3 on the shelf.
    await typeKeys(user, ['9', '*', '{Enter}'], 200);
    await user.click(screen.getByRole('button', { name: /^Bread 400g,/ }));
    expect(within(cartLine('Bread 400g')).getByLabelText('Quantity')).toHaveTextContent('3');
  });
});

describe('counter till: charging, receipt and drawer', () => {
  it('charges a cash sale with F9, pulses the drawer and prints the receipt together', async () => {
    const { user, printer, sales, search } = await renderTill();
    await typeKeys(user, ['3', '*', '{Enter}'], 200);
    await scan(user, SUGAR_CODE);
    await user.type(screen.getByRole('textbox', { name: 'Cash in' }), '600');
    expect(screen.getByText('Change KES 45')).toBeVisible();
    await user.keyboard('{F9}');

    const sheet = await screen.findByRole('dialog', { name: 'Sale recorded' });
    expect(within(sheet).getByText('KES 555')).toBeVisible();
    expect(within(sheet).getByText('Change KES 45')).toBeVisible();
    expect(within(sheet).getByText('+5 points awarded')).toBeVisible();
    expect(sales).toHaveLength(1);
    expect(sales[0].body).toEqual({
      items: [{ source: 'local', localProductId: 'sugar', qty: 3 }],
      paymentMethod: 'cash',
    });
    await waitFor(() => expect(printer.sent).toHaveLength(2));
    expect(printer.sent[0]).toEqual({
      to: '10.0.0.9:9100',
      bytes: Uint8Array.from([0x1b, 0x70, 0x00, 0x19, 0xfa]),
    });
    const receiptText = String.fromCharCode(...printer.sent[1].bytes);
    expect(receiptText).toContain('Receipt 9F3A61C2\n');
    expect(receiptText).toContain('Served by Amina Wanjiru\n');
    expect(receiptText).toMatch(/Cash given +600\.00\n/);
    expect(receiptText).toMatch(/Change +45\.00\n/);

    // A scan with the sheet open starts the next sale.
    await scan(user, SUGAR_CODE);
    expect(screen.queryByRole('dialog', { name: 'Sale recorded' })).toBeNull();
    expect(within(cartLine('Sugar 1kg')).getByLabelText('Quantity')).toHaveTextContent('1');
    expect(search).toHaveFocus();
  });

  it('queues an offline sale, prints it marked offline, and shows a printer failure in the header', async () => {
    const { user, printer, sales, queue } = await renderTill();
    printer.failure =
      'could not reach the printer at 10.0.0.9:9100 — connection refused (os error 111)';
    setOnline(false);
    expect(screen.getByText('Offline — still selling')).toBeVisible();
    await user.click(screen.getByRole('button', { name: /^Bread 400g,/ }));
    await user.keyboard('{F9}');
    const sheet = await screen.findByRole('dialog', { name: 'Saved offline' });
    expect(within(sheet).getByText(/Queued on this machine/)).toBeVisible();
    expect(sales).toEqual([]);
    expect(queue.getSnapshot().queue).toHaveLength(1);

    await waitFor(() => expect(printer.sent).toHaveLength(2));
    const receipt = printer.sent[1].bytes;
    expect(String.fromCharCode(...receipt)).toContain('* OFFLINE SALE *\n');
    expect(String.fromCharCode(...receipt)).not.toContain('Receipt ');
    const chip = await screen.findByRole('button', {
      name: 'Printer: could not reach the printer at 10.0.0.9:9100 — connection refused (os error 111)',
    });
    await user.click(within(sheet).getByRole('button', { name: 'New sale' }));
    expect(screen.getByRole('button', { name: '1 to sync' })).toBeVisible();
    // Units sold offline are no longer on offer.
    expect(
      within(screen.getByRole('button', { name: /^Bread 400g,/ })).getByText('2 left'),
    ).toBeVisible();
    await user.click(chip);
    expect(screen.getByRole('dialog', { name: 'Receipt printer' })).toBeVisible();
  });

  it('prints the receipt bytes the renderer makes for the sale', async () => {
    const { user, printer } = await renderTill({ oversold: 2 });
    await user.click(screen.getByRole('button', { name: /^Soap bar,/ }));
    await user.keyboard('{F3}'); // cash → M-Pesa
    await user.keyboard('{F3}'); // → card
    await user.keyboard('{F9}');
    const sheet = await screen.findByRole('dialog', { name: 'Sale recorded' });
    expect(
      within(sheet).getByText(
        '2 units more than the shelf had. The sale stands — count that line.',
      ),
    ).toBeVisible();
    // Card without cash: no drawer, the receipt only.
    await waitFor(() => expect(printer.sent).toHaveLength(1));
    const printed = printer.sent[0].bytes;
    // The receipt carries the time of the sale; read it back to build the expected bytes.
    const [day, month, year, hour, minute, second] = String.fromCharCode(...printed)
      .split('\n')[2]
      .split(/[/, :]+/)
      .map(Number);
    const expected = renderReceipt(
      {
        shopName: "Amina's Duka",
        shopCode: 'KSK-0042',
        at: new Date(year, month - 1, day, hour, minute, second),
        reference: '9F3A61C2',
        lines: [{ name: 'Soap bar', qty: 1, unitPrice: 50 }],
        subtotal: 50,
        discount: 0,
        total: 555,
        paymentMethod: 'card',
        debt: 0,
        pointsAwarded: 5,
        customerPhone: null,
        servedBy: 'Amina Wanjiru',
        paybill: null,
        paybillAccount: null,
      },
      48,
    );
    expect(printed).toEqual(expected);
  });
});

describe('counter till: keys and sheets', () => {
  it('F2 goes to the phone, F3 cycles the method, Escape clears the search then the sale', async () => {
    const { user, search } = await renderTill();
    await user.click(screen.getByRole('button', { name: /^Sugar 1kg,/ }));
    await user.keyboard('{F2}');
    expect(screen.getByRole('textbox', { name: 'Customer phone (F2)' })).toHaveFocus();
    await user.click(screen.getByRole('checkbox', { name: 'Split' }));
    await user.keyboard('{F3}');
    expect(screen.queryByRole('checkbox', { name: 'Split' })).not.toBeChecked();
    expect(screen.getByRole('button', { name: 'M-Pesa' })).toHaveAttribute('aria-pressed', 'true');
    expect(screen.getByRole('button', { name: /^Take the M-Pesa payment first/ })).toBeDisabled();

    // Typing with no text field focused lands in the search box.
    await user.click(screen.getByRole('button', { name: 'Card' }));
    await typeKeys(user, digits('br'), 200);
    expect(search).toHaveValue('br');
    expect(screen.queryByRole('button', { name: /^Sugar 1kg,/ })).toBeNull();
    await user.keyboard('{Escape}');
    expect(search).toHaveValue('');
    expect(cartLine('Sugar 1kg')).toBeVisible();
    // A space is printable too when nothing it could press has focus.
    act(() => search.blur());
    await user.keyboard(' ');
    expect(search).toHaveFocus();
    await user.clear(search);
    // With lines in the cart Escape asks first: Escape again keeps the sale, Enter clears it.
    await user.keyboard('{Escape}');
    const confirm = screen.getByRole('dialog', { name: 'Clear this sale?' });
    expect(confirm).toHaveTextContent('1 item · KES 185 come off the till.');
    expect(within(confirm).getByRole('button', { name: 'Clear the sale' })).toHaveFocus();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(cartLine('Sugar 1kg')).toBeVisible();
    expect(search).toHaveFocus();
    await user.keyboard('{Escape}');
    await user.keyboard('{Enter}');
    expect(screen.getByText('Scan an item, or start typing.')).toBeVisible();
    expect(search).toHaveFocus();
    const charge = screen.getByRole('button', { name: /^Charge KES 0/ });
    expect(charge).toBeDisabled();
    expect(charge.textContent).toBe('Charge KES 0  ·  F9');
  });

  it('keeps the grid one tab stop with arrows between tiles, and says each addition aloud', async () => {
    const { user, queue } = await renderTill();
    // Offline, all the bread sold in a queued sale: its tile has nothing left.
    setOnline(false);
    act(() => {
      queue.enqueue({
        items: [{ source: 'local', localProductId: 'bread', qty: 3 }],
        paymentMethod: 'cash',
      });
    });
    const sugar = screen.getByRole('button', { name: 'Sugar 1kg, KES 185, 20 left' });
    await user.click(sugar);
    await user.click(sugar);
    // The name holds what the tile shows, in the same order (the count in the cart last).
    expect(sugar).toHaveAccessibleName('Sugar 1kg, KES 185, 20 left, 2 in the cart');
    expect(sugar.textContent).toBe('Sugar 1kg KES 185 20 left 2');
    expect(screen.getByText(/^Added Sugar 1kg\. Total KES 370\./)).toHaveAttribute(
      'aria-live',
      'polite',
    );

    const tiles = within(screen.getByRole('list', { name: 'Products' })).getAllByRole('button');
    expect(tiles[1]).toHaveAccessibleName('Bread 400g, KES 65, 0 left');
    expect(tiles.filter((tile) => tile.tabIndex === 0)).toEqual([sugar]);
    act(() => sugar.focus());
    // The arrow passes over the bread.
    await user.keyboard('{ArrowRight}');
    expect(tiles[2]).toHaveFocus();
    await user.keyboard('{Home}');
    expect(sugar).toHaveFocus();
    await user.keyboard('{End}');
    expect(tiles[2]).toHaveFocus();
    // The last tile visited is the grid's stop; Tab goes on to the cart, not to other tiles.
    expect(tiles[2]).toHaveAttribute('tabindex', '0');
    await user.tab();
    expect(screen.getByRole('button', { name: 'One less Sugar 1kg' })).toHaveFocus();
  });

  it('teaches an unknown code to a product, then sells it', async () => {
    const { user } = await renderTill();
    const taught: unknown[] = [];
    let refuse = true;
    server.use(
      http.post(
        `${TEST_API_BASE}/kiosk/inventory/local/:id/barcode`,
        async ({ request, params }) => {
          if (refuse) {
            refuse = false;
            return HttpResponse.json(
              { title: 'Unprocessable', status: 422, detail: 'That code is on another product' },
              { status: 422 },
            );
          }
          taught.push({ id: params.id, body: await request.json() });
          return HttpResponse.json({ data: { ok: true } });
        },
      ),
    );
    await scan(user, '6161616161');
    const sheet = await screen.findByRole('dialog', { name: 'What did you just scan?' });
    expect(within(sheet).getByText('6161616161')).toBeVisible();
    await user.type(within(sheet).getByRole('textbox', { name: 'Find the product' }), 'bre');
    await user.click(within(sheet).getByRole('button', { name: /Bread 400g/ }));
    expect(await within(sheet).findByRole('alert')).toHaveTextContent(
      'That code is on another product',
    );
    await user.click(within(sheet).getByRole('button', { name: /Bread 400g/ }));
    await waitFor(() =>
      expect(screen.queryByRole('dialog', { name: 'What did you just scan?' })).toBeNull(),
    );
    expect(taught).toEqual([{ id: 'bread', body: { barcode: '6161616161' } }]);
    expect(cartLine('Bread 400g')).toBeVisible();
  });

  it('offline, an unknown code cannot be taught', async () => {
    const { user } = await renderTill();
    setOnline(false);
    await scan(user, '6161616161');
    const sheet = await screen.findByRole('dialog', { name: 'What did you just scan?' });
    expect(within(sheet).getByText(/teaching the till one needs a connection/)).toBeVisible();
    expect(within(sheet).getByRole('button', { name: /Sugar 1kg/ })).toBeDisabled();
  });

  it('reviews held sales: try again posts it, discard drops it', async () => {
    const held = (key: string) => ({
      key,
      at: '2025-03-14T06:05:00.000Z',
      body: {
        items: [{ source: 'local', localProductId: 'sugar', qty: 1 }],
        paymentMethod: 'cash',
        at: '2025-03-14T06:05:00.000Z',
        offline: true,
      },
      reason: 'Product sugar is no longer on sale',
      heldAt: '2025-03-14T07:00:00.000Z',
    });
    localStorage.setItem(HELD_KEY, JSON.stringify([held('k-1'), held('k-2')]));
    const { user, sales } = await renderTill();
    await user.click(screen.getByRole('button', { name: '2 needs attention' }));
    const sheet = screen.getByRole('dialog', { name: 'Sales that need attention' });
    expect(within(sheet).getAllByText('Product sugar is no longer on sale')).toHaveLength(2);
    const [first, second] = within(sheet).getAllByRole('listitem');

    // A full store refuses the move back to the queue: said so, and the sale stays held.
    const setItem = Storage.prototype.setItem;
    const full = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (
      this: Storage,
      key: string,
      value: string,
    ) {
      if (key === QUEUE_KEY) throw new DOMException('full', 'QuotaExceededError');
      setItem.call(this, key, value);
    });
    await user.click(within(first).getByRole('button', { name: 'Try again' }));
    expect(await within(first).findByRole('alert')).toHaveTextContent(STORE_REFUSED_RETRY);
    expect(within(sheet).getAllByRole('listitem')).toHaveLength(2);
    full.mockRestore();

    await user.click(within(first).getByRole('button', { name: 'Try again' }));
    await waitFor(() => expect(sales).toHaveLength(1));
    expect(sales[0].key).toBe('k-1');
    await user.click(within(second).getByRole('button', { name: 'Discard' }));
    await waitFor(() =>
      expect(screen.queryByRole('dialog', { name: 'Sales that need attention' })).toBeNull(),
    );
    expect(JSON.parse(localStorage.getItem(HELD_KEY) ?? '[]')).toEqual([]);
  });
});

describe('tiles drawn at once on a keystroke', () => {
  it.each([
    // 6 rows end at 830 px, within reach of the foot (848): a 7th ends past it.
    ['a laptop window: 5 columns of 7 rows', 5, 130, 10, 800, 35],
    ['rows that end just past the reach are enough', 5, 130, 10, 781, 30],
    ['a tall window is held at the most', 9, 120, 10, 2160, 48],
    ['nothing measured yet (no layout)', 5, 0, 10, 800, 48],
    ['a narrow window still draws its rows', 0, 130, 10, 400, 4],
  ])('%s', (_case, columns, tileHeight, gap, below, tiles) => {
    expect(screenfulOfTiles(columns, tileHeight, gap, below)).toBe(tiles);
  });
});

describe('tiles handed over between keystrokes', () => {
  const drawn = (...lines: string[]) => new Map(lines.map((line, slot) => [line, slot]));

  it.each([
    [
      'lines still drawn keep their tiles',
      drawn('a', 'b', 'c'),
      ['c', 'a'],
      null,
      [
        ['c', 2],
        ['a', 0],
      ],
    ],
    [
      'new lines take over the tiles of lines gone, in order',
      drawn('a', 'b', 'c'),
      ['d', 'b', 'e'],
      null,
      [
        ['d', 0],
        ['b', 1],
        ['e', 2],
      ],
    ],
    [
      'more lines than tiles gone get new tiles',
      drawn('a', 'b'),
      ['c', 'd', 'e'],
      null,
      [
        ['c', 0],
        ['d', 1],
        ['e', 2],
      ],
    ],
    [
      'the last focused tile goes to no other line',
      drawn('a', 'b', 'c'),
      ['d', 'e'],
      'a',
      [
        ['d', 1],
        ['e', 2],
      ],
    ],
    [
      'nothing drawn before',
      new Map<string, number>(),
      ['a', 'b'],
      null,
      [
        ['a', 0],
        ['b', 1],
      ],
    ],
  ])('%s', (_case, previous, lines, keep, expected) => {
    const slots = tileSlots(previous, lines, keep);
    expect(Object.fromEntries(slots)).toEqual(Object.fromEntries(expected));
    // React's keys among siblings must be unique.
    expect(new Set(slots.values()).size).toBe(lines.length);
  });
});

describe('a large book in the grid', () => {
  // jsdom lays nothing out and has no intersection observer: one is faked, fired by hand.
  const observers: Array<{ fire: () => void; watching: boolean }> = [];
  class FakeObserver {
    watching = true;
    constructor(private readonly onChange: IntersectionObserverCallback) {
      observers.push(this);
    }
    fire() {
      this.onChange(
        [{ isIntersecting: true } as IntersectionObserverEntry],
        this as unknown as IntersectionObserver,
      );
    }
    observe() {}
    disconnect() {
      this.watching = false;
    }
  }
  const nearTheEnd = () =>
    act(() =>
      observers
        .filter((observer) => observer.watching)
        .at(-1)!
        .fire(),
    );
  const tiles = () => within(screen.getByRole('list', { name: 'Products' })).getAllByRole('button');
  const many: LocalProduct[] = Array.from({ length: 130 }, (_, n) => ({
    id: `item-${n}`,
    name: `Item ${String(n).padStart(3, '0')}`,
    category: 'Groceries',
    price: 100 + n,
    stock: 5,
    status: 'active',
  }));

  beforeEach(() => {
    observers.length = 0;
    vi.stubGlobal('IntersectionObserver', FakeObserver);
  });
  afterEach(() => vi.unstubAllGlobals());

  it('draws a screenful, grows as its end nears the window, and starts again for a new search', async () => {
    const { user, search } = await renderTill({ book: many });
    expect(tiles()).toHaveLength(48);
    nearTheEnd();
    expect(tiles()).toHaveLength(96);
    nearTheEnd();
    expect(tiles()).toHaveLength(130);
    expect(observers.every((observer) => !observer.watching)).toBe(true);

    await user.type(search, 'item 0');
    expect(tiles()).toHaveLength(48);
    // Tiles handed to other lines show and sell their new line.
    await user.type(search, '1');
    expect(tiles().map((tile) => tile.textContent)).toEqual(
      Array.from({ length: 10 }, (_, n) => expect.stringContaining(`Item 01${n}`)),
    );
    await user.click(screen.getByRole('button', { name: /^Item 015,/ }));
    expect(within(cartLine('Item 015')).getByLabelText('Quantity')).toHaveTextContent('1');
  });

  it('keeps tiles no longer drawn for the next search, out of reach while hidden', async () => {
    const { user, search } = await renderTill({ book: many });
    const first = tiles()[0];
    await user.type(search, 'nothing like it');
    expect(screen.getByText('Nothing matches that.')).toBeInTheDocument();
    expect(screen.queryByRole('list', { name: 'Products' })).toBeNull();
    await user.clear(search);
    expect(tiles()).toHaveLength(48);
    // The same element, handed back: nothing was made again.
    expect(tiles()[0]).toBe(first);

    await user.type(search, 'item 00');
    expect(tiles()).toHaveLength(10);
    // The arrow keys and End stay among the drawn tiles, never on a hidden spare.
    act(() => tiles()[9].focus());
    await user.keyboard('{ArrowRight}');
    expect(tiles()[9]).toHaveFocus();
    await user.keyboard('{Home}{End}');
    expect(tiles()[9]).toHaveFocus();
  });
});
