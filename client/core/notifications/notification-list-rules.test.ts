import {
  offersClear,
  olderCount,
  shownNotifications,
  typeMark,
  withSeen,
} from './notification-list-rules';
import type { AppNotification } from './notifications-api';

function note(id: string, createdAt: string, readAt: string | null = null): AppNotification {
  return { id, title: id, body: '', type: 'system', readAt, createdAt };
}

const a = note('a', '2026-03-01T08:00:00Z');
const b = note('b', '2026-03-01T09:00:00Z');
const c = note('c', '2026-03-01T10:00:00Z');

describe('shownNotifications', () => {
  it('keeps an item read during the visit in place after the unread answer drops it', () => {
    const seen = withSeen(new Map(), [a, b, c]);
    const readB = { ...b, readAt: '2026-03-01T11:00:00Z' };
    const afterRead = withSeen(seen, [a, readB, c]);
    // The next unread answer no longer holds b.
    const shown = shownNotifications('unread', [a, c], afterRead, new Set());
    expect(shown.map((n) => [n.id, n.readAt])).toEqual([
      ['c', null],
      ['b', '2026-03-01T11:00:00Z'],
      ['a', null],
    ]);
  });

  it('in the all mode lists only the current answer; dismissed items never show', () => {
    const seen = withSeen(new Map(), [a, b]);
    expect(shownNotifications('all', [c, a], seen, new Set(['a'])).map((n) => n.id)).toEqual(['c']);
    expect(shownNotifications('unread', [c], seen, new Set(['b'])).map((n) => n.id)).toEqual([
      'c',
      'a',
    ]);
  });
});

describe('screen buttons and marks', () => {
  it.each([
    ['unread mode, nothing read', 'unread', [a, b], false],
    ['unread mode, one read', 'unread', [a, { ...b, readAt: 'x' }], true],
    ['all mode, nothing read', 'all', [a], true],
  ] as const)('Clear offered: %s', (_case, mode, shown, offered) => {
    expect(offersClear(mode, [...shown])).toBe(offered);
  });

  it.each([
    [25, 20, 5],
    [20, 20, 0],
    [undefined, 20, 0],
    [3, 5, 0],
  ])('total %s with %i shown leaves %i older', (total, shown, older) => {
    expect(olderCount(total, shown)).toBe(older);
  });

  it.each([
    ['support', '🛟'],
    ['token_batch', '🎫'],
    ['constructor', null],
    ['something_new', null],
    [null, null],
  ])('type %s has mark %s', (type, mark) => {
    expect(typeMark(type)).toBe(mark);
  });
});
