import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { personas } from '../seed/personas';
import { agentJobs } from '../seed/scenarios/agent-duty';
import { consumerOrders } from '../seed/scenarios/consumer-orders';
import { saritOutlet } from '../seed/scenarios/outlet-console';
import { hubParcels } from '../seed/scenarios/parcel-hubs';
import { seededParcels } from '../seed/scenarios/parcels';
import { startHarness, type Harness } from '../test/harness';

let h: Harness;
let agent: string;

beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h.close());

beforeEach(async () => {
  await h.call('POST', '/_sandbox/reset');
  agent = (await h.login(personas.groundAgent)).tokens.accessToken;
});

const call = (method: 'GET' | 'POST' | 'PATCH', path: string, body?: unknown) =>
  h.call(method, path, { token: agent, body });
const ids = async (path: string) =>
  ((await call('GET', path)).body.data as Array<{ id: string }>).map((r) => r.id);

describe('duty and the gates on offers', () => {
  it('offers jobs only on duty with the agreement accepted, and tracks only on duty', async () => {
    await call('PATCH', '/agent/duty', { isOnDuty: false, isOnline: false });
    expect(await ids('/agent/deal-deliveries/available')).toEqual([]);
    expect((await call('GET', '/agent/tracking-status')).body.data).toEqual({ active: false });
    expect((await call('POST', '/agent/position', { lat: -1.29, lng: 36.8 })).status).toBe(409);

    await call('PATCH', '/agent/duty', { isOnDuty: true, isOnline: true });
    expect((await call('GET', '/agent/profile')).body.data).toMatchObject({
      isOnDuty: true,
      functions: ['delivery', 'sales', 'lead'],
      maxWeightKg: 25,
    });
    expect((await call('GET', '/agent/tracking-status')).body.data).toEqual({ active: true });
    expect(await ids('/agent/deal-deliveries/available')).toEqual([
      saritOutlet.orders.readyWaiting,
    ]);
    expect(await ids('/agent/shop-runs/available')).toEqual([agentJobs.shopRunOffered]);

    // A newer agreement stops new offers until it is accepted; a stale version is refused.
    h.sandbox.services.db
      .prepare(
        "INSERT INTO agent_agreement_versions (version, summary, sections, published_at) VALUES ('2027-01', 'New', '[]', ?)",
      )
      .run(h.sandbox.services.now());
    expect(await ids('/agent/hq-deliveries/available')).toEqual([]);
    expect((await call('GET', '/agent/agreement')).body.data).toMatchObject({
      version: '2027-01',
      accepted: false,
      acceptedVersion: agentJobs.agreementVersion,
    });
    expect((await call('POST', '/agent/agreement/accept', { version: '2026-11' })).status).toBe(
      409,
    );
    expect((await call('POST', '/agent/agreement/accept', { version: '2027-01' })).status).toBe(
      200,
    );
    expect(await ids('/agent/hq-deliveries/available')).toEqual([agentJobs.hqOffered]);
  });

  it('stops offers once the ID check is overdue', async () => {
    await call('PATCH', '/agent/duty', { isOnDuty: true, isOnline: true });
    expect((await call('GET', '/agent/identity')).body.data).toMatchObject({
      verified: false,
      blocked: false,
    });
    h.sandbox.services.db
      .prepare('UPDATE agent_profiles SET id_due_at = ? WHERE user_id = ?')
      .run(h.sandbox.services.now() - 1, personas.groundAgent.userId);
    expect((await call('GET', '/agent/identity')).body.data.blocked).toBe(true);
    expect(await ids('/agent/shop-runs/available')).toEqual([]);
    expect((await call('POST', `/agent/shop-runs/${agentJobs.shopRunOffered}/claim`)).status).toBe(
      409,
    );
  });

  it.each([
    [{ maxWeightKg: 40 }, 200],
    [{ maxWeightKg: 0 }, 422],
    [{ maxWeightKg: '30' }, 422],
    [{ maxWeightKg: 900 }, 422],
  ])('weight limit %o answers %s', async (body, status) => {
    expect((await call('PATCH', '/agent/weight-limit', body)).status).toBe(status);
  });

  it('refuses the agent routes to other roles', async () => {
    const consumer = (await h.login(personas.consumer)).tokens.accessToken;
    expect((await h.call('GET', '/agent/profile', { token: consumer })).status).toBe(403);
  });
});

