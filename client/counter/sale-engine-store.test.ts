import type { ApiClient } from '../core/api/api-client';
import { ApiError } from '../core/api/api-error';
import { OfflineSalesQueue } from './offline-sales-queue';
import { emptyDraft, saleAmounts } from './sale-engine';
import { SaleEngine, STORE_REFUSED_SALE } from './sale-engine-store';
import { MemoryStore } from '../test/memory-store';
import type { TillBook, TillLine } from './till-book';

function line(key: string, price: number, stock: number): TillLine {
  return {
    key,
    productId: key,
    name: key,
    category: null,
    price,
    stock,
    sku: null,
    barcode: null,
    imageUrl: null,
  };
}

const book: TillBook = {
  takenAt: '2025-03-01T07:00:00.000Z',
  rows: [line('sugar', 150, 5), line('milk', 65, 10)],
};

function setup(
  options: { online?: boolean; post?: (body: unknown, key: string) => Promise<unknown> } = {},
) {
  const state = { online: options.online ?? true };
  const posts: Array<{ path: string; body: unknown; key: string }> = [];
  const api = {
    post: async (path: string, body: unknown, headers: Record<string, string>) => {
      posts.push({ path, body, key: headers['Idempotency-Key'] });
      if (options.post) return options.post(body, headers['Idempotency-Key']);
      return { id: 'sale-1', total: 300 };
    },
    get: vi.fn(),
  } as unknown as ApiClient;
  const store = new MemoryStore();
  const queue = new OfflineSalesQueue({ store, isOnline: () => state.online });
  const recorded = vi.fn();
  let n = 0;
  const engine = new SaleEngine(
    {
      api,
      queue,
      isOnline: () => state.online,
      onRecorded: recorded,
      newKey: () => `online-${++n}`,
    },
    { book, online: state.online, tillPromptsEnabled: false },
  );
  const goOffline = () => {
    state.online = false;
    engine.setInputs({ online: false });
  };
  return { engine, queue, store, posts, recorded, api, goOffline, state };
}

