import type { SaleDraft } from './sale-engine';
import {
  buildSaleRequest,
  changeCartLine,
  chargeBlocks,
  emptyDraft,
  reservedUnits,
  saleAmounts,
} from './sale-engine';
import type { TillLine } from './till-book';

function line(key: string, price: number, stock = 10): TillLine {
  const [productId, variantId] = key.split('::');
  return {
    key,
    productId,
    variantId,
    name: key,
    category: null,
    price,
    stock,
    sku: null,
    barcode: null,
    imageUrl: null,
  };
}

const book = new Map(
  [line('sugar', 150), line('tee::red-m', 350), line('milk', 65)].map((l) => [l.key, l]),
);
const lineOf = (key: string) => book.get(key);

function draft(changes: Partial<SaleDraft> & { items?: Record<string, number> }): SaleDraft {
  const { items = {}, ...rest } = changes;
  const cart = Object.entries(items).map(([key, qty]) => ({ key, qty, line: book.get(key)! }));
  return { ...emptyDraft(), cart, ...rest };
}

const online = { online: true, promptsInUse: false, recording: false };

describe('derived amounts and the request body', () => {
  const items695 = { sugar: 1, 'tee::red-m': 1, milk: 3 }; // 150 + 350 + 195

  it('a split of cash and M-Pesa short of the subtotal is a debt sale that needs a phone', () => {
    const d = draft({
      items: { sugar: 2, 'tee::red-m': 1, milk: 0 },
      split: true,
      splitAmounts: { cash: '300', mpesa: '200', card: '' },
    });
    const amounts = saleAmounts(d, lineOf);
    expect(amounts).toMatchObject({ subtotal: 650, splitPaid: 500, debt: 150, mpesaAmount: 200 });
    const request = buildSaleRequest(d, amounts, lineOf);
    expect(request.paymentMethod).toBe('debt');
    expect(request.payments).toEqual([
      { method: 'cash', amount: 300 },
      { method: 'mpesa', amount: 200 },
    ]);
    // Lines at 0 are not part of the sale; a variant line sends its variant.
    expect(request.items).toEqual([
      { source: 'local', localProductId: 'sugar', qty: 2 },
      { source: 'local', localProductId: 'tee', variantId: 'red-m', qty: 1 },
    ]);
    const context = { ...online, promptsInUse: false };
    const settled = { ...d, mpesaManuallyConfirmed: true };
    expect(chargeBlocks({ ...settled, phone: '0712 345' }, amounts, context)).toEqual([
      'debt-needs-phone',
    ]);
    expect(chargeBlocks({ ...settled, phone: '0712 345 678' }, amounts, context)).toEqual([]);
  });

  it('a split fully covered by M-Pesa and card is sent as cash', () => {
    const d = draft({
      items: items695,
      split: true,
      splitAmounts: { cash: '', mpesa: '495', card: '200' },
    });
    const amounts = saleAmounts(d, lineOf);
    expect(amounts.subtotal).toBe(695);
    expect(amounts.debt).toBe(0);
    const request = buildSaleRequest(d, amounts, lineOf);
    expect(request.paymentMethod).toBe('cash');
    expect(request.payments).toEqual([
      { method: 'mpesa', amount: 495 },
      { method: 'card', amount: 200 },
    ]);
    expect(request.customerPhone).toBeUndefined();
  });

  it('split amounts above the subtotal block Charge; cents add up without float drift', () => {
    const over = draft({
      items: { sugar: 1 },
      split: true,
      splitAmounts: { cash: '151', mpesa: '', card: '' },
    });
    expect(chargeBlocks(over, saleAmounts(over, lineOf), online)).toContain('split-exceeds');

    const cents = new Map([['c', line('c', 0.1)]]);
    const exact = {
      ...emptyDraft(),
      cart: [{ key: 'c', qty: 3, line: cents.get('c')! }],
      split: true,
      splitAmounts: { cash: '0.1', mpesa: '', card: '0.2' },
    };
    const amounts = saleAmounts(exact, (k) => cents.get(k));
    expect(amounts.subtotal).toBe(0.3);
    expect(chargeBlocks(exact, amounts, online)).toEqual([]);
  });

  it.each([
    // [method, debt, mpesaAmount, cashDue]
    ['cash', 0, 0, 300],
    ['mpesa', 0, 300, 0],
    ['card', 0, 0, 0],
    ['debt', 300, 0, 0],
  ] as const)(
    'without split, method %s owes debt %d, M-Pesa %d, cash %d',
    (method, debt, mpesa, cash) => {
      const amounts = saleAmounts(draft({ items: { sugar: 2 }, method }), lineOf);
      expect(amounts).toMatchObject({ subtotal: 300, debt, mpesaAmount: mpesa, cashDue: cash });
      expect(
        buildSaleRequest(draft({ items: { sugar: 2 }, method }), amounts, lineOf),
      ).not.toHaveProperty('payments');
    },
  );

  it('change is cash in less cash due, never below 0, and 0 when cash in is empty', () => {
    const d = draft({ items: { sugar: 2 } });
    expect(saleAmounts({ ...d, cashIn: '500' }, lineOf).change).toBe(200);
    expect(saleAmounts({ ...d, cashIn: '100' }, lineOf).change).toBe(0);
    expect(saleAmounts({ ...d, cashIn: '' }, lineOf).change).toBe(0);
  });

  it.each([
    ['0712 345 678', '0712 345 678'], // 12 characters with spaces: sent as typed
    ['+254712345678', '+254712345678'],
    ['071234567', undefined], // 9 characters: not sent
    ['', undefined],
  ])('the customer phone %j is sent as %j', (phone, sent) => {
    const d = draft({ items: { sugar: 1 }, phone });
    expect(buildSaleRequest(d, saleAmounts(d, lineOf), lineOf).customerPhone).toBe(sent);
  });

  it.each([
    // [online, promptsInUse, prompt succeeded, manually confirmed, blocked]
    [true, true, false, true, true], // with prompts only the prompt settles it
    [true, true, true, false, false],
    [true, false, false, false, true],
    [true, false, false, true, false],
    [false, false, false, false, false], // offline no confirmation is asked for
  ])(
    'M-Pesa online=%s prompts=%s prompt=%s manual=%s blocks=%s',
    (isOnline, prompts, prompt, manual, blocked) => {
      const d = draft({
        items: { sugar: 1 },
        method: 'mpesa',
        mpesaPromptSucceeded: prompt,
        mpesaManuallyConfirmed: manual,
      });
      const blocks = chargeBlocks(d, saleAmounts(d, lineOf), {
        online: isOnline,
        promptsInUse: prompts,
        recording: false,
      });
      expect(blocks.includes('mpesa-unsettled')).toBe(blocked);
    },
  );

  it('an empty cart, or a cart of lines taken back to 0, cannot be charged', () => {
    const d = draft({ items: { sugar: 0 } });
    expect(chargeBlocks(d, saleAmounts(d, lineOf), online)).toEqual(['empty-cart']);
  });
});