describe('position reports', () => {
  it('keeps each report and moves the rider on the customer’s tracking map', async () => {
    await call('PATCH', '/agent/duty', { isOnDuty: true, isOnline: true });
    expect((await call('POST', '/agent/position', { lat: 91, lng: 36.8 })).status).toBe(422);
    expect((await call('POST', '/agent/position', { lat: -1.2701, lng: 36.8012 })).status).toBe(
      200,
    );
    const cynthia = (await h.login(personas.consumer)).tokens.accessToken;
    const track = await h.call('GET', `/consumer/deal-orders/${consumerOrders.onTheWay}/track`, {
      token: cynthia,
    });
    expect(track.body.data.rider.position).toMatchObject({ lat: -1.2701, lng: 36.8012 });
    const kept = h.sandbox.services.db
      .prepare('SELECT COUNT(*) AS n FROM agent_positions WHERE user_id = ?')
      .get(personas.groundAgent.userId) as { n: number };
    expect(kept.n).toBe(1);
  });
});

describe('runs', () => {
  it('carries a deal run from the claim to the customer’s PIN and pays the agent', async () => {
    await call('PATCH', '/agent/duty', { isOnDuty: true, isOnline: true });
    const id = saritOutlet.orders.readyWaiting;
    const claimed = await call('POST', `/agent/deal-deliveries/${id}/claim`);
    expect(claimed.body.data.status).toBe('ready');
    const pin = claimed.body.data.pickupPin as string;
    expect(pin).toMatch(/^\d{4}$/);
    // Not handed over yet.
    expect(
      (await call('POST', `/agent/deal-deliveries/${id}/deliver`, { pin: '0000' })).status,
    ).toBe(409);
    const staff = (await h.login(personas.outletStaff)).tokens.accessToken;
    await h.call('POST', `/outlet/deal-orders/${id}/accept`, { token: staff });
    expect(
      (await h.call('POST', `/outlet/deal-orders/${id}/handover`, { token: staff, body: { pin } }))
        .status,
    ).toBe(200);
    const customerPin = (
      h.sandbox.services.db
        .prepare('SELECT delivery_pin FROM deal_orders WHERE id = ?')
        .get(id) as {
        delivery_pin: string;
      }
    ).delivery_pin;
    const wrong = customerPin === '0000' ? '1111' : '0000';
    const refused = await call('POST', `/agent/deal-deliveries/${id}/deliver`, { pin: wrong });
    expect(refused.status).toBe(422);
    expect(refused.body.errors[0]).toBe(
      'That PIN is not right — ask the customer to read it again.',
    );
    const done = await call('POST', `/agent/deal-deliveries/${id}/deliver`, { pin: customerPin });
    expect(done.body.data.status).toBe('delivered');
    const dashboard = (await call('GET', '/agent/dashboard')).body.data;
    expect(dashboard.today).toMatchObject({ deliveries: 1, pickups: 0 });
    expect(dashboard.today.earnings).toBe(180);
  });

  it('does not offer a passed run again', async () => {
    await call('PATCH', '/agent/duty', { isOnDuty: true, isOnline: true });
    await call('POST', `/agent/shop-runs/${agentJobs.shopRunOffered}/pass`);
    expect(await ids('/agent/shop-runs/available')).toEqual([]);
    expect((await call('POST', `/agent/shop-runs/${agentJobs.shopRunOffered}/claim`)).status).toBe(
      404,
    );
  });

  it('collects a partner delivery only once every supplier handed over, then drops it', async () => {
    const id = agentJobs.hqTaken;
    expect((await call('POST', `/agent/hq-deliveries/${id}/pickup`)).status).toBe(409);
    const wrong = await call('POST', '/agent/supplier-orders/consume', {
      supplierOrderId: 'spo-1',
      pickupCode: '0000',
    });
    expect(wrong.status).toBe(422);
    await call('POST', '/agent/supplier-orders/consume', {
      supplierOrderId: 'spo-1',
      pickupCode: agentJobs.supplierPin,
    });
    expect((await call('POST', `/agent/hq-deliveries/${id}/pickup`)).status).toBe(200);
    expect((await call('POST', `/agent/hq-deliveries/${id}/dropoff`, {})).status).toBe(200);
    expect(await ids('/agent/hq-deliveries')).toEqual([]);
  });

  it('hands age-restricted goods over only with the PIN and the age answer', async () => {
    await call('PATCH', '/agent/duty', { isOnDuty: true, isOnline: true });
    const id = agentJobs.hqOffered;
    await call('POST', `/agent/hq-deliveries/${id}/accept`);
    await call('POST', `/agent/hq-deliveries/${id}/pickup`);
    const pin = agentJobs.hqCustomerPin;
    expect((await call('POST', `/agent/hq-deliveries/${id}/dropoff`, { pin })).status).toBe(422);
    expect(
      (await call('POST', `/agent/hq-deliveries/${id}/dropoff`, { pin, recipientIsAdult: true }))
        .status,
    ).toBe(200);
  });
});

