import { personas } from '../../sandbox/src/seed/personas';
import { seededNotices } from '../../sandbox/src/seed/scenarios/notifications-support-chat';
import { SANDBOX_URL } from '../e2e-settings';
import type { Page } from '@playwright/test';
import { expect, signIn, test } from './fixtures';

const owner = personas.kioskOwner;
const seededUnread = seededNotices.kioskOwner!.filter((notice) => !notice.read).length;

/** The counter's support lives in its menu. */
async function openSupport(page: Page): Promise<void> {
  await page.getByRole('button', { name: 'Menu', exact: true }).click();
  await page.getByRole('button', { name: 'Support', exact: true }).click();
}

test('a counter owner reads a notification, and support answers within one poll', async ({
  page,
  request,
}) => {
  // A notice the counter has no place for: reading it keeps it on the list.
  const added = await request.post(`${SANDBOX_URL}/v1/_sandbox/notifications`, {
    data: {
      phone: owner.phone,
      title: 'Till paper is running low',
      body: 'Order more rolls\nbefore the weekend.',
      type: 'system',
    },
  });
  expect(added.status()).toBe(201);
  const unread = seededUnread + 1;

  await page.goto('/');
  await signIn(page, owner.phone, owner.pin);
  const bell = page.getByRole('button', { name: `Notifications, ${unread} unread` });
  await expect(bell).toBeVisible();
  await expect(bell).toContainText(String(unread));

  await bell.click();
  const notice = page.getByRole('listitem').filter({ hasText: 'Till paper is running low' });
  await expect(notice).toBeVisible();
  await expect(notice.getByRole('img', { name: 'Unread' })).toBeVisible();
  const read = page.waitForResponse(
    (r) => r.url().includes('/read') && r.request().method() === 'POST',
  );
  await notice.getByRole('button', { name: /Till paper is running low/ }).click();
  await expect(notice.getByRole('img', { name: 'Unread' })).toHaveCount(0);
  await expect(page.getByRole('button', { name: `Mark all read (${unread - 1})` })).toBeVisible();
  expect((await read).status()).toBe(200);

  await page.getByRole('button', { name: 'Back', exact: true }).click();
  await expect(
    page.getByRole('button', { name: `Notifications, ${unread - 1} unread` }),
  ).toBeVisible();

  await openSupport(page);
  await page.getByRole('button', { name: /Chat with Tawindo/ }).click();
  await expect(page.getByRole('heading', { name: 'Tawindo Support' })).toBeVisible();
  await expect(
    page.getByText('Tell us what you need help with — an admin will reply here.'),
  ).toBeVisible();

  await page
    .getByRole('textbox', { name: 'Message' })
    .fill('Hello, my M-Pesa payment did not go through');
  await page.getByRole('textbox', { name: 'Message' }).press('Enter');
  await expect(page.getByText('Hello, my M-Pesa payment did not go through')).toBeVisible();
  const sentAt = Date.now();

  // The admin answers 1.5 s after the message; the thread polls every 4 s.
  const reply = page.getByText(
    /^Hi Amina, I'm Grace from Tawindo support\. Sorry about the trouble/,
  );
  await expect(reply).toBeVisible({ timeout: 6_000 });
  expect(Date.now() - sentAt).toBeLessThan(6_000);
  await expect(page.getByText('Grace · Tawindo')).toBeVisible();
  await expect(page.getByText('@tawindo · with Grace')).toBeVisible();
});
