import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { personas } from '../seed/personas';
import { consumerOrderLists } from '../seed/scenarios/consumer-order-lists';
import { customerOrderSeed } from '../seed/scenarios/kiosk-customer-orders';
import { hubParcels } from '../seed/scenarios/parcel-hubs';
import { startHarness, type Harness } from '../test/harness';
import { walletBalance } from './outlet-access';

let h: Harness;
let token: string;
beforeEach(async () => {
  h = await startHarness({ controls: true });
  token = (await h.login(personas.consumer)).tokens.accessToken;
});
afterEach(() => h.close());

const get = (path: string, bearer = token) => h.call('GET', path, { token: bearer });
const db = () => h.sandbox.db;

describe("the customer's outlet orders", () => {
  it('follow the counter once paid, and read unpaid and failed payments apart', async () => {
    db().prepare("UPDATE kiosk_orders SET status = 'ready' WHERE id = 'ord-ad-0998'").run();
    db()
      .prepare("UPDATE consumer_orders SET status = 'awaiting_payment' WHERE id = 'ord-ad-1001'")
      .run();
    db().prepare("UPDATE consumer_orders SET status = 'failed' WHERE id = 'ord-hc-2001'").run();
    const list = (await get('/orders')).body.data as Array<Record<string, unknown>>;
    const byId = Object.fromEntries(list.map((o) => [o.id, o]));
    expect(byId['ord-ad-0998']).toMatchObject({
      status: 'ready',
      feePaymentStatus: 'paid',
      kiosk: { name: "Amina's Duka" },
      items: [{ qty: 1, itemName: 'Maize flour 2kg' }],
    });
    expect(byId['ord-ad-1001']).toMatchObject({ status: 'pending', feePaymentStatus: 'pending' });
    expect(byId['ord-hc-2001']).toMatchObject({ status: 'pending', feePaymentStatus: 'failed' });
    // Another customer's orders never show.
    expect(list.every((o) => String(o.id).startsWith('ord-'))).toBe(true);
    const hassan = (await h.login(personas.twoRoles)).tokens.accessToken;
    expect((await get('/orders', hassan)).body.data).toEqual([]);
    expect((await get('/orders/ord-ad-0998/track', hassan)).status).toBe(404);
  });

  it('removes only a finished order, on the customer’s side only', async () => {
    const remove = (id: string) => h.call('DELETE', `/orders/${id}`, { token });
    expect((await remove('ord-ad-0998')).status).toBe(409);
    db().prepare("UPDATE kiosk_orders SET status = 'completed' WHERE id = 'ord-ad-0998'").run();
    expect((await remove('ord-ad-0998')).status).toBe(204);
    const ids = ((await get('/orders')).body.data as Array<{ id: string }>).map((o) => o.id);
    expect(ids).not.toContain('ord-ad-0998');
    expect(db().prepare("SELECT 1 FROM kiosk_orders WHERE id = 'ord-ad-0998'").get()).toBeTruthy();
  });

  it('gives a receipt file of the order', async () => {
    const response = await fetch(`${h.base}/orders/ord-ad-1001/receipt`, {
      headers: { Authorization: `Bearer ${token}` },
    });
    expect(response.headers.get('content-disposition')).toContain('receipt-TW-AD-1001.txt');
    const text = await response.text();
    expect(text).toContain('2 x Sugar 1kg');
    expect(text).toContain('Total      KES 660.00');
  });
});

describe("the customer's warehouse orders", () => {
  it('list with their progress and a kept collection PIN, moved on by the control', async () => {
    const list = async () =>
      Object.fromEntries(
        ((await get('/consumer/hq-orders')).body.data as Array<Record<string, unknown>>).map(
          (o) => [o.id, o],
        ),
      );
    const first = await list();
    expect(first[consumerOrderLists.preparing]).toMatchObject({
      status: 'processing',
      deliveryType: 'agent_delivery',
      destNeighborhood: { name: 'Kilimani' },
      items: [{ qty: 2, price: 210, inventory: { name: 'Jogoo Maize Flour 2kg' } }],
    });
    const pin = first[consumerOrderLists.withRider].deliveryPin;
    expect(pin).toMatch(/^\d{4}$/);
    expect((await list())[consumerOrderLists.withRider].deliveryPin).toBe(pin);
    const moved = await h.call(
      'POST',
      `/_sandbox/hq-orders/${consumerOrderLists.preparing}/progress`,
      {
        body: { status: 'delivered' },
      },
    );
    expect(moved.status).toBe(200);
    const track = await get(`/consumer/hq-orders/${consumerOrderLists.preparing}/track`);
    expect(track.body.data).toMatchObject({ status: 'delivered', stage: 'delivered' });
  });
});