describe('sale engine', () => {
  it('a sale rung up offline is queued, clears the cart and reserves its units at once', async () => {
    const { engine, queue } = setup({ online: false });
    engine.add('sugar', 3);
    const outcome = await engine.charge();
    expect(outcome?.kind).toBe('queued');
    expect(engine.getSnapshot().lines).toEqual([]);
    expect(queue.getSnapshot().queue[0].body).toMatchObject({
      offline: true,
      items: [{ localProductId: 'sugar', qty: 3 }],
    });

    engine.setInputs({ reserved: queue.getSnapshot().reserved });
    expect(engine.available('sugar')).toBe(2);
    engine.add('sugar', 5);
    expect(engine.getSnapshot().lines[0].qty).toBe(2);
  });

  it('a failing store write keeps the cart and records nothing', async () => {
    const { engine, store, queue } = setup({ online: false });
    store.failWrites = () => true;
    engine.add('sugar', 2);
    engine.setPhone('0712345678');
    expect(await engine.charge()).toBeNull();
    const snap = engine.getSnapshot();
    expect(snap.error).toBe(STORE_REFUSED_SALE);
    expect(snap.lines).toEqual([{ line: book.rows[0], qty: 2, available: 5 }]);
    expect(snap.draft.phone).toBe('0712345678');
    expect(queue.getSnapshot().queue).toEqual([]);
  });

  it('online: records the sale, clears it, invalidates and syncs the queue', async () => {
    const { engine, posts, recorded, queue } = setup();
    const sync = vi.spyOn(queue, 'sync');
    engine.add('sugar', 2);
    engine.setMethod('card');
    const outcome = await engine.charge();
    expect(outcome).toMatchObject({ kind: 'recorded', result: { id: 'sale-1' } });
    expect(posts).toEqual([
      {
        path: '/kiosk/sales',
        key: 'online-1',
        body: {
          items: [{ source: 'local', localProductId: 'sugar', qty: 2 }],
          paymentMethod: 'card',
        },
      },
    ]);
    expect(recorded).toHaveBeenCalledOnce();
    expect(sync).toHaveBeenCalledOnce();
    expect(engine.getSnapshot()).toMatchObject({
      lines: [],
      draft: { method: 'cash' },
      finished: { kind: 'recorded' },
    });
  });

  it('online with no answer: "Sale failed", the cart stays, and charging the unchanged sale again reuses its key', async () => {
    const answers = [new TypeError('Failed to fetch'), null];
    const { engine, posts, goOffline, queue } = setup({
      post: async () => {
        const answer = answers.shift();
        if (answer) throw answer;
        return { id: 'sale-9', total: 150 };
      },
    });
    engine.add('sugar', 1);
    expect(await engine.charge()).toBeNull();
    expect(engine.getSnapshot()).toMatchObject({ error: 'Sale failed', recording: false });
    expect(engine.getSnapshot().lines).toHaveLength(1);

    // The same sale again after the answer was lost: recognised by the platform, not doubled.
    await engine.charge();
    expect(posts.map((p) => p.key)).toEqual(['online-1', 'online-1']);

    // A changed sale is a new submission.
    engine.add('milk', 1);
    answers.push(new TypeError('Failed to fetch'));
    await engine.charge();
    expect(posts.at(-1)?.key).toBe('online-2');
    expect(engine.getSnapshot().error).toBe('Sale failed');

    // Once the system reports offline, the same Charge queues the sale.
    goOffline();
    const outcome = await engine.charge();
    expect(outcome?.kind).toBe('queued');
    expect(queue.getSnapshot().queue).toHaveLength(1);
  });

  it('shows the platform’s first validation error when it refuses the sale', async () => {
    const { engine } = setup({
      post: async () => {
        throw new ApiError(422, {
          type: 'about:blank',
          title: 'Invalid',
          status: 422,
          errors: ['Only 2 left of Sugar'],
        });
      },
    });
    engine.add('sugar', 1);
    await engine.charge();
    expect(engine.getSnapshot().error).toBe('Only 2 left of Sugar');
  });

  it('does not post twice while a sale is being recorded', async () => {
    let release!: (value: unknown) => void;
    const { engine, posts } = setup({ post: () => new Promise((resolve) => (release = resolve)) });
    engine.add('sugar', 1);
    const first = engine.charge();
    expect(engine.getSnapshot().blocks).toContain('recording');
    expect(await engine.charge()).toBeNull();
    release({ id: 's', total: 150 });
    await first;
    expect(posts).toHaveLength(1);
  });

  it('clears both M-Pesa confirmations whenever the M-Pesa amount changes', () => {
    const { engine } = setup();
    engine.add('sugar', 1);
    engine.setMethod('mpesa');
    engine.setMpesaReceived(true);
    engine.markPromptSucceeded();
    engine.setPhone('0712345678'); // the amount is unchanged
    expect(engine.getSnapshot().draft).toMatchObject({
      mpesaManuallyConfirmed: true,
      mpesaPromptSucceeded: true,
    });
    engine.add('milk', 1);
    expect(engine.getSnapshot().draft).toMatchObject({
      mpesaManuallyConfirmed: false,
      mpesaPromptSucceeded: false,
    });
    expect(engine.getSnapshot().blocks).toEqual(['mpesa-unsettled']);
  });

  it('offline an M-Pesa sale is charged without confirmation', async () => {
    const { engine, goOffline } = setup();
    engine.add('sugar', 1);
    engine.setMethod('mpesa');
    expect(engine.getSnapshot().canCharge).toBe(false);
    goOffline();
    expect(engine.getSnapshot().canCharge).toBe(true);
    expect((await engine.charge())?.kind).toBe('queued');
  });

  it('clearing resets the cart, phone, look-up, search, category, split, cash in, multiplier and method', () => {
    const { engine } = setup();
    engine.add('sugar', 1);
    engine.setPhone('0712345678');
    engine.setSearch('milk');
    engine.setCategory('Dairy');
    engine.setMultiplier(3);
    engine.setSplit(true);
    engine.setSplitAmount('cash', '50');
    engine.setCashIn('200');
    engine.setMethod('debt');
    engine.clear();
    expect(engine.getSnapshot()).toMatchObject({
      lines: [],
      draft: {
        phone: '',
        split: false,
        splitAmounts: { cash: '', mpesa: '', card: '' },
        cashIn: '',
        method: 'cash',
      },
      lookup: { status: 'idle' },
      search: '',
      category: null,
      multiplier: 1,
    });
  });

  it('the multiplier adds its count once, then returns to 1 and clears the search', () => {
    const { engine } = setup();
    engine.setMultiplier(12);
    engine.setSearch('sug');
    engine.addWithMultiplier('sugar');
    expect(engine.getSnapshot()).toMatchObject({ multiplier: 1, search: '' });
    expect(engine.getSnapshot().lines[0].qty).toBe(5); // clamped to the stock
  });

  it('drops a look-up answer that arrives after the phone was edited', async () => {
    let answer!: (value: unknown) => void;
    const { engine, api } = setup();
    vi.mocked(api.get).mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    engine.setPhone('0712345678');
    const pending = engine.lookUp();
    expect(api.get).toHaveBeenCalledWith('/kiosk/pos/checkout-context', {
      consumerPhone: '0712345678',
    });
    engine.setPhone('0712345679');
    answer({ consumer: { fullName: 'Cynthia' }, claimedDeals: [], pendingRedemptions: [] });
    await pending;
    expect(engine.getSnapshot().lookup).toEqual({ status: 'idle' });
  });
});

