import { personas } from '../../sandbox/src/seed/personas';
import { SANDBOX_URL } from '../e2e-settings';
import { expect, signIn, test } from './fixtures';

const cynthia = personas.consumer;

test.use({
  viewport: { width: 1300, height: 1000 },
  geolocation: { latitude: -1.2905, longitude: 36.7849 },
  permissions: ['geolocation'],
});

test('the customer pins both ends on the map, books and pays a parcel, then tracks it', async ({
  page,
  request,
}) => {
  const bookings: Array<Record<string, unknown>> = [];
  page.on('request', (r) => {
    if (r.method() === 'POST' && new URL(r.url()).pathname === '/v1/parcels')
      bookings.push(r.postDataJSON() as Record<string, unknown>);
  });
  await page.goto('/');
  await signIn(page, cynthia.phone, cynthia.pin);
  await page.getByRole('button', { name: 'Parcels', exact: true }).first().click();

  // The pickup map starts on the GPS fix, drawn with the sandbox's own tiles.
  await expect(page.getByText('PIN dropped at your GPS location')).toBeVisible();
  const pickupMap = page.getByRole('application', { name: 'Pickup spot on the map' });
  const tile = pickupMap.locator('img.leaflet-tile-loaded').first();
  await expect(tile).toHaveAttribute(
    'src',
    new RegExp(`^${SANDBOX_URL}/v1/tiles/15/\\d+/\\d+\\.png$`),
  );
  expect(await tile.evaluate((img: HTMLImageElement) => img.naturalWidth)).toBe(256);

  await page.getByLabel('Area', { exact: true }).click();
  await page.getByRole('button', { name: 'Kilimani, Nairobi' }).click();
  const before = await page
    .getByText(/^Pin set/)
    .first()
    .textContent();
  await pickupMap.click({ position: { x: 90, y: 60 } });
  await expect(page.getByText('Check the PIN below')).toBeVisible();
  await expect(page.getByText(/^Pin set/).first()).not.toHaveText(before ?? '');

  const to = page.getByRole('region', { name: 'To — recipient' });
  await to.getByLabel('Their area').click();
  await page.getByRole('button', { name: 'Westlands, Nairobi' }).click();
  await to.getByRole('application', { name: 'Their location on the map' }).click({
    position: { x: 250, y: 170 },
  });
  await expect(to.getByText(/^Pin set \(-1\.\d{4}, 36\.\d{4}\)$/)).toBeVisible();

  await page.getByRole('button', { name: 'Get quote' }).click();
  await expect(page.getByLabel('Quote')).toContainText('Total');
  await to.getByLabel('Name').fill('Peter Kamau');
  await to.getByLabel('Phone').fill('+254711000111');
  await to.getByLabel('Their address / directions').fill('Gate B, Mpaka Road');
  await page.getByLabel('Describe what it looks like, or add a photo').fill('Brown sealed box');
  await page.getByRole('checkbox', { name: /contents are legal/ }).check();
  await page.getByRole('button', { name: /^Pay & book · KES / }).click();

  await expect(page.getByRole('heading', { name: 'Waiting for payment' })).toBeVisible();
  const code = (await page.locator('.tw-parcel-code').textContent())!.trim();
  expect(code).toMatch(/^TW-[A-Z0-9]{6}$/);
  const booked = bookings[0];
  for (const key of ['originLat', 'originLng', 'destLat', 'destLng'])
    expect(String(booked[key])).toMatch(/^-?\d+(\.\d{1,6})?$/);

  // The customer declines the first prompt and approves a fresh one.
  const settle = (outcome: string) =>
    request.post(`${SANDBOX_URL}/v1/_sandbox/parcels/${code}/payment`, { data: { outcome } });
  expect((await settle('failed')).ok()).toBe(true);
  await expect(page.getByRole('heading', { name: 'Payment not completed' })).toBeVisible();
  await page.getByRole('button', { name: 'Send a new prompt' }).click();
  await expect(page.getByRole('heading', { name: 'Waiting for payment' })).toBeVisible();
  expect((await settle('success')).ok()).toBe(true);
  await expect(page.getByRole('heading', { name: 'Parcel booked!' })).toBeVisible();
  await expect(page.getByText(/^Pickup PIN: \d{4}$/)).toBeVisible();

  await page.getByRole('button', { name: 'Track', exact: true }).click();
  await page.getByLabel('Tracking code').fill(code.toLowerCase());
  await page.getByRole('button', { name: 'Track', exact: true }).last().click();
  const tracked = page.getByRole('region', { name: `Parcel ${code}` });
  await expect(tracked.getByText('Waiting for the agent to collect it')).toBeVisible();
  await expect(tracked.getByText('Kilimani → Westlands')).toBeVisible();
});
