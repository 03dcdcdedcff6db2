import {
  addLine,
  checkoutEnabled,
  computeTotals,
  effectiveLines,
  feeOn,
  groupLines,
  lineFromProductCard,
  minimumDeposit,
  pointsState,
  cashFor,
  setLineQty,
  summarise,
  type Cart,
  type CartLine,
  type EnableInput,
  type TotalsInput,
} from './cart-rules';

const line = (over: Partial<CartLine> & { id: string }): CartLine => ({
  source: 'local',
  name: over.id,
  price: 100,
  qty: 1,
  kioskId: 'k1',
  kioskName: 'Shop One',
  ...over,
});
const empty: Cart = new Map();

describe('cart quantities', () => {
  it('keeps two variants of one product as two lines', () => {
    let cart = addLine(empty, line({ id: 'p', variantId: 'red' }));
    cart = addLine(cart, line({ id: 'p', variantId: 'blue' }), 2);
    cart = addLine(cart, line({ id: 'p', variantId: 'red' }));
    expect([...cart.entries()].map(([k, l]) => [k, l.qty])).toEqual([
      ['p::red', 2],
      ['p::blue', 2],
    ]);
  });

  it.each([
    // [moq, first add, setQty to, quantity after (0 = removed)]
    [null, 1, 3, 3],
    [1, 1, 0, 0],
    [5, 1, 6, 6], // the first add jumps to the minimum
    [5, 1, 4, 0], // below the minimum removes the line
    [5, 7, 5, 5],
  ])('moq %s: add %i then set %i gives %i', (moq, n, to, after) => {
    let cart = addLine(empty, line({ id: 'x', moq }), n);
    expect(cart.get('x')!.qty).toBe(Math.max(n, moq ?? 1));
    cart = setLineQty(cart, 'x', to);
    expect(cart.get('x')?.qty ?? 0).toBe(after);
    expect(setLineQty(cart, 'missing', 3)).toBe(cart);
  });

  it('charges an add-on at its list price once its parent product is gone', () => {
    let cart = addLine(empty, line({ id: 'phone', price: 5000 }));
    cart = addLine(
      cart,
      line({
        id: 'case',
        price: 300,
        listPrice: 500,
        addOnOf: { kind: 'product', id: 'phone', name: 'Phone' },
      }),
      2,
    );
    expect(summarise(effectiveLines(cart))).toMatchObject({ total: 5600, saved: 400 });
    cart = setLineQty(cart, 'phone', 0);
    const [alone] = effectiveLines(cart);
    expect(alone).toMatchObject({ price: 500, addOnOf: null });
    expect(cart.get('case')!.addOnOf).not.toBeNull();
  });

  it('weights the instalment percent by value and takes the shortest term', () => {
    const lines = effectiveLines(
      addLine(
        addLine(
          empty,
          line({
            id: 'a',
            price: 300,
            installmentsEnabled: true,
            installmentMinFirstPercent: 50,
            installmentDays: 60,
          }),
        ),
        line({ id: 'b', price: 100, installmentsEnabled: true }),
      ),
    );
    expect(summarise(lines).installmentTerms).toEqual({ percent: 45, days: 30 });
  });
});

describe('a product from a chat', () => {
  it('leaves the requirements unknown, so checkout reads the platform record and its price', () => {
    const line = lineFromProductCard({
      productId: 'p1',
      name: 'Sugar',
      price: 1,
      imageUrl: null,
      kioskId: 'k1',
      kioskName: 'Shop',
      outletCategory: null,
    });
    expect(line).toMatchObject({ id: 'p1', source: 'local', kioskId: 'k1' });
    expect('buyerRequirementIds' in line).toBe(false);
  });
});

describe('groups', () => {
  it('splits domestic, international per company and outlets per kiosk', () => {
    const lines = effectiveLines(
      [
        line({ id: 'h1', source: 'hq' }),
        line({ id: 'i1', source: 'hq', intlCompanyId: 'dhl' }),
        line({ id: 'i2', source: 'hq', intlCompanyId: 'dhl' }),
        line({ id: 'o1', kioskId: 'k1' }),
        line({ id: 'o2', kioskId: 'k2', kioskName: '' }),
        line({ id: 'o3', kioskId: 'k1' }),
      ].reduce<Cart>((c, l) => addLine(c, l), empty),
    );
    const groups = groupLines(lines);
    expect(groups.orderCount).toBe(4);
    expect(groups.international.map((g) => g.lines.length)).toEqual([2]);
    expect(groups.outlets.map((g) => [g.kioskId, g.name, g.lines.length])).toEqual([
      ['k1', 'Shop One', 2],
      ['k2', 'Retailer', 1],
    ]);
  });
});

function totals(cart: Cart, over: Partial<TotalsInput> = {}) {
  const lines = effectiveLines(cart);
  return computeTotals({
    lines,
    groups: groupLines(lines),
    deliver: true,
    hqQuote: null,
    outletFees: {},
    combined: null,
    rates: { mpesa: 1.5, airtel: 1, card: 3, points: 0 },
    choice: { payWith: 'mpesa', provider: 'mpesa', cash: 0 },
    hqMode: 'stk',
    provider: 'mpesa',
    outletPay: 'mpesa',
    installment: false,
    ...over,
  });
}

