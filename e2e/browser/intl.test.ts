import { personas } from '../../sandbox/src/seed/personas';
import { SANDBOX_URL } from '../e2e-settings';
import { expect, signIn, test } from './fixtures';

const cynthia = personas.consumer;

test.use({ viewport: { width: 1300, height: 1000 } });

test('a buy-for-me request is invoiced by the partner and paid by M-Pesa', async ({
  page,
  request,
}) => {
  await page.goto('/');
  await signIn(page, cynthia.phone, cynthia.pin);
  await page.getByRole('button', { name: 'Parcels', exact: true }).first().click();
  await page.getByRole('button', { name: 'International', exact: true }).click();
  await page.getByRole('button', { name: /^Buy for me/ }).click();

  await page.getByLabel('Platform & country').selectOption({ label: 'eBay — United States' });
  const url = page.getByLabel('Product URL');
  await url.fill('https://www.ebay.com/itm/lamp 42');
  await page.getByRole('button', { name: /^Saved location — Kilimani/ }).click();
  const send = page.getByRole('button', { name: 'Request invoice' });
  await expect(send).toBeDisabled();
  await url.fill('https://www.ebay.com/itm/4242');
  await send.click();

  await expect(page.getByRole('heading', { name: 'Request sent to a partner!' })).toBeVisible();
  await expect(page.getByText(/^Atlantic Cargo Link will price your order/)).toBeVisible();
  const code = (await page.locator('.intl-done .tw-parcel-code').textContent()) ?? '';
  expect(code).toMatch(/^IR-/);

  // The partner prices it.
  const priced = await request.post(`${SANDBOX_URL}/v1/_sandbox/intl/requests/${code}/invoice`, {
    data: { productCost: 5000 },
  });
  expect(priced.ok()).toBe(true);
  const invoice = ((await priced.json()) as { data: { code: string; total: number } }).data;

  await page.getByRole('button', { name: 'My international parcels' }).click();
  const card = page.getByRole('article', { name: `Request ${code}` });
  await expect(card.getByText('Invoice ready — settle it to proceed')).toBeVisible();
  await expect(card.getByText('Product total')).toBeVisible();
  await card.getByRole('button', { name: '📲 STK push' }).click();
  await expect(
    card.getByText(/^Approve the M-Pesa prompt sent to \+254700000003 for KES/),
  ).toBeVisible();
  await expect(card.getByText("You'll be notified once the payment settles.")).toBeVisible();

  const settled = await request.post(
    `${SANDBOX_URL}/v1/_sandbox/intl/invoices/${invoice.code}/settle`,
  );
  expect(settled.ok()).toBe(true);
  await expect(card.getByText('Paid — partner processing')).toBeVisible();
  await expect(card.getByRole('button', { name: '📲 STK push' })).toHaveCount(0);
});
