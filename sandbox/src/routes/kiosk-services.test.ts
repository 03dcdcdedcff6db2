import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { personas } from '../seed/personas';
import { serviceIds } from '../seed/scenarios/kiosk-services';
import { startHarness, type Harness } from '../test/harness';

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

const call = (method: string, path: string, body?: unknown, token = owner) =>
  h.call(method, path, { token, body });

const haircut = { name: ' Cut & style ', durationMinutes: 45, price: 800, depositPercent: 30 };

describe('services', () => {
  it.each([
    [{ depositPercent: 29 }, 'The deposit must be from 30 to 100 %.'],
    [{ depositPercent: 120 }, 'The deposit must be from 30 to 100 %.'], // capped at 100
    [{ price: 0 }, 'The price must be above 0.'],
    [{ name: '  ' }, 'Name the service.'],
  ])('refuses a service with %o', async (change, message) => {
    const answer = await call('POST', '/kiosk/services', { ...haircut, ...change });
    expect(answer.status).toBe(422);
    expect(answer.body.errors).toContain(message);
  });

  it('lists a new service, and refuses a trade without its licence', async () => {
    const answer = await call('POST', '/kiosk/services', {
      ...haircut,
      categoryId: 'sc-barbering',
      tags: ['Kids  Cuts'],
    });
    expect(answer.status).toBe(201);
    expect(answer.body.data.services).toContainEqual(
      expect.objectContaining({ name: 'Cut & style', tags: ['kids cuts'], depositPercent: 30 }),
    );
    const locked = await call('POST', '/kiosk/services', {
      ...haircut,
      categoryId: 'sc-eye-testing',
    });
    expect(locked.status).toBe(422);
  });

  it('lets only the owner change the list', async () => {
    expect((await call('POST', '/kiosk/services', haircut, staff)).status).toBe(403);
  });

  it('retires a booked service instead of deleting it', async () => {
    expect((await call('DELETE', `/kiosk/services/${serviceIds.screenRepair}`)).status).toBe(204);
    const pack = (await call('GET', '/kiosk/services')).body.data;
    expect(pack.services.find((s: { id: string }) => s.id === serviceIds.screenRepair).status).toBe(
      'inactive',
    );
  });
});

describe('closures and the diary', () => {
  it('blocks time, counts the bookings inside it and refuses Until before From', async () => {
    const diary = (await call('GET', '/kiosk/services/diary')).body.data.bookings as Array<{
      status: string;
      startsAt: string;
      endsAt: string;
    }>;
    const held = diary.filter((b) => b.status === 'held');
    const answer = await call('POST', '/kiosk/services/closures', {
      startsAt: held[0].startsAt,
      endsAt: held[1].endsAt,
      reason: 'Funeral',
    });
    expect(answer.status).toBe(201);
    expect(answer.body.data.clashingBookings).toBe(2);
    const backwards = await call('POST', '/kiosk/services/closures', {
      startsAt: held[1].endsAt,
      endsAt: held[0].startsAt,
    });
    expect(backwards.body.errors).toEqual(['“Until” must be after “From”.']);
  });

  it('completes confirmed bookings, keeps no-shows until the start and cancels held ones', async () => {
    expect((await call('POST', '/kiosk/services/bookings/bk-ad-1/complete')).status).toBe(409);
    expect((await call('POST', '/kiosk/services/bookings/bk-ad-3/no-show')).status).toBe(409);
    const cancelled = await call(
      'POST',
      '/kiosk/services/bookings/bk-ad-1/cancel',
      undefined,
      staff,
    );
    expect(
      cancelled.body.data.bookings.find((b: { id: string }) => b.id === 'bk-ad-1').status,
    ).toBe('cancelled');
    const done = await call('POST', '/kiosk/services/bookings/bk-ad-3/complete');
    expect(done.body.data.bookings.find((b: { id: string }) => b.id === 'bk-ad-3').status).toBe(
      'completed',
    );
  });
});