describe('road route', () => {
  it('answers straight legs lengthened for the road', async () => {
    const answer = await call('GET', '/geo/route?points=-1.3,36.8|-1.29,36.8|-1.2,36.8');
    expect(answer.body.data).toMatchObject({
      available: true,
      legs: [
        { distanceKm: 1.5, durationMin: 4 },
        { distanceKm: 13.3, durationMin: 32 },
      ],
      distanceKm: 14.8,
      coordinates: [
        [36.8, -1.3],
        [36.8, -1.29],
        [36.8, -1.2],
      ],
    });
  });
});

describe('parcel legs', () => {
  beforeEach(async () => {
    await call('PATCH', '/agent/duty', { isOnDuty: true, isOnline: true });
  });
  const parcelId = (code: string) =>
    (
      h.sandbox.services.db.prepare('SELECT id FROM parcels WHERE tracking_code = ?').get(code) as {
        id: string;
      }
    ).id;

  it('offers a waiting parcel, collects it with the sender’s PIN and ID, and the hub takes it', async () => {
    const offers = (await call('GET', '/agent/assignments?page=1&limit=20&status=offered')).body
      .data;
    expect(offers).toHaveLength(1);
    expect(offers[0]).toMatchObject({
      type: 'pickup',
      parcel: { trackingCode: seededParcels.awaitingPickup, weight: 2 },
    });
    const id = offers[0].id as string;
    await call('POST', `/agent/assignments/${id}/accept`);
    // Cynthia's ID was verified but never seen in person: the agent types its number.
    expect((await call('GET', `/agent/assignments/${id}/identity`)).body.data).toEqual({
      needs: 'check',
      documentLabel: 'National ID',
    });
    const pickup = (body: unknown) => call('POST', `/agent/assignments/${id}/pickup`, body);
    expect((await pickup({ pin: '0000', idNumber: '31234567' })).body.errors).toEqual([
      'That PIN is not right — ask the sender to read it again.',
    ]);
    expect((await pickup({ pin: '4333', idNumber: '99999999' })).body.errors).toEqual([
      'That ID number does not match the one they sent us.',
    ]);
    const collected = (await pickup({ pin: '4333', idNumber: '31234567' })).body.data;
    expect(collected.type).toBe('hub_dropoff');
    expect(collected.dropOff.nodeName).toBeTruthy();
    expect(collected.dropOff.pin).toMatch(/^\d{4}$/);
    expect((await call('GET', `/agent/assignments/${id}/identity`)).body.data.needs).toBe(
      'nothing',
    );
  });

  it('delivers a last-mile parcel a hub dispatched, against the PIN texted to the recipient', async () => {
    const hub = (await h.login(personas.nodeOperator)).tokens.accessToken;
    const code = hubParcels.lastMile[0];
    const dispatched = await h.call('POST', '/node/dispatches', {
      token: hub,
      body: { parcelIds: [parcelId(code)], agentId: personas.groundAgent.userId },
    });
    expect(dispatched.status).toBe(201);
    const legs = (await call('GET', '/agent/assignments?page=1&limit=20&status=accepted')).body
      .data as Array<{ id: string; type: string; parcel: { trackingCode: string } }>;
    const leg = legs.find((l) => l.parcel.trackingCode === code)!;
    expect(leg.type).toBe('delivery');
    const phone = (
      h.sandbox.services.db
        .prepare('SELECT receiver_phone FROM parcels WHERE tracking_code = ?')
        .get(code) as {
        receiver_phone: string;
      }
    ).receiver_phone;
    const texted = await h.call(
      'GET',
      `/_sandbox/otp?phone=${encodeURIComponent(phone)}&purpose=parcel_delivery`,
    );
    const pin = texted.body.data.code as string;
    const need = (await call('GET', `/agent/assignments/${leg.id}/identity`)).body.data.needs;
    const id = need === 'record' ? { idNumber: '12345678', idName: 'JOHN DOE' } : {};
    const wrong = pin === '0000' ? '1111' : '0000';
    expect(
      (await call('POST', `/agent/assignments/${leg.id}/deliver`, { pin: wrong, ...id })).status,
    ).toBe(422);
    expect(
      (await call('POST', `/agent/assignments/${leg.id}/deliver`, { pin, ...id })).status,
    ).toBe(200);
    const row = h.sandbox.services.db
      .prepare('SELECT status FROM parcels WHERE tracking_code = ?')
      .get(code) as { status: string };
    expect(row.status).toBe('delivered');
    expect((await call('GET', '/agent/dashboard')).body.data.today.deliveries).toBe(1);
  });

  it('does not offer a parcel heavier than the agent carries', async () => {
    await call('PATCH', '/agent/weight-limit', { maxWeightKg: 1.5 });
    expect((await call('GET', '/agent/assignments?status=offered')).body.data).toEqual([]);
  });
});