describe('cart clamping with reservations', () => {
  const sugar = line('sugar', 150, 5);

  it('reserved units of queued sales lower what can be added', () => {
    const reserved = reservedUnits([
      { items: [{ localProductId: 'sugar', qty: 2 }] },
      {
        items: [
          { localProductId: 'sugar', qty: 1 },
          { localProductId: 'tee', variantId: 'red-m', qty: 4 },
        ],
      },
    ]);
    expect(Object.fromEntries(reserved)).toEqual({ sugar: 3, 'tee::red-m': 4 });
    const available = Math.max(0, sugar.stock - reserved.get('sugar')!);
    const cart = changeCartLine([], 'sugar', 5, sugar, available);
    expect(cart).toEqual([{ key: 'sugar', qty: 2, line: sugar }]);
  });

  it('removing clamps at 0 and to the available units, and keeps the line in its place', () => {
    const milk = line('milk', 65);
    let cart = changeCartLine([], 'sugar', 3, sugar, 5);
    cart = changeCartLine(cart, 'milk', 1, milk, 10);
    cart = changeCartLine(cart, 'sugar', -5, sugar, 5);
    expect(cart.map((e) => [e.key, e.qty])).toEqual([
      ['sugar', 0],
      ['milk', 1],
    ]);
    cart = changeCartLine(cart, 'sugar', 1, sugar, 5);
    expect(cart.map((e) => e.key)).toEqual(['sugar', 'milk']);
    // Stock fell below the cart (another sale queued): removing one lands on what is available.
    cart = changeCartLine([{ key: 'sugar', qty: 4, line: sugar }], 'sugar', -1, sugar, 2);
    expect(cart[0].qty).toBe(2);
  });

  it('a line no longer in the book cannot be added', () => {
    expect(changeCartLine([], 'gone', 1, undefined, 0)).toEqual([]);
  });
});
