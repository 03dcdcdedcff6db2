import type { APIRequestContext, Page } from '@playwright/test';
import { organisations, personas } from '../../sandbox/src/seed/personas';
import { parcelCentreIds } from '../../sandbox/src/seed/scenarios/parcel-centre';
import { SANDBOX_URL } from '../e2e-settings';
import { expect, signIn, test } from './fixtures';

test.use({ viewport: { width: 800, height: 900 } });

const owner = personas.kioskOwner;

interface Tokens {
  accessToken: string;
  refreshToken: string;
}

async function apiLogin(request: APIRequestContext, phone: string, pin: string): Promise<Tokens> {
  const login = await request.post(`${SANDBOX_URL}/v1/auth/login`, {
    data: { phone, pin },
    headers: { 'X-Device-Id': 'e'.repeat(32) },
  });
  expect(login.ok()).toBe(true);
  return ((await login.json()) as { data: { tokens: Tokens } }).data.tokens;
}

/** Makes one of a user's roles the one they land in at their next sign-in. */
async function landIn(request: APIRequestContext, phone: string, pin: string, role: string) {
  const tokens = await apiLogin(request, phone, pin);
  const auth = { Authorization: `Bearer ${tokens.accessToken}` };
  const roles = await request.get(`${SANDBOX_URL}/v1/me/roles`, { headers: auth });
  const list = ((await roles.json()) as { data: Array<{ userRoleId: string; role: string }> }).data;
  const target = list.find((r) => r.role === role);
  expect(target, `${phone} has the role ${role}`).toBeTruthy();
  const switched = await request.post(`${SANDBOX_URL}/v1/me/switch-role`, {
    headers: auth,
    data: { userRoleId: target!.userRoleId, refreshToken: tokens.refreshToken },
  });
  expect(switched.ok()).toBe(true);
  // End this helper's own session, so the sign-in under test is the only one.
  const { tokens: after } = ((await switched.json()) as { data: { tokens: Tokens } }).data;
  await request.post(`${SANDBOX_URL}/v1/auth/logout`, {
    data: { refreshToken: after.refreshToken },
  });
}

async function signInAt(page: Page, phone: string, pin: string) {
  await page.goto('/');
  await signIn(page, phone, pin);
  await expect(page.getByRole('navigation', { name: 'Counter sections' })).toBeVisible();
}

async function openMe(page: Page) {
  await page.getByRole('button', { name: 'Me', exact: true }).click();
  await expect(page.getByRole('heading', { level: 1, name: 'Me' })).toBeVisible();
}

test('a counter accepts its current retailer agreement before the till opens', async ({
  page,
  request,
}) => {
  const hassan = personas.twoRoles;
  await landIn(request, hassan.phone, hassan.pin, 'kiosk_owner');
  await signInAt(page, hassan.phone, hassan.pin);
  const tabs = page.getByRole('navigation', { name: 'Counter sections' });
  await tabs.getByRole('button', { name: 'Sell' }).click();
  // Hassan's counter accepted an earlier version: the new one must be accepted before selling.
  await expect(page.getByRole('heading', { name: 'Your terms have changed' })).toBeVisible();
  await expect(page.getByRole('tab', { name: 'New sale' })).toHaveCount(0);
  await page.getByRole('button', { name: 'I have read these and I accept them' }).click();
  await expect(page.getByRole('tab', { name: 'New sale' })).toBeVisible();
});

