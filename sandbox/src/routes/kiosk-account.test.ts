import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { DEMO_PIN, organisations, personas } from '../seed/personas';
import { startHarness, type Harness } from '../test/harness';

let h: Harness;
let owner: string;

beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h.close());

beforeEach(async () => {
  await h.call('POST', '/_sandbox/reset');
  owner = (await h.login(personas.kioskOwner)).tokens.accessToken;
});

describe('retailer team', () => {
  it('adds a user by username with the owner PIN, refusing a wrong PIN and a repeat, and removes them', async () => {
    const wrong = await h.call('POST', '/kiosk/team', {
      token: owner,
      body: { username: 'cynthia', pin: '9999' },
    });
    expect(wrong.status).toBe(422);

    const added = await h.call('POST', '/kiosk/team', {
      token: owner,
      body: { username: 'cynthia', pin: DEMO_PIN },
    });
    expect(added.status).toBe(200);
    expect(added.body.data).toMatchObject({ name: 'Cynthia Mwangi', role: 'sub-admin' });
    const again = await h.call('POST', '/kiosk/team', {
      token: owner,
      body: { username: 'cynthia', pin: DEMO_PIN },
    });
    expect(again.status).toBe(409);

    const team = (await h.call('GET', '/kiosk/team', { token: owner })).body.data;
    expect(team).toContainEqual(
      expect.objectContaining({ username: 'cynthia', role: 'sub-admin' }),
    );

    const removed = await h.call('DELETE', `/kiosk/team/${added.body.data.userRoleId}`, {
      token: owner,
    });
    expect(removed.status).toBe(200);
    const after = (await h.call('GET', '/kiosk/team', { token: owner })).body.data;
    expect(after.some((m: { username: string }) => m.username === 'cynthia')).toBe(false);
  });

  it('keeps staff from managing the team and the owner from being removed', async () => {
    const staff = (await h.login(personas.kioskStaff)).tokens.accessToken;
    const add = await h.call('POST', '/kiosk/team', {
      token: staff,
      body: { username: 'cynthia', pin: DEMO_PIN },
    });
    expect(add.status).toBe(403);
    const removeOwner = await h.call(
      'DELETE',
      `/kiosk/team/${personas.kioskOwner.roles[0].userRoleId}`,
      {
        token: owner,
      },
    );
    expect(removeOwner.status).toBe(404);
  });
});

describe('subscriptions and territory', () => {
  it('buys a town slot from the wallet and adds a town outside the county only', async () => {
    const state = (await h.call('GET', '/kiosk/subscription', { token: owner })).body.data;
    expect(state.territory).toMatchObject({
      used: 0,
      limit: 0,
      county: { id: 'region-nairobi', townCount: 3 },
    });
    const full = await h.call('POST', '/kiosk/subscription/territory', {
      token: owner,
      body: { townId: 'town-thika' },
    });
    expect(full.status).toBe(422);

    const paid = await h.call('POST', '/kiosk/subscription', {
      token: owner,
      body: { planId: 'plan-territory-1', payVia: 'wallet' },
    });
    expect(paid.status).toBe(200);
    const own = await h.call('POST', '/kiosk/subscription/territory', {
      token: owner,
      body: { townId: 'town-kasarani' },
    });
    expect(own.status).toBe(422);
    const added = await h.call('POST', '/kiosk/subscription/territory', {
      token: owner,
      body: { townId: 'town-thika' },
    });
    expect(added.body.data.territory).toMatchObject({
      used: 1,
      limit: 1,
      towns: [{ id: 'town-thika', name: 'Thika' }],
      subscription: { plan: { name: 'One more town', units: 1 } },
    });
    expect(added.body.data.walletBalance).toBe(state.walletBalance - 500);
  });
});

describe('neighbourhood', () => {
  it('moves within the town at once and shows the new area on the counter record', async () => {
    const moved = await h.call('PATCH', '/kiosk/me', {
      token: owner,
      body: { neighborhoodId: 'nb-kilimani' },
    });
    expect(moved.status).toBe(200);
    const me = (await h.call('GET', '/kiosk/me', { token: owner })).body.data;
    expect(me).toMatchObject({ neighborhood: { id: 'nb-kilimani' }, pendingNeighborhood: null });
    expect(me.id).toBe(organisations.aminasDuka.id);
  });
});
