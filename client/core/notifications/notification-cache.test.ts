import { QueryClient } from '@tanstack/react-query';
import {
  pageAllRead,
  pageWithRead,
  pageWithout,
  pageWithoutRead,
  updateEveryAnswer,
} from './notification-cache';
import type { AppNotification, NotificationPage } from './notifications-api';

const NOW = '2026-03-02T10:00:00.000Z';

function note(id: string, readAt: string | null = null): AppNotification {
  return { id, title: id, body: '', type: 'system', readAt, createdAt: '2026-03-01T08:00:00Z' };
}

function answer(
  items: AppNotification[],
  unreadCount: number,
  total = items.length,
): NotificationPage {
  return { data: items, unreadCount, meta: { pagination: { total } } };
}

describe('optimistic changes of a notifications answer', () => {
  it('marks an unread item read and lowers the count, never below 0', () => {
    const page = pageWithRead(answer([note('a'), note('b')], 2), note('a'), NOW);
    expect(page.data.map((n) => n.readAt)).toEqual([NOW, null]);
    expect(page.unreadCount).toBe(1);
    expect(pageWithRead(answer([note('a')], 0), note('a'), NOW).unreadCount).toBe(0);
  });

  it('lowers the count of an answer that does not hold the item (the bell sees only page 1)', () => {
    expect(pageWithRead(answer([note('x')], 30), note('far'), NOW).unreadCount).toBe(29);
  });

  it('leaves an answer alone that already holds the item as read', () => {
    const page = answer([note('a', '2026-03-01T09:00:00Z')], 4);
    expect(pageWithRead(page, note('a'), NOW)).toBe(page);
  });

  it.each([
    ['unread item in the answer', answer([note('a'), note('b')], 2, 9), note('a'), 1, 8, ['b']],
    [
      'read item in the answer',
      answer([note('a', NOW), note('b')], 1, 9),
      note('a', NOW),
      1,
      8,
      ['b'],
    ],
    // Absent from this answer: its rows and total stay, only the unread count follows.
    ['unread item elsewhere', answer([note('b')], 2, 9), note('a'), 1, 9, ['b']],
  ])('dismissing an %s', (_case, page, item, unread, total, ids) => {
    const next = pageWithout(page, item);
    expect(next.data.map((n) => n.id)).toEqual(ids);
    expect(next.unreadCount).toBe(unread);
    expect(next.meta?.pagination?.total).toBe(total);
  });

  it('marks everything read, keeping earlier read times', () => {
    const page = pageAllRead(answer([note('a'), note('b', '2026-01-01T00:00:00Z')], 1), NOW);
    expect(page.unreadCount).toBe(0);
    expect(page.data.map((n) => n.readAt)).toEqual([NOW, '2026-01-01T00:00:00Z']);
  });

  it('drops read items after clearing and lowers the total by as many', () => {
    const page = pageWithoutRead(answer([note('a'), note('b', NOW), note('c', NOW)], 1, 40));
    expect(page.data.map((n) => n.id)).toEqual(['a']);
    expect(page.meta?.pagination?.total).toBe(38);
  });
});

describe('updateEveryAnswer', () => {
  it('changes the bell answer and every list answer, and nothing outside notifications', () => {
    const client = new QueryClient();
    client.setQueryData(['notifications'], answer([note('a')], 3));
    client.setQueryData(
      ['notifications', 'list', 'unread', 20, { page: 1 }],
      answer([note('a')], 3),
    );
    client.setQueryData(['notifications', 'list', 'all', 40, { page: 1 }], answer([note('a')], 3));
    client.setQueryData(['teamchat', 'mine'], [{ id: 'a' }]);

    updateEveryAnswer(client, (page) => pageWithRead(page, note('a'), NOW));

    const counts = client
      .getQueriesData<NotificationPage>({ queryKey: ['notifications'] })
      .map(([, page]) => page?.unreadCount);
    expect(counts).toEqual([2, 2, 2]);
    expect(client.getQueryData(['teamchat', 'mine'])).toEqual([{ id: 'a' }]);
  });
});
