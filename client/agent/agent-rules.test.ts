import { describe, expect, it } from 'vitest';
import {
  activeJobs,
  agentPlaceFor,
  agentTabs,
  dueWhen,
  flatDistanceM,
  handoverMinimumAge,
  loadPercent,
  shouldSendPosition,
  shownTab,
} from './agent-rules';

describe('tabs', () => {
  it.each([
    [['delivery'], false, ['home', 'active', 'earnings', 'grow']],
    [['sales'], false, ['tasks', 'earnings', 'grow']],
    [['delivery'], true, ['home', 'active', 'tasks', 'earnings', 'grow']],
    [['lead'], false, ['tasks', 'earnings', 'grow', 'team']],
  ])('%j (tasks waiting: %s) gives %j', (functions, hasTasks, tabs) => {
    expect(agentTabs(functions, hasTasks)).toEqual(tabs);
  });

  it('keeps the chosen tab while it exists, else opens Home or Grow', () => {
    expect(shownTab('active', ['home', 'active', 'grow'])).toBe('active');
    expect(shownTab('active', ['tasks', 'earnings', 'grow'])).toBe('grow');
    expect(shownTab(null, ['home', 'active', 'grow'])).toBe('home');
  });
});

describe('notification routing', () => {
  it.each([
    [{ referenceType: 'campaign_poll_item' }, ['sales'], { tab: 'grow', mode: 'polls' }],
    [{ referenceType: 'kiosk' }, ['sales'], { tab: 'grow', mode: 'retailers' }],
    [{ referenceType: 'parcel_assignment' }, ['delivery'], { tab: 'home' }],
    // Nothing for an agent who does not deliver.
    [{ referenceType: 'parcel_assignment' }, ['sales'], null],
    [{ referenceType: 'deal_order', type: 'wallet' }, ['sales'], null],
    [{ referenceType: 'agent_promotion', type: 'wallet' }, ['lead'], { tab: 'earnings' }],
    [{ referenceType: 'agent_promotion', type: 'team' }, ['lead'], { tab: 'team' }],
    [{ referenceType: 'agent_promotion' }, ['delivery'], { tab: 'grow' }],
    [{ type: 'wallet' }, ['sales'], { tab: 'earnings' }],
    [{ type: 'onboarding' }, ['sales'], { tab: 'grow' }],
    [{ type: 'onboarding' }, ['delivery'], { tab: 'home' }],
    [{ type: 'support' }, ['delivery'], { sub: 'support' }],
    [{ type: 'promo' }, ['delivery'], null],
  ])('%j for %j goes to %j', (notification, functions, place) => {
    expect(agentPlaceFor(notification, functions)).toEqual(place);
  });
});

describe('position send rule', () => {
  const start = { lat: -1.3, lng: 36.8 };
  /** `m` metres east of the start, at its latitude. */
  const east = (m: number) => ({
    lat: start.lat,
    lng: start.lng + m / (111_320 * Math.cos((start.lat * Math.PI) / 180)),
  });

  it('measures east-west metres with the cosine of the latitude in radians', () => {
    expect(flatDistanceM(start, east(100))).toBeCloseTo(100, 6);
    expect(flatDistanceM(start, { lat: start.lat + 0.001, lng: start.lng })).toBeCloseTo(111.32, 6);
  });

  it.each([
    ['100 m after 30 s', east(100), 30_000, false],
    ['the same 100 m after 61 s', east(100), 61_000, true],
    ['200 m at once', east(200), 1_000, true],
    ['149 m after 59 s', east(149), 59_000, false],
  ])('%s: sent %s', (_case, point, after, sent) => {
    expect(shouldSendPosition({ point: start, at: 0 }, point, after)).toBe(sent);
  });

  it('sends the first position', () => {
    expect(shouldSendPosition(null, start, 0)).toBe(true);
  });
});

describe('ID due date', () => {
  const now = Date.parse('2026-03-02T08:00:00Z');
  it.each([
    ['2026-03-04T08:00:00Z', 'in 2 days'],
    ['2026-03-03T20:00:00Z', 'in 2 days'],
    ['2026-03-03T07:00:00Z', 'tomorrow'],
    ['2026-03-02T08:00:00Z', 'today'],
    ['2026-02-20T08:00:00Z', 'today'],
  ])('due %s reads "%s"', (dueAt, text) => {
    expect(dueWhen(dueAt, now)).toBe(text);
  });
});

describe('jobs at work', () => {
  it('puts carried jobs first, parcel, outlet, deal, partner within a stage, and drops finished runs', () => {
    const jobs = activeJobs({
      parcels: [{ type: 'pickup' }, { type: 'delivery' }],
      outletRuns: [{ status: 'ready' }, { status: 'completed' }],
      dealRuns: [{ status: 'dispatched' }, { status: 'delivered' }],
      partner: [{ pickedUpAt: null }, { pickedUpAt: '2026-03-02T08:00:00Z' }],
    });
    expect(jobs.map((j) => `${j.stage}:${j.kind}`)).toEqual([
      '0:parcel',
      '0:deal',
      '0:partner',
      '1:parcel',
      '1:outlet',
      '1:partner',
    ]);
  });
});

describe('age at hand-over', () => {
  const catalogue = [
    { id: 'age-18', stage: 'handover', minimumAge: 18 },
    { id: 'age-21', stage: 'handover', minimumAge: 21 },
    { id: 'rx', stage: 'checkout', minimumAge: 25 },
    { id: 'id', stage: 'handover', minimumAge: null },
  ];
  it.each([
    [[['age-18'], ['age-21', 'id']], 21],
    // Checkout rules are not asked at the door.
    [[['rx']], 0],
    [[[], null], 0],
  ])('items %j ask %s', (ids, age) => {
    expect(handoverMinimumAge(ids, catalogue)).toBe(age);
  });

  it('waits for the requirements before deciding an item with some is not age-limited', () => {
    expect(handoverMinimumAge([['age-18']], undefined)).toBeNull();
    expect(handoverMinimumAge([[]], undefined)).toBe(0);
  });

  it.each([
    [10, 25, 40],
    [30, 25, 100],
    [5, null, 0],
  ])('load %s of %s kg fills %s%%', (load, max, percent) => {
    expect(loadPercent(load, max)).toBe(percent);
  });
});