test('the owner closes on Sundays and customers see the new hours', async ({ page, request }) => {
  await signInAt(page, owner.phone, owner.pin);
  await openMe(page);
  const profile = page.getByLabel('Outlet profile');
  await profile.getByRole('button', { name: /^(Change|Set hours)$/ }).click();
  const sheet = page.getByRole('dialog', { name: 'Opening hours' });
  const sunday = sheet.getByRole('button', { name: /^Sunday: / });
  if ((await sunday.getAttribute('aria-pressed')) === 'true') await sunday.click();
  await expect(sheet.getByRole('button', { name: 'Sunday: Closed' })).toBeVisible();
  for (const day of ['Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday']) {
    const toggle = sheet.getByRole('button', { name: new RegExp(`^${day}: `) });
    if ((await toggle.getAttribute('aria-pressed')) !== 'true') await toggle.click();
    await sheet.getByLabel(`${day} opens`).fill('07:30');
    await sheet.getByLabel(`${day} closes`).fill('19:00');
  }
  await sheet.getByRole('button', { name: 'Save opening hours' }).click();
  await expect(sheet.getByText('Saved.')).toBeVisible();
  await sheet.getByRole('button', { name: 'Done' }).click();
  await expect(profile.getByText('Mon–Sat 07:30 – 19:00')).toBeVisible();

  // The outlet as a customer reads it.
  const cynthia = await apiLogin(request, personas.consumer.phone, personas.consumer.pin);
  const outlet = await request.get(
    `${SANDBOX_URL}/v1/kiosks/${organisations.aminasDuka.id}/inventory`,
    { headers: { Authorization: `Bearer ${cynthia.accessToken}` } },
  );
  const days = (
    (await outlet.json()) as {
      data: {
        kiosk: { hours: { days: Array<{ weekday: number; closed: boolean; opens: string }> } };
      };
    }
  ).data.kiosk.hours.days;
  expect(days.find((d) => d.weekday === 0)).toMatchObject({ closed: true });
  expect(days.find((d) => d.weekday === 1)).toMatchObject({ closed: false, opens: '07:30' });
});

test('the owner adds a team member, who then signs in at the counter', async ({
  page,
  request,
}) => {
  await signInAt(page, owner.phone, owner.pin);
  await openMe(page);
  await page
    .getByRole('button', { name: /Settings/ })
    .first()
    .click();
  const team = page.getByRole('region', { name: 'Retailer team' });
  await team.getByLabel('Username').fill('cynthia');
  await team.getByLabel('Your PIN').fill(owner.pin);
  await team.getByRole('button', { name: 'Invite' }).click();
  await expect(team.getByText('Cynthia Mwangi')).toBeVisible();

  const cynthia = personas.consumer;
  await landIn(request, cynthia.phone, cynthia.pin, 'kiosk_staff');
  await page.evaluate(() => localStorage.clear());
  await signInAt(page, cynthia.phone, cynthia.pin);
  await openMe(page);
  await expect(page.getByText('Retailer sub-admin')).toBeVisible();
  await expect(page.getByText('Getting paid')).toHaveCount(0);
});

test('the counter releases an arrived parcel against its pickup PIN', async ({ page }) => {
  await signInAt(page, owner.phone, owner.pin);
  const tabs = page.getByRole('navigation', { name: 'Counter sections' });
  await tabs.getByRole('button', { name: 'Parcels' }).click();
  await page.getByRole('tab', { name: 'Handle parcels' }).click();
  const row = page.getByRole('listitem').filter({ hasText: parcelCentreIds.waiting });
  await row.getByRole('button', { name: 'Release (pickup)' }).click();
  const sheet = page.getByRole('dialog', { name: `Release ${parcelCentreIds.waiting}` });
  await sheet.getByLabel(/Pickup PIN/).fill('0000');
  await sheet.getByLabel(/^Number on the/).fill('12345678');
  await sheet.getByLabel('Name, exactly as the ID reads it').fill('Peter Mwangi');
  await sheet.getByRole('button', { name: '✅ Hand it over' }).click();
  await expect(sheet.getByRole('alert')).toBeVisible();
  await sheet.getByLabel(/Pickup PIN/).fill(parcelCentreIds.waitingPin);
  await sheet.getByRole('button', { name: '✅ Hand it over' }).click();
  await expect(sheet).toHaveCount(0);
  await expect(page.getByText(parcelCentreIds.waiting)).toHaveCount(0);
});

