import { personas } from '../../sandbox/src/seed/personas';
import { expect, signIn, test } from './fixtures';

// The counter layout: its side menu opens "Services & bookings".
test.use({ viewport: { width: 1280, height: 900 } });

/** A time as a "datetime-local" field takes it, in Nairobi (UTC+3 all year). */
function nairobiField(ms: number): string {
  return new Date(ms + 3 * 3_600_000).toISOString().slice(0, 16);
}

test('the owner adds a service and blocks time over two held bookings', async ({ page }) => {
  await page.goto('/');
  await signIn(page, personas.kioskOwner.phone, personas.kioskOwner.pin);
  await page
    .getByRole('navigation', { name: 'Main' })
    .getByRole('button', { name: 'Services & bookings' })
    .click();

  await page.getByRole('button', { name: '+ Add a service' }).click();
  const editor = page.getByRole('dialog', { name: 'Add a service' });
  await editor.getByLabel('What is it called?').fill('Cut & style');
  await editor.getByLabel('How long does one take?').fill('45');
  await editor.getByLabel('What does it cost?').fill('1500');
  await expect(editor.getByText('KES 450 to hold the slot, KES 1,050 at the shop.')).toBeVisible();
  await editor.getByRole('button', { name: 'Add service' }).click();
  await expect(editor).toBeHidden();
  await expect(page.getByRole('button', { name: /Cut & style/ })).toContainText(
    'KES 1,500 · 30% to book',
  );

  // The seeded held bookings start 26 and 28 hours from now.
  const now = Date.now();
  await page.getByRole('button', { name: 'Block time' }).click();
  const block = page.getByRole('dialog', { name: 'Block time out' });
  await block.getByLabel('From').fill(nairobiField(now + 25 * 3_600_000));
  await block.getByLabel('Until').fill(nairobiField(now + 30 * 3_600_000));
  await block.getByLabel('Why (only you see this)').fill('Funeral');
  await block.getByRole('button', { name: 'Block it out' }).click();
  await expect(
    block.getByText(
      '2 appointments already booked in that window. They have NOT been cancelled — ring the customers, then cancel them from the diary.',
    ),
  ).toBeVisible();
  await block.getByRole('button', { name: 'Close' }).click();
  await expect(page.getByText('2 blocked out')).toBeVisible();
  await expect(page.getByText('Funeral')).toBeVisible();
});
