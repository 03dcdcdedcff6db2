import {
  emptyOutletsText,
  filterOutletProducts,
  productCategories,
  ratingLine,
  ratingsSoFar,
} from './outlet-rules';
import {
  codeFromScan,
  dealDiscount,
  dealOrderPhase,
  fulfilmentText,
  orderButtonText,
  paymentInstruction,
  safeId,
} from './deal-rules';
import {
  addButton,
  addOnLine,
  addOnTotals,
  exactVariant,
  optionGroups,
  previewVariant,
  productLine,
  toAddOnOffer,
  toProductRecord,
  valueState,
  variantLabel,
} from './product-rules';

const option = (type: string, value: string) => ({ typeId: type.toLowerCase(), type, value });
const sneakers = toProductRecord(
  {
    id: 'p1',
    name: 'Sneakers',
    price: 2400,
    moq: null,
    variants: [
      {
        id: 'r40',
        price: 2400,
        maxQty: 5,
        options: [option('Colour', 'Red'), option('Size', '40')],
      },
      { id: 'r42', price: 2400, options: [option('Colour', 'Red'), option('Size', '42')] },
      { id: 'b40', price: 2500, options: [option('Colour', 'Blue'), option('Size', '40')] },
      {
        id: 'b42',
        price: 2500,
        inStock: false,
        options: [option('Colour', 'Blue'), option('Size', '42')],
      },
    ],
  },
  'hq',
);
const groups = optionGroups(sneakers.variants);

describe('variant choice', () => {
  it('groups options by type in first-seen order with distinct values', () => {
    expect(groups).toEqual([
      { typeId: 'colour', type: 'Colour', values: ['Red', 'Blue'] },
      { typeId: 'size', type: 'Size', values: ['40', '42'] },
    ]);
  });

  it.each([
    [{}, 'colour', 'Blue', 'available'],
    // blue only comes in 40 while 42 is out of stock
    [{ colour: 'Blue' }, 'size', '42', 'unavailable'],
    [{ size: '42' }, 'colour', 'Blue', 'unavailable'],
    [{ colour: 'Blue', size: '42' }, 'size', '42', 'chosen-unavailable'],
    [{ colour: 'Red' }, 'colour', 'Red', 'chosen'],
  ])('with %j the value %s=%s is %s', (choice, type, value, state) => {
    expect(valueState(sneakers.variants, choice, type, value)).toBe(state);
  });

  it('names the missing types, then the exact variant or its stock', () => {
    expect(addButton(sneakers, groups, {}, null)).toEqual({
      disabled: true,
      text: 'Choose colour and size',
    });
    const blue42 = exactVariant(sneakers.variants, groups, { colour: 'Blue', size: '42' });
    expect(blue42?.id).toBe('b42');
    expect(addButton(sneakers, groups, { colour: 'Blue', size: '42' }, blue42)).toEqual({
      disabled: true,
      text: 'Out of stock',
    });
    // the preview of a partial choice is the first in-stock variant that fits it
    expect(previewVariant(sneakers.variants, groups, { size: '42' })?.id).toBe('r42');
    expect(variantLabel(blue42!)).toBe('Blue / 42');
  });

  it('every value of a product whose variants are all sold out is struck', () => {
    const soldOut = sneakers.variants.map((v) => ({ ...v, inStock: false }));
    for (const g of groups)
      for (const v of g.values) expect(valueState(soldOut, {}, g.typeId, v)).toBe('unavailable');
  });
});

describe('cart lines', () => {
  const oil = toProductRecord(
    { id: 'oil', name: 'Oil', price: 780, moq: 6, installmentsEnabled: true },
    'hq',
  );

  it('adds at the minimum with the instalment terms, from a list as from the sheet', () => {
    expect(addButton(oil, [], {}, null)).toEqual({ disabled: false, text: 'Add 6 to cart' });
    expect(productLine(oil, null)).toMatchObject({
      id: 'oil',
      source: 'hq',
      moq: 6,
      installmentsEnabled: true,
      installmentMinFirstPercent: 30,
      installmentDays: 30,
    });
    const below = { ...oil, belowMoq: true };
    expect(addButton(below, [], {}, null).text).toBe('Fewer left than the 6-unit minimum');
  });

  it('prices chosen add-ons at max(1, moq) units and counts what they save', () => {
    const offers = [
      { id: 'a', itemId: 'kit', name: 'Kit', price: 250, listPrice: 300, saving: 50 },
      { id: 'b', itemId: 'socks', name: 'Socks', price: 120, listPrice: 150, saving: 30, moq: 3 },
    ].map(toAddOnOffer);
    expect(addOnTotals(offers)).toEqual({ n: 2, sum: 250 + 360, saving: 50 + 90 });
    const { line, qty } = addOnLine(offers[1], { kind: 'product', id: 'p1', name: 'Sneakers' });
    expect(qty).toBe(3);
    expect(line).toMatchObject({
      id: 'socks',
      source: 'hq',
      listPrice: 150,
      addOnOf: { id: 'p1' },
    });
  });
});

