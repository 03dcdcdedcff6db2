import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { organisations, personas } from '../seed/personas';
import { consumerOrderLists } from '../seed/scenarios/consumer-order-lists';
import { fleet, hubParcels, lanes, riders } from '../seed/scenarios/parcel-hubs';
import { startHarness, type Harness } from '../test/harness';
import { carryToNode } from './parcel-network';

let h: Harness;
let hub: string;

beforeEach(async () => {
  h = await startHarness();
  hub = (await h.login(personas.nodeOperator)).tokens.accessToken;
});
afterEach(() => h.close());

function get(path: string, token = hub) {
  return h.call('GET', path, { token });
}

function post(path: string, body: unknown = {}, key?: string, token = hub) {
  return h.call('POST', path, { token, body, headers: key ? { 'Idempotency-Key': key } : {} });
}

async function parcelId(code: string): Promise<string> {
  const row = h.sandbox.db.prepare('SELECT id FROM parcels WHERE tracking_code = ?').get(code) as {
    id: string;
  };
  return row.id;
}

async function shelf(status = '') {
  const answer = await get(`/node/parcels?page=1&limit=50${status ? `&status=${status}` : ''}`);
  return answer.body.data as Array<{ trackingCode: string; status: string; routeId: string }>;
}

async function tracked(code: string) {
  const consumer = (await h.login(personas.consumer)).tokens.accessToken;
  return (await get(`/parcels/${code}`, consumer)).body.data;
}

it('keeps the console to hub operators', async () => {
  const owner = (await h.login(personas.kioskOwner)).tokens.accessToken;
  for (const path of ['/node/me', '/node/incoming', '/node/parcels', '/node/routes']) {
    expect((await get(path, owner)).status).toBe(403);
  }
});

it("carries a consumer's parcel from the agent's pickup into the hub and out to its lane", async () => {
  const cynthia = (await h.login(personas.consumer)).tokens.accessToken;
  const quote = await h.call('POST', '/parcels/quote', {
    token: cynthia,
    body: {
      weight: 2,
      serviceTierId: 'tier-standard',
      originNeighborhoodId: 'nb-kilimani',
      destNeighborhoodId: 'nb-karen',
      packages: [{ serviceTypeCode: 'small', weight: 2, condition: 'none' }],
    },
  });
  const booked = await h.call('POST', '/parcels', {
    token: cynthia,
    headers: { 'Idempotency-Key': 'book-1' },
    body: {
      quoteId: quote.body.data.quoteId,
      receiverName: 'Alice Njoroge',
      receiverPhone: '+254711000111',
      destAddress: 'Gate B',
      paymentMethod: 'mpesa',
      packages: [{ serviceTypeCode: 'small', weight: 2, condition: 'none' }],
      appearanceDescription: 'brown box',
      legalityConfirmed: true,
      containsBatteries: false,
    },
  });
  const code = booked.body.data.trackingCode as string;
  await h.call('POST', `/_sandbox/parcels/${code}/payment`, { body: { outcome: 'success' } });

  // The agent collects it; Kilimani is served by Westlands.
  const carried = carryToNode(
    h.sandbox.db,
    booked.body.data.id,
    personas.groundAgent.userId,
    h.sandbox.services.now(),
  )!;
  expect(carried.nodeName).toBe(organisations.westlandsHub.name);
  const incoming = (await get('/node/incoming')).body.data;
  expect(incoming.find((p: { trackingCode: string }) => p.trackingCode === code)).toMatchObject({
    currentAgent: { code: 'AG-004' },
    destNeighborhood: { name: 'Karen' },
  });

  const wrong = carried.pin === '0000' ? '1111' : '0000';
  const refused = await post(`/node/incoming/${booked.body.data.id}/accept`, { pin: wrong }, 'k1');
  expect(refused.status).toBe(422);
  expect(refused.body.errors[0]).toMatch(/PIN is not right/);

  const before = (await get('/node/earnings')).body.data.summary;
  const accepted = await post(
    `/node/incoming/${booked.body.data.id}/accept`,
    { pin: carried.pin },
    'k2',
  );
  expect(accepted.status).toBe(200);
  expect(accepted.body.data).toMatchObject({ status: 'at_node', routeId: lanes.toKaren.id });
  const after = (await get('/node/earnings')).body.data.summary;
  expect(after).toEqual({ total: before.total + 30, parcels: before.parcels + 1 });
  expect((await tracked(code)).lastHandover.label).toBe('Checked in at Westlands Parcel Hub');

  const outbound = (await get('/node/outbound')).body.data as Array<{ trackingCode: string }>;
  expect(outbound.map((p) => p.trackingCode)).toContain(code);
  const sent = await post(
    '/node/dispatches',
    { parcelIds: [booked.body.data.id], routeId: lanes.toKaren.id, vehicleId: fleet.van.id },
    'k3',
  );
  expect(sent.status).toBe(201);
  expect((await tracked(code)).status).toBe('in_transit');
  expect((await shelf()).map((p) => p.trackingCode)).not.toContain(code);
});

