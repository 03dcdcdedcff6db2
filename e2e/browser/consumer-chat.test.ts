import type { Browser, Page } from '@playwright/test';
import { personas } from '../../sandbox/src/seed/personas';
import { SANDBOX_URL } from '../e2e-settings';
import { expect, signIn, test } from './fixtures';

const cynthia = personas.consumer;
const mercy = personas.chatFriend;
const peter = personas.chatGroupMate;

test.use({ viewport: { width: 1300, height: 900 } });

type Person = { phone: string; pin: string; fullName: string };

/** A person on a computer of their own: a browser context with its own storage and keys. */
async function openChats(browser: Browser, person: Person): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 1300, height: 900 } });
  const page = await context.newPage();
  await page.goto('/');
  await signIn(page, person.phone, person.pin);
  await page.getByRole('button', { name: 'Chats', exact: true }).first().click();
  await expect(page.getByRole('tablist', { name: 'Chats' })).toBeVisible();
  return page;
}

async function send(page: Page, text: string): Promise<void> {
  await page.getByRole('textbox', { name: 'Message', exact: true }).fill(text);
  await page.getByRole('button', { name: 'Send', exact: true }).click();
}

/** Every row the sandbox keeps of messages and attachments, attachments as their bytes. */
async function storedChat(page: Page) {
  const answer = await page.request.get(`${SANDBOX_URL}/v1/_sandbox/chat/stored`);
  expect(answer.ok()).toBe(true);
  const { data } = (await answer.json()) as {
    data: { messages: unknown[]; groupMessages: unknown[]; media: { bytes: string }[] };
  };
  return {
    rows: JSON.stringify([data.messages, data.groupMessages]),
    files: data.media.map((m) => Buffer.from(m.bytes, 'base64')),
  };
}

test('two people exchange a message and a file that the platform only ever holds encrypted', async ({
  browser,
}) => {
  const [mine, hers] = await Promise.all([openChats(browser, cynthia), openChats(browser, mercy)]);
  await mine.getByRole('button', { name: /^Mercy Wanjiku/ }).click();
  await hers.getByRole('button', { name: /^Cynthia Mwangi/ }).click();

  const words = 'Tea at Java House at 4? Bring the chama book';
  await send(hers, words);
  await expect(mine.getByRole('list', { name: 'Messages' })).toContainText(words);

  const fileText = 'Chama contributions March: Mercy 500, Peter 500, Cynthia 500';
  await mine.getByRole('button', { name: /^Attach/ }).click();
  const [chooser] = await Promise.all([
    mine.waitForEvent('filechooser'),
    mine.getByRole('button', { name: 'Upload from this device' }).click(),
  ]);
  await chooser.setFiles({
    name: 'chama-march.txt',
    mimeType: 'text/plain',
    buffer: Buffer.from(fileText),
  });
  const file = hers.getByRole('button', { name: /chama-march\.txt/ });
  await expect(file).toBeVisible();
  // Opening it on her computer decrypts the exact bytes.
  const [download] = await Promise.all([hers.waitForEvent('download'), file.click()]);
  const saved = await download.createReadStream();
  const chunks: Buffer[] = [];
  for await (const chunk of saved) chunks.push(chunk as Buffer);
  expect(Buffer.concat(chunks).toString()).toBe(fileText);

  const stored = await storedChat(mine);
  expect(stored.rows).not.toContain('Java House');
  expect(stored.rows).not.toContain('chama-march');
  expect(stored.files.length).toBeGreaterThan(0);
  for (const bytes of stored.files) expect(bytes.includes('contributions')).toBe(false);
  // Nor does either computer keep its chat keys readable.
  for (const page of [mine, hers]) {
    const ring = await page.evaluate(() =>
      Object.keys(localStorage)
        .filter((k) => k.startsWith('tw_chat_ring_'))
        .map((k) => localStorage.getItem(k) ?? ''),
    );
    expect(ring).toHaveLength(1);
    expect(ring[0]).not.toContain('"d"');
  }
});

test('a group of three talks, one leaves, and the others carry on', async ({ browser }) => {
  // Three sign-ins (the sandbox's PIN hashing) and the 4 s polls that carry the group key.
  test.setTimeout(150_000);
  const [mine, hers, his] = await Promise.all([
    openChats(browser, cynthia),
    openChats(browser, mercy),
    openChats(browser, peter),
  ]);
  for (const page of [mine, hers, his]) await page.getByRole('tab', { name: 'Groups' }).click();

  await mine.getByRole('button', { name: 'New group' }).click();
  const sheet = mine.getByRole('dialog', { name: 'New group' });
  await sheet.getByLabel('Group name').fill('Safari Rally trip');
  await sheet.getByRole('button', { name: 'Create group' }).click();
  for (const friend of [mercy, peter]) {
    await mine.getByRole('button', { name: 'Invite', exact: true }).click();
    const invite = mine.getByRole('dialog', { name: 'Invite to group' });
    await invite
      .getByRole('textbox', { name: 'Phone number' })
      .fill(friend.phone.replace(/^\+254/, '0'));
    await invite.getByRole('button', { name: 'Find' }).click();
    await invite.getByRole('button', { name: 'Send invite' }).click();
    await expect(invite).toContainText('Invite sent');
    await invite.getByRole('button', { name: 'Close' }).click();
  }
  for (const page of [hers, his]) {
    const invites = page.getByRole('region', { name: 'Invites' });
    await invites.getByRole('button', { name: 'Accept & join' }).click({ timeout: 20_000 });
    await page.getByRole('button', { name: /^Safari Rally trip/ }).click();
  }
  await expect(mine.getByText('3 members')).toBeVisible({ timeout: 20_000 });

  // Their computers get the group key from Cynthia's, which has the group open.
  await send(mine, 'Leaving Friday 6am from Kilimani');
  for (const page of [hers, his]) {
    await expect(page.getByRole('list', { name: 'Messages' })).toContainText(
      'Leaving Friday 6am from Kilimani',
      { timeout: 20_000 },
    );
  }

  await his.getByRole('button', { name: 'Leave', exact: true }).click();
  await his.getByRole('button', { name: 'Leave group' }).click();
  await expect(his.getByRole('button', { name: /^Safari Rally trip/ })).toHaveCount(0);
  await expect(mine.getByText('2 members')).toBeVisible({ timeout: 20_000 });

  await send(hers, 'Count me in, I will bring snacks');
  await expect(mine.getByRole('list', { name: 'Messages' })).toContainText('I will bring snacks');
  const stored = await storedChat(mine);
  expect(stored.rows).not.toContain('Kilimani');
  expect(stored.rows).not.toContain('snacks');
});
