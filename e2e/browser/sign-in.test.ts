import type { Page } from '@playwright/test';
import { personas } from '../../sandbox/src/seed/personas';
import { expect, fillPhone, signIn, storedKeys, test } from './fixtures';

/** The counter app opens on its Home tab. */
async function expectCounterHome(page: Page) {
  await expect(page.getByRole('heading', { name: 'Home', level: 1 })).toBeVisible();
}

/** The counter keeps "Switch account" in its menu. */
async function openCounterSwitcher(page: Page) {
  await page.getByRole('button', { name: 'Menu', exact: true }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Switch account' }).click();
}

test.beforeEach(async ({ page }) => {
  await page.goto('/');
  await expect(page.getByRole('heading', { name: 'Sign in to your account' })).toBeVisible();
});

test('a counter owner signs in and lands on the counter', async ({ page }) => {
  // A wide window shows what an account offers beside the sign-in card, only while signed out.
  const panel = page.getByRole('complementary', { name: 'About Tawindo' });
  await expect(panel).toContainText('Look around for free.');
  await page.setViewportSize({ width: 900, height: 860 });
  await expect(panel).toBeHidden();
  await page.setViewportSize({ width: 1280, height: 860 });

  const owner = personas.kioskOwner;
  await signIn(page, owner.phone, owner.pin);
  await expectCounterHome(page);
  expect((await storedKeys(page)).profile).toContain('Amina Wanjiru');
  await expect(panel).toBeHidden();

  // The next start opens straight into the role view from the stored session.
  await page.reload();
  await expectCounterHome(page);
});

test('a wrong PIN shows the sandbox’s message and keeps what was typed', async ({ page }) => {
  const owner = personas.kioskOwner;
  const answer = page.waitForResponse((r) => r.url().endsWith('/v1/auth/login'));
  await signIn(page, owner.phone, '9999');
  const problem = (await (await answer).json()) as {
    detail?: string;
    title: string;
    errors?: string[];
  };
  expect((await answer).status()).toBe(401);
  const message = problem.errors?.[0] ?? problem.detail ?? problem.title;
  await expect(page.getByRole('alert')).toHaveText(message);
  await expect(page.getByLabel('PIN', { exact: true })).toHaveValue('9999');
  expect((await storedKeys(page)).tokens).toBeNull();
});

test('a new consumer registers through phone, code and PIN', async ({ page, sandbox }) => {
  const phone = '+254711223344';
  await page.getByRole('button', { name: 'Create an account' }).click();
  await expect(page.getByRole('heading', { name: 'Create your account' })).toBeVisible();

  const send = page.getByRole('button', { name: 'Send verification code' });
  await page.getByLabel('Full name').fill('Wanjiku Test');
  await fillPhone(page, phone);
  await page.getByLabel('Referral code (optional)').fill('amina001');
  await expect(page.getByLabel('Referral code (optional)')).toHaveValue('AMINA001');
  await expect(send).toBeDisabled();
  await page.getByRole('checkbox', { name: /I have read and accept the/ }).check();
  await send.click();

  await expect(page.getByText(`Enter the code sent to ${phone}`)).toBeVisible();
  await page.getByLabel('Verification code').fill(await sandbox.lastCode(phone));
  await page.getByRole('button', { name: 'Verify' }).click();

  await expect(page.getByRole('heading', { name: 'Create your PIN' })).toBeVisible();
  await page.getByLabel('Create PIN').fill('2580');
  await page.getByLabel('Confirm PIN').fill('2581');
  await expect(page.getByText('Both PINs must match.')).toBeVisible();
  await expect(page.getByRole('button', { name: 'Finish' })).toBeDisabled();
  await page.getByLabel('Confirm PIN').fill('2580');
  await page.getByRole('button', { name: 'Finish' }).click();

  // Setting the PIN starts the client again, now signed in as the new consumer.
  await expect(page.getByRole('heading', { name: /Hi, Wanjiku/ })).toBeVisible();
});

test('an imported account must set its own PIN first', async ({ page }) => {
  const irene = personas.imported;
  await signIn(page, irene.phone, irene.pin);
  await expect(page.getByRole('heading', { name: 'Welcome to Tawindo' })).toBeVisible();
  await expect(page.getByText(/Your account was imported\. For your security/)).toBeVisible();

  await page.getByLabel('Temporary PIN (from the SMS)').fill(irene.pin);
  await page.getByLabel('New PIN (4–6 digits)').fill(irene.pin);
  await expect(page.getByText('Choose a different PIN from the temporary one.')).toBeVisible();
  await page.getByLabel('New PIN (4–6 digits)').fill('7531');
  await page.getByLabel('Confirm new PIN').fill('7531');
  await page.getByRole('button', { name: 'Set my PIN' }).click();

  await expectCounterHome(page);

  // The temporary PIN is gone: signing in again takes the new one.
  await openCounterSwitcher(page);
  await page.getByRole('dialog').getByRole('button', { name: 'Sign out' }).click();
  await signIn(page, irene.phone, '7531');
  await expectCounterHome(page);
});

test('a user with two roles switches from customer to retailer', async ({ page }) => {
  const hassan = personas.twoRoles;
  await signIn(page, hassan.phone, hassan.pin);
  await openConsumerAccount(page, 'Hassan');

  await page.getByRole('button', { name: 'Switch account / role' }).click();
  const sheet = page.getByRole('dialog', { name: 'Switch account' });
  await expect(sheet.getByRole('button', { name: /Customer/ })).toBeDisabled();
  await expect(sheet.getByText('Active')).toBeVisible();
  await sheet.getByRole('button', { name: /Retailer/ }).click();

  // The client starts again in the new role.
  await expectCounterHome(page);
  expect((await storedKeys(page)).profile).toContain('Hassan Ali');
});

test('signing out lands on the sign-in view with the session forgotten', async ({ page }) => {
  const consumer = personas.consumer;
  await signIn(page, consumer.phone, consumer.pin);
  await openConsumerAccount(page, 'Cynthia');
  const before = await storedKeys(page);
  expect(before.tokens).not.toBeNull();
  expect(before.profile).not.toBeNull();

  await page.getByRole('main').getByRole('button', { name: 'Sign out', exact: true }).click();

  await expect(page.getByRole('heading', { name: 'Sign in to your account' })).toBeVisible();
  const after = await storedKeys(page);
  expect(after).toEqual({ tokens: null, profile: null, deviceId: before.deviceId });

  // Nothing brings the old session back.
  await page.reload();
  await expect(page.getByRole('heading', { name: 'Sign in to your account' })).toBeVisible();
});

/** Waits for the consumer's Home, then opens the account hub from the side rail. */
async function openConsumerAccount(page: Page, firstName: string): Promise<void> {
  await expect(page.getByRole('heading', { name: new RegExp(`Hi, ${firstName}`) })).toBeVisible();
  await page
    .getByRole('navigation', { name: 'Main' })
    .getByRole('button', { name: 'Me', exact: true })
    .click();
}
