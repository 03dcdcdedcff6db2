import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { organisations, personas } from '../seed/personas';
import { CURRENT_AGREEMENT_VERSION } from '../seed/scenarios/kiosk-home';
import { SLA_VERSION, standingIds } from '../seed/scenarios/counter-standing';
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

describe('terms an owner accepts', () => {
  it.each([
    {
      terms: 'the retailer agreement',
      accept: '/kiosk/agreement/accept',
      current: CURRENT_AGREEMENT_VERSION,
      read: async () => (await h.call('GET', '/kiosk/agreement', { token: owner })).body.data,
    },
    {
      terms: 'the controlled-goods obligations',
      accept: '/kiosk/compliance/sla/accept',
      current: SLA_VERSION,
      read: async () => (await h.call('GET', '/kiosk/compliance', { token: owner })).body.data.sla,
    },
  ])('lets only an owner accept $terms, and only the current version', async (t) => {
    const staff = (await h.login(personas.kioskStaff)).tokens.accessToken;
    const accept = (token: string, version: string) =>
      h.call('POST', t.accept, { token, body: { version } });
    expect((await accept(staff, t.current)).status).toBe(403);
    expect((await accept(owner, '2025.2')).status).toBe(422);
    expect((await accept(owner, t.current)).status).toBe(200);
    // A second acceptance of the same version keeps the first.
    expect((await accept(owner, t.current)).status).toBe(200);
    expect(await t.read()).toMatchObject({ accepted: true });
  });
});

describe('promo tokens', () => {
  it('activates the batch once, pays the cashback, and answers a replay with the first redemption', async () => {
    const before = (await h.call('GET', '/wallets/me', { token: owner })).body.data.available;
    const key = { 'Idempotency-Key': 'tok-1' };
    const first = await h.call('POST', '/kiosk/tokens/redeem', {
      token: owner,
      headers: key,
      body: { code: standingIds.token.toLowerCase() },
    });
    expect(first.status).toBe(200);
    expect(first.body.data).toMatchObject({
      kioskAmount: 120,
      inventoryBatch: {
        product: { name: 'Dhahabu Cooking Oil 1L' },
        unitsTotal: 12,
        pointsPool: 60,
      },
    });
    const replay = await h.call('POST', '/kiosk/tokens/redeem', {
      token: owner,
      headers: key,
      body: { code: standingIds.token.toLowerCase() },
    });
    expect(replay.body.data.inventoryBatch.id).toBe(first.body.data.inventoryBatch.id);
    const again = await h.call('POST', '/kiosk/tokens/redeem', {
      token: owner,
      headers: { 'Idempotency-Key': 'tok-2' },
      body: { code: standingIds.token },
    });
    expect(again.status).toBe(409);
    const after = (await h.call('GET', '/wallets/me', { token: owner })).body.data.available;
    expect(after).toBeCloseTo(before + 120);
    expect(
      (
        await h.call('POST', '/kiosk/tokens/redeem', {
          token: owner,
          body: { code: 'NOPE-NOPE-NOPE' },
        })
      ).status,
    ).toBe(404);
  });
});

describe('agent visits', () => {
  it('lists a visit the agent started until the shop answers it once', async () => {
    const started = await h.call('POST', '/_sandbox/campaign-visits', {
      body: { orgId: organisations.aminasDuka.id, campaignId: 'cmp-usafi-soap', agentCode: 'AG-7' },
    });
    expect(started.status).toBe(200);
    const list = (await h.call('GET', '/kiosk/campaign-visits', { token: owner })).body.data;
    expect(list.map((v: { id: string }) => v.id)).toEqual([
      started.body.data.id,
      standingIds.visit,
    ]);
    const answer = await h.call('POST', `/kiosk/campaign-visits/${standingIds.visit}/confirm`, {
      token: owner,
      body: { response: 'wrong_retailer', note: 'They meant the shop next door' },
    });
    expect(answer.status).toBe(200);
    const twice = await h.call('POST', `/kiosk/campaign-visits/${standingIds.visit}/confirm`, {
      token: owner,
      body: { response: 'confirmed' },
    });
    expect(twice.status).toBe(409);
    const bad = await h.call('POST', `/kiosk/campaign-visits/${started.body.data.id}/confirm`, {
      token: owner,
      body: { response: 'maybe' },
    });
    expect(bad.status).toBe(422);
  });
});

describe('licences', () => {
  it('sends a licence for checking, lists it on the checklist, and corrects it after a rejection', async () => {
    const sent = await h.call('POST', '/kiosk/compliance/licenses', {
      token: owner,
      body: {
        licenseTypeId: 'lt-fire',
        licenseNumber: 'FIRE-22',
        holderName: "Amina's Duka",
        validTo: '2027-01-31',
        images: ['/v1/media/abc.jpg'],
      },
    });
    expect(sent.status).toBe(200);
    await h.call('POST', `/_sandbox/kiosk/licenses/${sent.body.data.id}/review`, {
      body: { status: 'rejected', reason: 'The photo is blurred.' },
    });
    const pack = (await h.call('GET', '/kiosk/compliance', { token: owner })).body.data;
    const fire = pack.checklist.find(
      (e: { licenseType: { id: string } }) => e.licenseType.id === 'lt-fire',
    );
    expect(fire.license).toMatchObject({
      status: 'rejected',
      rejectionReason: 'The photo is blurred.',
    });
    expect(pack.sla).toMatchObject({ accepted: false });

    const fixed = await h.call('PATCH', `/kiosk/compliance/licenses/${sent.body.data.id}`, {
      token: owner,
      body: {
        licenseNumber: 'FIRE-22',
        holderName: "Amina's Duka",
        validTo: '2027-01-31',
        images: ['/v1/media/b.jpg'],
      },
    });
    expect(fixed.body.data).toMatchObject({ status: 'pending', rejectionReason: null });
    const verified = await h.call(
      'PATCH',
      `/kiosk/compliance/licenses/${standingIds.tradeLicence}`,
      {
        token: owner,
        body: { licenseNumber: 'X', holderName: 'Y', images: ['/v1/media/c.jpg'] },
      },
    );
    expect(verified.status).toBe(409);
    const noExpiry = await h.call('POST', '/kiosk/compliance/licenses', {
      token: owner,
      body: {
        licenseTypeId: 'lt-fire',
        licenseNumber: 'F',
        holderName: 'A',
        images: ['/v1/media/a.jpg'],
      },
    });
    expect(noExpiry.status).toBe(422);
  });
});
