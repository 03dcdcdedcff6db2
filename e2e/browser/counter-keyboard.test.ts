import type { Locator, Page } from '@playwright/test';
import { personas } from '../../sandbox/src/seed/personas';
import { expect, signIn, test } from './fixtures';

test.use({ viewport: { width: 1280, height: 860 } });
// A sign-in and some eighty key presses, each a round trip to a browser on a busy machine.
test.setTimeout(120_000);

/**
 * Presses Tab (or Shift+Tab) until the target has focus, and says how many presses it took:
 * the way a cashier without a mouse gets there.
 */
async function tabTo(page: Page, target: Locator, { back = false, most = 40 } = {}) {
  for (let presses = 0; presses <= most; presses += 1) {
    if (await target.evaluate((element) => element === document.activeElement)) return presses;
    await page.keyboard.press(back ? 'Shift+Tab' : 'Tab');
  }
  throw new Error(`${String(target)} not reached in ${most} presses`);
}

/** Whether focus is inside the element. */
function holdsFocus(element: Locator) {
  return element.evaluate((node) => node.contains(document.activeElement));
}

test('a cashier rings up, passes through each sheet and charges a sale with the keyboard alone', async ({
  page,
}) => {
  await page.goto('/');
  await signIn(page, personas.kioskOwner.phone, personas.kioskOwner.pin);
  // From here on, no mouse: sign-in leaves focus on the new screen's heading.
  await expect(page.getByRole('heading', { name: 'Home', level: 1 })).toBeFocused();

  const nav = page.getByRole('navigation', { name: 'Main' });
  await tabTo(page, nav.getByRole('button', { name: 'Till' }), { back: true });
  await page.keyboard.press('Enter');
  const search = page.getByRole('searchbox', { name: 'Search products' });
  await expect(search).toBeFocused();

  // Enter adds the first match, and the till says so without moving focus.
  // At a person's pace: keys closer than a scanner's gap would be taken for a scan.
  await page.keyboard.type('Avocado each', { delay: 80 });
  await page.keyboard.press('Enter');
  const cart = page.getByRole('list', { name: 'Cart' });
  await expect(cart).toContainText('Avocado each');
  await expect(page.getByRole('status').filter({ hasText: /^Added/ })).toHaveText(
    /^Added Avocado each\. Total KES 20\./,
  );
  await expect(search).toBeFocused();

  // The grid is one stop past the category chips; arrows move inside it, Enter adds.
  const grid = page.getByRole('list', { name: 'Products' });
  const tile = grid.locator('button[tabindex="0"]');
  const toGrid = await tabTo(page, tile);
  await page.keyboard.press('ArrowRight');
  const next = grid.getByRole('button').nth(1);
  await expect(next).toBeFocused();
  const nextName = (await next.getAttribute('aria-label'))!.split(',')[0];
  await page.keyboard.press('Enter');
  await expect(cart).toContainText(nextName);
  await expect(search).toBeFocused();

  // Escape with lines in the cart asks first; a second Escape keeps the sale.
  await page.keyboard.press('Escape');
  const confirm = page.getByRole('dialog', { name: 'Clear this sale?' });
  await expect(confirm.getByRole('button', { name: 'Clear the sale' })).toBeFocused();
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  expect(await holdsFocus(confirm), 'Tab stays in the sheet').toBe(true);
  await page.keyboard.press('Escape');
  await expect(confirm).toHaveCount(0);
  await expect(search).toBeFocused();
  await expect(cart.getByRole('listitem')).toHaveCount(2);

  // The printer sheet opens from the header and gives focus back to its button.
  const printerButton = page.getByRole('button', { name: 'No printer' });
  await tabTo(page, printerButton, { back: true });
  await page.keyboard.press('Enter');
  const printerSheet = page.getByRole('dialog', { name: 'Receipt printer' });
  await expect(printerSheet).toBeVisible();
  expect(await holdsFocus(printerSheet)).toBe(true);
  await page.keyboard.press('Escape');
  await expect(printerSheet).toHaveCount(0);
  await expect(printerButton).toBeFocused();

  // The frame's menu sheet the same way.
  const menuButton = page.getByRole('button', { name: 'Menu', exact: true });
  await tabTo(page, menuButton, { back: true });
  await page.keyboard.press('Enter');
  const menu = page.getByRole('dialog', { name: 'Menu' });
  await expect(menu).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(menu).toHaveCount(0);
  await expect(menuButton).toBeFocused();

  // Charge is a short walk from the search box, not one stop per product.
  await tabTo(page, search);
  const charge = page.getByRole('button', { name: /^Charge KES/ });
  const toCharge = await tabTo(page, charge);
  expect(toCharge, 'Tab stops from the search box to Charge').toBeLessThan(toGrid + 20);
  await page.keyboard.press('Enter');
  const finished = page.getByRole('dialog', { name: 'Sale recorded' });
  await expect(finished).toBeVisible();
  for (let press = 0; press < 6; press += 1) await page.keyboard.press('Tab');
  expect(await holdsFocus(finished), 'Tab stays in the sheet').toBe(true);
  await tabTo(page, finished.getByRole('button', { name: 'New sale' }));
  await page.keyboard.press('Enter');
  await expect(finished).toHaveCount(0);
  await expect(search).toBeFocused();
  await expect(cart.getByRole('listitem')).toHaveCount(0);
});
