import type { APIRequestContext, Page } from '@playwright/test';
import { DEMO_PIN, personas } from '../../sandbox/src/seed/personas';
import { SANDBOX_URL } from '../e2e-settings';
import { expect, signIn, test } from './fixtures';

const cynthia = personas.consumer;

test.use({ viewport: { width: 1300, height: 900 } });

interface SandboxOrder {
  id: string;
  status: string;
  orgId: string | null;
  total: number;
  payment: { paymentId?: string | null } | null;
}

async function orders(request: APIRequestContext): Promise<SandboxOrder[]> {
  const answer = await request.get(`${SANDBOX_URL}/v1/_sandbox/orders`, {
    params: { phone: cynthia.phone },
  });
  expect(answer.ok()).toBe(true);
  // Only the orders placed here (ids with a random UUID): the demo data holds some of Cynthia's.
  const placed = /^(ord|hqo)-[0-9a-f]{8}-/;
  return ((await answer.json()) as { data: SandboxOrder[] }).data.filter((o) => placed.test(o.id));
}

async function settle(request: APIRequestContext, id: string) {
  const answer = await request.post(`${SANDBOX_URL}/v1/_sandbox/orders/${id}/settle`, {
    data: { outcome: 'paid' },
  });
  expect(answer.ok()).toBe(true);
}

/** Buys an item of an outlet's status reel, opened from the Home strip. */
async function buyFromReel(page: Page, outlet: RegExp, item: string) {
  const strip = page.getByRole('region', { name: 'Available to you' });
  await strip.getByRole('button', { name: outlet }).click();
  const viewer = page.getByRole('dialog', { name: 'Status' });
  const bar = viewer.locator('.status-item').filter({ hasText: item }).first();
  await bar.getByRole('button', { name: 'Buy', exact: true }).click();
  await expect(bar.getByLabel('In your cart')).toHaveText('1');
  await page.keyboard.press('Escape');
  await expect(viewer).toHaveCount(0);
}

async function fillCartFromTwoOutlets(page: Page) {
  await page.goto('/');
  await signIn(page, cynthia.phone, cynthia.pin);
  await expect(page.getByText('Hi, Cynthia')).toBeVisible();
  await buyFromReel(page, /Mama Oliech Kitchen/, 'Beef Pilau Plate');
  await buyFromReel(page, /Uzima Chemist/, 'Vitamin C 1000mg');
  const side = page.locator('.consumer-side-cart');
  await expect(side.getByText('2 items')).toBeVisible();
  await side.getByRole('button', { name: 'Go to checkout' }).click();
}

test('the customer checks out two outlets, pinned on the map, and pays by M-Pesa', async ({
  page,
  request,
}) => {
  await fillCartFromTwoOutlets(page);

  // The saved Home address is chosen; a tap on the map moves its pin.
  await expect(page.getByRole('radio', { name: /Home/ })).toHaveAttribute('aria-checked', 'true');
  await expect(page.getByLabel('Address / directions')).toHaveValue(
    'Argwings Kodhek Rd, Rose Court apt 4B',
  );
  const pinLine = page.locator('.tw-map-pin-line span');
  const before = await pinLine.textContent();
  await page
    .getByRole('application', { name: 'Delivery spot on the map' })
    .click({ position: { x: 60, y: 60 } });
  await expect(pinLine).not.toHaveText(before ?? '');
  await expect(page.getByText('Combined delivery — one rider')).toBeVisible();
  const button = page.getByRole('button', { name: /^Checkout · KES/ });
  await expect(button).toBeEnabled();
  await button.click();

  await expect(page.getByRole('heading', { name: 'Complete your payment' })).toBeVisible();
  await expect(page.getByText('Order Mama Oliech Kitchen, Uzima Chemist')).toBeVisible();
  await expect(page.getByText(/Approve the M-Pesa prompt sent to \+254700000003/)).toHaveCount(2);

  const placed = await orders(request);
  expect(placed.map((o) => o.orgId).sort()).toEqual(['org-mama-oliech', 'org-uzima-chemist']);
  for (const o of placed) await settle(request, o.id);
  await expect(page.getByRole('heading', { name: 'Order placed!' })).toBeVisible();
  await expect(page.getByText('On its way. Track it in My orders.')).toBeVisible();
  await page.getByRole('button', { name: 'Done' }).click();
  await expect(
    page.getByText('Your cart is empty. Add products from Deals › Products or Outlets.'),
  ).toBeVisible();
});

