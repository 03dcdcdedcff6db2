import type { APIRequestContext } from '@playwright/test';
import { organisations, personas } from '../../sandbox/src/seed/personas';
import { SANDBOX_URL } from '../e2e-settings';
import { expect, signIn, test } from './fixtures';

test.use({ viewport: { width: 1280, height: 900 } });

async function consumerToken(request: APIRequestContext): Promise<string> {
  const login = await request.post(`${SANDBOX_URL}/v1/auth/login`, {
    data: { phone: personas.consumer.phone, pin: personas.consumer.pin },
    headers: { 'X-Device-Id': 'c'.repeat(32) },
  });
  return ((await login.json()) as { data: { tokens: { accessToken: string } } }).data.tokens
    .accessToken;
}

test('a consumer’s order is accepted, made ready and handed over with the customer’s PIN', async ({
  page,
  request,
}) => {
  const token = await consumerToken(request);
  const placed = await request.post(`${SANDBOX_URL}/v1/orders`, {
    headers: { Authorization: `Bearer ${token}`, 'Idempotency-Key': crypto.randomUUID() },
    data: {
      kioskId: organisations.aminasDuka.id,
      items: [{ localProductId: 'ci-sugar-ad', qty: 3, price: 1 }],
      deliveryMethod: 'pickup',
      paymentMethod: 'mpesa',
      provider: 'mpesa',
    },
  });
  expect(placed.status()).toBe(201);
  const { id } = ((await placed.json()) as { data: { id: string } }).data;
  await request.post(`${SANDBOX_URL}/v1/_sandbox/orders/${id}/settle`, {
    data: { outcome: 'paid' },
  });

  await page.goto('/');
  await signIn(page, personas.kioskOwner.phone, personas.kioskOwner.pin);
  await page
    .getByRole('navigation', { name: 'Main' })
    .getByRole('button', { name: 'Customer orders' })
    .click();
  const card = page.getByRole('listitem').filter({ hasText: '3× Sugar 1kg' });
  await card.getByRole('button', { name: 'Accept' }).click();
  await card.getByRole('button', { name: 'Mark ready' }).click();
  await card.getByRole('button', { name: 'Customer here? Enter their PIN' }).click();

  const pins = await request.get(`${SANDBOX_URL}/v1/_sandbox/kiosk-orders/${id}/pins`);
  const { customerPin } = ((await pins.json()) as { data: { customerPin: string } }).data;
  await card.getByLabel('4-digit PIN').fill(customerPin);
  await card.getByRole('button', { name: '✅ Complete' }).click();
  await expect(card.getByText('completed', { exact: true })).toBeVisible();
});

test('the owner restocks paying part from the wallet and part by M-Pesa, and the order shows in My partner orders', async ({
  page,
  request,
}) => {
  await page.goto('/');
  await signIn(page, personas.kioskOwner.phone, personas.kioskOwner.pin);
  await page.getByRole('navigation', { name: 'Main' }).getByRole('button', { name: 'Buy' }).click();
  await page.getByRole('button', { name: /One more Tamu Sugar/ }).click();
  await page.getByRole('button', { name: /View cart \(1\)/ }).click();

  await page.getByRole('checkbox', { name: /Pay from retailer wallet/ }).check();
  await page.getByRole('textbox', { name: /^Amount/ }).fill('1000');
  await expect(page.getByText(/^How to pay the remaining KES/)).toBeVisible();
  await page.getByLabel('Account PIN').fill(personas.kioskOwner.pin);
  await page.getByRole('button', { name: 'Place stock order' }).click();
  await expect(page.getByText('Complete your payment')).toBeVisible();
  await expect(page.getByText('KES 1,000 paid from the kiosk wallet.')).toBeVisible();
  const code = ((await page.getByText(/^Order PO-/).textContent()) ?? '').replace('Order ', '');

  await request.post(`${SANDBOX_URL}/v1/_sandbox/hq-orders/${code}/settle`, { data: {} });
  await expect(page.getByText('Stock order placed!')).toBeVisible();
  await page.getByRole('button', { name: 'Done' }).click();

  await page.getByRole('navigation', { name: 'Main' }).getByRole('button', { name: 'Buy' }).click();
  await page.getByRole('tab', { name: 'My partner orders' }).click();
  await expect(page.getByRole('button', { name: new RegExp(code) })).toBeVisible();
});

test('a sub-admin’s wallet order waits in Wallet approvals until the owner approves it with the PIN', async ({
  page,
  request,
}) => {
  const login = await request.post(`${SANDBOX_URL}/v1/auth/login`, {
    data: { phone: personas.kioskStaff.phone, pin: personas.kioskStaff.pin },
    headers: { 'X-Device-Id': 'b'.repeat(32) },
  });
  const staff = ((await login.json()) as { data: { tokens: { accessToken: string } } }).data.tokens
    .accessToken;
  const auth = { Authorization: `Bearer ${staff}` };
  await request.put(`${SANDBOX_URL}/v1/kiosk/hq-cart/items`, {
    headers: auth,
    data: { inventoryId: 'hq-unga-bora-2kg-12', qty: 1 },
  });
  const placed = await request.post(`${SANDBOX_URL}/v1/kiosk/hq-orders`, {
    headers: { ...auth, 'Idempotency-Key': crypto.randomUUID() },
    data: { payMode: 'stk', payWith: 'wallet' },
  });
  const { code } = ((await placed.json()) as { data: { code: string } }).data;

  await page.goto('/');
  await signIn(page, personas.kioskOwner.phone, personas.kioskOwner.pin);
  await page.getByRole('button', { name: 'Menu' }).click();
  await page.getByRole('button', { name: 'Wallet approvals' }).click();
  const request_ = page.getByRole('listitem').filter({ hasText: code });
  await request_.getByRole('button', { name: 'Approve' }).click();
  const sheet = page.getByRole('dialog', { name: 'Approve wallet payment' });
  await sheet.getByLabel('Account PIN').fill(personas.kioskOwner.pin);
  await sheet.getByRole('button', { name: 'Approve & pay' }).click();
  await expect(sheet).toBeHidden();
  await expect(request_.getByText('approved')).toBeVisible();
});
