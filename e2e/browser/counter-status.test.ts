import { organisations, personas } from '../../sandbox/src/seed/personas';
import { SANDBOX_URL } from '../e2e-settings';
import { expect, signIn, test } from './fixtures';

test.use({ viewport: { width: 800, height: 900 } });

// A 1×1 PNG: small enough to go up as it is.
const PIXEL = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);

test('the owner posts a status picture of a product and the customer feed serves it', async ({
  page,
  request,
}) => {
  await page.goto('/');
  await signIn(page, personas.kioskOwner.phone, personas.kioskOwner.pin);
  await page
    .getByRole('navigation', { name: 'Counter sections' })
    .getByRole('button', { name: 'Inventory' })
    .click();
  await page.getByRole('tab', { name: 'Status' }).click();
  await page.getByRole('button', { name: '+ Post to status' }).click();

  const sheet = page.getByRole('dialog', { name: 'Post to status' });
  await sheet
    .getByLabel('Take a photo or pick a clip')
    .setInputFiles({ name: 'sugar.png', mimeType: 'image/png', buffer: PIXEL });
  await expect(sheet.getByRole('img', { name: 'The picture to post' })).toBeVisible();
  await sheet.getByRole('button', { name: /^What is this\?/ }).click();
  const choice = page.getByRole('dialog', { name: 'Choose a product' });
  await expect(choice.getByRole('searchbox')).toHaveAttribute(
    'placeholder',
    'Search your products…',
  );
  await choice.getByRole('searchbox').fill('sugar 1kg');
  await choice.getByRole('button', { name: 'Sugar 1kg · KES 150' }).click();
  await sheet.getByLabel('Caption (optional)').fill('Sugar in this morning');
  await sheet.getByRole('button', { name: 'Post', exact: true }).click();
  await expect(sheet).toBeHidden();
  await expect(page.getByText('Sugar in this morning')).toBeVisible();

  const login = await request.post(`${SANDBOX_URL}/v1/auth/login`, {
    data: { phone: personas.consumer.phone, pin: personas.consumer.pin },
    headers: { 'X-Device-Id': 'c'.repeat(32) },
  });
  const token = ((await login.json()) as { data: { tokens: { accessToken: string } } }).data.tokens
    .accessToken;
  const feed = await request.get(`${SANDBOX_URL}/v1/kiosks/${organisations.aminasDuka.id}/status`, {
    headers: { Authorization: `Bearer ${token}` },
  });
  const { data } = (await feed.json()) as {
    data: { items: Array<{ caption: string; url: string; item: { name: string } }> };
  };
  const post = data.items.find((p) => p.caption === 'Sugar in this morning');
  expect(post?.item.name).toBe('Sugar 1kg');
  const picture = await request.get(`${SANDBOX_URL}${post!.url}`);
  expect(picture.headers()['content-type']).toBe('image/png');
});
