import {
  addTag,
  adjustQty,
  canAddFromCatalogue,
  canCreateProduct,
  categoryMatches,
  combinations,
  createProductBody,
  emptyProductForm,
  retiredBy,
  takeTypedTags,
  termsBody,
  variantSignature,
  variantsBody,
  type OptionType,
  type VariantLike,
} from './inventory-rules';

describe('search tags', () => {
  const twelve = Array.from({ length: 12 }, (_, i) => `tag${i}`);
  it.each([
    [[], '  Nyama   Choma ', ['nyama choma']],
    [['nyama choma'], 'Nyama  choma', ['nyama choma']], // the same tag once cleaned
    [[], '!!! ', []], // no letter or digit
    [[], '   ', []],
    [[], 'x'.repeat(40), ['x'.repeat(32)]],
    [twelve, 'one more', twelve], // the 13th is refused
  ])('adding to %j the text %j gives %j', (tags, text, expected) => {
    expect(addTag(tags, text)).toEqual(expected);
  });

  it.each([
    ['sukari, unga, mch', ['sukari', 'unga'], ' mch'],
    ['no comma yet', [], 'no comma yet'],
    ['trailing,', ['trailing'], ''],
  ])('typing %j adds %j and keeps %j', (typed, tags, rest) => {
    expect(takeTypedTags([], typed)).toEqual({ tags, rest });
  });
});

const types: OptionType[] = [
  {
    id: 'opt-colour',
    name: 'Colour',
    values: [
      { id: 'red', name: 'Red' },
      { id: 'blue', name: 'Blue' },
    ],
  },
  {
    id: 'opt-size',
    name: 'Size',
    values: [
      { id: 'm', name: 'M' },
      { id: 'l', name: 'L' },
    ],
  },
];

const line = (id: string, colour: string, size: string, status = 'active'): VariantLike => ({
  id,
  status,
  options: [
    { typeId: 'opt-size', valueId: size, value: size.toUpperCase() },
    { typeId: 'opt-colour', valueId: colour, value: colour },
  ],
});

describe('variants', () => {
  it('writes the signature sorted by type id, whatever the order given', () => {
    expect(
      variantSignature([
        { typeId: 'opt-size', valueId: 'm' },
        { typeId: 'opt-colour', valueId: 'red' },
      ]),
    ).toBe('opt-colour:red|opt-size:m');
  });

  it('makes every combination of the ticked values in the shop’s type order', () => {
    const all = new Set(['opt-colour:red', 'opt-colour:blue', 'opt-size:m', 'opt-size:l']);
    expect(combinations(types, all).map((c) => c.label)).toEqual([
      'Red / M',
      'Red / L',
      'Blue / M',
      'Blue / L',
    ]);
    // A type with nothing ticked is left out; nothing ticked at all is one empty line.
    expect(combinations(types, new Set(['opt-size:l'])).map((c) => c.label)).toEqual(['L']);
    expect(combinations(types, new Set())).toEqual([{ options: [], signature: '', label: '' }]);
  });

  it('unticking Blue retires the Blue lines and sends only the Red ones, old ones by id', () => {
    const existing = [
      line('v-rm', 'red', 'm'),
      line('v-rl', 'red', 'l'),
      line('v-bm', 'blue', 'm'),
      line('v-bl', 'blue', 'l'),
      line('v-old', 'blue', 'l', 'retired'),
    ];
    const combos = combinations(types, new Set(['opt-colour:red', 'opt-size:m', 'opt-size:l']));
    expect(retiredBy(combos, existing).map((v) => v.id)).toEqual(['v-bm', 'v-bl']);
    const body = variantsBody(combos, existing, {
      'opt-colour:red|opt-size:l': {
        priceDelta: '50',
        openingStock: '9',
        barcode: ' 6161234 ',
        imageUrl: null,
      },
    });
    expect(body).toEqual([
      {
        id: 'v-rm',
        options: [
          { typeId: 'opt-colour', valueId: 'red' },
          { typeId: 'opt-size', valueId: 'm' },
        ],
        priceDelta: 0,
      },
      // An existing line keeps its count: no opening stock is sent for it.
      {
        id: 'v-rl',
        options: [
          { typeId: 'opt-colour', valueId: 'red' },
          { typeId: 'opt-size', valueId: 'l' },
        ],
        priceDelta: 50,
        barcode: '6161234',
      },
    ]);
  });

  it('sends one line without options when nothing is ticked, new lines with their count', () => {
    expect(variantsBody(combinations(types, new Set()), [], {})).toEqual([
      { options: [], priceDelta: 0, openingStock: 0 },
    ]);
  });
});