describe('fleet receive', () => {
  const truck = `/node/incoming/fleet/${fleet.truck.id}`;

  it('lists the manifest and records each outcome, refusing a load with unchecked parcels', async () => {
    const manifest = (await get(truck)).body.data;
    expect(manifest.route).toEqual({ name: lanes.kasaraniIn.name });
    const ids = manifest.expected.map((p: { id: string }) => p.id) as string[];
    expect(ids).toHaveLength(4);

    const partial = await post(
      `${truck}/receive`,
      { items: ids.slice(0, 3).map((parcelId) => ({ parcelId, outcome: 'received' })) },
      'r1',
    );
    expect(partial.status).toBe(422);
    expect(partial.body.errors[0]).toBe(
      '1 parcel(s) of the manifest are not checked — mark each one.',
    );
    const unknown = await post(
      `${truck}/receive`,
      { items: ids.map((parcelId) => ({ parcelId, outcome: 'lost' })) },
      'r2',
    );
    expect(unknown.status).toBe(422);

    const outcomes = ['received', 'missing', 'damaged', 'received'];
    const items = ids.map((parcelId, i) => ({ parcelId, outcome: outcomes[i] }));
    const result = await post(`${truck}/receive`, { items }, 'r3');
    expect(result.body.data).toEqual({ received: 2, flagged: 2 });
    // The same submission again is a replay, not a second receipt.
    const replay = await post(`${truck}/receive`, { items }, 'r3');
    expect(replay.headers.get('idempotent-replayed')).toBe('true');
    expect((await get(truck)).body.data.expected).toEqual([]);

    const codes = hubParcels.onTruck;
    const held = await shelf('held');
    expect(held.map((p) => p.trackingCode)).toContain(codes[2]);
    expect((await tracked(codes[1])).status).toBe('missing');
    // Westlands serves Westlands: that one waits for its rider.
    const waiting = await shelf('awaiting_dispatch');
    expect(waiting.map((p) => p.trackingCode)).toEqual(
      expect.arrayContaining([codes[0], codes[3]]),
    );
  });
});

describe('holds', () => {
  it('holds with a reason, sends notes only when given, and releases back to its lane', async () => {
    const id = await parcelId(hubParcels.forKaren[0]);
    const bad = await post(`/node/parcels/${id}/hold`, { reason: 'bored' });
    expect(bad.status).toBe(422);
    const held = await post(`/node/parcels/${id}/hold`, { reason: 'incorrect_address' });
    expect(held.body.data).toMatchObject({ status: 'held', holdReason: 'incorrect_address' });
    expect((await get('/node/outbound')).body.data.map((p: { id: string }) => p.id)).not.toContain(
      id,
    );

    const released = await post(`/node/parcels/${id}/resolve-hold`);
    expect(released.body.data).toMatchObject({ status: 'at_node', routeId: lanes.toKaren.id });
    expect((await post(`/node/parcels/${id}/resolve-hold`)).status).toBe(409);
  });

  it('filters the shelf by status and refuses an unknown one', async () => {
    expect((await shelf('held')).map((p) => p.trackingCode)).toEqual([hubParcels.held]);
    // The two last-mile parcels and the parcel of Cynthia's long-haul outlet order.
    expect((await shelf('awaiting_dispatch')).map((p) => p.trackingCode).sort()).toEqual(
      [...hubParcels.lastMile, consumerOrderLists.longHaulParcel].sort(),
    );
    expect(await shelf()).toHaveLength(8);
    expect((await get('/node/parcels?status=in_transit')).status).toBe(422);
  });
});