test('the owner cashes out the counter wallet from Me', async ({ page }) => {
  await signInAt(page, owner.phone, owner.pin);
  await openMe(page);
  await expect(page.getByText('Available to withdraw')).toBeVisible();
  await page.getByRole('button', { name: 'Cash out to M-Pesa' }).click();
  const sheet = page.getByRole('dialog', { name: 'Cash out' });
  await sheet.getByLabel(/^Amount/).fill('500');
  await sheet.getByLabel('Account PIN').fill(owner.pin);
  await sheet.getByRole('button', { name: 'Withdraw KES 500' }).click();
  const outcome = page.getByRole('dialog', { name: 'Cash-out sent' });
  await expect(outcome).toContainText(`KES 500 is on its way to ${owner.phone}`);
  await outcome.getByRole('button', { name: 'Done' }).click();
  await expect(page.getByText('KES 11,950.5', { exact: true })).toBeVisible();
});

test('the counter books a walk-in parcel and the sender pays by M-Pesa', async ({
  page,
  request,
}) => {
  const bookings: Array<Record<string, unknown>> = [];
  page.on('request', (r) => {
    if (r.method() === 'POST' && new URL(r.url()).pathname === '/v1/kiosk/parcels')
      bookings.push(r.postDataJSON() as Record<string, unknown>);
  });
  await signInAt(page, owner.phone, owner.pin);
  const tabs = page.getByRole('navigation', { name: 'Counter sections' });
  await tabs.getByRole('button', { name: 'Parcels' }).click();
  await page.getByRole('tab', { name: 'Send parcel' }).click();

  await page.getByLabel('Area', { exact: true }).click();
  await page.getByRole('button', { name: 'Kilimani, Nairobi' }).click();
  await page.getByLabel('Weight (kg)').fill('2');
  await page.getByLabel('Describe what it looks like, or add a photo').fill('Blue gift bag');

  // A sender the platform has never seen: their ID is recorded at the counter.
  const sender = page.getByRole('region', { name: 'Sender (walk-in customer)' });
  await sender.getByLabel('Name', { exact: true }).fill('Joseph Otieno');
  await sender.getByLabel('Phone', { exact: true }).fill('+254722333444');
  await sender.getByLabel(/^Number on the/).fill('28765432');
  await sender.getByLabel('Name, exactly as the ID reads it').fill('Joseph Otieno');

  const to = page.getByRole('region', { name: 'To — recipient' });
  await to.getByLabel('Name', { exact: true }).fill('Grace Wanjiru');
  await to.getByLabel('Phone', { exact: true }).fill('+254733444555');
  await to.getByLabel('Their area').click();
  await page.getByRole('button', { name: 'Westlands, Nairobi' }).click();
  await to.getByLabel('Their address / directions').fill('Sarit Centre, gate 2');
  await page.getByRole('checkbox', { name: /contents are legal/ }).check();

  await page.getByRole('button', { name: 'Get quote' }).click();
  await expect(page.getByLabel('Quote')).toContainText('Total');
  await page.getByRole('button', { name: /^Book — prompt sender · KES / }).click();

  await expect(page.getByRole('heading', { name: 'Waiting for payment' })).toBeVisible();
  const code = (await page.locator('.tw-parcel-code').textContent())!.trim();
  expect(code).toMatch(/^TW-[A-Z0-9]{6}$/);
  expect(bookings).toHaveLength(1);
  expect(bookings[0]).toMatchObject({
    senderName: 'Joseph Otieno',
    senderPhone: '+254722333444',
    senderIdNumber: '28765432',
    senderIdName: 'Joseph Otieno',
  });

  const settled = await request.post(`${SANDBOX_URL}/v1/_sandbox/parcels/${code}/payment`, {
    data: { outcome: 'success' },
  });
  expect(settled.ok()).toBe(true);
  await expect(page.getByRole('heading', { name: 'Parcel booked!' })).toBeVisible();
  await expect(page.locator('.tw-parcel-code')).toHaveText(code);

  const tokens = await apiLogin(request, owner.phone, owner.pin);
  const tracked = await request.get(`${SANDBOX_URL}/v1/parcels/${code}`, {
    headers: { Authorization: `Bearer ${tokens.accessToken}` },
  });
  expect(tracked.ok()).toBe(true);
  expect(((await tracked.json()) as { data: Record<string, unknown> }).data).toMatchObject({
    trackingCode: code,
    originNeighborhood: { name: 'Kilimani' },
    destNeighborhood: { name: 'Westlands' },
  });
});
