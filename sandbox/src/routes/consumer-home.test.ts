import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { personas } from '../seed/personas';
import { consumerItems, cynthiasHome, statusPostIds } from '../seed/scenarios/consumer-home';
import { startHarness, type Harness } from '../test/harness';
import { pointsCard } from './consumer-home';
import { fuzzyMatches } from './consumer-search';

let h: Harness;
let cynthia: string;
let hassan: string;

beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h.close());

beforeEach(async () => {
  await h.call('POST', '/_sandbox/reset');
  cynthia = (await h.login(personas.consumer)).tokens.accessToken;
  hassan = (await h.login(personas.twoRoles)).tokens.accessToken;
});

async function feedPages(token: string, query: string) {
  const pages = [];
  let cursor: string | null = null;
  do {
    const suffix: string = cursor ? `${query ? '&' : '?'}cursor=${cursor}` : '';
    const answer = await h.call('GET', `/consumer/status/feed${query}${suffix}`, { token });
    expect(answer.status).toBe(200);
    pages.push(answer.body.data);
    cursor = answer.body.data.nextCursor;
  } while (cursor);
  return pages;
}

describe('where the customer is', () => {
  it('reports the area on the profile and moves it to another area or a pin', async () => {
    const profile = await h.call('GET', '/consumer/profile', { token: cynthia });
    expect(profile.body.data.neighborhood).toMatchObject({ id: cynthiasHome.neighborhoodId });
    expect(profile.body.data.causesSupported).toBe(cynthiasHome.causesSupported);

    const moved = await h.call('PATCH', '/consumer/profile', {
      token: hassan,
      body: { lat: -1.2679, lng: 36.8101 },
    });
    expect(moved.status).toBe(200);
    expect(moved.body.data).toMatchObject({
      neighborhood: { id: 'nb-westlands' },
      locationLabel: 'Near Westlands',
      lat: -1.2679,
    });
    const area = await h.call('PATCH', '/consumer/profile', {
      token: hassan,
      body: { neighborhoodId: 'nb-karen' },
    });
    expect(area.body.data).toMatchObject({ neighborhood: { id: 'nb-karen' }, lat: null });
  });

  it.each([
    [{ neighborhoodId: 'nb-atlantis' }, 'That area is not on Tawindo.'],
    [{ lat: 95, lng: 36.8 }, 'lat must be between -90 and 90 and lng between -180 and 180.'],
    [{ lat: -1.29 }, 'lat must be between -90 and 90 and lng between -180 and 180.'],
  ])('refuses %j', async (body, message) => {
    const answer = await h.call('PATCH', '/consumer/profile', { token: hassan, body });
    expect(answer.status).toBe(422);
    expect(answer.body.errors).toEqual([message]);
  });

  it('resolves a position to the nearest area, or to nothing far from any', async () => {
    const near = await h.call('GET', '/geo/resolve?lat=-1.2907&lng=36.7851', { token: cynthia });
    expect(near.body.data).toMatchObject({ neighborhoodId: 'nb-kilimani', name: 'Kilimani' });
    const far = await h.call('GET', '/geo/resolve?lat=-4.04&lng=39.66', { token: cynthia });
    expect(far.body.data).toEqual({ neighborhoodId: null, name: null, label: null });
    const bad = await h.call('GET', '/geo/resolve?lat=x&lng=1', { token: cynthia });
    expect(bad.status).toBe(422);
  });
});

describe('hot deals and points', () => {
  it('adds the area’s own hot deals to everyone’s', async () => {
    const everyone = await h.call('GET', '/consumer/hot-deals', { token: cynthia });
    const kilimani = await h.call('GET', '/consumer/hot-deals?neighborhoodId=nb-kilimani', {
      token: cynthia,
    });
    expect(kilimani.body.data.length).toBeGreaterThan(everyone.body.data.length);
    expect(kilimani.body.data[0]).toMatchObject({ kind: 'deal', refId: consumerItems.sugarDeal });
    const deal = await h.call('GET', `/deals/${consumerItems.sugarDeal}`, { token: cynthia });
    expect(deal.body.data).toMatchObject({ price: 280, saving: 40 });
    expect((await h.call('GET', '/deals/nothing-here', { token: cynthia })).status).toBe(404);
  });

  it('puts the balance in a tier with the way to the next', async () => {
    const points = await h.call('GET', '/consumer/points', { token: cynthia });
    const { balance } = points.body.data;
    expect(balance).toBeGreaterThan(0);
    expect(points.body.data.kesValue).toBe(balance / 2);
    expect(pointsCard(1240)).toEqual({
      balance: 1240,
      kesValue: 620,
      tier: { name: 'Silver', color: expect.any(String) },
      nextTier: { name: 'Gold', color: expect.any(String) },
      pointsToNext: 760,
    });
    expect(pointsCard(9000)).toMatchObject({ tier: { name: 'Platinum' }, nextTier: null });
  });
});