describe('deals', () => {
  it.each([
    [450, 600, 25],
    [300, null, 0],
    [300, 0, 0], // no original price shows no discount
    [700, 600, 0],
    ['450', '600', 25],
    [450, 'abc', 0],
  ])('deal %s from %s is %i per cent off', (dealPrice, originalPrice, d) => {
    expect(dealDiscount({ dealPrice, originalPrice })).toBe(d);
  });

  it.each([
    [undefined, 'Claim this deal, then collect and pay at the retailer you pick.'],
    ['both', 'Claim to collect in store, or order it delivered to your door.'],
    ['delivery', 'Delivery only — pick the branch, pay in-app, and it comes to you.'],
  ])('fulfilment %s reads “%s”', (fulfilment, text) => {
    expect(fulfilmentText({ fulfilment })).toBe(text);
  });

  it.each([
    ['https://tawindo.co.ke/k/ksk-123', 'KSK-123'],
    ['https://tawindo.co.ke/k/ksk-123/', 'KSK-123'],
    ['ksk-9', 'KSK-9'],
    ['https://x/k/%2e%2e', null],
    ['https://x/k/KSK 1', null],
    ['', null],
  ])('scanned %s looks up %s', (text, code) => {
    expect(codeFromScan(text)).toBe(code);
  });

  it.each([
    ['ci-deal-sugar-2kg', 'ci-deal-sugar-2kg'],
    ['../kiosk/sales', null],
    ['a/b', null],
    ['x?y=1', null],
    [42, null],
  ])('link id %s is %s', (id, safe) => {
    expect(safeId(id)).toBe(safe);
  });

  it.each([
    ['paid', 'placed'],
    ['accepted', 'placed'],
    ['pending_payment', 'waiting'],
    // a declined or cancelled payment is not an order placed
    ['declined', 'failed'],
    ['cancelled', 'failed'],
    [undefined, 'waiting'],
  ])('status %s is %s', (status, phase) => {
    expect(dealOrderPhase(status)).toBe(phase);
  });

  it('tells the customer how to pay and what the order costs', () => {
    expect(
      paymentInstruction({
        mode: 'stk',
        provider: 'mpesa',
        phone: '+254700000003',
        amount: 1850,
        simulated: true,
      }),
    ).toBe('Approve the M-Pesa prompt on +254700000003 for KES 1,850. (dev: simulated)');
    expect(
      paymentInstruction({ mode: 'paybill', amount: 20, paybill: '522533', account: 'DO-1' }),
    ).toBe('Pay KES 20 to paybill 522533, account DO-1.');
    expect(paymentInstruction({ mode: 'card', amount: 900 })).toBe(
      'Complete your KES 900 card payment:',
    );
    const base = { branch: 'b', zone: 'z', total: 1850, cash: 1800 };
    expect(orderButtonText({ ...base, branch: null, payWith: 'mpesa' })).toBe('Pick a branch');
    expect(orderButtonText({ ...base, zone: null, payWith: 'mpesa' })).toBe(
      'Pick your delivery area',
    );
    expect(orderButtonText({ ...base, payWith: 'split', pointsUsed: 100 })).toBe(
      'Order · KES 1,800 + 100 pts',
    );
  });
});

describe('outlet texts and filters', () => {
  it.each([
    ['sa', 'Grocery', 'No grocery outlets match your search.'],
    ['sa', null, 'No outlets match your search.'],
    ['', 'Pharmacy', 'No pharmacy outlets with products near you — try All categories.'],
    ['', null, 'No outlets with products found near you.'],
  ])('empty list for search %j in %j', (search, category, text) => {
    expect(emptyOutletsText(search, category)).toBe(text);
  });

  it.each([
    [4.5, 2, '4.5 (2 ratings)', '2 ratings so far'],
    [5, 1, '5.0 (1 rating)', '1 rating so far'],
    [null, 0, '0.0 (0 ratings)', '0 ratings so far'],
  ])('rating %j from %j', (average, count, line, soFar) => {
    expect(ratingLine(average, count)).toBe(line);
    expect(ratingsSoFar(count)).toBe(soFar);
  });

  it('matches name and category in any case, within the chosen category', () => {
    const shelf = [
      { id: 'a', name: 'Unga 2kg', category: 'Flour' },
      { id: 'b', name: 'Sugar', category: 'Baking' },
      { id: 'c', name: 'Maize meal', category: 'Flour' },
    ].map((p) => toProductRecord(p, 'local'));
    expect(productCategories(shelf)).toEqual(['Baking', 'Flour']);
    expect(filterOutletProducts(shelf, 'FLOUR', '').map((p) => p.id)).toEqual(['a', 'c']);
    expect(filterOutletProducts(shelf, 'unga', 'Flour').map((p) => p.id)).toEqual(['a']);
    expect(filterOutletProducts(shelf, 'sugar', 'Flour')).toEqual([]);
  });
});
