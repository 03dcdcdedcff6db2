import {
  canMarkNoShow,
  canSaveService,
  capacityText,
  closureLabel,
  closureProblem,
  depositText,
  formatDuration,
  groupByDay,
  kes,
  nairobiInputToIso,
  type ServiceForm,
} from './services-rules';

describe('services', () => {
  it.each([
    [45, '45 min'],
    [60, '1 hr'],
    [90, '1 hr 30 min'],
    [120, '2 hrs'],
    [135, '2 hr 15 min'],
  ])('writes %i minutes as %s', (minutes, text) => {
    expect(formatDuration(minutes)).toBe(text);
  });

  it.each([
    [1500, 30, 'KES 450 to hold the slot, KES 1,050 at the shop.'],
    [1250, 30, 'KES 375 to hold the slot, KES 875 at the shop.'],
    [999, 35, 'KES 349.65 to hold the slot, KES 649.35 at the shop.'],
    [1500, 29, 'At least 30% — a deposit small enough to walk away from is not a deposit.'],
    [null, 50, 'At least 30% — a deposit small enough to walk away from is not a deposit.'],
    // Capped at 100 %: nothing is left to pay at the shop, never a negative amount.
    [1000, 150, 'KES 1,000 to hold the slot, KES 0 at the shop.'],
  ])('price %s with %s %% deposit reads %s', (price, deposit, text) => {
    expect(depositText(price, deposit)).toBe(text);
  });

  const form: ServiceForm = {
    name: 'Cut & style',
    duration: '30',
    price: '800',
    deposit: '30',
    categoryId: null,
    description: '',
    photos: [],
    tags: [],
  };

  it.each([
    [{}, true],
    [{ deposit: '29' }, false],
    [{ deposit: '101' }, false],
    [{ price: '0' }, false],
    [{ name: '   ' }, false],
    [{ duration: '' }, false],
  ])('with %j the service can be saved: %s', (change, ready) => {
    expect(canSaveService({ ...form, ...change })).toBe(ready);
  });

  it('writes money without decimals when whole', () => {
    expect([kes(1050), kes(12.5), kes(0)]).toEqual(['KES 1,050', 'KES 12.50', 'KES 0']);
  });

  it('says how customers are offered slots', () => {
    expect(capacityText(1, 10, 90)).toBe(
      'Customers are offered one appointment at a time, inside your opening hours, with 10 min turnaround and 1 hr 30 min notice.',
    );
    expect(capacityText(2, 0, 60)).toContain('2 appointments at a time');
  });
});

describe('closures', () => {
  it('reads typed times as Nairobi time, whatever the machine’s zone', () => {
    expect(nairobiInputToIso('2026-03-21T09:00')).toBe('2026-03-21T06:00:00.000Z');
    expect(nairobiInputToIso('')).toBeNull();
    expect(closureLabel('2026-03-21T06:00:00Z', '2026-03-21T10:30:00Z')).toBe(
      'Sat 21 Mar, 09:00 – 13:30',
    );
  });

  it.each([
    ['2026-03-21T09:00', '2026-03-21T08:00', '“Until” must be after “From”.'],
    ['2026-03-21T09:00', '2026-03-21T09:00', '“Until” must be after “From”.'],
    ['2026-03-21T09:00', '2026-03-21T10:00', null],
    ['', '2026-03-21T10:00', null],
  ])('from %s until %s: %s', (from, until, problem) => {
    expect(closureProblem(from, until)).toBe(problem);
  });
});

describe('the diary', () => {
  it('groups bookings by their Nairobi day', () => {
    const groups = groupByDay([
      { id: 'late', startsAt: '2026-03-02T21:30:00Z' }, // 00:30 on the 3rd in Nairobi
      { id: 'early', startsAt: '2026-03-02T06:00:00Z' },
    ]);
    expect(groups.map((g) => [g.heading, g.bookings.map((b) => b.id)])).toEqual([
      ['Monday 2 Mar', ['early']],
      ['Tuesday 3 Mar', ['late']],
    ]);
  });

  it.each([
    ['confirmed', '2026-03-02T07:00:00Z', true],
    ['confirmed', '2026-03-02T09:00:00Z', false], // still ahead
    ['held', '2026-03-02T07:00:00Z', false],
  ])('a %s booking starting %s may be marked a no-show: %s', (status, startsAt, offered) => {
    expect(canMarkNoShow(status, startsAt, new Date('2026-03-02T08:00:00Z'))).toBe(offered);
  });
});