test('an outlet that refuses leaves its group in the cart, and a retry places only that group', async ({
  page,
  request,
}) => {
  await request.post(`${SANDBOX_URL}/v1/_sandbox/kiosks/org-uzima-chemist/refuse-orders`, {
    data: { refuse: true },
  });
  await fillCartFromTwoOutlets(page);
  await page.getByRole('button', { name: /^Checkout · KES/ }).click();

  await expect(page.getByRole('heading', { name: 'Complete your payment' })).toBeVisible();
  await expect(page.getByText('Order Mama Oliech Kitchen')).toBeVisible();
  await expect(page.getByText('Not placed: Uzima Chemist')).toBeVisible();
  await expect(page.getByText(/This outlet is not taking orders right now/)).toBeVisible();
  const first = await orders(request);
  expect(first.map((o) => o.orgId)).toEqual(['org-mama-oliech']);
  await settle(request, first[0].id);
  await expect(page.getByRole('heading', { name: 'Order placed!' })).toBeVisible();
  await page.getByRole('button', { name: 'Done' }).click();

  // Only the chemist's line is left; once it takes orders again, only it is placed.
  await request.post(`${SANDBOX_URL}/v1/_sandbox/kiosks/org-uzima-chemist/refuse-orders`, {
    data: { refuse: false },
  });
  await expect(
    page.getByRole('main').getByRole('list', { name: 'Cart lines' }).getByRole('listitem'),
  ).toHaveCount(1);
  await page.getByRole('button', { name: /^Checkout · KES/ }).click();
  await expect(page.getByText('Order Uzima Chemist')).toBeVisible();
  const all = await orders(request);
  expect(all.map((o) => o.orgId).sort()).toEqual(['org-mama-oliech', 'org-uzima-chemist']);
});

test('a card order: a declined card, then a saved card whose answer is lost is charged once', async ({
  page,
  request,
}) => {
  await page.goto('/');
  await signIn(page, cynthia.phone, cynthia.pin);
  await buyFromReel(page, /Mama Oliech Kitchen/, 'Beef Pilau Plate');
  await page.locator('.consumer-side-cart').getByRole('button', { name: 'Go to checkout' }).click();
  await page.getByRole('radio', { name: '💳 Card' }).click();
  await expect(page.getByText("You'll enter card details after placing the order.")).toBeVisible();
  await page.getByRole('button', { name: /^Checkout · KES/ }).click();
  await expect(page.getByText(/^Pay KES .* by card$/)).toBeVisible();
  const [order] = await orders(request);
  const paymentId = order.payment!.paymentId!;

  // The Mastercard is declined.
  await page.getByRole('radio', { name: /Mastercard/ }).click();
  await page.getByLabel('Account PIN').fill(DEMO_PIN);
  await page.getByRole('button', { name: /^Pay KES/ }).click();
  await expect(page.getByText('The card was declined. Try another card.')).toBeVisible();

  // The Visa's charge goes through but its answer is lost on the way back.
  let dropped = false;
  await page.route('**/v1/payments/*/card', async (route) => {
    if (dropped) return route.continue();
    dropped = true;
    await route.fetch();
    await route.abort('connectionreset');
  });
  await page.getByRole('radio', { name: /Visa/ }).click();
  await page.getByLabel('Account PIN').fill(DEMO_PIN);
  await page.getByRole('button', { name: /^Pay KES/ }).click();
  await expect(page.getByRole('alert')).toBeVisible();
  // Trying again repeats the same key: the platform answers the first charge again.
  await page.getByLabel('Account PIN').fill(DEMO_PIN);
  await page.getByRole('button', { name: /^Pay KES/ }).click();
  await expect(page.getByText(/Visa •••• 4242 charged/)).toBeVisible();
  await expect(page.getByRole('heading', { name: 'Order placed!' })).toBeVisible();

  const payment = await request.get(`${SANDBOX_URL}/v1/_sandbox/payments/${paymentId}`);
  const { data } = (await payment.json()) as { data: { status: string; charges: number } };
  // One declined charge and one approved one: the lost answer was not charged again.
  expect(data).toMatchObject({ status: 'completed', charges: 2 });
});

test('a product from abroad is placed as its own delivered order with the international fee', async ({
  page,
  request,
}) => {
  await page.goto('/');
  await signIn(page, cynthia.phone, cynthia.pin);
  await page.getByRole('button', { name: 'Deals', exact: true }).first().click();
  const products = page.getByRole('region', { name: 'Products' });
  await expect(products.getByText('International — ships from China')).toBeVisible();
  await products.getByRole('button', { name: 'Add Solar lantern' }).click();
  await page.locator('.consumer-side-cart').getByRole('button', { name: 'Go to checkout' }).click();

  // The partner brings it to the door: no warehouse rider, its own leg at KES 350 a unit.
  await expect(page.getByText('Delivery — international')).toBeVisible();
  await expect(page.getByText('Delivery — international').locator('..')).toContainText('350');
  await page.getByRole('button', { name: /^Checkout · KES/ }).click();
  await expect(page.getByRole('heading', { name: 'Complete your payment' })).toBeVisible();

  const placed = await orders(request);
  expect(placed).toHaveLength(1);
  expect(placed[0]).toMatchObject({ orgId: null, total: 1_950 + 350 });
  await settle(request, placed[0].id);
  await expect(page.getByRole('heading', { name: 'Order placed!' })).toBeVisible();
});