describe('money at the till', () => {
  // Sugar is 150: two units make a 300 sale.
  it.each<[string, (engine: SaleEngine) => void, string]>([
    ['M-Pesa is chosen', (e) => e.setMethod('mpesa'), ''],
    ['card is chosen', (e) => e.setMethod('card'), ''],
    ['debt is chosen', (e) => e.setMethod('debt'), ''],
    ['split is turned on', (e) => e.setSplit(true), ''],
    ['the cart is emptied', (e) => e.remove('sugar', 2), ''],
    ['cash stays due (a line is added)', (e) => e.add('milk', 1), '1000'],
  ])('"Cash in" after %s', async (_, act, cashInAfter) => {
    const { engine } = setup();
    engine.add('sugar', 2);
    engine.setCashIn('1000');
    expect(engine.getSnapshot().amounts.change).toBe(700);
    act(engine);
    const snap = engine.getSnapshot();
    expect(snap.draft.cashIn).toBe(cashInAfter);
    expect(snap.amounts.change).toBe(cashInAfter ? 1000 - snap.amounts.cashDue : 0);
    if (snap.amounts.units > 0 && snap.canCharge) {
      // What the receipt, the finished sheet and the drawer read.
      expect((await engine.charge())?.cashIn).toBe(cashInAfter);
    }
  });

  it('a "Cash in" left in the draft counts for nothing while no cash is due', () => {
    // A draft restored or built elsewhere: the derived amounts must not pay out change.
    const snapDraft = { ...emptyDraft(), method: 'mpesa' as const, cashIn: '1000' };
    const lines = new Map(book.rows.map((l) => [l.key, l]));
    const cart = [{ key: 'sugar', qty: 2, line: lines.get('sugar')! }];
    expect(saleAmounts({ ...snapDraft, cart }, (k) => lines.get(k)).change).toBe(0);
  });

  it.each([
    // [typed, taken]
    ['-200', false],
    ['-0', false],
    ['+5', false],
    ['1e3', false],
    ['abc', false],
    ['12.345', false],
    ['1,000', false],
    ['200', true],
    ['0', true],
    ['12.5', true],
    ['.5', true],
    ['', true],
  ])('split and "Cash in" fields take %j: %s', (typed, taken) => {
    const { engine } = setup();
    engine.add('sugar', 2);
    engine.setCashIn('50');
    engine.setCashIn(typed);
    expect(engine.getSnapshot().draft.cashIn).toBe(taken ? typed : '50');
    engine.setSplit(true);
    engine.setSplitAmount('card', '7');
    engine.setSplitAmount('card', typed);
    expect(engine.getSnapshot().draft.splitAmounts.card).toBe(taken ? typed : '7');
  });

  it.each<[string, boolean, Partial<Record<'cash' | 'mpesa' | 'card', string>>]>([
    ['cash −200 and card 500', true, { cash: '-200', card: '500' }],
    ['cash −200 and M-Pesa 500', true, { cash: '-200', mpesa: '500' }],
    ['card 500 alone', true, { card: '500' }],
    ['M-Pesa 301', true, { mpesa: '301' }],
    ['cash 100 and card 200', false, { cash: '100', card: '200' }],
  ])('on a 300 sale, a split of %s blocks Charge: %s', (_, blocked, amounts) => {
    const { engine } = setup();
    engine.add('sugar', 2);
    engine.setSplit(true);
    for (const [method, text] of Object.entries(amounts)) {
      engine.setSplitAmount(method as 'cash' | 'mpesa' | 'card', text);
    }
    engine.setMpesaReceived(true);
    const snap = engine.getSnapshot();
    expect(snap.blocks.includes('split-exceeds')).toBe(blocked);
    expect(Object.values(snap.draft.splitAmounts).every((t) => !t.startsWith('-'))).toBe(true);
  });

  it.each<[string, (engine: SaleEngine) => unknown]>([
    ['Escape clears the sale', (e) => e.clear()],
    [
      'the sale is cleared, rung up again and charged',
      (e) => {
        e.clear();
        e.add('sugar', 2);
        return e.charge();
      },
    ],
    ['Charge is pressed again', (e) => e.charge()],
  ])('while a sale records, %s: one post, and the sale still finishes', async (_, act) => {
    let release!: (value: unknown) => void;
    const { engine, posts } = setup({ post: () => new Promise((resolve) => (release = resolve)) });
    engine.add('sugar', 2);
    const charged = engine.charge();
    await act(engine);
    expect(engine.getSnapshot()).toMatchObject({ recording: true, canCharge: false });
    expect(engine.getSnapshot().lines).toEqual([expect.objectContaining({ qty: 2 })]);
    release({ id: 's-1', total: 300 });
    expect(await charged).toMatchObject({ kind: 'recorded' });
    expect(posts).toHaveLength(1);
    expect(engine.getSnapshot()).toMatchObject({
      recording: false,
      finished: { kind: 'recorded' },
    });
  });

  it.each<[string, (engine: SaleEngine) => void]>([
    ['a line is added', (e) => e.add('milk', 1)],
    ['a line is scanned with a multiplier', (e) => e.addWithMultiplier('milk')],
    ['a line is taken off', (e) => e.remove('sugar', 1)],
    ['the method changes', (e) => e.setMethod('debt')],
    ['split is turned on', (e) => e.setSplit(true)],
    ['the phone is typed', (e) => e.setPhone('0712345678')],
    ['cash in is typed', (e) => e.setCashIn('500')],
  ])('while a sale records, nothing changes when %s', async (_, act) => {
    let answer!: { resolve: (value: unknown) => void; reject: (error: unknown) => void };
    const { engine } = setup({
      post: () => new Promise((resolve, reject) => (answer = { resolve, reject })),
    });
    engine.add('sugar', 2);
    const before = engine.getSnapshot().draft;
    const charged = engine.charge();
    act(engine);
    expect(engine.getSnapshot().draft).toBe(before);
    // A failure leaves the sale exactly as charged, for correction.
    answer.reject(new TypeError('Failed to fetch'));
    await charged;
    expect(engine.getSnapshot()).toMatchObject({ recording: false, error: 'Sale failed' });
    expect(engine.getSnapshot().draft).toBe(before);
  });
});
