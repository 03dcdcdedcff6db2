import {
  clampCoverTime,
  clipAllowed,
  clipLabel,
  defaultCoverTime,
  limitsOf,
  productLabel,
  timeLeft,
} from './status-post-rules';

describe('status posts', () => {
  const now = new Date('2026-03-02T08:00:00Z');
  const inMinutes = (m: number) => new Date(now.getTime() + m * 60_000).toISOString();

  it.each([
    [30, '1h left'],
    [150, '2h left'],
    [50 * 60, '2d left'],
    [24 * 60, '1d left'],
    [0, 'gone'],
    [-10, 'gone'],
  ])('a post expiring in %i minutes shows %s', (minutes, text) => {
    expect(timeLeft(inMinutes(minutes), now)).toBe(text);
  });

  it.each([
    [10.4, true],
    [10.5, true],
    [10.6, false],
    [null, true], // unknown length: the platform checks it
  ])('a clip of %s s under a 10-second limit is allowed: %s', (length, allowed) => {
    expect(clipAllowed(length, 10)).toBe(allowed);
  });

  it.each([
    [0.8, 0.2],
    [4, 0.3],
    [null, 0.1],
    [0, 0.1],
  ])('a clip of %s s gets its default cover at %s s', (length, t) => {
    expect(defaultCoverTime(length)).toBeCloseTo(t);
  });

  it.each([
    [5, 4, 3.95],
    [-1, 4, 0],
    [2, 4, 2],
  ])('a chosen cover of %s s on a %s s clip is %s s', (t, length, clamped) => {
    expect(clampCoverTime(t, length)).toBeCloseTo(clamped);
  });

  it.each([
    [400, '0:01'],
    [10_400, '0:10'],
    [75_000, '1:15'],
  ])('writes a %i ms clip as %s', (ms, label) => {
    expect(clipLabel(ms)).toBe(label);
  });

  it('takes the platform’s limits, with defaults for the missing ones', () => {
    expect(limitsOf({ maxLive: 5 })).toEqual({
      maxLive: 5,
      maxVideoSeconds: 10,
      maxPerProduct: 2,
      ttlDays: 7,
    });
  });

  it.each([
    [{ stock: 4, statusCount: 0 }, 'Sugar · KES 150'],
    [{ stock: 0, statusCount: 1 }, 'Sugar · KES 150 · out of stock · 1/2 posts'],
    [{ stock: 4, statusCount: 2 }, 'Sugar · KES 150 · 2/2 posts up'],
  ])('labels a product %j as %s', (change, label) => {
    expect(productLabel({ id: 'p', name: 'Sugar', ...change }, 'KES 150', 2)).toBe(label);
  });
});
