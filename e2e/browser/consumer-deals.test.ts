import type { APIRequestContext, Page } from '@playwright/test';
import { personas } from '../../sandbox/src/seed/personas';
import { SANDBOX_URL } from '../e2e-settings';
import { expect, signIn, test } from './fixtures';

const cynthia = personas.consumer;

test.use({ viewport: { width: 1300, height: 900 } });

async function openDeals(page: Page, search: string) {
  await page.goto('/');
  await signIn(page, cynthia.phone, cynthia.pin);
  await expect(page.getByText('Hi, Cynthia')).toBeVisible();
  await page.getByRole('button', { name: 'Deals', exact: true }).click();
  await page.getByPlaceholder('Search deals & products…').fill(search);
}

async function settleDealOrder(request: APIRequestContext, id: string, outcome: string) {
  const answer = await request.post(`${SANDBOX_URL}/v1/_sandbox/deal-orders/${id}/settle`, {
    data: { outcome },
  });
  expect(answer.ok()).toBe(true);
}

test('a product with a colour, a size and its add-ons goes into the cart with the add-on minimum', async ({
  page,
}) => {
  await openDeals(page, 'sneakers');
  await page.getByRole('button', { name: 'Choose' }).first().click();
  const sheet = page.getByRole('dialog', { name: 'Ankara sneakers' });
  await expect(sheet.getByRole('button', { name: 'Choose colour and size' })).toBeDisabled();
  await sheet.getByRole('button', { name: 'Blue', exact: true }).click();
  await sheet.getByRole('button', { name: '40', exact: true }).click();
  await expect(sheet.getByText('KES 2,500').first()).toBeVisible();
  // The socks are sold three at a time: the add-on comes in at its minimum.
  const addOns = sheet.getByRole('region', { name: 'Usually Bought Together' });
  await addOns.getByRole('button', { name: /Add to cart · 2 items/ }).click();

  const side = page.locator('.consumer-side-cart');
  await expect(side.getByText('5 items')).toBeVisible();
  await expect(side.getByText('Blue / 40')).toBeVisible();
  await expect(side.getByRole('group', { name: 'Quantity of Sports socks (pair)' })).toContainText(
    '3',
  );
  await expect(side.getByText('bought with Ankara sneakers').first()).toBeVisible();
});

test('a claimed deal reaches the counter’s till for the customer’s phone', async ({
  page,
  browser,
}) => {
  // Two people sign in, one after the other.
  test.setTimeout(120_000);
  await openDeals(page, 'sugar');
  const card = page.getByRole('listitem').filter({ hasText: 'Sugar 2kg — KES 40 off' });
  await card.getByRole('button', { name: 'Claim deal' }).click();
  const picker = page.getByRole('dialog', { name: 'Claim — Sugar 2kg — KES 40 off' });
  await picker.getByRole('tab', { name: 'Code' }).click();
  await picker.getByLabel('Retailer code').fill('ksk-1001');
  await picker.getByRole('button', { name: 'Find' }).click();
  await picker.getByRole('button', { name: "Claim deal at Amina's Duka" }).click();
  await expect(picker).toHaveCount(0);
  await expect(
    card.getByRole('button', { name: 'Claimed — collect at your retailer' }),
  ).toBeVisible();

  // The counter, in its own browser context, looks the customer up at the till.
  const counter = await browser.newContext({ viewport: { width: 800, height: 900 } });
  const till = await counter.newPage();
  await till.goto('/');
  await signIn(till, personas.kioskOwner.phone, personas.kioskOwner.pin);
  const newSale = till.getByRole('tab', { name: 'New sale' });
  const sellTab = till.getByRole('button', { name: /^Sell/ });
  await expect(newSale.or(sellTab).first()).toBeVisible();
  if (!(await newSale.isVisible())) await sellTab.first().click();
  await till.getByLabel(/Customer phone/).fill(cynthia.phone);
  await till.getByRole('button', { name: 'Look up' }).click();
  await expect(till.getByText('Sugar 2kg — KES 40 off · −KES 40')).toBeVisible();
  await counter.close();
});

test('a declined deal payment shows as failed, and the retry is paid and placed', async ({
  page,
  request,
}) => {
  await openDeals(page, 'breakfast');
  const card = page.getByRole('listitem').filter({ hasText: 'Full breakfast box for two' });
  await card.getByRole('button', { name: 'Order delivery' }).click();
  const sheet = page.getByRole('dialog', { name: 'Order — Full breakfast box for two' });
  // One branch is chosen for the customer; the saved Home address gives the area.
  await expect(sheet.getByText('Total')).toBeVisible();
  const order = sheet.getByRole('button', { name: /^Order · KES/ });

  const placeOnce = async () => {
    const placed = page.waitForResponse(
      (r) => r.request().method() === 'POST' && /\/deals\/[^/]+\/order$/.test(r.url()),
    );
    await order.click();
    const answer = (await (await placed).json()) as { data: { id: string; code: string } };
    await expect(page.getByText(`${answer.data.code} — awaiting payment`)).toBeVisible();
    return answer.data.id;
  };

  const first = await placeOnce();
  await settleDealOrder(request, first, 'declined');
  const failed = page.getByRole('dialog', { name: 'Payment not completed' });
  await expect(failed.getByText(/the payment was declined/)).toBeVisible();
  await expect(page.getByText(/Paid — the branch has been notified/)).toHaveCount(0);
  await failed.getByRole('button', { name: 'Try again' }).click();

  const second = await placeOnce();
  expect(second).not.toBe(first);
  await settleDealOrder(request, second, 'paid');
  const placed = page.getByRole('dialog', { name: 'Order placed!' });
  await expect(placed.getByText(/Paid — the branch has been notified/)).toBeVisible();
});
