import { personas } from '../../sandbox/src/seed/personas';
import { hubParcels } from '../../sandbox/src/seed/scenarios/parcel-hubs';
import { SANDBOX_URL } from '../e2e-settings';
import { expect, signIn, test } from './fixtures';

const esther = personas.nodeOperator;

test.use({ viewport: { width: 800, height: 1000 } });

test('the hub checks a fleet load in, books a walk-in, holds and releases a parcel and loads three onto a lane', async ({
  page,
  request,
}) => {
  await page.goto('/');
  await signIn(page, esther.phone, esther.pin);
  await expect(page.getByText('Node earnings')).toBeVisible();
  await expect(page.getByText('2 arriving')).toBeVisible();

  // The truck's load: every parcel checked, one of them missing.
  await page.getByRole('button', { name: 'Incoming', exact: true }).click();
  await page.getByRole('button', { name: /Receive from fleet/ }).click();
  const sheet = page.getByRole('dialog', { name: 'Receive from fleet' });
  await sheet.getByLabel('Fleet vehicle').selectOption({ label: 'KCD 908M (truck)' });
  await expect(sheet.getByText('4 not checked')).toBeVisible();
  const receive = sheet.getByRole('button', { name: 'Receive 4 parcel(s)' });
  await expect(receive).toBeDisabled();
  for (const code of hubParcels.onTruck)
    await sheet.getByRole('button', { name: `${code}: not checked` }).click();
  await sheet.getByRole('button', { name: `${hubParcels.onTruck[1]}: received` }).click();
  await receive.click();
  const done = page.getByRole('dialog', { name: 'Received' });
  await expect(done.getByText('3 received into the node.')).toBeVisible();
  await expect(done.getByText('1 flagged for review.')).toBeVisible();
  await done.getByRole('button', { name: 'Done' }).click();

  // A walk-in sender books from the counter with the shared form; the parcel is in the hub once paid.
  await page.getByRole('button', { name: 'Parcels', exact: true }).click();
  await page.getByRole('tab', { name: 'Send parcel' }).click();
  await expect(page.getByText('Westlands, Nairobi (this counter)')).toBeVisible();
  const to = page.getByRole('region', { name: 'To — recipient' });
  await to.getByLabel('Their area').click();
  await page.getByRole('button', { name: 'Karen, Nairobi' }).click();
  await page.getByRole('button', { name: 'Get quote' }).click();
  await expect(page.getByLabel('Quote')).toContainText('Total');
  await to.getByLabel('Name').fill('Alice Njoroge');
  await to.getByLabel('Phone').fill('+254711000111');
  await to.getByLabel('Their address / directions').fill('Gate B, Karen Road');
  const sender = page.getByRole('region', { name: 'Sender (walk-in customer)' });
  await sender.getByLabel('Name').fill('Walk In');
  await sender.getByLabel('Phone').fill('+254799000111');
  await page.getByLabel('Number on the ID').fill('12345678');
  await page.getByLabel('Name, exactly as the ID reads it').fill('WALK IN');
  await page.getByLabel('Describe what it looks like, or add a photo').fill('Small envelope');
  await page.getByRole('checkbox', { name: /contents are legal/ }).check();
  await page.getByRole('button', { name: /^Book — prompt sender · KES / }).click();
  await expect(page.getByRole('heading', { name: 'Waiting for payment' })).toBeVisible();
  const code = (await page.locator('.tw-parcel-code').textContent())!.trim();
  const paid = await request.post(`${SANDBOX_URL}/v1/_sandbox/parcels/${code}/payment`, {
    data: { outcome: 'success' },
  });
  expect(paid.ok()).toBe(true);
  await expect(page.getByRole('heading', { name: 'Parcel booked!' })).toBeVisible();
  await expect(page.getByText(/^Checked in at Westlands Parcel Hub — load it/)).toBeVisible();

  // Hold a parcel, then release it from the held list.
  await page.getByRole('tab', { name: 'At this node' }).click();
  const shelf = page.getByRole('list', { name: 'Parcels at this node' });
  const row = shelf.getByRole('listitem').filter({ hasText: hubParcels.forKaren[0] });
  await row.getByRole('button', { name: 'Hold' }).click();
  const hold = page.getByRole('dialog', { name: `Hold ${hubParcels.forKaren[0]}` });
  await hold.getByLabel('Reason').selectOption({ label: 'incorrect address' });
  await hold.getByLabel('Notes (optional)').fill('Recipient moved house');
  await hold.getByRole('button', { name: 'Place hold' }).click();
  await expect(hold).toBeHidden();
  await page.getByRole('button', { name: 'Held', exact: true }).click();
  const held = shelf.getByRole('listitem').filter({ hasText: hubParcels.forKaren[0] });
  await expect(held).toContainText('Held');
  await held.getByRole('button', { name: 'Release' }).click();
  await expect(held).toBeHidden();

  // Three parcels onto the Karen lane, with the walk-in's among them.
  await page.getByRole('button', { name: 'Dispatch', exact: true }).click();
  await page
    .getByLabel('Route (from this node)')
    .selectOption({ label: 'Westlands–Karen → Karen Parcel Hub' });
  await page.getByLabel('Fleet vehicle').selectOption({ label: 'KBZ 412T (van)' });
  await expect(page.getByText('· 1 on other routes hidden')).toBeVisible();
  for (const picked of [hubParcels.forKaren[0], hubParcels.forKaren[1], code])
    await page.getByRole('checkbox', { name: new RegExp(picked) }).check();
  await page.getByRole('button', { name: 'Load & dispatch 3' }).click();
  await expect(page.getByText('Loaded & dispatched!')).toBeVisible();
  await expect(page.getByText('3 parcel(s) are on the way.')).toBeVisible();
});
