import { personas } from '../../sandbox/src/seed/personas';
import { expect, signIn, test } from './fixtures';

const cynthia = personas.consumer;

test.use({ viewport: { width: 1300, height: 900 } });

test('the helper fills a basket within the budget and moves it into the cart', async ({ page }) => {
  await page.goto('/');
  await signIn(page, cynthia.phone, cynthia.pin);
  await page.getByRole('button', { name: /^Twin — your shopping twin/ }).click();
  const sheet = page.getByRole('dialog', { name: '✨ Twin' });
  await sheet.getByLabel('My budget (KES) — optional when just browsing').fill('1500');
  await sheet.getByLabel('What are you looking for?').fill('sugar, milk and a phone charger');
  await sheet.getByRole('button', { name: 'Find it for me' }).click();

  await expect(sheet.getByText('Budget KES 1,500 — sugar, milk and a phone charger')).toBeVisible();
  const basket = sheet.getByRole('region', { name: "Twin's basket · from Amina's Duka" });
  await expect(basket.getByText('Sugar 1kg')).toBeVisible();
  await expect(basket.getByText('Fresh Milk 500ml')).toBeVisible();
  await expect(basket.getByText('KES 1,195 left')).toBeVisible();
  // The charger did not fit; the helper says what would.
  await expect(sheet.getByRole('button', { name: 'Make it KES 1,600' })).toBeVisible();

  await basket.getByRole('button', { name: 'Add all to my cart' }).click();
  await expect(sheet).toHaveCount(0);
  const lines = page.getByRole('main').getByRole('list', { name: 'Cart lines' });
  await expect(lines.getByRole('listitem')).toHaveCount(2);
  await expect(lines.getByText('Sugar 1kg')).toBeVisible();
  await expect(page.locator('.consumer-side-cart').getByText('2 items')).toBeVisible();
});
