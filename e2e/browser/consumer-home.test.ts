import { personas } from '../../sandbox/src/seed/personas';
import { consumerItems } from '../../sandbox/src/seed/scenarios/consumer-home';
import { installFakeHost } from './fake-host';
import { expect, signIn, test } from './fixtures';

const cynthia = personas.consumer;

test.use({ viewport: { width: 1300, height: 900 } });

test('the customer lands on a filled Home, searches, and watches and likes status posts', async ({
  page,
}) => {
  await page.goto('/');
  await signIn(page, cynthia.phone, cynthia.pin);

  await expect(page.getByText('Hi, Cynthia')).toBeVisible();
  await expect(page.getByRole('button', { name: /Your location\s*Kilimani/ })).toBeVisible();
  const hot = page.getByRole('region', { name: 'Hot deals' });
  await expect(hot.getByText('Sugar 2kg — KES 40 off')).toBeVisible();
  await expect(hot.getByText('-13%')).toBeVisible();
  const strip = page.getByRole('region', { name: 'Available to you' });
  await expect(strip.getByRole('button', { name: /Mama Oliech Kitchen/ })).toBeVisible();

  // Search: one letter asks for more, a typo still finds the pilau.
  await page.getByRole('button', { name: 'Search products, experiences, stays…' }).click();
  const field = page.getByRole('searchbox', { name: 'Search products, experiences, stays…' });
  await field.fill('p');
  await expect(page.getByText('Type at least 2 characters — typos are fine.')).toBeVisible();
  await field.fill('pilua');
  const result = page.getByRole('button', { name: /Beef Pilau Plate/ });
  await expect(result).toBeVisible();
  await expect(result).toContainText('In an outlet');
  await result.click();
  // The outlet's page opens on the searched product; Back leads to the outlets, then Home.
  await expect(
    page.getByRole('heading', { name: 'Mama Oliech Kitchen · Restaurant' }),
  ).toBeVisible();
  await expect(page.getByRole('searchbox', { name: 'Search products…' })).toHaveValue(
    'Beef Pilau Plate',
  );
  await expect(page.getByRole('button', { name: 'Add Beef Pilau Plate' })).toBeVisible();
  await page.getByRole('button', { name: 'Back', exact: true }).click();
  await expect(page.getByRole('searchbox', { name: 'Search outlets…' })).toBeVisible();
  await page.getByRole('button', { name: 'Back', exact: true }).click();

  // The status viewer: open Mama Oliech's reel, move with the keyboard, like a post.
  await strip.getByRole('button', { name: /Mama Oliech Kitchen/ }).click();
  const viewer = page.getByRole('dialog', { name: 'Status' });
  await expect(viewer.getByText('1 / 3 · ← →').first()).toBeVisible();
  await page.keyboard.press('ArrowRight');
  await expect(viewer.getByText('2 / 3 · ← →').first()).toBeVisible();
  await page.keyboard.press('ArrowLeft');
  const like = viewer.getByRole('button', { name: 'Like this post' }).first();
  await like.click();
  // The count is drawn under the button.
  await expect(
    viewer.getByRole('button', { name: 'Liked — tap to take it back' }).first().locator('..'),
  ).toContainText('13');
  await page.keyboard.press('ArrowDown');
  await expect(viewer.getByText(/↕ 2 of/).first()).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(viewer).toHaveCount(0);

  // The like was kept by the platform.
  await strip.getByRole('button', { name: /Mama Oliech Kitchen/ }).click();
  await expect(
    page
      .getByRole('dialog', { name: 'Status' })
      .getByRole('button', { name: 'Liked — tap to take it back' })
      .first(),
  ).toBeVisible();
});

test('a start link to a deal opens its sheet once the customer is in', async ({ page }) => {
  await installFakeHost(page, { startLinks: [`tawindo://open?deal=${consumerItems.sugarDeal}`] });
  await page.goto('/');
  await signIn(page, cynthia.phone, cynthia.pin);
  const sheet = page.getByRole('dialog', { name: 'Sugar 2kg — KES 40 off' });
  await expect(sheet).toBeVisible();
  await expect(sheet.getByText('KES 280')).toBeVisible();
});