describe('vehicles', () => {
  type Vehicles = {
    current: { registration: string | null; typeName: string };
    vehicles: Array<{ id: string; status: string; isActive: boolean }>;
  };
  const del = (path: string) => h.call('DELETE', path, { token: agent });

  it('switches, retires and withdraws only as each vehicle’s approval allows', async () => {
    // The pending car can neither be used nor retired; the approved motorcycle cannot be withdrawn.
    for (const [method, path, status] of [
      ['POST', '/agent/vehicles/veh-david-probox/use', 409],
      ['POST', '/agent/vehicles/veh-david-probox/retire', 409],
      ['DELETE', '/agent/vehicles/veh-david-tvs', 409],
      ['POST', '/agent/vehicles/veh-someone-else/use', 404],
    ] as const)
      expect((method === 'DELETE' ? await del(path) : await call(method, path)).status).toBe(
        status,
      );

    const bicycle = (await call('POST', '/agent/vehicles/use-bicycle')).body.data as Vehicles;
    expect(bicycle.current.typeName).toBe('Bicycle');
    expect(bicycle.vehicles.every((v) => !v.isActive)).toBe(true);

    const back = (await call('POST', '/agent/vehicles/veh-david-tvs/use')).body.data as Vehicles;
    expect(back.current.registration).toBe('KMFA 123B');
    expect((await call('GET', '/agent/profile')).body.data).toMatchObject({
      vehicle: { registration: 'KMFA 123B', typeName: 'Motorcycle' },
    });

    const retired = (await call('POST', '/agent/vehicles/veh-david-tvs/retire')).body
      .data as Vehicles;
    expect(retired.vehicles.find((v) => v.id === 'veh-david-tvs')).toMatchObject({
      status: 'retired',
      isActive: false,
    });
    const withdrawn = (await del('/agent/vehicles/veh-david-probox')).body.data as Vehicles;
    expect(withdrawn.vehicles.map((v) => v.id)).toEqual(['veh-david-tvs']);
  });
});

describe('campaigns to pitch', () => {
  it('are the ones running at the counters, without the products’ shelf details', async () => {
    const owner = (await h.login(personas.kioskOwner)).tokens.accessToken;
    const running = (await h.call('GET', '/kiosk/campaigns', { token: owner })).body.data as Array<{
      id: string;
      products: Array<Record<string, unknown>>;
    }>;
    const pitched = (await call('GET', '/agent/campaigns')).body.data as typeof running;
    expect(pitched.map((c) => c.id)).toEqual(running.map((c) => c.id));
    expect(pitched.length).toBeGreaterThan(0);
    for (const product of pitched.flatMap((c) => c.products)) {
      expect(Object.keys(product).sort()).toEqual(
        ['batchSize', 'id', 'name', 'pointsPerUnit', 'retailerCashbackPerBatch', 'sku'].sort(),
      );
    }
  });
});
