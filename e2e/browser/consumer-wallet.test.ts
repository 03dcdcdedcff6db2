import { personas } from '../../sandbox/src/seed/personas';
import { consumerLoyalty } from '../../sandbox/src/seed/scenarios/consumer-loyalty';
import { consumerRewards } from '../../sandbox/src/seed/scenarios/consumer-rewards';
import { expect, signIn, test } from './fixtures';

const cynthia = personas.consumer;

test.use({ viewport: { width: 1300, height: 900 } });

test('the customer reserves a reward with the PIN, takes a sponsored reward, claims a token and pays a quarter of a Ruvasi plan', async ({
  page,
}) => {
  await page.goto('/');
  await signIn(page, cynthia.phone, cynthia.pin);
  await expect(page.getByText('Hi, Cynthia')).toBeVisible();

  // Rewards: the tote bag, collected at Amina's Duka, confirmed with the PIN.
  await page.getByRole('button', { name: 'Rewards', exact: true }).first().click();
  const tote = page.getByRole('listitem', { name: 'Tawindo tote bag' });
  await tote.getByRole('button', { name: 'Redeem' }).click();
  await page
    .getByRole('dialog', { name: 'Where will you collect it?' })
    .getByRole('button', { name: /Amina's Duka/ })
    .click();
  await page.getByRole('button', { name: 'Confirm with PIN' }).click();
  const pinSheet = page.getByRole('dialog', { name: 'Enter your PIN' });
  await expect(pinSheet).toContainText(
    "Redeem Tawindo tote bag for 400 pts — pickup at Amina's Duka.",
  );
  // The platform refuses a wrong PIN.
  await pinSheet.getByLabel('Account PIN').fill('9999');
  await pinSheet.getByRole('button', { name: 'Confirm' }).click();
  await expect(pinSheet.getByRole('alert')).toHaveText('That PIN is not right.');
  await pinSheet.getByLabel('Account PIN').fill(cynthia.pin);
  await pinSheet.getByRole('button', { name: 'Confirm' }).click();
  const reserved = page.getByRole('dialog', { name: 'Reserved for pickup' });
  await expect(reserved).toContainText("Reserved! Collect Tawindo tote bag at Amina's Duka.");
  await reserved.getByRole('button', { name: 'Done' }).click();
  await page.getByRole('button', { name: 'My redemptions' }).click();
  await expect(page.getByText("Pickup: Amina's Duka").first()).toBeVisible();

  // The coffee house's welcome pack, taken in the app once.
  const welcome = page.getByLabel('Welcome pack');
  await welcome.getByRole('button', { name: 'Redeem now' }).click();
  await expect(welcome.getByRole('status')).toHaveText('🎉 +100 points added!');

  // A manufacturer token from a flour packet.
  await page.getByRole('button', { name: 'Me', exact: true }).first().click();
  await page.getByRole('button', { name: 'Claim a token' }).click();
  await page.getByLabel('Token code').fill(consumerLoyalty.freshToken.code);
  await page.getByRole('button', { name: 'Claim token' }).click();
  await expect(
    page.getByText(`You earned ${consumerLoyalty.freshToken.points} points`),
  ).toBeVisible();
  await expect(page.getByText('Jogoo Maize Flour 2kg').last()).toBeVisible();

  // Ruvasi: a quarter of what is left on the phone plan.
  await page.getByRole('button', { name: 'Me', exact: true }).first().click();
  await page.getByRole('button', { name: 'Ruvasi' }).click();
  await page.getByRole('button', { name: new RegExp(consumerRewards.phonePlan.code) }).click();
  const plan = page.getByRole('dialog', { name: consumerRewards.phonePlan.code });
  await expect(plan).toContainText('KES 8,000 still to pay');
  await plan.getByRole('button', { name: '25%' }).click();
  await expect(plan.getByLabel('Pay now (minimum KES 500)')).toHaveValue('2000');
  await plan.getByRole('button', { name: 'Pay KES 2,000' }).click();
  await expect(plan.getByText('Check your phone for the M-Pesa prompt.')).toBeVisible();
  await expect(plan.getByText('KES 2,000 · pending')).toBeVisible();
});
