import type { APIRequestContext } from '@playwright/test';
import { personas } from '../../sandbox/src/seed/personas';
import { consumerOrders } from '../../sandbox/src/seed/scenarios/consumer-orders';
import { hubParcels } from '../../sandbox/src/seed/scenarios/parcel-hubs';
import { seededParcels } from '../../sandbox/src/seed/scenarios/parcels';
import { SANDBOX_URL } from '../e2e-settings';
import { expect, signIn, test } from './fixtures';

const david = personas.groundAgent;
const START = { latitude: -1.2921, longitude: 36.7862 };

test.use({ viewport: { width: 800, height: 1000 } });

async function token(request: APIRequestContext, who: { phone: string; pin: string }) {
  const login = await request.post(`${SANDBOX_URL}/v1/auth/login`, {
    data: { phone: who.phone, pin: who.pin },
    headers: { 'X-Device-Id': 'e'.repeat(32) },
  });
  return ((await login.json()) as { data: { tokens: { accessToken: string } } }).data.tokens
    .accessToken;
}

async function api<T>(request: APIRequestContext, bearer: string, path: string): Promise<T> {
  const answer = await request.get(`${SANDBOX_URL}/v1${path}`, {
    headers: { Authorization: `Bearer ${bearer}` },
  });
  return ((await answer.json()) as { data: T }).data;
}

function km(a: { lat: number; lng: number }, b: { lat: number; lng: number }) {
  const rad = Math.PI / 180;
  const h =
    Math.sin(((b.lat - a.lat) * rad) / 2) ** 2 +
    Math.cos(a.lat * rad) * Math.cos(b.lat * rad) * Math.sin(((b.lng - a.lng) * rad) / 2) ** 2;
  return 2 * 6371 * Math.asin(Math.sqrt(h));
}

test('an agent goes on duty, reports positions, collects a parcel with the sender’s PIN and delivers one with the recipient’s', async ({
  page,
  context,
  request,
}) => {
  test.setTimeout(120_000);
  await context.grantPermissions(['geolocation']);
  await context.setGeolocation(START);
  const cynthia = await token(request, personas.consumer);
  const riderOnMap = async () =>
    (
      await api<{ rider: { position: { lat: number; lng: number } | null } }>(
        request,
        cynthia,
        `/consumer/deal-orders/${consumerOrders.onTheWay}/track`,
      )
    ).rider.position;
  const seeded = await riderOnMap();

  await page.goto('/');
  await signIn(page, david.phone, david.pin);
  await expect(page.getByText('Paused — no new jobs')).toBeVisible();
  await page.getByRole('switch', { name: 'On duty' }).click();
  await expect(page.getByText('Receiving job offers')).toBeVisible();

  // The first position is sent at once; a 30 m move within the minute is not; 500 m is.
  await expect.poll(riderOnMap).toMatchObject({ lat: START.latitude, lng: START.longitude });
  expect(seeded).not.toMatchObject({ lat: START.latitude });
  await context.setGeolocation({ latitude: START.latitude + 0.00027, longitude: START.longitude });
  await page.waitForTimeout(1500);
  expect(await riderOnMap()).toMatchObject({ lat: START.latitude });
  const moved = { latitude: START.latitude + 0.0045, longitude: START.longitude };
  await context.setGeolocation(moved);
  await expect.poll(riderOnMap).toMatchObject({ lat: moved.latitude });

  // Take the consumer's parcel, then collect it against the sender's PIN and her ID.
  const offer = page.getByRole('group', { name: `Parcel ${seededParcels.awaitingPickup}` });
  await offer.getByRole('button', { name: 'Accept' }).click();
  await expect(page.getByRole('heading', { name: 'Active' })).toBeVisible();
  const card = page.getByRole('group', { name: `Parcel ${seededParcels.awaitingPickup}` });
  await card.getByRole('textbox', { name: 'Number on the National ID' }).fill('31234567');
  await card.getByRole('textbox', { name: 'Custody PIN' }).fill('4333');
  await card.getByRole('button', { name: 'Pick up' }).click();
  await expect(card.getByText(/^Drop-off PIN for .+ — read it out/)).toBeVisible();

  // The hub sends a last-mile parcel with David; he delivers it against the texted PIN.
  const esther = await token(request, personas.nodeOperator);
  const code = hubParcels.lastMile[0];
  const parcels = await api<Array<{ id: string; trackingCode: string }>>(
    request,
    esther,
    '/node/parcels?page=1&perPage=100',
  );
  const parcelId = parcels.find((p) => p.trackingCode === code)?.id;
  const dispatched = await request.post(`${SANDBOX_URL}/v1/node/dispatches`, {
    data: { parcelIds: [parcelId], agentId: david.userId },
    headers: { Authorization: `Bearer ${esther}` },
  });
  expect(dispatched.status()).toBe(201);
  // Rather than wait for the next poll of the Active list, open the app afresh.
  await page.reload();
  await page.getByRole('button', { name: 'Active', exact: true }).click();
  const delivery = page.getByRole('group', { name: `Parcel ${code}` });
  await expect(delivery).toBeVisible();
  const texted = await request.get(`${SANDBOX_URL}/v1/_sandbox/parcels/${code}/delivery-pin`);
  const { pin } = ((await texted.json()) as { data: { pin: string } }).data;
  await expect(delivery.getByText(/whoever is collecting/)).toBeVisible();
  const id = delivery.getByRole('textbox', { name: 'Name, exactly as the ID reads it' });
  if (await id.isVisible()) {
    await delivery.getByRole('textbox', { name: /^Number on the / }).fill('22334455');
    await id.fill('ALICE NJOROGE');
  }
  await delivery.getByRole('textbox', { name: 'Custody PIN' }).fill(pin);
  await delivery.getByRole('button', { name: 'Deliver' }).click();
  await expect(delivery).toBeHidden();

  // The route sheet orders the remaining stops nearest first from where the agent stands.
  await page.getByRole('button', { name: 'Home', exact: true }).click();
  const dashboard = await api<{
    stops: Array<{ locationName: string; lat: number | null; lng: number | null }>;
  }>(request, await token(request, david), '/agent/dashboard');
  const pinned = dashboard.stops.filter((s) => s.lat !== null && s.lng !== null);
  expect(pinned.length).toBeGreaterThanOrEqual(3);
  const expected: string[] = [];
  let from = { lat: moved.latitude, lng: moved.longitude };
  const left = [...pinned];
  while (left.length > 0) {
    let best = 0;
    left.forEach((s, i) => {
      if (
        km(from, s as { lat: number; lng: number }) <
        km(from, left[best] as { lat: number; lng: number })
      )
        best = i;
    });
    const [taken] = left.splice(best, 1);
    expected.push(taken.locationName);
    from = taken as { lat: number; lng: number };
  }
  await page.getByRole('button', { name: /^Navigate route · \d+ stops$/ }).click();
  const list = page.getByRole('list', { name: 'Stops' });
  await expect(list.getByRole('button').first()).toContainText('Now');
  const shown = await list.getByRole('button').allTextContents();
  expect(shown.slice(0, 3).map((t, i) => t.startsWith(`${i + 1}${expected[i]}`))).toEqual([
    true,
    true,
    true,
  ]);
});
