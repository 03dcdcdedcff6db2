import { personas } from '../../sandbox/src/seed/personas';
import { SANDBOX_URL } from '../e2e-settings';
import { expect, signIn, test } from './fixtures';

const david = personas.groundAgent;

test('a field agent cashes out to M-Pesa and sees the admin’s rejection as a failure', async ({
  page,
  request,
}) => {
  await page.goto('/');
  await signIn(page, david.phone, david.pin);
  // The cash-out wallet is on the agent's Earnings tab.
  const earnings = page
    .getByRole('navigation', { name: 'Agent sections' })
    .getByRole('button', { name: 'Earnings' });
  await earnings.click();
  await expect(page.getByText('KES 6,400', { exact: true })).toBeVisible();

  await page.getByRole('button', { name: 'Cash out to M-Pesa' }).click();
  const sheet = page.getByRole('dialog', { name: 'Cash out' });
  await sheet.getByLabel('Amount (max KES 6,400)').fill('5000');
  await expect(sheet.getByLabel('M-Pesa number')).toHaveValue(david.phone);
  // A wrong PIN is refused by the platform and takes nothing.
  await sheet.getByLabel('Account PIN').fill('9999');
  await sheet.getByRole('button', { name: 'Withdraw KES 5,000' }).click();
  await expect(sheet.getByRole('alert')).toHaveText('That PIN is not right.');
  await sheet.getByLabel('Account PIN').fill(david.pin);
  await sheet.getByRole('button', { name: 'Withdraw KES 5,000' }).click();
  const outcome = page.getByRole('dialog', { name: 'Cash-out awaiting approval' });
  await expect(outcome).toContainText('KES 5,000 to +254700000004 needs an admin to approve it');
  await outcome.getByRole('button', { name: 'Done' }).click();
  await expect(page.getByText('KES 1,400', { exact: true })).toBeVisible();
  await expect(page.getByText('KES 5,000 locked')).toBeVisible();

  const history = page.getByRole('region', { name: 'Payout history' });
  const payouts = await request.get(`${SANDBOX_URL}/v1/payouts`, {
    headers: { Authorization: `Bearer ${await accessToken(page)}` },
  });
  const newest = ((await payouts.json()) as { data: Array<{ id: string }> }).data[0];
  const settled = await request.post(`${SANDBOX_URL}/v1/_sandbox/payouts/${newest.id}/settle`, {
    data: { status: 'rejected', reason: 'Cash-outs above KES 4,000 need your team lead.' },
  });
  expect(settled.ok()).toBe(true);

  await page.reload();
  await earnings.click();
  await expect(page.getByText('KES 6,400', { exact: true })).toBeVisible();
  const rejected = history.getByRole('listitem').filter({ hasText: 'Rejected' });
  await expect(rejected).toContainText('KES 5,000');
  await expect(rejected).toContainText('Cash-outs above KES 4,000 need your team lead.');
});

async function accessToken(page: import('@playwright/test').Page): Promise<string> {
  const tokens = await page.evaluate(() => localStorage.getItem('tawindo.tokens'));
  return (JSON.parse(tokens ?? '{}') as { accessToken: string }).accessToken;
}
