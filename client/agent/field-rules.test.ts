import {
  emptyBucketText,
  leadMark,
  mayUpdatePoll,
  memberFunctions,
  paySummary,
  pollToAnswer,
  proposedProducts,
  retailerReady,
  scannedShopCode,
  shopForCode,
  vanSale,
  vehicleName,
  vehicleReady,
  verificationLabel,
  visitClock,
  type RetailerDraft,
  type VehicleDraft,
} from './field-rules';

const kes = (amount: number | string) => `KES ${amount}`;

describe('campaign task texts', () => {
  it.each([
    [{ fixed: 2000, perVisit: 150 }, 'KES 2000 for the task + KES 150 a shop'],
    [{ perKm: 20, targetBonus: 1000 }, 'KES 20 a km + KES 1000 on target'],
    [{ perVisit: 0 }, 'KES 0 a shop'],
    [{}, 'Not priced'],
    [null, 'Not priced'],
  ])('pays %j as "%s"', (pay, text) => {
    expect(paySummary(pay, kes)).toBe(text);
  });

  it.each([
    [0, '0:00'],
    [59_999, '0:59'],
    [61_000, '1:01'],
    [3_725_000, '62:05'],
    [-5000, '0:00'],
  ])('shows a visit %i ms old as %s', (age, text) => {
    const start = Date.parse('2026-12-16T08:00:00Z');
    expect(visitClock('2026-12-16T08:00:00Z', start + age)).toBe(text);
  });

  it('names the empty buckets and the verification states', () => {
    expect(emptyBucketText('completed')).toBe('Nothing finished.');
    expect(emptyBucketText('upcoming')).toBe('Nothing upcoming.');
    expect(
      [
        'verified',
        'low_confidence',
        'pending_review',
        'unverified',
        'rejected',
        'disputed',
        'x',
      ].map(verificationLabel),
    ).toEqual([
      'Counted',
      'Counted',
      'Being checked',
      'No location',
      'Not counted',
      'Queried',
      'Being checked',
    ]);
  });
});

describe('scanning a shop code', () => {
  const shops = [
    { id: 'k1', code: 'TW-AMINA1', username: 'aminasduka' },
    { id: 'k2', code: 'TW-HASSAN2', username: 'hassanscorner' },
  ];
  it.each([
    ['TW-AMINA1', 'TW-AMINA1', 'k1'],
    ['https://tawindo.app/k/AminasDuka', 'AminasDuka', 'k1'],
    ['https://tawindo.app/k/hassanscorner?src=qr', 'hassanscorner', 'k2'],
    ['https://tawindo.app/k/tw-hassan2/#top', 'tw-hassan2', 'k2'],
    ['tawindo://kiosk/TW-AMINA1?ref=x#y', 'TW-AMINA1', 'k1'],
    ['https://tawindo.app/k/UNKNOWN', 'UNKNOWN', undefined],
    ['https://tawindo.app/?k=TW-AMINA1', 'tawindo.app', undefined],
  ])('reads %s as %s', (text, code, shop) => {
    expect(scannedShopCode(text)).toBe(code);
    expect(shopForCode(shops, scannedShopCode(text))?.id).toBe(shop);
  });
});

describe('a van sale', () => {
  const products = [
    { id: 'p1', unitPrice: 320 },
    { id: 'p2', unitPrice: '890' },
    { id: 'p3', unitPrice: null },
  ];
  it('sends only priced products counted above 0 and totals them', () => {
    expect(vanSale(products, { p1: 2, p2: 1, p3: 5 })).toEqual({
      lines: [
        { taskProductId: 'p1', qty: 2 },
        { taskProductId: 'p2', qty: 1 },
      ],
      total: 1530,
    });
    expect(vanSale(products, { p1: 0 })).toEqual({ lines: [], total: 0 });
  });
});