describe('inviting a friend', () => {
  it.each([
    [personas.kioskOwner.phone, 'notification'],
    ['0722000111', 'whatsapp'],
    ['+442071234567', 'sms'],
  ])('reaches %s by %s', async (phone, channel) => {
    const answer = await h.call('POST', '/consumer/invites', {
      token: cynthia,
      body: { type: 'deal', refId: consumerItems.sugarDeal, phone },
    });
    expect(answer.status).toBe(201);
    expect(answer.body.data.channel).toBe(channel);
  });

  it('refuses an unknown item, a wrong type and the inviter’s own number', async () => {
    const cases = [
      [{ type: 'deal', refId: consumerItems.safari, phone: '0722000111' }, 422],
      [{ type: 'car', refId: consumerItems.sugarDeal, phone: '0722000111' }, 422],
      [{ type: 'event', refId: consumerItems.safari, phone: personas.consumer.phone }, 422],
    ] as const;
    for (const [body, status] of cases) {
      expect((await h.call('POST', '/consumer/invites', { token: cynthia, body })).status).toBe(
        status,
      );
    }
  });
});

describe('the status feed', () => {
  it('pages the area’s outlets before the platform’s reels and ends without a cursor', async () => {
    const pages = await feedPages(cynthia, '?neighborhoodId=nb-kilimani');
    expect(pages.length).toBeGreaterThan(1);
    const reels = pages.flatMap((p) => p.items);
    const bands = reels.map((r: { band: string }) => r.band);
    expect(bands.indexOf('platform')).toBe(bands.lastIndexOf('local') + 1);
    expect(pages[0].bands).toEqual({
      local: bands.filter((b: string) => b === 'local').length,
      platform: bands.filter((b: string) => b === 'platform').length,
    });
    expect(pages[0].area).toEqual({ id: 'nb-kilimani', name: 'Kilimani' });
    // Karen's bakery is far from Kilimani.
    expect(reels.map((r: { title: string }) => r.title)).not.toContain('Karen Village Bakery');
  });

  it('counts a watched post as seen and a like once per customer', async () => {
    const reel = await h.call('GET', '/kiosks/org-mama-oliech/status', { token: cynthia });
    const before = reel.body.data.items.find((p: { id: string }) => p.id === statusPostIds.pilau);
    const like = () => h.call('POST', `/status/${statusPostIds.pilau}/like`, { token: cynthia });
    expect((await like()).body.data).toEqual({ liked: true, likes: before.likes + 1 });
    expect((await like()).body.data.likes).toBe(before.likes + 1);
    const unlike = await h.call('DELETE', `/status/${statusPostIds.pilau}/like`, {
      token: cynthia,
    });
    expect(unlike.body.data).toEqual({ liked: false, likes: before.likes });

    const unseen = async () => {
      const feed = await h.call('GET', '/consumer/status/feed?neighborhoodId=nb-kilimani', {
        token: cynthia,
      });
      return feed.body.data.items.find((r: { key: string }) => r.key === 'outlet:org-mama-oliech')
        .unseen;
    };
    const start = await unseen();
    await h.call('POST', `/status/${statusPostIds.pilau}/seen`, {
      token: cynthia,
      body: { watched: true },
    });
    expect(await unseen()).toBe(start - 1);
    expect((await h.call('GET', '/status/sp-nothing', { token: cynthia })).status).toBe(404);
  });
});

describe('search', () => {
  it.each([
    ['pilau', 'Beef Pilau Plate', true],
    ['pilua', 'Beef Pilau Plate', true],
    ['chargr', 'Fast Phone Charger 25W', true],
    ['suit', 'Box Braids', false],
  ])('"%s" against "%s" matches: %s', (query, text, expected) => {
    expect(fuzzyMatches(query, text)).toBe(expected);
  });

  it('suggests items with their outlet and refuses a one-letter search', async () => {
    const answer = await h.call('GET', '/search/suggest?q=pilau&limit=12', { token: cynthia });
    expect(answer.body.data.suggestions[0]).toMatchObject({
      id: consumerItems.pilau,
      kind: 'shop_item',
      kioskName: 'Mama Oliech Kitchen',
      hasStatus: true,
    });
    expect((await h.call('GET', '/search/suggest?q=p', { token: cynthia })).status).toBe(422);
    const statuses = await h.call('GET', '/search/statuses?q=pilau&limit=24', { token: cynthia });
    expect(statuses.body.data.total).toBeGreaterThan(0);
    expect(statuses.body.data.items[0].proximity.distanceKm).toBeLessThan(1);
  });
});