describe('riders on outlet and warehouse orders', () => {
  const david = personas.groundAgent;
  const report = (lat: number, lng: number) =>
    db()
      .prepare('INSERT INTO agent_positions (user_id, lat, lng, at) VALUES (?, ?, ?, ?)')
      .run(david.userId, lat, lng, Date.now() + 1000);

  it('names the counter’s rider on the outlet order and tracks their last position', async () => {
    db()
      .prepare("UPDATE kiosk_orders SET status = 'dispatched' WHERE id = ?")
      .run(customerOrderSeed.riderDelivery);
    const list = (await get('/orders')).body.data as Array<Record<string, unknown>>;
    const order = list.find((o) => o.id === customerOrderSeed.riderDelivery);
    expect(order?.agent).toMatchObject({ code: 'AG-204', user: { fullName: david.fullName } });
    report(-1.29, 36.79);
    const track = await get(`/orders/${customerOrderSeed.riderDelivery}/track`);
    expect(track.body.data).toMatchObject({
      liveTracking: true,
      leg: 'to_customer',
      rider: { name: david.fullName, code: 'AG-204', position: { lat: -1.29, lng: 36.79 } },
    });
  });

  it('hands a warehouse order to a rider through the control, and not to a stranger', async () => {
    const progress = (body: Record<string, unknown>) =>
      h.call('POST', `/_sandbox/hq-orders/${consumerOrderLists.preparing}/progress`, { body });
    expect((await progress({ status: 'dispatched', agentUserId: 'user-nobody' })).status).toBe(422);
    expect((await progress({ status: 'dispatched', agentUserId: david.userId })).status).toBe(200);
    const list = (await get('/consumer/hq-orders')).body.data as Array<Record<string, unknown>>;
    const order = list.find((o) => o.id === consumerOrderLists.preparing);
    expect(order?.agent).toMatchObject({ user: { fullName: david.fullName } });
    const track = await get(`/consumer/hq-orders/${consumerOrderLists.preparing}/track`);
    expect(track.body.data).toMatchObject({ liveTracking: true, rider: { name: david.fullName } });
    // Delivered: no rider any more.
    await progress({ status: 'delivered' });
    const done = await get(`/consumer/hq-orders/${consumerOrderLists.preparing}/track`);
    expect(done.body.data).toMatchObject({ liveTracking: false, rider: null });
  });
});

describe('a long-haul outlet order', () => {
  it('leaves as a parcel when the counter has it ready, and is tracked through its hand-overs', async () => {
    const id = 'ord-ad-0998';
    db().prepare("UPDATE kiosk_orders SET delivery_method = 'delivery' WHERE id = ?").run(id);
    db()
      .prepare(
        "UPDATE consumer_orders SET delivery_method = 'delivery', long_haul = 1, delivery_fee = 650, dest_neighborhood_id = 'nb-kilimani', delivery_address = 'Rose Court 4B' WHERE id = ?",
      )
      .run(id);
    const owner = (await h.login(personas.kioskOwner)).tokens.accessToken;
    const ready = () => h.call('POST', `/kiosk/orders/${id}/ready`, { token: owner });
    expect((await ready()).status).toBe(200);

    const order = ((await get('/orders')).body.data as Array<Record<string, unknown>>).find(
      (o) => o.id === id,
    );
    const code = (order?.deliveryParcel as { trackingCode: string }).trackingCode;
    expect(code).toMatch(/^TW-/);
    const track = (await get(`/orders/${id}/track`)).body.data;
    expect(track).toMatchObject({
      stage: 'network',
      liveTracking: false,
      network: { trackingCode: code },
      lastHandover: { label: 'Packed at the outlet', status: 'awaiting_dropoff' },
    });
    // The parcel is paid with the order's fee and goes to the shopper; it is booked once.
    expect(
      db()
        .prepare(
          'SELECT price, payment_status, receiver_phone, dest_address FROM parcels WHERE tracking_code = ?',
        )
        .get(code),
    ).toEqual({
      price: 650,
      payment_status: 'paid',
      receiver_phone: personas.consumer.phone,
      dest_address: 'Rose Court 4B',
    });
    expect((await ready()).status).toBe(409);
    expect(
      db()
        .prepare("SELECT COUNT(*) AS n FROM parcels WHERE description = 'Order TW-AD-0998'")
        .get(),
    ).toEqual({ n: 1 });
  });
});

