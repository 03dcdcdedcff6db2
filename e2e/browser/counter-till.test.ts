import type { APIRequestContext, Page } from '@playwright/test';
import { personas } from '../../sandbox/src/seed/personas';
import { tillProducts } from '../../sandbox/src/seed/scenarios/kiosk-shop';
import { SANDBOX_URL } from '../e2e-settings';
import { expect, signIn, test } from './fixtures';

// A phone-wide window: the phone layout of the till, whatever the counter mode preference.
test.use({ viewport: { width: 800, height: 900 } });

test.beforeEach(async ({ page }) => {
  await page.goto('/');
  const owner = personas.kioskOwner;
  await signIn(page, owner.phone, owner.pin);
  // The counter app may open on another tab; the till is under Sell.
  const newSale = page.getByRole('tab', { name: 'New sale' });
  const sellTab = page.getByRole('button', { name: /^Sell/ });
  await expect(newSale.or(sellTab).first()).toBeVisible();
  if (!(await newSale.isVisible())) await sellTab.first().click();
  await expect(newSale).toBeVisible();
  await expect(page.getByRole('heading', { name: 'Products' })).toBeVisible();
});

async function addProduct(page: Page, name: string, units = 1) {
  const search = page.getByPlaceholder('🔍 Search products…');
  await search.fill(name);
  await page.getByRole('button', { name: `Add ${name}`, exact: true }).click();
  for (let i = 1; i < units; i += 1) {
    await page.getByRole('button', { name: `One more ${name}`, exact: true }).click();
  }
  await search.fill('');
}

/** Settles the newest pending till prompt as the M-Pesa callback would. */
async function settleLatestPrompt(request: APIRequestContext, outcome: 'success' | 'failed') {
  let id: string | undefined;
  await expect
    .poll(async () => {
      const answer = await request.get(`${SANDBOX_URL}/v1/_sandbox/till-prompts`, {
        params: { status: 'pending' },
      });
      id = ((await answer.json()) as { data: Array<{ id: string }> }).data[0]?.id;
      return id;
    })
    .toBeTruthy();
  const settled = await request.post(`${SANDBOX_URL}/v1/_sandbox/till-prompts/${id}/settle`, {
    data: { outcome },
  });
  expect(settled.ok()).toBe(true);
}

function inStock(page: Page, name: string) {
  return page.getByRole('listitem').filter({ has: page.getByText(name, { exact: true }) });
}

test('the owner sells for cash', async ({ page }) => {
  await addProduct(page, 'Sugar 1kg', 2);
  await expect(page.getByText('2 items · Subtotal KES 300')).toBeVisible();
  await page.getByRole('button', { name: 'Checkout' }).click();
  const sheet = page.getByRole('dialog', { name: 'Take payment' });
  await sheet.getByRole('button', { name: 'Charge KES 300' }).click();
  await expect(page.getByRole('heading', { name: 'Sale recorded' })).toBeVisible();
  await page.getByRole('button', { name: 'New sale' }).click();
  await expect(page.getByRole('heading', { name: 'Products' })).toBeVisible();
});

test('the owner takes M-Pesa through a till prompt the customer pays', async ({
  page,
  request,
}) => {
  await addProduct(page, 'Fresh milk 500ml', 2);
  await page.getByRole('button', { name: 'Checkout' }).click();
  const sheet = page.getByRole('dialog', { name: 'Take payment' });
  await sheet.getByRole('button', { name: 'M-Pesa' }).click();
  await expect(sheet.getByRole('button', { name: 'Take the M-Pesa payment first' })).toBeDisabled();
  await sheet.getByLabel("Customer's M-Pesa phone").fill('0712 345 678');
  await sheet.getByRole('button', { name: 'Prompt KES 120' }).click();
  await expect(
    sheet.getByText('Prompt sent to 0712 345 678 — waiting for their M-Pesa PIN…'),
  ).toBeVisible();
  await expect(
    sheet.getByText('Customer pays KES 127 (incl. KES 7 transaction fee)'),
  ).toBeVisible();
  await settleLatestPrompt(request, 'success');
  await expect(sheet.getByText('KES 120 received')).toBeVisible();
  await sheet.getByRole('button', { name: 'Charge KES 120' }).click();
  await expect(page.getByRole('heading', { name: 'Sale recorded' })).toBeVisible();
});

test('the owner takes a split of cash and M-Pesa with the rest on debt', async ({
  page,
  request,
}) => {
  await addProduct(page, 'Cooking oil 1L', 2); // 720
  await page.getByRole('button', { name: 'Checkout' }).click();
  const sheet = page.getByRole('dialog', { name: 'Take payment' });
  await sheet.getByLabel('Split payment').check();
  await sheet.getByLabel('Cash').fill('300');
  await sheet.getByLabel('M-Pesa', { exact: true }).fill('200');
  await expect(sheet.getByText('KES 220 sold on credit')).toBeVisible();
  await expect(
    sheet.getByRole('button', { name: 'Enter customer phone for the debt' }),
  ).toBeDisabled();
  await sheet.getByLabel('Customer phone', { exact: true }).fill('0700 000 003');
  await sheet.getByRole('button', { name: 'Prompt KES 200' }).click();
  await settleLatestPrompt(request, 'success');
  await expect(sheet.getByText('KES 200 received')).toBeVisible();
  await sheet.getByRole('button', { name: 'Charge KES 720' }).click();
  await expect(page.getByRole('heading', { name: 'Sale recorded' })).toBeVisible();
  // The customer's pending point redemption of KES 50 came off the total, and so off the debt.
  await expect(page.getByText('−KES 50 deals & redemptions applied')).toBeVisible();
  await expect(page.getByText('KES 170 recorded as debt')).toBeVisible();

  await page.getByRole('tab', { name: 'History' }).click();
  const row = page.getByRole('button', { name: /Details ›/ });
  await expect(row).toHaveCount(1);
  await expect(row).toContainText('KES 170 debt');
  await row.click();
  await expect(page.getByRole('dialog', { name: 'Sale · KES 670' })).toContainText(
    'cash KES 300 + M-Pesa KES 200',
  );
});

