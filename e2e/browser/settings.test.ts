import type { Page } from '@playwright/test';
import { personas } from '../../sandbox/src/seed/personas';
import { expect, signIn, test } from './fixtures';

// The counter owner in the phone layout, where the header carries the picture and the menu
// leads to Settings; a role view with Settings in its own header works the same way.
const owner = personas.kioskOwner;
const SIGN_IN_HEADING = { name: 'Sign in to your account' };

test.use({ viewport: { width: 800, height: 900 } });

/** The role view is up: its Settings entry or its menu is showing. */
async function roleView(page: Page) {
  const settings = page.getByRole('button', { name: 'Settings', exact: true });
  const menu = page.getByRole('button', { name: 'Menu', exact: true });
  await expect(settings.or(menu).first()).toBeVisible();
  return { settings, menu, inMenu: !(await settings.isVisible()) };
}

async function clickSettings(page: Page): Promise<void> {
  const { settings, menu, inMenu } = await roleView(page);
  if (inMenu) await menu.click();
  await settings.click();
}

async function openSettings(page: Page): Promise<void> {
  await clickSettings(page);
  await expect(page.getByRole('heading', { name: 'Security' })).toBeVisible();
}

async function signOut(page: Page): Promise<void> {
  const { menu, inMenu } = await roleView(page);
  if (inMenu) await menu.click();
  await page.getByRole('button', { name: 'Switch account' }).click();
  await page.getByRole('dialog').getByRole('button', { name: 'Sign out' }).click();
  await expect(page.getByRole('heading', SIGN_IN_HEADING)).toBeVisible();
}

// The "Sign out" link of a device other than this one (not "Sign out of n other devices").
const SIGN_OUT_DEVICE = { name: /^Sign out (?!of )/ };

/** A photo the browser itself draws, so it decodes like a real one. */
async function photo(page: Page): Promise<Buffer> {
  const base64 = await page.evaluate(() => {
    const canvas = document.createElement('canvas');
    canvas.width = 900;
    canvas.height = 600;
    const context = canvas.getContext('2d')!;
    context.fillStyle = '#0f7b5f';
    context.fillRect(0, 0, 900, 600);
    context.fillStyle = '#f2a007';
    context.fillRect(300, 150, 300, 300);
    return canvas.toDataURL('image/png').split(',')[1];
  });
  return Buffer.from(base64, 'base64');
}

test.beforeEach(async ({ page }) => {
  await page.goto('/');
  await expect(page.getByRole('heading', SIGN_IN_HEADING)).toBeVisible();
});

test('a user changes the PIN with the code sent by SMS and signs in with the new one', async ({
  page,
  sandbox,
}) => {
  await signIn(page, owner.phone, owner.pin);
  await openSettings(page);
  await page.getByRole('button', { name: /Account PIN/ }).click();
  const sheet = page.getByRole('dialog', { name: 'Change account PIN' });
  await sheet.getByRole('button', { name: 'Send code' }).click();
  await expect(
    sheet.getByText(/We sent a verification code to your phone ending in/),
  ).toBeVisible();

  await sheet.getByLabel('Verification code').fill(await sandbox.lastCode(owner.phone));
  await sheet.getByLabel('New PIN (4–6 digits)').fill('8642');
  await sheet.getByRole('button', { name: 'Save PIN' }).click();
  await expect(sheet).toBeHidden();
  await expect(page.getByText('Your PIN has been changed.')).toBeVisible();
  expect(
    await page.evaluate(() =>
      [...Object.keys(localStorage), ...Object.keys(sessionStorage)].some((key) =>
        (localStorage.getItem(key) ?? sessionStorage.getItem(key) ?? '').includes('8642'),
      ),
    ),
  ).toBe(false);

  await page.getByRole('button', { name: 'Back', exact: true }).click();
  await signOut(page);
  await signIn(page, owner.phone, owner.pin);
  await expect(page.getByRole('alert')).toHaveText('Wrong phone number or PIN.');
  await page.getByLabel('PIN', { exact: true }).fill('8642');
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
  await roleView(page);
});

test('signing out another device sends it to sign-in at its next request', async ({
  page,
  browser,
}) => {
  await signIn(page, owner.phone, owner.pin);
  await roleView(page);

  // The same account on a second computer.
  const other = await browser.newContext();
  const otherPage = await other.newPage();
  await otherPage.goto('/');
  await signIn(otherPage, owner.phone, owner.pin);
  const elsewhere = otherPage.getByRole('dialog', { name: 'Signed in elsewhere' });
  await elsewhere.getByRole('button', { name: 'Leave it signed in' }).click();
  await roleView(otherPage);

  await openSettings(page);
  await expect(page.getByText('This device')).toBeVisible();
  await page.getByRole('button', SIGN_OUT_DEVICE).click();
  const sheet = page.getByRole('dialog', { name: 'Sign out this device?' });
  await expect(sheet).toContainText('that is switched off too');
  await sheet.getByRole('button', { name: 'Sign out', exact: true }).click();
  await expect(page.getByText('The device was signed out.')).toBeVisible();
  await expect(page.getByRole('button', SIGN_OUT_DEVICE)).toHaveCount(0);

  // Its next request is refused, and so is the renewal; it lands on the sign-in view.
  await clickSettings(otherPage);
  await expect(otherPage.getByRole('heading', SIGN_IN_HEADING)).toBeVisible();
  expect(await otherPage.evaluate(() => localStorage.getItem('tawindo.tokens'))).toBeNull();
  await other.close();

  // This device stays signed in.
  await page.reload();
  await roleView(page);
  await expect(page.getByRole('heading', SIGN_IN_HEADING)).toBeHidden();
});

test('a new profile picture is uploaded and shown in the header', async ({ page }) => {
  await signIn(page, owner.phone, owner.pin);
  await openSettings(page);
  const section = page.getByRole('region', { name: 'Profile picture' });
  await section.getByRole('button', { name: 'Edit' }).click();
  const chooser = page.waitForEvent('filechooser');
  await page
    .getByRole('dialog', { name: 'Profile picture' })
    .getByRole('button', { name: 'Choose a photo' })
    .click();
  const buffer = await photo(page);
  await (await chooser).setFiles({ name: 'holiday.png', mimeType: 'image/png', buffer });

  const picture = section.locator('img[src*="/v1/media/avatars/"]');
  await expect(picture).toBeVisible();
  const size = await picture.evaluate((img: HTMLImageElement) => [
    img.naturalWidth,
    img.naturalHeight,
  ]);
  // The centred 600-pixel square of the 900 × 600 photo, scaled down to 512.
  expect(size).toEqual([512, 512]);

  await page.getByRole('button', { name: 'Back', exact: true }).click();
  await expect(page.getByRole('heading', { name: 'Security' })).toBeHidden();
  const header = page.locator('img[src*="/v1/media/avatars/"]').first();
  await expect(header).toBeVisible();
  expect(await header.evaluate((img: HTMLImageElement) => img.naturalWidth)).toBeGreaterThan(0);

  // The stored profile carries it into the next start.
  await page.reload();
  await expect(page.locator('img[src*="/v1/media/avatars/"]').first()).toBeVisible();
});
