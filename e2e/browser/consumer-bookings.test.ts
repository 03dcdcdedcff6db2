import { readFile } from 'node:fs/promises';
import type { Page } from '@playwright/test';
import { personas } from '../../sandbox/src/seed/personas';
import { SANDBOX_URL } from '../e2e-settings';
import { expect, signIn, test } from './fixtures';

const cynthia = personas.consumer;

test.use({ viewport: { width: 1300, height: 900 } });

/** The id the platform gave the write that matches, once its answer arrives. */
async function answerId(page: Page, path: RegExp, act: () => Promise<void>): Promise<string> {
  const [response] = await Promise.all([
    page.waitForResponse((r) => r.request().method() === 'POST' && path.test(r.url())),
    act(),
  ]);
  return ((await response.json()) as { data: { id: string } }).data.id;
}

test('the customer books a ticket, pays, and finds it with its code; then books a barber’s slot', async ({
  page,
  request,
}) => {
  await page.goto('/');
  await signIn(page, cynthia.phone, cynthia.pin);
  await page.getByRole('button', { name: 'Deals', exact: true }).first().click();
  await page.getByRole('tab', { name: 'Experiences' }).click();
  await expect(page.getByText('Sold out')).toBeVisible();
  await page.getByRole('button', { name: /Swahili Cooking Class/ }).click();
  const sheet = page.getByRole('dialog', { name: 'Swahili Cooking Class' });
  await sheet.getByRole('button', { name: 'More Seat at the stove' }).click();
  await sheet.getByRole('button', { name: 'More Seat at the stove' }).click();
  const id = await answerId(page, /\/events\/[^/]+\/bookings$/, () =>
    sheet.getByRole('button', { name: 'Book · KES 5,000' }).click(),
  );
  const paying = page.getByRole('dialog', { name: 'Complete your payment' });
  await expect(paying).toContainText('Tickets reserved. Approve the M-Pesa prompt on');
  await request.post(`${SANDBOX_URL}/v1/_sandbox/event-bookings/${id}/settle`, {
    data: { outcome: 'paid' },
  });
  const booked = page.getByRole('dialog', { name: 'Tickets booked!' });
  await expect(booked).toContainText('Payment received — your tickets are booked.');
  await booked.getByRole('button', { name: 'Done' }).click();

  await page.getByRole('tab', { name: 'My tickets' }).click();
  const ticket = page.getByRole('article', { name: 'Ticket for Swahili Cooking Class' });
  const reference = id.slice(0, 8).toUpperCase();
  await expect(ticket).toContainText('Seat at the stove × 2');
  await expect(ticket).toContainText(reference);
  await expect(ticket.getByRole('img', { name: `QR code for ticket ${reference}` })).toBeVisible();
  await expect(ticket).toContainText('Show this at the gate');

  // A service found by search: the barber's first free slot is held until the deposit lands.
  await page.getByRole('button', { name: 'Home', exact: true }).first().click();
  await page.getByRole('button', { name: 'Search products, experiences, stays…' }).click();
  await page
    .getByRole('searchbox', { name: 'Search products, experiences, stays…' })
    .fill('haircut');
  await page.getByRole('button', { name: /Haircut & Shave/ }).click();
  const service = page.getByRole('dialog', { name: 'Haircut & Shave' });
  await service.getByRole('radiogroup', { name: 'Time' }).getByRole('radio').first().click();
  await expect(service).toContainText('KES 280 to pay at the shop.');
  await service.getByRole('button', { name: /^Book \d\d:\d\d · KES 120$/ }).click();
  const held = page.getByRole('dialog', { name: 'Slot held' });
  await expect(held).toContainText('Check your phone for the KES 120 prompt.');
  await held.getByRole('button', { name: 'Done' }).click();
  await page.getByRole('button', { name: 'My bookings' }).first().click();
  const comingUp = page.getByRole('region', { name: 'Coming up' });
  await expect(comingUp.getByRole('listitem').filter({ hasText: 'Haircut & Shave' })).toContainText(
    'Deposit due',
  );
});

test('a declined donation ends the wait, and the love card saves as a PNG', async ({
  page,
  request,
}) => {
  await page.goto('/');
  await signIn(page, cynthia.phone, cynthia.pin);
  await page.getByRole('button', { name: 'Me', exact: true }).first().click();
  await page.getByRole('button', { name: 'Causes & donations' }).click();
  const card = page.getByRole('listitem').filter({ hasText: 'Kibera Water Tank' });
  await card.getByRole('button', { name: 'Donate' }).click();
  const donate = page.getByRole('dialog', { name: 'Donate to Kibera Water Tank' });
  await donate.getByLabel('Amount (KES)').fill('150');
  await expect(donate.getByRole('button', { name: 'Donate KES 150' })).toBeDisabled();
  await donate.getByLabel('Amount (KES)').fill('500');
  const id = await answerId(page, /\/causes\/[^/]+\/subscribe$/, () =>
    donate.getByRole('button', { name: 'Donate KES 500' }).click(),
  );
  await expect(page.getByRole('dialog', { name: 'Complete your payment' })).toContainText(
    'Donation set up.',
  );
  await request.post(`${SANDBOX_URL}/v1/_sandbox/cause-subscriptions/${id}/settle`, {
    data: { outcome: 'declined' },
  });
  const failed = page.getByRole('dialog', { name: 'Payment not completed' });
  await expect(failed.getByRole('alert')).toContainText('nothing was taken');
  await failed.getByRole('button', { name: 'Try again' }).click();
  await expect(page.getByRole('dialog', { name: 'Donate to Kibera Water Tank' })).toBeVisible();
  await page
    .getByRole('dialog', { name: 'Donate to Kibera Water Tank' })
    .getByRole('button', { name: 'Close' })
    .first()
    .click();

  // The love badge: two causes, two hearts, and the card drawn and saved.
  await page.getByRole('button', { name: 'Me', exact: true }).first().click();
  await page.getByRole('button', { name: /2 causes supported/ }).click();
  const badge = page.getByRole('dialog', { name: 'My love badge' });
  await expect(badge.getByLabel('Love badge')).toHaveText('❤️❤️');
  await expect(badge).toContainText('🌳 unlocks at 6 causes');
  const [download] = await Promise.all([
    page.waitForEvent('download'),
    badge.getByRole('button', { name: '↗ Share to social media' }).click(),
  ]);
  expect(download.suggestedFilename()).toBe('tawindo-love-badge.png');
  const bytes = await readFile(await download.path());
  expect([...bytes.subarray(0, 4)]).toEqual([0x89, 0x50, 0x4e, 0x47]);
  await expect(badge.getByRole('status')).toContainText('Card downloaded');
});
