import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { personas } from '../seed/personas';
import { CURRENT_AGREEMENT_VERSION, aminasHome, homeIds } from '../seed/scenarios/kiosk-home';
import { startHarness, type Harness } from '../test/harness';
import { ONLINE_WINDOW_MS } from './kiosk-home';
import { consumerHqProducts } from '../seed/scenarios/consumer-deals';

let h: Harness;
let owner: string;
let staff: string;

beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h.close());

beforeEach(async () => {
  await h.call('POST', '/_sandbox/reset');
  owner = (await h.login(personas.kioskOwner)).tokens.accessToken;
  staff = (await h.login(personas.kioskStaff)).tokens.accessToken;
});

/** Hassan signs in as a consumer first; his counter needs a role switch. */
async function hassansCounter(): Promise<string> {
  const login = await h.login(personas.twoRoles);
  const switched = await h.call('POST', '/me/switch-role', {
    token: login.tokens.accessToken,
    body: { userRoleId: 'role-hassan-owner', refreshToken: login.tokens.refreshToken },
  });
  expect(switched.status).toBe(200);
  return switched.body.data.tokens.accessToken;
}

describe('the counts and strips of the home', () => {
  it.each([
    ['/kiosk/orders?page=1&limit=1&status=pending', aminasHome.pendingOrders],
    ['/kiosk/redemptions?page=1&limit=1&status=pending', aminasHome.pendingRedemptions],
    ['/hq/inventory?page=1&limit=24', aminasHome.partnerProducts + consumerHqProducts],
  ])('%s counts %i in the pagination total, whoever of the team asks', async (path, total) => {
    for (const token of [owner, staff]) {
      const answer = await h.call('GET', path, { token });
      expect(answer.status).toBe(200);
      expect(answer.body.meta.pagination.total).toBe(total);
      expect(answer.body.data.length).toBe(Math.min(total, path.includes('limit=1&') ? 1 : 24));
    }
  });

  it('filters by status and refuses an unknown one', async () => {
    const all = await h.call('GET', '/kiosk/orders?page=1&limit=30', { token: owner });
    expect(all.body.meta.pagination.total).toBeGreaterThan(aminasHome.pendingOrders);
    const bad = await h.call('GET', '/kiosk/orders?status=lost', { token: owner });
    expect(bad.status).toBe(422);
  });

  it('keeps one counter’s orders from another', async () => {
    const hassan = await hassansCounter();
    const answer = await h.call('GET', '/kiosk/orders?page=1&limit=1&status=pending', {
      token: hassan,
    });
    expect(answer.body.meta.pagination.total).toBe(1);
  });

  it('lists every running campaign with its products and the manufacturer when known', async () => {
    const answer = await h.call('GET', '/kiosk/campaigns', { token: owner });
    const campaigns = answer.body.data as Array<{
      manufacturer: { name: string } | null;
      products: Array<{ retailerCashbackPerBatch: number }>;
    }>;
    expect(campaigns.flatMap((c) => c.products)).toHaveLength(aminasHome.promotionProducts);
    expect(campaigns.some((c) => c.manufacturer === null)).toBe(true);
  });

  it('ends a campaign on the day after its end date', async () => {
    const fortnight = 15 * 24 * 60 * 60 * 1000;
    h.advance(fortnight);
    try {
      owner = (await h.login(personas.kioskOwner)).tokens.accessToken;
      const answer = await h.call('GET', '/kiosk/campaigns', { token: owner });
      const ids = answer.body.data.map((c: { id: string }) => c.id);
      expect(ids).not.toContain('cmp-back-to-school');
      expect(ids).toContain(homeIds.campaignOil);
    } finally {
      h.advance(-fortnight);
    }
  });

  it('answers the wallet of the counter to its team and the own wallet to anyone else', async () => {
    for (const token of [owner, staff]) {
      const answer = await h.call('GET', '/wallets/me', { token });
      expect(answer.body.data.available).toBe(aminasHome.walletAvailable);
    }
    const consumer = (await h.login(personas.consumer)).tokens.accessToken;
    expect((await h.call('GET', '/wallets/me', { token: consumer })).body.data.available).toBe(350);
  });

  it('refuses the counter reads to a consumer', async () => {
    const consumer = (await h.login(personas.consumer)).tokens.accessToken;
    for (const path of ['/kiosk/orders', '/kiosk/team', '/kiosk/agreement', '/kiosk/services']) {
      expect((await h.call('GET', path, { token: consumer })).status).toBe(403);
    }
  });
});