describe('dispatch', () => {
  it('sends last-mile parcels to an on-duty agent as their delivery', async () => {
    const ids = await Promise.all(hubParcels.lastMile.map(parcelId));
    const agents = (await get('/node/agents/available')).body.data;
    // David is off duty until he says otherwise in his app.
    expect(agents.map((a: { code: string }) => a.code)).toEqual(riders.map((r) => r.code));
    expect(agents[0]).toEqual({
      id: riders[0].userId,
      code: riders[0].code,
      user: { fullName: riders[0].fullName },
    });
    const sent = await post('/node/dispatches', { parcelIds: ids, agentId: agents[0].id }, 'd1');
    expect(sent.body.data.dispatched).toBe(2);
    const parcel = await tracked(hubParcels.lastMile[0]);
    expect(parcel).toMatchObject({ status: 'out_for_delivery', rider: { code: riders[0].code } });
    const legs = h.sandbox.db
      .prepare(
        "SELECT COUNT(*) AS n FROM parcel_legs WHERE type = 'delivery' AND status = 'accepted'",
      )
      .get() as { n: number };
    expect(legs.n).toBe(2);
  });

  it.each([
    ['a parcel of another lane', { lane: lanes.toKaren.id, code: hubParcels.forKasarani }, 422],
    ['a lane from another hub', { lane: lanes.kasaraniIn.id, code: hubParcels.forKaren[0] }, 404],
    ['a held parcel', { lane: lanes.toKaren.id, code: hubParcels.held }, 422],
  ])('refuses %s onto a fleet vehicle', async (_, { lane, code }, status) => {
    const answer = await post(
      '/node/dispatches',
      { parcelIds: [await parcelId(code)], routeId: lane, vehicleId: fleet.van.id },
      `f-${code}`,
    );
    expect(answer.status).toBe(status);
  });

  it('refuses a dispatch to an agent off duty, or with neither or both kinds of target', async () => {
    const ids = [await parcelId(hubParcels.lastMile[0])];
    const neither = await post('/node/dispatches', { parcelIds: ids });
    expect(neither.status).toBe(422);
    const offDuty = await post('/node/dispatches', {
      parcelIds: ids,
      agentId: personas.groundAgent.userId,
    });
    expect(offDuty.body.errors).toEqual(['AG-004 is off duty — pick an agent on duty.']);
    const both = await post('/node/dispatches', {
      parcelIds: ids,
      agentId: riders[0].userId,
      routeId: lanes.toKaren.id,
      vehicleId: fleet.van.id,
    });
    expect(both.status).toBe(422);
  });
});

describe('walk-in booking', () => {
  it("books from the hub's area, asks for the sender's ID, and checks the parcel in once paid", async () => {
    const me = (await get('/node/me')).body.data;
    expect(me.neighborhood).toMatchObject({ id: 'nb-westlands', name: 'Westlands' });
    expect((await get('/node/parcels/identity?phone=0799000111')).body.data).toEqual({
      needs: 'record',
    });

    const quote = await post('/parcels/quote', {
      weight: 1,
      serviceTierId: 'tier-standard',
      originNeighborhoodId: me.neighborhood.id,
      destNeighborhoodId: 'nb-karen',
      packages: [{ serviceTypeCode: 'small', weight: 1, condition: 'none' }],
    });
    const body = {
      quoteId: quote.body.data.quoteId,
      senderName: 'Walk In',
      senderPhone: '0799000111',
      receiverName: 'Alice Njoroge',
      receiverPhone: '+254711000111',
      destAddress: 'Gate B',
      paymentMethod: 'mpesa',
      packages: [{ serviceTypeCode: 'small', weight: 1, condition: 'none' }],
      appearanceDescription: 'envelope',
      legalityConfirmed: true,
      containsBatteries: false,
    };
    const noId = await post('/node/parcels', body, 'w1');
    expect(noId.status).toBe(422);
    expect(noId.body.errors).toEqual([
      "Enter the number on the sender's ID.",
      "Enter the name on the sender's ID.",
    ]);
    const booked = await post(
      '/node/parcels',
      { ...body, senderIdNumber: '12345678', senderIdName: 'Walk In' },
      'w2',
    );
    expect(booked.status).toBe(201);
    expect(booked.body.data.payment.phone).toBe('+254799000111');
    const { id, trackingCode } = booked.body.data;
    await h.call('POST', `/_sandbox/parcels/${trackingCode}/payment`, {
      body: { outcome: 'success' },
    });
    const status = await get(`/parcels/${id}/payment-status`);
    expect(status.body.data).toMatchObject({
      paymentStatus: 'paid',
      atNode: { name: organisations.westlandsHub.name },
    });
    const outbound = (await get('/node/outbound')).body.data as Array<{ trackingCode: string }>;
    expect(outbound.map((p) => p.trackingCode)).toContain(trackingCode);
  });
});