describe('totals', () => {
  it('adds outlet delivery and the M-Pesa fee, and rounds the total to the shilling', () => {
    const cart = addLine(empty, line({ id: 'a', price: 1140 }));
    // 1 140 + 76 delivery = 1 216; 1.5 % of it is 18.24 → 1 234.24, shown as 1 234.
    const t = totals(cart, { outletFees: { k1: 76 } });
    expect([t.grand, t.transaction, t.exact, t.total, t.rounding]).toEqual([
      1216, 18.24, 1234.24, 1234, -0.24,
    ]);
    expect(t.transactionLabel).toBe('M-Pesa');
    expect(feeOn(1234.4, 0)).toBe(0);
  });

  it('shares a combined rider between the warehouse and outlets', () => {
    const cart = addLine(
      addLine(empty, line({ id: 'h', source: 'hq', price: 1000 })),
      line({ id: 'o', price: 500 }),
    );
    const t = totals(cart, {
      hqQuote: { deliveryFee: 200 },
      outletFees: { k1: 100 },
      combined: {
        consolidated: true,
        consolidatedTotal: 240,
        separateTotal: 300,
        savings: 60,
        etaWindowMinutes: 15,
        sources: [
          { kind: 'hq', fee: 200 },
          { kind: 'kiosk', kioskId: 'k1', fee: 100 },
        ],
      },
    });
    expect(t.delivery).toBe(240);
    expect(t.hqDelivery).toBe(160);
    expect(t.hqOrder).toBe(1160);
    expect(t.grand).toBe(1740);
  });

  it('pays a points basket in points and only the delivery in cash, without a fee', () => {
    const cart = addLine(
      empty,
      line({ id: 'h', source: 'hq', price: 400, pointsOffer: { points: 380 } }),
      2,
    );
    const t = totals(cart, {
      hqQuote: { deliveryFee: 150 },
      choice: { payWith: 'points', provider: 'mpesa', cash: 0 },
    });
    expect([t.pointsPrice, t.payingInPoints, t.transaction, t.nonGoods, t.buttonAmount]).toEqual([
      760,
      true,
      0,
      150,
      150,
    ]);
  });

  it('blocks points when only some lines carry a points price', () => {
    const cart = addLine(
      addLine(empty, line({ id: 'a', pointsOffer: { points: 10 } })),
      line({ id: 'b' }),
    );
    const t = totals(cart);
    expect([t.pointsPrice, t.pointsBlocked, t.pointsBasket]).toEqual([null, true, false]);
  });

  it('does not offer points for a basket with an international line', () => {
    const cart = addLine(
      addLine(empty, line({ id: 'a', source: 'hq', pointsOffer: { points: 10 } })),
      line({
        id: 'b',
        source: 'hq',
        intlCompanyId: 'dhl',
        intlFeePerUnit: 50,
        pointsOffer: { points: 5 },
      }),
    );
    const t = totals(cart, { hqQuote: null });
    expect(t.pointsBasket).toBe(false);
    expect(t.intl).toBe(50);
  });

  it('labels a split and charges the fee on the cash part only', () => {
    const cart = addLine(empty, line({ id: 'h', source: 'hq', price: 1000 }));
    const t = totals(cart, {
      deliver: false,
      choice: { payWith: 'split', provider: 'mpesa', pointsUsed: 400, cash: 800 },
    });
    expect(t.transactionLabel).toBe('Points + M-Pesa');
    expect(t.pointsPart).toBe(200);
    expect(t.transaction).toBe(12);
    expect(t.buttonAmount).toBe(812);
  });
});

describe('the payment picker and instalments', () => {
  it.each([
    // balance, kesValue, total, points price → needed, enough, split max
    [1200, 600, 700, null, 1400, false, 1200],
    [1200, 600, 400, null, 800, true, 800],
    [100, 50, 0, 90, 90, true, 0],
    [0, 0, 500, null, Infinity, false, 0],
  ])(
    'balance %i worth %i for %i (points price %s)',
    (balance, kes, total, price, needed, enough, max) => {
      expect(pointsState(balance, kes, total, price)).toMatchObject({
        needed,
        enough,
        splitMax: max,
      });
    },
  );

  it('computes the cash of each choice', () => {
    expect([
      cashFor('points', 500, 0, 0.5),
      cashFor('split', 500, 300, 0.5),
      cashFor('mpesa', 500, 0, 0.5),
    ]).toEqual([0, 350, 500]);
  });

  it('takes the minimum deposit of 1 000 at 33.3 % as 333', () => {
    expect(minimumDeposit(1000, 33.3)).toBe(333);
    expect(minimumDeposit(1000, 30)).toBe(300);
    expect(minimumDeposit(10, 100)).toBe(10);
  });
});

describe('enabling checkout', () => {
  const ready: EnableInput = {
    hasLines: true,
    documentsMissing: false,
    internationalWithPickup: false,
    unacceptedOutOfRange: false,
    deliver: true,
    zone: 'nb-1',
    address: 'Rose Court',
    hasHq: false,
    retailerFound: false,
    instalmentValid: true,
    quotesReady: true,
  };
  it.each<[string, Partial<EnableInput>, boolean]>([
    ['ready to deliver', {}, true],
    ['a quote still missing or failed', { quotesReady: false }, false],
    ['a blank address', { address: '  ' }, false],
    ['no zone', { zone: '' }, false],
    ['an outlet out of range not accepted', { unacceptedOutOfRange: true }, false],
    ['documents missing', { documentsMissing: true }, false],
    ['pickup of outlet goods', { deliver: false, zone: '', quotesReady: false }, true],
    ['pickup of hq goods without a retailer', { deliver: false, hasHq: true }, false],
    [
      'pickup of hq goods at a found retailer',
      { deliver: false, hasHq: true, retailerFound: true },
      true,
    ],
    ['international with pickup', { deliver: false, internationalWithPickup: true }, false],
    ['an instalment out of bounds', { instalmentValid: false }, false],
  ])('%s', (_, over, enabled) => {
    expect(checkoutEnabled({ ...ready, ...over })).toBe(enabled);
  });
});