describe('vehicles', () => {
  it.each([
    [{ color: 'Red', brand: { name: 'TVS' }, model: { name: 'Star' } }, 'Red TVS Star'],
    [{ color: ' ', brand: { name: 'Bajaj' }, modelOther: 'Boxer X' }, 'Bajaj Boxer X'],
    [{ color: 'White', model: { name: '' }, modelOther: 'Probox' }, 'White Probox'],
    [{ vehicleType: { name: 'Motorcycle' } }, 'Motorcycle'],
  ])('names %j "%s"', (vehicle, name) => {
    expect(vehicleName(vehicle)).toBe(name);
  });

  const motorcycle: VehicleDraft = {
    type: { requiresRegistration: true, requiresLogbook: true },
    vehicleImages: ['v.jpg'],
    registration: 'KMFA 123B',
    plateImageUrl: 'plate.jpg',
    logbookImages: ['l.jpg'],
    registeredOwnerName: 'David',
  };
  it.each<[string, Partial<VehicleDraft>, boolean]>([
    ['complete', {}, true],
    ['no type', { type: null }, false],
    ['no vehicle photo', { vehicleImages: [] }, false],
    ['a plate of 3 characters', { registration: ' KMF ' }, false],
    ['no plate photo', { plateImageUrl: null }, false],
    ['no logbook photo', { logbookImages: [] }, false],
    ['an owner of 1 character', { registeredOwnerName: ' D ' }, false],
    [
      'a bicycle with a photo only',
      {
        type: {},
        registration: '',
        plateImageUrl: null,
        logbookImages: [],
        registeredOwnerName: '',
      },
      true,
    ],
  ])('a motorcycle with %s may be sent: %s', (_case, change, ready) => {
    expect(vehicleReady({ ...motorcycle, ...change })).toBe(ready);
  });

  it('lists a member without the lead function', () => {
    expect(memberFunctions(['delivery', 'lead'])).toBe('delivery');
    expect(memberFunctions(['delivery', 'sales'])).toBe('delivery + sales');
  });
});

describe('signing up a retailer', () => {
  const full: RetailerDraft = {
    kioskName: 'Mama Njeri Shop',
    ownerName: 'Njeri',
    neighborhoodId: 'nb-1',
    outletCategoryId: '1',
    ownerPhone: '+254722000301',
    kioskPhone: '+254722000302',
    place: { lat: -1.29, lng: 36.78 },
    closeUp: null,
    building: null,
  };
  it.each<[string, Partial<RetailerDraft>, boolean, string]>([
    ['no photos', {}, true, ''],
    ['both photos', { closeUp: 'a', building: 'b' }, true, ''],
    [
      'only the close-up',
      { closeUp: 'a' },
      false,
      'Add the second photo — submit with both or neither.',
    ],
    ['a 9-character phone', { kioskPhone: '+25472200' }, false, ''],
    ['no place', { place: null }, false, 'Capture GPS to continue.'],
    ['no neighbourhood', { neighborhoodId: null }, false, ''],
    ['a blank name', { kioskName: '  ' }, false, ''],
  ])('with %s', (_case, change, ready, hint) => {
    expect(retailerReady({ ...full, ...change })).toEqual({ ready, hint });
  });
});

describe('stock polls', () => {
  const assigned = { id: 'a1' };
  const lead = { id: 'l1', code: 'AG-100', functions: ['delivery', 'lead'] };
  it.each([
    ['unanswered', { answer: null }, true, '', true, true],
    ['a "no" due again', { answer: 'no', dueAgain: true }, true, '', true, true],
    [
      'answered by the agent',
      { answer: 'yes', answeredByAgent: { id: 'a1', functions: ['lead'] } },
      false,
      '',
      true,
      true,
    ],
    [
      'a "no" by the lead',
      { answer: 'no', lockedForMe: true, answeredByAgent: lead },
      false,
      ' (by lead AG-100)',
      false,
      true,
    ],
  ] as const)('%s', (_case, poll, open, mark, forAgent, forLead) => {
    const full = { assignedAgent: assigned, ...poll };
    expect(pollToAnswer(full)).toBe(open);
    expect(leadMark(full)).toBe(mark);
    expect(mayUpdatePoll(full, false)).toBe(forAgent);
    expect(mayUpdatePoll(full, true)).toBe(forLead);
  });

  it('never proposes a product the distributor already has', () => {
    const has = [{ product: { id: 'p1' } }, { product: { id: 'p2' } }];
    expect(proposedProducts(new Set(['p1', 'p3']), has)).toEqual(['p3']);
    expect(proposedProducts(['p2'], has)).toEqual([]);
  });
});