describe('team members signed in', () => {
  const online = async (token: string) => {
    const answer = await h.call('GET', '/kiosk/team', { token });
    return Object.fromEntries(
      (answer.body.data as Array<{ userId: string; online: boolean }>).map((m) => [
        m.userId,
        m.online,
      ]),
    );
  };

  it('counts a member online while a live session of theirs was used lately', async () => {
    // Both signed in a moment ago.
    expect(await online(owner)).toEqual({
      [personas.kioskOwner.userId]: true,
      [personas.kioskStaff.userId]: true,
    });
    // Brian leaves the till alone; Amina keeps working.
    h.advance(ONLINE_WINDOW_MS + 60_000);
    expect(await online(owner)).toEqual({
      [personas.kioskOwner.userId]: true,
      [personas.kioskStaff.userId]: false,
    });
    // A request from Brian's session brings him back.
    await h.call('GET', '/kiosk/me', { token: staff });
    expect((await online(owner))[personas.kioskStaff.userId]).toBe(true);
  });

  it('does not count a member whose session was signed out', async () => {
    // Signing in again from the same device replaces Brian's session; then he signs out.
    const brian = await h.login(personas.kioskStaff);
    await h.call('POST', '/auth/logout', { body: { refreshToken: brian.tokens.refreshToken } });
    expect((await online(owner))[personas.kioskStaff.userId]).toBe(false);
  });
});

describe('agreement, clearance and services', () => {
  it('tells an accepted agreement from one that changed since it was accepted', async () => {
    const amina = (await h.call('GET', '/kiosk/agreement', { token: owner })).body.data;
    expect(amina).toMatchObject({
      version: CURRENT_AGREEMENT_VERSION,
      accepted: true,
      acceptedVersion: null,
    });
    const hassan = (await h.call('GET', '/kiosk/agreement', { token: await hassansCounter() })).body
      .data;
    expect(hassan).toMatchObject({ accepted: false, acceptedVersion: '2025.2', acceptedAt: null });
  });

  it('answers the clearance with its hold and blockers', async () => {
    const amina = (await h.call('GET', '/kiosk/compliance', { token: owner })).body.data;
    expect(amina.clearance).toMatchObject({ applies: true, cleared: false, hold: 'controlled' });
    expect(amina.clearance.blockers[0].message).toMatch(/liquor licence/);
    const hassan = (await h.call('GET', '/kiosk/compliance', { token: await hassansCounter() }))
      .body.data;
    expect(hassan.clearance).toMatchObject({ applies: false, cleared: true });
  });

  it('keeps the diary empty while services are off', async () => {
    const services = (await h.call('GET', '/kiosk/services', { token: owner })).body.data;
    expect(services.enabled).toBe(true);
    const diary = (await h.call('GET', '/kiosk/services/diary', { token: owner })).body.data;
    const held = diary.bookings.filter((b: { status: string }) => b.status === 'held');
    expect(held).toHaveLength(aminasHome.heldBookings);

    const hassan = await hassansCounter();
    expect((await h.call('GET', '/kiosk/services', { token: hassan })).body.data.enabled).toBe(
      false,
    );
    expect(
      (await h.call('GET', '/kiosk/services/diary', { token: hassan })).body.data.bookings,
    ).toEqual([]);
  });
});

describe('the shared restock cart', () => {
  const put = (body: unknown, token = owner) =>
    h.call('PUT', '/kiosk/hq-cart/items', { token, body });

  it('sets quantities that the whole team sees, and 0 removes the line', async () => {
    expect((await put({ inventoryId: homeIds.partnerSugar, qty: 1 })).status).toBe(200);
    const raised = await put({ inventoryId: homeIds.partnerSugar, qty: 2 }, staff);
    expect(raised.body.data).toEqual([
      expect.objectContaining({
        qty: 2,
        price: 6200,
        variant: null,
        addedBy: { id: personas.kioskOwner.userId, fullName: personas.kioskOwner.fullName },
      }),
    ]);
    await put({ inventoryId: homeIds.partnerSugar, qty: 0 });
    expect((await h.call('GET', '/kiosk/hq-cart', { token: staff })).body.data).toEqual([]);
  });

  it.each([
    [{ inventoryId: homeIds.partnerTees, qty: 1 }, 422, 'Choose which'],
    [
      { inventoryId: homeIds.partnerTees, variantId: 'hqv-kanga-tee-pack-l', qty: 1 },
      422,
      'out of stock',
    ],
    [
      { inventoryId: homeIds.partnerTees, variantId: homeIds.partnerTeesMedium, qty: 5 },
      422,
      'Only 4 left',
    ],
    [
      { inventoryId: homeIds.partnerSugar, variantId: homeIds.partnerTeesMedium, qty: 1 },
      422,
      'one form',
    ],
    [{ inventoryId: homeIds.partnerSugar, qty: 1.5 }, 422, 'whole number'],
    [{ inventoryId: 'hq-nothing', qty: 1 }, 404, 'not on sale'],
  ])('refuses %j with %i', async (body, status, message) => {
    const answer = await put(body);
    expect(answer.status).toBe(status);
    expect(answer.body.detail).toContain(message);
  });

  it('takes a variant within what is left, labelled by its options', async () => {
    const answer = await put({
      inventoryId: homeIds.partnerTees,
      variantId: homeIds.partnerTeesMedium,
      qty: 4,
    });
    expect(answer.body.data[0]).toMatchObject({
      qty: 4,
      variant: { id: homeIds.partnerTeesMedium },
      variantLabel: 'M',
    });
  });
});
