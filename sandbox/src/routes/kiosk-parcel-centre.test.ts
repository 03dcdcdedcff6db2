import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { personas } from '../seed/personas';
import { parcelCentreIds } from '../seed/scenarios/parcel-centre';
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

describe('parcel centre', () => {
  it('releases a waiting parcel only with its pickup PIN and the ID asked for', async () => {
    const inbound = (await h.call('GET', '/kiosk/parcels/inbound', { token: owner })).body.data;
    const parcel = inbound.find(
      (p: { trackingCode: string }) => p.trackingCode === parcelCentreIds.waiting,
    );
    expect(parcel).toMatchObject({ receiverName: 'Peter Mwangi', status: 'at_kiosk' });
    const need = (
      await h.call('GET', `/kiosk/parcels/${parcel.id}/receiver-identity`, { token: owner })
    ).body.data;
    expect(need.needs).toBe('record');

    const wrong = await h.call('POST', `/kiosk/parcels/${parcel.id}/release`, {
      token: owner,
      body: { pin: '0000', idNumber: '12345678', idName: 'Peter Mwangi' },
    });
    expect(wrong.status).toBe(422);
    const released = await h.call('POST', `/kiosk/parcels/${parcel.id}/release`, {
      token: owner,
      body: { pin: parcelCentreIds.waitingPin, idNumber: '12345678', idName: 'Peter Mwangi' },
    });
    expect(released.body.data).toMatchObject({ status: 'delivered' });
    const after = (await h.call('GET', '/kiosk/parcels/inbound', { token: owner })).body.data;
    expect(after.map((p: { trackingCode: string }) => p.trackingCode)).toEqual([
      parcelCentreIds.second,
    ]);
  });

  it('takes an application that records the agreement version it accepted', async () => {
    const login = await h.login(personas.twoRoles);
    const switched = await h.call('POST', '/me/switch-role', {
      token: login.tokens.accessToken,
      body: { userRoleId: 'role-hassan-owner', refreshToken: login.tokens.refreshToken },
    });
    const token = switched.body.data.tokens.accessToken;
    const state = (await h.call('GET', '/kiosk/parcel-center', { token })).body.data;
    expect(state).toMatchObject({
      status: 'none',
      requirements: { images: false, workingHours: false },
    });
    const missing = await h.call('POST', '/kiosk/parcel-center/apply', {
      token,
      body: { agreementAccepted: true, idNumber: '11223344', images: ['/a.jpg', '/b.jpg'] },
    });
    expect(missing.status).toBe(422);
    const applied = await h.call('POST', '/kiosk/parcel-center/apply', {
      token,
      body: {
        agreementAccepted: true,
        agreementVersion: state.agreement.version,
        idNumber: '11223344',
        images: ['/a.jpg', '/b.jpg'],
        openTime: '08:00',
        closeTime: '19:00',
      },
    });
    expect(applied.status).toBe(200);
    expect((await h.call('GET', '/kiosk/parcel-center', { token })).body.data.status).toBe(
      'pending',
    );
    const row = h.sandbox.services.db
      .prepare(
        "SELECT agreement_version FROM kiosk_parcel_centres WHERE org_id = 'org-hassans-shop'",
      )
      .get() as { agreement_version: string };
    expect(row.agreement_version).toBe(state.agreement.version);
  });
});
