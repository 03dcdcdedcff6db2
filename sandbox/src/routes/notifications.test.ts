import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { personas } from '../seed/personas';
import { helpArticles, seededNotices } from '../seed/scenarios/notifications-support-chat';
import { startHarness, type Harness } from '../test/harness';

let h: Harness;
let owner: string;
let staff: string;

const ownerNotices = seededNotices.kioskOwner!;
const ownerUnread = ownerNotices.filter((n) => !n.read).length;

beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h.close());

const list = (query = '', token = owner) => h.call('GET', `/notifications${query}`, { token });

describe('notifications', () => {
  beforeEach(async () => {
    await h.call('POST', '/_sandbox/reset');
    owner = (await h.login(personas.kioskOwner)).tokens.accessToken;
    staff = (await h.login(personas.kioskStaff)).tokens.accessToken;
  });

  it('lists newest first with the unread count beside the page', async () => {
    const all = await list('?page=1&limit=3');
    expect(all.status).toBe(200);
    expect(all.body.unreadCount).toBe(ownerUnread);
    expect(all.body.meta.pagination.total).toBe(ownerNotices.length);
    expect(all.body.data.map((n: { title: string }) => n.title)).toEqual(
      ownerNotices.slice(0, 3).map((n) => n.title),
    );
    expect(all.body.data[1]).toMatchObject({
      type: 'kiosk',
      referenceType: 'shop_chat',
      readAt: null,
    });

    const unread = await list('?page=1&limit=20&unread=true');
    expect(unread.body.data).toHaveLength(ownerUnread);
    expect(unread.body.meta.pagination.total).toBe(ownerUnread);
  });

  it('reads one, refuses another user’s, and reads all', async () => {
    const [first] = (await list('?unread=true')).body.data;
    const read = await h.call('POST', `/notifications/${first.id}/read`, { token: owner });
    expect(read.body.data.readAt).not.toBeNull();
    // Reading again keeps the first read time.
    const again = await h.call('POST', `/notifications/${first.id}/read`, { token: owner });
    expect(again.body.data.readAt).toBe(read.body.data.readAt);
    expect((await list()).body.unreadCount).toBe(ownerUnread - 1);

    expect((await h.call('POST', `/notifications/${first.id}/read`, { token: staff })).status).toBe(
      404,
    );
    expect((await h.call('DELETE', `/notifications/${first.id}`, { token: staff })).status).toBe(
      404,
    );

    await h.call('POST', '/notifications/read-all', { token: owner });
    expect((await list()).body.unreadCount).toBe(0);
  });

  it('deletes one, then the read ones only, and asks for a scope', async () => {
    const [first] = (await list()).body.data;
    expect((await h.call('DELETE', `/notifications/${first.id}`, { token: owner })).status).toBe(
      204,
    );
    expect((await list()).body.meta.pagination.total).toBe(ownerNotices.length - 1);

    const cleared = await h.call('DELETE', '/notifications?scope=read', { token: owner });
    expect(cleared.body.data).toEqual({
      deleted: ownerNotices.filter((n) => n.read).length,
      unreadCount: ownerUnread - 1,
    });
    const left = (await list()).body.data;
    expect(left.every((n: { readAt: string | null }) => n.readAt === null)).toBe(true);

    expect((await h.call('DELETE', '/notifications', { token: owner })).status).toBe(422);
  });

  it('shows a notice meant for one role only to that role', async () => {
    const asConsumer = (await h.login(personas.twoRoles)).tokens.accessToken;
    const titles = (await list('', asConsumer)).body.data.map((n: { title: string }) => n.title);
    expect(titles).toEqual(['You earned 5 points']);
  });

  it('adds a notice through the test control', async () => {
    const added = await h.call('POST', '/_sandbox/notifications', {
      body: {
        phone: '0700000001',
        title: 'Till update',
        body: 'Line one\nLine two',
        type: 'system',
      },
    });
    expect(added.status).toBe(201);
    const page = await list('?limit=1');
    expect(page.body.unreadCount).toBe(ownerUnread + 1);
    expect(page.body.data[0]).toMatchObject({ title: 'Till update', body: 'Line one\nLine two' });

    const unknown = await h.call('POST', '/_sandbox/notifications', {
      body: { phone: '+254799999999', title: 'x' },
    });
    expect(unknown.status).toBe(404);
  });
});

describe('help centre', () => {
  const matching = (text: string) =>
    helpArticles.filter((a) => `${a.title}\n${a.body}`.toLowerCase().includes(text.toLowerCase()))
      .length;

  it('lists every article in order without a search', async () => {
    const all = await h.call('GET', '/support/docs');
    expect(all.body.data.map((a: { slug: string }) => a.slug)).toEqual(
      helpArticles.map((a) => a.slug),
    );
  });

  it.each(['PIN', 'm-pesa', 'Offline sales', '%', '_'])(
    'search "%s" finds the articles that hold it, wildcards taken literally',
    async (search) => {
      const found = await h.call('GET', `/support/docs?search=${encodeURIComponent(search)}`);
      expect(found.body.data).toHaveLength(matching(search));
    },
  );
});
