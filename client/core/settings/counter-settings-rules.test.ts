import {
  capacityCaption,
  lastActiveText,
  meterState,
  territoryCaption,
  townsOutside,
} from './counter-settings-rules';

describe('meter state', () => {
  it.each([
    [8, 10, { percent: 80, tone: 'amber', full: false }],
    [10, 10, { percent: 100, tone: 'red', full: true }],
    [3, 10, { percent: 30, tone: 'green', full: false }],
    // A limit of 0: nothing to fill, but the count is at its limit.
    [0, 0, { percent: 0, tone: 'green', full: true }],
    [12, 10, { percent: 100, tone: 'red', full: true }],
  ])('%i of %i', (used, limit, state) => expect(meterState(used, limit)).toEqual(state));
});

describe('captions', () => {
  it('adds the plan to the free allowance, and tells a counter without towns what it has', () => {
    expect(capacityCaption({ used: 1, limit: 3 })).toBe('0 free');
    expect(
      capacityCaption({
        used: 1,
        limit: 5,
        freeLimit: 3,
        subscription: { plan: { name: 'Two more hands', units: 2 } },
      }),
    ).toBe('3 free + 2 from Two more hands');
    expect(
      territoryCaption(
        { used: 0, limit: 1, subscription: { plan: { name: 'One', units: 1 } } },
        'Nairobi',
      ),
    ).toBe('1 town slot from One');
    expect(territoryCaption({ used: 0, limit: 0 }, 'Nairobi')).toBe(
      'All of Nairobi is already yours — subscribe to sell into towns outside it',
    );
  });
});

describe('last active', () => {
  const now = Date.parse('2026-03-02T12:00:00Z');
  it.each([
    [{ online: true, lastSeenAt: null }, '🟢 Active now'],
    [{ online: false, lastSeenAt: null }, 'Never signed in here'],
    [{ lastSeenAt: '2026-03-02T11:45:20Z' }, 'Last active 15 min ago'],
    [{ lastSeenAt: '2026-03-02T09:10:00Z' }, 'Last active 3h ago'],
  ])('%j → %s', (member, text) => expect(lastActiveText(member, now)).toBe(text));

  it('gives the date a day or more later', () => {
    expect(lastActiveText({ lastSeenAt: '2026-02-20T09:00:00Z' }, now)).toMatch(/^Last active \S/);
  });
});

it('offers only towns outside the counter’s own county', () => {
  const towns = [
    { id: 'a', regionId: 'nairobi' },
    { id: 'b', regionId: 'kiambu' },
  ];
  expect(townsOutside(towns, 'nairobi').map((t) => t.id)).toEqual(['b']);
});
