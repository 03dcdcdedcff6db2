import type { Page } from '@playwright/test';
import { personas } from '../../sandbox/src/seed/personas';
import { expect, signIn, test } from './fixtures';

// A phone-wide window: the counter's phone layout with its tab bar.
test.use({ viewport: { width: 800, height: 900 } });

async function openInventory(page: Page) {
  await page.goto('/');
  await signIn(page, personas.kioskOwner.phone, personas.kioskOwner.pin);
  const tabs = page.getByRole('navigation', { name: 'Counter sections' });
  await tabs.getByRole('button', { name: 'Inventory' }).click();
  await page.getByRole('tab', { name: 'Products' }).click();
}

test('the owner adds a product from the catalogue with opening stock and sells it', async ({
  page,
}) => {
  await openInventory(page);
  await page.getByRole('button', { name: '+ Add product' }).click();
  const sheet = page.getByRole('dialog', { name: 'Add product' });
  await sheet.getByRole('searchbox', { name: 'Search the catalogue…' }).fill('brown bread');
  await sheet.getByRole('button', { name: /Brown bread 600g/ }).click();
  await sheet.getByLabel(/^Your price \(KES\)/).fill('80');
  await sheet.getByLabel('Opening stock').fill('5');
  await sheet.getByRole('button', { name: 'Add to my inventory' }).click();
  await expect(sheet).toBeHidden();
  const row = page.getByRole('button', { name: /Brown bread 600g/ });
  await expect(row).toContainText('Bakery · KES 80');
  await expect(row).toContainText('5 in stock');

  await page
    .getByRole('navigation', { name: 'Counter sections' })
    .getByRole('button', { name: 'Sell' })
    .click();
  await page.getByPlaceholder('🔍 Search products…').fill('Brown bread 600g');
  await page.getByRole('button', { name: 'Add Brown bread 600g', exact: true }).click();
  await page.getByRole('button', { name: 'Checkout' }).click();
  await page
    .getByRole('dialog', { name: 'Take payment' })
    .getByRole('button', { name: 'Charge KES 80' })
    .click();
  await expect(page.getByRole('heading', { name: 'Sale recorded' })).toBeVisible();
});

test('the owner adds a colour to a product and restocks the new line', async ({ page }) => {
  await openInventory(page);
  await page.getByRole('searchbox', { name: 'Search your products…' }).fill('cotton tee');
  await page.getByRole('button', { name: /Cotton tee/ }).click();
  const sheet = page.getByRole('dialog', { name: 'Cotton tee' });
  await sheet.getByRole('button', { name: 'Edit' }).click();
  const editor = page.getByRole('dialog', { name: 'Options & variants' });
  await editor.getByRole('checkbox', { name: 'Navy' }).check();
  await editor.getByLabel('Opening count of Navy / M').fill('4');
  await editor.getByRole('button', { name: 'Save variants' }).click();
  await expect(editor).toBeHidden();
  await expect(sheet.getByText('Navy / M', { exact: true })).toBeVisible();

  await sheet.getByLabel('Which one?').selectOption({ label: 'Navy / M — 4 in stock' });
  await sheet.getByLabel('Quantity', { exact: true }).fill('3');
  await sheet.getByRole('button', { name: 'Apply' }).click();
  await expect(sheet.getByLabel('Which one?')).toContainText('Navy / M — 7 in stock');
});
