import type { APIRequestContext } from '@playwright/test';
import { organisations, personas } from '../../sandbox/src/seed/personas';
import { agentField } from '../../sandbox/src/seed/scenarios/agent-field';
import { SANDBOX_URL } from '../e2e-settings';
import { expect, signIn, test } from './fixtures';

const david = personas.groundAgent;
const AT_THE_SHOP = { latitude: -1.2921, longitude: 36.7861 };
const PIXEL = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);

test.use({ viewport: { width: 800, height: 1000 } });

async function asDavid<T>(request: APIRequestContext, path: string): Promise<T> {
  const login = await request.post(`${SANDBOX_URL}/v1/auth/login`, {
    data: { phone: david.phone, pin: david.pin },
    headers: { 'X-Device-Id': 'f'.repeat(32) },
  });
  const bearer = ((await login.json()) as { data: { tokens: { accessToken: string } } }).data.tokens
    .accessToken;
  const answer = await request.get(`${SANDBOX_URL}/v1${path}`, {
    headers: { Authorization: `Bearer ${bearer}` },
  });
  expect(answer.ok(), path).toBe(true);
  return ((await answer.json()) as { data: T }).data;
}

interface VisitLine {
  kiosk?: { name?: string } | null;
  outcome?: string | null;
  status?: string | null;
}

test.beforeEach(async ({ page, context }) => {
  await context.grantPermissions(['geolocation']);
  await context.setGeolocation(AT_THE_SHOP);
  await page.goto('/');
  await signIn(page, david.phone, david.pin);
});

test('a visit recorded with no signal is kept on the phone and sent once when the signal returns', async ({
  page,
  context,
  request,
}) => {
  test.setTimeout(90_000);
  const aminasVisits = async () =>
    (
      await asDavid<VisitLine[]>(request, `/agent/campaign/visits?taskId=${agentField.activeTask}`)
    ).filter((v) => v.kiosk?.name === organisations.aminasDuka.name);
  expect(await aminasVisits()).toEqual([]);

  await page.getByRole('button', { name: 'Tasks', exact: true }).click();
  await page.getByRole('button', { name: /\/4 shops/ }).click();
  await page.getByRole('button', { name: 'Record a visit' }).click();
  const picker = page.getByRole('dialog', { name: 'Which shop?' });
  await picker.getByRole('button', { name: new RegExp(organisations.aminasDuka.name) }).click();
  await expect(page.getByText(/^Captured/)).toBeVisible();
  await page.getByRole('button', { name: 'Start visit' }).click();
  await expect(page.getByText('Visit in progress')).toBeVisible();

  // The signal drops while the agent is in the shop.
  await context.setOffline(true);
  await page.getByRole('button', { name: 'Finish and record the outcome' }).click();
  const outcome = page.getByRole('dialog', { name: 'How did it go?' });
  await outcome.getByRole('radio', { name: /Order placed/ }).click();
  await outcome.getByLabel(/PIN \(this campaign asks for one\)/).fill(agentField.shopPin);
  await outcome.getByRole('button', { name: 'Save visit' }).click();
  const saved = page.getByRole('dialog', { name: 'Saved on this phone' });
  await expect(saved).toContainText(`Your visit to ${organisations.aminasDuka.name} is safe.`);
  await saved.getByRole('button', { name: 'Done' }).click();
  await expect(
    page.getByText(`${organisations.aminasDuka.name} saved on this phone`),
  ).toBeVisible();
  await expect(page.getByText('No connection')).toBeVisible();

  await context.setOffline(false);
  await expect(page.getByText(`${organisations.aminasDuka.name} saved on this phone`)).toBeHidden({
    timeout: 20_000,
  });
  await expect(page.getByText('No connection')).toBeHidden();
  await expect(page.getByText('Visits waiting to send')).toBeHidden();
  await expect(page.getByText(/Order placed/)).toBeVisible();

  const recorded = await aminasVisits();
  expect(recorded).toHaveLength(1);
  expect(recorded[0]).toMatchObject({ outcome: 'order_placed', status: 'completed' });
});

test('an agent signs up a retailer with the pin moved on the map and both photos, and it waits for review', async ({
  page,
  request,
}) => {
  test.setTimeout(90_000);
  await page.getByRole('button', { name: 'Grow', exact: true }).click();
  await page.getByRole('button', { name: 'Retailers', exact: true }).click();
  await page.getByRole('button', { name: '+ Onboard a retailer' }).click();
  const sheet = page.getByRole('dialog', { name: 'Onboard a retailer' });

  const map = sheet.getByRole('application', { name: 'Retailer location' });
  await expect(map.locator('img.leaflet-tile-loaded').first()).toBeVisible();
  await map.click({ position: { x: 60, y: 40 } });

  for (const label of ['Close-up', 'Building']) {
    await sheet
      .getByTestId(`${label} photo file`)
      .setInputFiles({ name: `${label}.png`, mimeType: 'image/png', buffer: PIXEL });
    await expect(sheet.getByRole('img', { name: `${label} photo` })).toBeVisible();
  }
  await sheet.getByLabel('Retailer name').fill('Wanjiku Corner Shop');
  await sheet.getByLabel('Outlet category').selectOption({ label: '🏪 Duka' });
  await sheet.getByLabel('Neighbourhood').click();
  await page.getByRole('button', { name: 'Kilimani, Nairobi' }).click();
  await sheet.getByLabel('Owner name', { exact: true }).fill('Grace Wanjiku');
  await sheet.getByLabel('Owner phone').fill('+254712300400');
  await sheet.getByLabel('Retailer phone').fill('+254712300401');

  const posted = page.waitForRequest(
    (r) => r.method() === 'POST' && r.url().endsWith('/agent/onboardings'),
  );
  await sheet.getByRole('button', { name: 'Submit onboarding' }).click();
  const body = (await posted).postDataJSON() as { lat: number; lng: number; images: string[] };
  // The pin sits where the map was tapped, not on the GPS fix.
  expect(body.lat === AT_THE_SHOP.latitude && body.lng === AT_THE_SHOP.longitude).toBe(false);
  expect(body.images).toHaveLength(2);
  await page
    .getByRole('dialog', { name: 'Submitted!' })
    .getByRole('button', { name: 'Done' })
    .click();
  await expect(page.getByText('Wanjiku Corner Shop')).toBeVisible();

  const signedUp = await asDavid<Array<{ kioskName: string; status: string }>>(
    request,
    '/agent/onboardings',
  );
  expect(signedUp.filter((o) => o.kioskName === 'Wanjiku Corner Shop')).toEqual([
    expect.objectContaining({ status: 'pending' }),
  ]);
});
