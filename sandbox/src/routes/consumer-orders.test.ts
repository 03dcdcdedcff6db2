import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { personas } from '../seed/personas';
import { consumerOrders } from '../seed/scenarios/consumer-orders';
import { startHarness, type Harness } from '../test/harness';

let h: Harness;
let token: string;
beforeEach(async () => {
  h = await startHarness({ controls: true });
  token = (await h.login(personas.consumer)).tokens.accessToken;
});
afterEach(() => h.close());

const TRACK = `/consumer/deal-orders/${consumerOrders.onTheWay}/track`;

describe('deal deliveries', () => {
  it('tracks the rider on the final leg and moves them closer with the control', async () => {
    const first = (await h.call('GET', TRACK, { token })).body.data;
    expect(first).toMatchObject({ leg: 'to_customer', liveTracking: true, status: 'dispatched' });
    expect(first.rider.position).toMatchObject(consumerOrders.start);
    const moved = await h.call(
      'POST',
      `/_sandbox/deal-orders/${consumerOrders.onTheWay}/advance-rider`,
    );
    const gap = (p: { lat: number; lng: number }) =>
      Math.hypot(p.lat - first.dest.lat, p.lng - first.dest.lng);
    expect(gap(moved.body.data)).toBeLessThan(gap(first.rider.position));
    const second = (await h.call('GET', TRACK, { token })).body.data;
    expect(second.rider.position.lat).toBe(moved.body.data.lat);
  });

  it('keeps orders to their customer and removes only finished ones from the list', async () => {
    const hassan = (await h.login(personas.twoRoles)).tokens.accessToken;
    expect((await h.call('GET', TRACK, { token: hassan })).status).toBe(404);
    const list = (await h.call('GET', '/consumer/deal-orders', { token })).body.data as Array<{
      id: string;
      status: string;
      deliveryPin: string | null;
    }>;
    const paid = list.find((o) => o.status === 'paid')!;
    expect(paid.deliveryPin).toBeNull();
    expect((await h.call('DELETE', `/consumer/deal-orders/${paid.id}`, { token })).status).toBe(
      409,
    );
    const done = list.find((o) => o.status === 'delivered')!;
    expect((await h.call('DELETE', `/consumer/deal-orders/${done.id}`, { token })).status).toBe(
      204,
    );
    const after = (await h.call('GET', '/consumer/deal-orders', { token })).body.data;
    expect(after.map((o: { id: string }) => o.id)).not.toContain(done.id);
  });
});
