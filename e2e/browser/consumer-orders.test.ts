import { personas } from '../../sandbox/src/seed/personas';
import { consumerOrders } from '../../sandbox/src/seed/scenarios/consumer-orders';
import { SANDBOX_URL } from '../e2e-settings';
import { expect, signIn, test } from './fixtures';

const cynthia = personas.consumer;

test.use({ viewport: { width: 1300, height: 900 } });

test('the customer follows a delivery whose rider moves on the live map', async ({
  page,
  request,
}) => {
  // Tiles are not fetched from the internet in tests.
  await page.route(/\.png$/, (route) => route.fulfill({ status: 204, body: '' }));
  await page.goto('/');
  await signIn(page, cynthia.phone, cynthia.pin);
  await expect(page.getByText('Hi, Cynthia')).toBeVisible();

  await page.getByRole('button', { name: 'My orders', exact: true }).first().click();
  const card = page
    .getByRole('group', { name: /^Order / })
    .filter({ hasText: 'Full breakfast box for two' })
    .filter({ hasText: 'has your order' });
  await expect(card).toContainText('Picked up');
  await expect(card).toContainText(consumerOrders.onTheWayPin);
  await card.getByRole('button', { name: '🗺️ Track your rider live' }).click();

  const sheet = page.getByRole('dialog', { name: '🗺️ Track your delivery' });
  await expect(
    sheet.getByText(
      /Your order is on its way to you · (\d+(\.\d)? (m|km) away|[\d.]+ km by road · ~\d+ min)/,
    ),
  ).toBeVisible();
  await expect(sheet).toContainText('© OpenStreetMap contributors · refreshes every 10 s');
  const rider = sheet.getByRole('img', { name: 'Rider' });
  const startLat = await rider.getAttribute('data-lat');
  expect(startLat).toBe(String(consumerOrders.start.lat));
  const before = await rider.boundingBox();

  const moved = await request.post(
    `${SANDBOX_URL}/v1/_sandbox/deal-orders/${consumerOrders.onTheWay}/advance-rider`,
  );
  expect(moved.ok()).toBe(true);
  // The sheet polls every 10 s; the rider's marker moves to the reported position.
  await expect(rider).not.toHaveAttribute('data-lat', startLat!, { timeout: 15_000 });
  const after = await rider.boundingBox();
  expect(after && before && (after.x !== before.x || after.y !== before.y)).toBe(true);
  await expect(sheet).toContainText(/Rider position updated \d+s ago/);
});
