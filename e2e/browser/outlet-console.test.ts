import { personas } from '../../sandbox/src/seed/personas';
import { saritOutlet } from '../../sandbox/src/seed/scenarios/outlet-console';
import { SANDBOX_URL } from '../e2e-settings';
import { expect, signIn, test } from './fixtures';

const faith = personas.outletStaff;
const cynthia = personas.consumer;

test.use({ viewport: { width: 800, height: 900 } });

test('outlet staff work a deal order, award and redeem points with the customer’s code, and cash out', async ({
  page,
  request,
}) => {
  await page.goto('/');
  await signIn(page, faith.phone, faith.pin);
  await expect(page.getByText('Earned balance')).toBeVisible();
  await expect(page.getByText('KES 18,450')).toBeVisible();

  // Orders: accept the newest paid order, then hand the ready one to the rider at the door.
  await page.getByRole('button', { name: 'Orders', exact: true }).click();
  const paid = page
    .getByRole('group', { name: /^Order / })
    .filter({ hasText: 'Paid' })
    .first();
  await paid.getByRole('button', { name: 'Accept' }).click();
  await expect(
    page.getByRole('group', { name: /^Order / }).filter({ hasText: 'Paid' }),
  ).toHaveCount(0);

  const ready = page
    .getByRole('group', { name: /^Order / })
    .filter({ hasText: 'is on the way to collect.' });
  await ready.getByRole('button', { name: 'Rider here? Enter their pickup PIN' }).click();
  await ready
    .getByRole('textbox', { name: "Rider's 4-digit pickup PIN" })
    .fill(saritOutlet.riderPickupPin);
  await ready.getByRole('button', { name: 'Hand over' }).click();
  await expect(
    page.getByText(`Handed over to ${personas.groundAgent.fullName} (AG-004)`).first(),
  ).toBeVisible();

  // Points: award, then redeem only with the code texted to the customer.
  await page.getByRole('button', { name: 'Redeem', exact: true }).click();
  await page.getByRole('textbox', { name: 'Customer phone' }).fill(cynthia.phone);
  await page.getByRole('button', { name: 'Look up' }).click();
  await expect(page.getByText(cynthia.fullName)).toBeVisible();
  const points = page.getByRole('spinbutton', { name: 'Points' });
  await points.fill('50');
  await page.getByRole('button', { name: 'Award points' }).click();
  await expect(page.getByText('Awarded 50 pts')).toBeVisible();

  await points.fill('200');
  await page.getByRole('button', { name: 'Redeem points' }).click();
  const code = page.getByRole('textbox', { name: 'Code texted to the customer' });
  await expect(code).toBeVisible();
  const sms = await request.get(`${SANDBOX_URL}/v1/_sandbox/otp`, {
    params: { phone: cynthia.phone, purpose: 'outlet_redemption' },
  });
  const { data } = (await sms.json()) as { data: { code: string } };
  await code.fill(data.code);
  await page.getByRole('button', { name: 'Confirm redemption' }).click();
  await expect(page.getByText('Redeemed 200 pts')).toBeVisible();

  // Wallet: the redemption was reimbursed; ask for a payout.
  await page.getByRole('button', { name: 'Wallet', exact: true }).click();
  await expect(page.getByText('Redemption reimbursement').first()).toBeVisible();
  await page.getByRole('spinbutton', { name: 'Amount (KES)' }).fill('1000');
  await page.getByRole('button', { name: 'Request payout' }).click();
  await expect(page.getByText(/^Payout requested/)).toBeVisible();
  await expect(page.getByText('−KES 1,000').first()).toBeVisible();
});