describe("a long-haul outlet order's parcel", () => {
  it('completes the order once when it is delivered, and other parcels complete nothing', async () => {
    const id = consumerOrderLists.longHaul;
    const bakery = 'org-karen-bakery';
    const track = (await get(`/orders/${id}/track`)).body.data;
    expect(track).toMatchObject({
      stage: 'network',
      lastHandover: { label: 'Checked in at Westlands Parcel Hub', area: 'Westlands' },
    });
    const code = track.network.trackingCode as string;
    const other = hubParcels.lastMile[0];
    const parcelId = (tracking: string) =>
      (
        db().prepare('SELECT id FROM parcels WHERE tracking_code = ?').get(tracking) as {
          id: string;
        }
      ).id;
    const agent = (await h.login(personas.groundAgent)).tokens.accessToken;
    await h.call('PATCH', '/agent/duty', {
      token: agent,
      body: { isOnDuty: true, isOnline: true },
    });
    const hub = (await h.login(personas.nodeOperator)).tokens.accessToken;
    const sent = await h.call('POST', '/node/dispatches', {
      token: hub,
      body: { parcelIds: [parcelId(code), parcelId(other)], agentId: personas.groundAgent.userId },
    });
    expect(sent.status).toBe(201);

    const legs = (await get('/agent/assignments?page=1&limit=20&status=accepted', agent)).body
      .data as Array<{ id: string; parcel: { trackingCode: string } }>;
    const deliver = async (tracking: string) => {
      const leg = legs.find((l) => l.parcel.trackingCode === tracking)!;
      const phone = (
        db()
          .prepare('SELECT receiver_phone FROM parcels WHERE tracking_code = ?')
          .get(tracking) as {
          receiver_phone: string;
        }
      ).receiver_phone;
      const need = (await get(`/agent/assignments/${leg.id}/identity`, agent)).body.data?.needs;
      const pin = (
        await h.call(
          'GET',
          `/_sandbox/otp?phone=${encodeURIComponent(phone)}&purpose=parcel_delivery`,
        )
      ).body.data?.code;
      return h.call('POST', `/agent/assignments/${leg.id}/deliver`, {
        token: agent,
        body: {
          pin: pin ?? '0000',
          ...(need === 'nothing' ? {} : { idNumber: '31234567', idName: 'CYNTHIA MWANGI' }),
        },
      });
    };
    const status = async () =>
      ((await get('/orders')).body.data as Array<{ id: string; status: string }>).find(
        (o) => o.id === id,
      )?.status;
    const wallet = () => walletBalance(h.sandbox.services, bakery);
    const before = wallet();

    expect((await deliver(other)).status).toBe(200);
    expect(await status()).toBe('ready');
    expect(wallet()).toBe(before);

    expect((await deliver(code)).status).toBe(200);
    expect(await status()).toBe('completed');
    expect(wallet()).toBe(before + 720);
    // The leg is done: delivering it again is refused and pays the counter nothing more.
    expect((await deliver(code)).status).toBe(404);
    expect(wallet()).toBe(before + 720);
    expect((await get(`/orders/${id}/track`)).body.data.stage).toBe('delivered');
  });
});
