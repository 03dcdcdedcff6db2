import type { Page } from '@playwright/test';
import { personas } from '../../sandbox/src/seed/personas';
import { SANDBOX_URL } from '../e2e-settings';
import { hostCalls, installFakeHost } from './fake-host';
import { expect, signIn, test } from './fixtures';

test.use({ viewport: { width: 1280, height: 860 } });

const DRAWER_PULSE = [0x1b, 0x70, 0x00, 0x19, 0xfa];

/** The byte jobs the till sent to the installed printer, in order. */
async function printJobs(page: Page): Promise<number[][]> {
  const calls = await hostCalls(page);
  return calls
    .filter((call) => call.command === 'print_raw')
    .map((call) => [...Buffer.from(String(call.args.data), 'base64')]);
}

async function addToCart(page: Page, name: string) {
  const search = page.getByPlaceholder('Scan, or type a name — Enter adds it');
  await search.fill(name);
  await search.press('Enter');
  await expect(page.getByRole('list', { name: 'Cart' }).getByText(name)).toBeVisible();
}

test('a hidden Cash in neither prints nor opens the drawer, and Escape cannot cancel a sale on its way', async ({
  page,
  request,
}) => {
  await installFakeHost(page, { printers: ['Till printer'] });
  await page.addInitScript(() =>
    localStorage.setItem(
      'tw_till_printer',
      JSON.stringify({ kind: 'system', name: 'Till printer' }),
    ),
  );
  await page.goto('/');
  await signIn(page, personas.kioskOwner.phone, personas.kioskOwner.pin);
  await page
    .getByRole('navigation', { name: 'Main' })
    .getByRole('button', { name: 'Till' })
    .click();
  await expect(page.getByRole('button', { name: 'Till printer' })).toBeVisible();

  // Cash in typed, then the method moved on to card: the cash is no longer part of the sale.
  await addToCart(page, 'Avocado each');
  await page.getByRole('textbox', { name: 'Cash in' }).fill('1000');
  await expect(page.getByText('Change KES 980')).toBeVisible();
  await page.keyboard.press('F3');
  await page.keyboard.press('F3');
  await expect(
    page.getByRole('group', { name: 'Payment method' }).getByRole('button', { name: 'Card' }),
  ).toHaveAttribute('aria-pressed', 'true');
  await expect(page.getByRole('textbox', { name: 'Cash in' })).toHaveCount(0);
  await page.getByRole('button', { name: /^Charge KES 20/ }).click();
  const finished = page.getByRole('dialog', { name: 'Sale recorded' });
  await expect(finished).toBeVisible();
  await expect(finished.getByText(/^Change/)).toHaveCount(0);
  await expect.poll(async () => (await printJobs(page)).length).toBe(1);
  const [receipt] = await printJobs(page);
  const text = Buffer.from(receipt).toString('latin1');
  expect(text).toMatch(/Card\s+20\.00/);
  expect(text).not.toContain('Cash given');
  expect(text).not.toContain('Change');
  expect(receipt.slice(0, DRAWER_PULSE.length)).not.toEqual(DRAWER_PULSE);
  await finished.getByRole('button', { name: 'New sale' }).click();

  // A slow answer: Escape while the sale records changes nothing, and the sale posts once.
  const posted: string[] = [];
  let release!: () => void;
  const answered = new Promise<void>((resolve) => (release = resolve));
  await page.route('**/v1/kiosk/sales', async (route) => {
    if (route.request().method() !== 'POST') return route.continue();
    posted.push(route.request().headers()['idempotency-key']);
    await answered;
    await route.continue();
  });
  await addToCart(page, 'Avocado each');
  await page.keyboard.press('F9');
  const recording = page.getByRole('button', { name: 'Recording…' });
  await expect(recording).toBeDisabled();
  await page.keyboard.press('Escape');
  await page.keyboard.press('F9');
  await expect(page.getByRole('list', { name: 'Cart' }).getByText('Avocado each')).toBeVisible();
  await expect(recording).toBeDisabled();
  release();
  await expect(page.getByRole('dialog', { name: 'Sale recorded' })).toBeVisible();
  expect(posted).toHaveLength(1);

  const sales = await request.get(`${SANDBOX_URL}/v1/kiosk/sales`, {
    headers: await page.evaluate(() => ({
      Authorization: `Bearer ${JSON.parse(localStorage.getItem('tawindo.tokens') ?? '{}').accessToken}`,
      'X-Device-Id': localStorage.getItem('tw.device.id') ?? '',
    })),
    params: { page: 1, limit: 30 },
  });
  expect(sales.ok()).toBe(true);
  const { data } = (await sales.json()) as { data: unknown[] };
  expect(data).toHaveLength(2);
});
