import type { Page } from '@playwright/test';
import { personas } from '../../sandbox/src/seed/personas';
import { expectAccessible } from './accessibility-scan';
import { expect, signIn, test } from './fixtures';

const owner = personas.kioskOwner;

// Two sign-ins and a scan per screen and theme: more than the default minute on a busy machine.
test.setTimeout(180_000);

async function signInOwner(page: Page) {
  await page.goto('/');
  await expect(page.getByRole('heading', { name: 'Sign in to your account' })).toBeVisible();
  await signIn(page, owner.phone, owner.pin);
}

/** Opens a view from the counter's menu sheet. */
async function fromMenu(page: Page, entry: string) {
  await page.getByRole('button', { name: 'Menu', exact: true }).click();
  await page.getByRole('dialog', { name: 'Menu' }).getByRole('button', { name: entry }).click();
  await expect(page.getByRole('heading', { name: entry, level: 1 })).toBeVisible();
}

test('sign-in, the counter layout and the account screens pass the scan in both themes', async ({
  page,
}) => {
  await page.setViewportSize({ width: 1280, height: 860 });
  await page.goto('/');
  await expect(page.getByRole('heading', { name: 'Sign in to your account' })).toBeVisible();
  await expectAccessible(page, 'sign-in');

  await signIn(page, owner.phone, owner.pin);
  await expect(page.getByRole('heading', { name: 'Home', level: 1 })).toBeVisible();
  await expect(page.getByRole('button', { name: /^Orders, / })).toBeVisible();
  await expectAccessible(page, 'counter Home');

  await page
    .getByRole('navigation', { name: 'Main' })
    .getByRole('button', { name: 'Till' })
    .click();
  const search = page.getByRole('searchbox', { name: 'Search products' });
  await expect(search).toBeFocused();
  // A name no other product contains: Enter adds the first match.
  await search.fill('Avocado each');
  await search.press('Enter');
  await expect(page.getByRole('list', { name: 'Cart' })).toContainText('Avocado each');
  await expectAccessible(page, 'counter till');

  await page.getByRole('button', { name: /^Notifications/ }).click();
  await expect(page.getByRole('heading', { name: 'Notifications', level: 1 })).toBeVisible();
  await expectAccessible(page, 'Notifications');
  await fromMenu(page, 'Settings');
  await expectAccessible(page, 'Settings');
  await fromMenu(page, 'Support');
  await expect(page.getByRole('button', { name: /Chat with Tawindo/ })).toBeVisible();
  await expectAccessible(page, 'Support');
});

test('the phone till and its payment sheet pass the scan in both themes', async ({ page }) => {
  await page.setViewportSize({ width: 800, height: 900 });
  await signInOwner(page);
  await page.getByRole('button', { name: /^Sell/ }).first().click();
  await expect(page.getByRole('heading', { name: 'Products' })).toBeVisible();
  // The list shows the first products only; the search brings this one up.
  await page.getByPlaceholder('🔍 Search products…').fill('Sugar 1kg');
  await page.getByRole('button', { name: 'Add Sugar 1kg', exact: true }).click();
  await expectAccessible(page, 'phone till');

  await page.getByRole('button', { name: 'Checkout' }).click();
  await expect(page.getByRole('dialog', { name: 'Take payment' })).toBeVisible();
  await expectAccessible(page, 'payment sheet');
});

test('the consumer app passes the scan in both themes: Home, search, the account hub and the status viewer', async ({
  page,
}) => {
  await page.setViewportSize({ width: 1300, height: 900 });
  await page.goto('/');
  await signIn(page, personas.consumer.phone, personas.consumer.pin);
  const strip = page.getByRole('region', { name: 'Available to you' });
  await expect(strip.getByRole('button', { name: /Mama Oliech Kitchen/ })).toBeVisible();
  await expect(
    page.getByRole('region', { name: 'Hot deals' }).getByText('Sugar 2kg — KES 40 off'),
  ).toBeVisible();
  await expectAccessible(page, 'consumer Home');

  await page.getByRole('button', { name: 'Search products, experiences, stays…' }).click();
  await page.getByRole('searchbox', { name: 'Search products, experiences, stays…' }).fill('pilau');
  await expect(page.getByRole('button', { name: /Beef Pilau Plate/ })).toBeVisible();
  await expectAccessible(page, 'consumer search');
  await page.keyboard.press('Escape');

  await page
    .getByRole('navigation', { name: 'Main' })
    .getByRole('button', { name: 'Me', exact: true })
    .click();
  await expect(page.getByRole('heading', { name: 'Me', level: 1 })).toBeVisible();
  await expectAccessible(page, 'consumer account hub');

  await page
    .getByRole('navigation', { name: 'Main' })
    .getByRole('button', { name: 'Home', exact: true })
    .click();
  await strip.getByRole('button', { name: /Mama Oliech Kitchen/ }).click();
  const viewer = page.getByRole('dialog', { name: 'Status' });
  await expect(viewer.getByText('1 / 3 · ← →').first()).toBeVisible();
  await expectAccessible(page, 'status viewer');
});

test('the outlet console passes the scan in both themes', async ({ page }) => {
  await page.setViewportSize({ width: 800, height: 900 });
  await page.goto('/');
  await signIn(page, personas.outletStaff.phone, personas.outletStaff.pin);
  await expect(page.getByText('Earned balance')).toBeVisible();
  await expectAccessible(page, 'outlet Home');
  for (const tab of ['Orders', 'Deals', 'Redeem', 'Wallet']) {
    await page.getByRole('button', { name: tab, exact: true }).click();
    await expect(page.getByRole('button', { name: tab, exact: true })).toHaveAttribute(
      'aria-current',
      'page',
    );
    await expectAccessible(page, `outlet ${tab}`);
  }
});