test('offline sales are saved with their stock reserved and posted when the line is back', async ({
  page,
  context,
}) => {
  await page.getByPlaceholder('🔍 Search products…').fill('Sugar 1kg');
  const sugar = inStock(page, 'Sugar 1kg');
  const shelf = Number(/· (\d+) in stock/.exec((await sugar.textContent()) ?? '')?.[1]);
  await page.getByPlaceholder('🔍 Search products…').fill('');

  await context.setOffline(true);
  await expect(
    page.getByText('Offline — sales are saved and will sync automatically. 0 sales awaiting sync.'),
  ).toBeVisible();
  await expect(page.getByText(/^Prices and stock as of /)).toBeVisible();

  for (const units of [2, 1]) {
    await addProduct(page, 'Sugar 1kg', units);
    await page.getByRole('button', { name: 'Checkout' }).click();
    await page
      .getByRole('dialog', { name: 'Take payment' })
      .getByRole('button', { name: /^Charge / })
      .click();
    await expect(page.getByRole('heading', { name: 'Saved offline' })).toBeVisible();
    await page.getByRole('button', { name: 'New sale' }).click();
  }
  await expect(page.getByText(/2 sales awaiting sync\./)).toBeVisible();
  await page.getByPlaceholder('🔍 Search products…').fill('Sugar 1kg');
  await expect(sugar).toContainText(`KES 150 · ${shelf - 3} in stock`);

  await context.setOffline(false);
  await expect(page.getByText(/sales? awaiting sync/)).toHaveCount(0);
  await expect(sugar).toContainText(`KES 150 · ${shelf - 3} in stock`);
  await page.getByRole('tab', { name: 'History' }).click();
  await expect(page.getByRole('button', { name: /Details ›/ })).toHaveCount(2);
});

test('a queued sale the platform refuses is held, not dropped', async ({
  page,
  context,
  request,
}) => {
  await context.setOffline(true);
  await expect(page.getByText(/^Offline — sales are saved/)).toBeVisible();
  await addProduct(page, 'Sugar 1kg');
  await page.getByRole('button', { name: 'Checkout' }).click();
  await page
    .getByRole('dialog', { name: 'Take payment' })
    .getByRole('button', { name: 'Charge KES 150' })
    .click();
  await expect(page.getByRole('heading', { name: 'Saved offline' })).toBeVisible();
  await page.getByRole('button', { name: 'New sale' }).click();

  // Somebody takes the product off sale before the till is back online.
  const changed = await request.patch(
    `${SANDBOX_URL}/v1/_sandbox/kiosk/products/${tillProducts.sugar}`,
    {
      data: { status: 'inactive' },
    },
  );
  expect(changed.ok()).toBe(true);
  await context.setOffline(false);

  await expect(
    page.getByText(
      '1 offline sale could not be posted — open the counter on a computer to review it.',
    ),
  ).toBeVisible();
  await expect(page.getByText(/sales? awaiting sync/)).toHaveCount(0);
  const held = await page.evaluate(() => localStorage.getItem('tw_offline_sales_held'));
  expect(JSON.parse(held ?? '[]')).toMatchObject([{ reason: 'Sugar 1kg is no longer on sale.' }]);
});

test('Reports add up the sales rung up at the till', async ({ page }) => {
  const todayTile = page.locator('.tw-stat').filter({ hasText: 'Today' });
  const openReports = async () => {
    await page.getByRole('button', { name: 'Me', exact: true }).click();
    await page.getByRole('button', { name: /Reports & debts/ }).click();
    await expect(page.getByRole('heading', { level: 1, name: 'Reports' })).toBeVisible();
    await expect(todayTile).not.toContainText('…');
  };
  await openReports();
  const before = Number(
    ((await todayTile.locator('.tw-stat-value').textContent()) ?? '').replace(/[^\d.]/g, ''),
  );
  const count = Number(
    ((await todayTile.locator('.tw-stat-note').textContent()) ?? '0').replace(/\D/g, '') || 0,
  );

  await page.getByRole('button', { name: 'Back' }).click();
  await page.getByRole('button', { name: 'Back' }).click();
  for (const units of [2, 1]) {
    await page.getByRole('button', { name: /^Sell/ }).first().click();
    await addProduct(page, 'Sugar 1kg', units);
    await page.getByRole('button', { name: 'Checkout' }).click();
    await page
      .getByRole('dialog', { name: 'Take payment' })
      .getByRole('button', { name: `Charge KES ${150 * units}` })
      .click();
    await expect(page.getByRole('heading', { name: 'Sale recorded' })).toBeVisible();
    await page.getByRole('button', { name: 'New sale' }).click();
  }

  await openReports();
  const after = (before + 450).toLocaleString('en-US', { maximumFractionDigits: 2 });
  await expect(todayTile.locator('.tw-stat-value')).toHaveText(`KES ${after}`);
  await expect(todayTile.locator('.tw-stat-note')).toContainText(String(count + 2));
});
