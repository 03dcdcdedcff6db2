import {
  dayKey,
  formatDate,
  formatDateTime,
  formatLongDay,
  formatShortDay,
  formatTime,
} from './date-time';
import { clipLength, postedAgo, shortAge, timeLeft } from './relative-time';

describe('formatDateTime', () => {
  it('writes the medium date and short time of en-KE in the device time zone', () => {
    const local = new Date(2025, 2, 12, 14, 5);
    expect(formatDateTime(local)).toBe('12 Mar 2025, 14:05');
    expect(formatDateTime(local.toISOString())).toBe('12 Mar 2025, 14:05');
  });

  it.each([[null], [undefined], [''], ['not a date']])('gives "—" for %j', (value) => {
    expect(formatDateTime(value)).toBe('—');
  });
});

describe('other date forms', () => {
  it.each([
    ['2025-03-12T23:30:00+03:00', '2025-03-12'],
    ['2025-03-12', '2025-03-12'],
    // Anything but a leading date text is taken in UTC.
    [Date.UTC(2025, 2, 12, 23, 30), '2025-03-12'],
    [new Date(Date.UTC(2025, 0, 1, 0, 0)), '2025-01-01'],
  ])('day key of %j is %s', (value, expected) => {
    expect(dayKey(value)).toBe(expected);
  });

  it('writes long and short days from the day key as a local date', () => {
    // 12 March 2025 was a Wednesday, whatever the time zone of the device.
    expect(formatLongDay('2025-03-12T23:30:00+03:00')).toMatch(/Wednesday/);
    expect(formatLongDay('2025-03-12')).toMatch(/12/);
    expect(formatShortDay('2025-03-12')).toMatch(/Wed\b/);
    expect(formatShortDay('2025-03-12')).not.toMatch(/Wednesday/);
  });

  it.each([
    ['time', formatTime],
    ['date', formatDate],
    ['day key', dayKey],
    ['long day', formatLongDay],
    ['short day', formatShortDay],
  ])('%s gives the fallback for absent, empty or impossible values', (_form, format) => {
    for (const value of [null, undefined, '', 'soon']) {
      expect(format(value)).toBe('');
      expect(format(value, '—')).toBe('—');
    }
  });

  it('gives the fallback for an impossible day rather than rolling over', () => {
    expect(formatLongDay('2025-02-30', 'n/a')).toBe('n/a');
  });
});

describe('relative times', () => {
  const now = Date.UTC(2025, 2, 12, 12, 0, 0);
  const ago = (ms: number) => new Date(now - ms).toISOString();
  const s = 1000;
  const m = 60 * s;
  const h = 60 * m;
  const d = 24 * h;

  it.each([
    [59 * s, 'now', '1m ago'],
    // A clock running behind the server counts as no age at all.
    [-5 * m, 'now', '1m ago'],
    [5 * m, '5m', '5m ago'],
    [59 * m + 59 * s, '59m', '59m ago'],
    [3 * h, '3h', '3h ago'],
    [23 * h + 59 * m, '23h', '23h ago'],
    [2 * d + 5 * h, '2d', '2d ago'],
  ])('age %d ms: short age %s, posted %s', (age, short, posted) => {
    expect(shortAge(ago(age), now)).toBe(short);
    expect(postedAgo(ago(age), now)).toBe(posted);
  });

  it.each([
    [-1, 'Gone'],
    [0, 'Gone'],
    [20 * s, '1 min left'],
    [12 * m + 30 * s, '12 min left'],
    [h, '1h left'],
    [47 * h + 59 * m, '47h left'],
    [48 * h, '2 days left'],
    [5 * d + 23 * h, '5 days left'],
  ])('time left for %d ms is %s', (left, expected) => {
    expect(timeLeft(now + left, now)).toBe(expected);
  });

  it.each([
    [undefined, undefined],
    [0, undefined],
    [-300, undefined],
    [200, '0:01'],
    [59_400, '0:59'],
    [59_600, '1:00'],
    [125_000, '2:05'],
  ])('clip length of %j is %j', (ms, expected) => {
    expect(clipLength(ms)).toBe(expected);
  });

  it('gives the fallback for a value that is not a date', () => {
    expect(shortAge('later', now)).toBe('');
    expect(postedAgo(null, now, '—')).toBe('—');
    expect(timeLeft(undefined, now)).toBe('');
  });
});
