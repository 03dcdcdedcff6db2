import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { personas } from '../seed/personas';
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

const WEEK = [
  { weekday: 0, closed: true },
  { weekday: 1, opens: '09:00', closes: '09:00' },
  { weekday: 2, opens: '08:00', closes: '18:00' },
  { weekday: 3, opens: '08:00', closes: '18:00' },
  { weekday: 4, opens: '08:00', closes: '18:00' },
  { weekday: 5, opens: '20:00', closes: '02:00' },
  { weekday: 6, closed: true },
];

describe('opening hours', () => {
  it('stores the week by weekday and judges open-now in Nairobi time', async () => {
    // The harness clock is Monday 11:00 in Nairobi.
    const put = await h.call('PUT', '/kiosk/opening-hours', {
      token: owner,
      body: { days: [...WEEK].reverse() },
    });
    expect(put.status).toBe(200);
    const week = (await h.call('GET', '/kiosk/opening-hours', { token: owner })).body.data;
    expect(week.source).toBe('week');
    expect(week.days[0]).toMatchObject({ day: 'Sunday', closed: true });
    expect(week.days[1]).toMatchObject({ allDay: true, overnight: false });
    expect(week.days[5]).toMatchObject({ opens: '20:00', closes: '02:00', overnight: true });
    expect(week).toMatchObject({ openNow: true, hoursLine: 'Open 24 hours' });

    // Saturday 01:00 in Nairobi: still Friday night's hours.
    h.advance((4 * 24 + 14) * 3_600_000);
    owner = (await h.login(personas.kioskOwner)).tokens.accessToken;
    const late = (await h.call('GET', '/kiosk/opening-hours', { token: owner })).body.data;
    expect(late).toMatchObject({ openNow: true, hoursLine: 'Open · closes 02:00' });
    h.advance(2 * 3_600_000);
    owner = (await h.login(personas.kioskOwner)).tokens.accessToken;
    const after = (await h.call('GET', '/kiosk/opening-hours', { token: owner })).body.data;
    expect(after).toMatchObject({ openNow: false, hoursLine: 'Closed · Opens Mon 09:00' });
  });

  it.each([
    [{ days: [{ weekday: 0, closed: true }] }, 'Mark at least one day open.'],
    [{ days: [{ weekday: 7, opens: '08:00', closes: '18:00' }] }, 'Each day needs a weekday'],
    [{ days: [{ weekday: 2, opens: '8am', closes: '18:00' }] }, 'Tuesday: times must be HH:MM.'],
  ])('refuses %j', async (body, message) => {
    const put = await h.call('PUT', '/kiosk/opening-hours', { token: owner, body });
    expect(put.status).toBe(422);
    expect(JSON.stringify(put.body)).toContain(message);
  });

  it('lets only the owner change the week', async () => {
    const staff = (await h.login(personas.kioskStaff)).tokens.accessToken;
    const put = await h.call('PUT', '/kiosk/opening-hours', { token: staff, body: { days: WEEK } });
    expect(put.status).toBe(403);
  });
});