describe('stock adjustments', () => {
  it.each([
    ['damage', '3', -3],
    ['manual_correction', '-2', -2],
    ['restock', '-5', 5],
    ['restock', '0', null], // nothing to do
    ['damage', 'abc', null],
    ['manual_correction', '', null],
  ] as const)('%s of %j sends %j', (kind, typed, qty) => {
    expect(adjustQty(kind, typed)).toBe(qty);
  });
});

describe('new products', () => {
  const filled = {
    ...emptyProductForm(),
    name: ' Milk 500ml ',
    category: 'Dairy',
    price: '60',
    stock: '0',
    weightKg: '0.5',
  };

  it.each([
    [{}, true],
    [{ price: '-60' }, false], // a negative price is refused, as creating a product does
    [{ price: '0' }, false],
    [{ stock: '-1' }, false],
    [{ stock: '' }, false],
    [{ weightKg: '0' }, false],
    [{ category: '' }, false],
    [{ name: '  ' }, false],
  ])('with %j it can be saved: %s', (change, ready) => {
    expect(canCreateProduct({ ...filled, ...change })).toBe(ready);
  });

  it('posts what was typed, with defaults for the empty terms', () => {
    expect(
      createProductBody({
        ...filled,
        photos: ['/v1/media/a.jpg', '/v1/media/b.jpg'],
        tags: ['maziwa'],
        isControlled: false,
        buyerRequirementIds: ['req-age-18'],
        moq: '0',
        installmentMinFirstPercent: '',
        installmentDays: '0',
      }),
    ).toEqual({
      name: 'Milk 500ml',
      category: 'Dairy',
      imageUrl: '/v1/media/a.jpg',
      images: ['/v1/media/b.jpg'],
      tags: ['maziwa'],
      price: 60,
      stock: 0,
      weightKg: 0.5,
      isControlled: false,
      buyerRequirementIds: [],
      isBulk: false,
      moq: null,
      installmentsEnabled: false,
      installmentMinFirstPercent: 30,
      installmentDays: 30,
    });
  });

  it.each([
    ['150', '10', '1', true],
    ['-150', '10', '1', false],
    ['150', '-1', '1', false], // a negative opening stock is refused
    ['150', '', '1', false],
    ['150', '0', '0', false],
  ])('catalogue add with price %s, stock %j, weight %s: %s', (price, stock, weight, ready) => {
    expect(canAddFromCatalogue(price, stock, weight)).toBe(ready);
  });

  it('sends blank selling terms as none and an empty percentage as 30', () => {
    expect(
      termsBody({
        moq: '',
        lowStockFloor: '0',
        installmentsEnabled: true,
        installmentMinFirstPercent: '',
        installmentDays: '14',
      }),
    ).toEqual({
      moq: null,
      lowStockFloor: 0,
      installmentsEnabled: true,
      installmentMinFirstPercent: 30,
      installmentDays: 14,
    });
  });
});

describe('category search', () => {
  it.each([
    ['Soap & detergents', 'deter soap', true],
    ['Soap & detergents', 'SOAP', true],
    ['Soap & detergents', 'soap oil', false],
    ['Bakery', '', true],
  ])('%s matches %j: %s', (name, search, match) => {
    expect(categoryMatches(name, search)).toBe(match);
  });
});
