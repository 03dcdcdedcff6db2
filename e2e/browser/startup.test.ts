import { SANDBOX_URL } from '../e2e-settings';
import { personas } from '../../sandbox/src/seed/personas';
import { hostCalls, installFakeHost } from './fake-host';
import { expect, signIn, test } from './fixtures';

const SIGN_IN_HEADING = { name: 'Sign in to your account' };

test('the theme and the layout format survive a reload', async ({ page }) => {
  await page.goto('/');
  await expect(page.getByRole('heading', SIGN_IN_HEADING)).toBeVisible();
  const root = page.locator('html');
  await expect(root).toHaveClass(/theme-light/);
  await expect(root).toHaveAttribute('data-format', 'desktop');

  // The settings screens store these choices; the start-up reads them back.
  await page.evaluate(() => {
    localStorage.setItem('tw_theme', 'dark');
    localStorage.setItem('tw_layout_format', 'mobile');
  });
  await page.reload();
  await expect(page.getByRole('heading', SIGN_IN_HEADING)).toBeVisible();
  await expect(root).not.toHaveClass(/theme-light/);
  await expect(root).toHaveAttribute('data-format', 'mobile');
  expect(await root.evaluate((el) => getComputedStyle(el).colorScheme)).toBe('dark');

  // The phone layout offers the way back; the choice is stored and outlives a reload.
  await page.getByRole('button', { name: '⤢ Use the desktop layout' }).click();
  await expect(root).toHaveAttribute('data-format', 'desktop');
  await page.reload();
  await expect(page.getByRole('heading', SIGN_IN_HEADING)).toBeVisible();
  await expect(root).toHaveAttribute('data-format', 'desktop');
  await expect(root).not.toHaveClass(/theme-light/);
});

test('the banner tells when the connection goes and comes back', async ({ page, context }) => {
  await page.goto('/');
  await expect(page.getByRole('heading', SIGN_IN_HEADING)).toBeVisible();
  await expect(page.getByText('No Internet Connection')).toHaveCount(0);
  await context.setOffline(true);
  await expect(page.getByText('No Internet Connection')).toBeVisible();
  await context.setOffline(false);
  await expect(page.getByText('Back online')).toBeVisible();
  await expect(page.getByText('Back online')).toHaveCount(0, { timeout: 5000 });
});

test('the right side panel shows only on windows at least 1280 pixels wide', async ({ page }) => {
  // The role views that draw the desktop frame decide whether it has a side panel; the first
  // one that has one is checked.
  const panel = page.getByRole('complementary', { name: 'Side panel' });
  let found = false;
  for (const persona of [personas.consumer, personas.kioskOwner]) {
    await page.setViewportSize({ width: 1300, height: 860 });
    await page.goto('/');
    await page.evaluate(() => localStorage.clear());
    await page.reload();
    await signIn(page, persona.phone, persona.pin);
    await expect(page.getByRole('heading', SIGN_IN_HEADING)).toHaveCount(0);
    // The role view loads on demand; its frame is there once the main navigation is.
    await expect(page.getByRole('navigation', { name: 'Main' })).toBeVisible();
    await page.waitForLoadState('networkidle');
    if ((await panel.count()) > 0) {
      found = true;
      break;
    }
  }
  expect(found, 'the consumer view gives the desktop frame a side panel').toBe(true);
  await page.setViewportSize({ width: 1100, height: 860 });
  await expect(page.getByRole('navigation', { name: 'Main' })).toBeVisible();
  await expect(panel).toHaveCount(0);
  await page.setViewportSize({ width: 1300, height: 860 });
  await expect(panel).toBeVisible();
});

test.describe('inside the desktop host', () => {
  test('a required update from the platform shows only the required-update view', async ({
    page,
    request,
  }) => {
    const changed = await request.put(`${SANDBOX_URL}/v1/_sandbox/app-version`, {
      data: { latestVersion: '4.0.0', minimumVersion: '4.0.0' },
    });
    expect(changed.ok()).toBe(true);
    await installFakeHost(page, { version: '3.2.7' });
    await page.goto('/');

    await expect(page.getByRole('heading', { name: 'Time to update Tawindo' })).toBeVisible();
    await expect(page.getByRole('heading', SIGN_IN_HEADING)).toHaveCount(0);
    await page.getByRole('button', { name: 'Update on the Tawindo download page' }).click();
    await expect
      .poll(async () => (await hostCalls(page)).filter((c) => c.command === 'open_url'))
      .toEqual([{ command: 'open_url', args: { url: 'https://downloads.tawindo.test/desktop' } }]);

    // Continuing anyway lasts until the next start.
    await page.getByRole('button', { name: 'Continue on 3.2.7' }).click();
    await expect(page.getByRole('heading', SIGN_IN_HEADING)).toBeVisible();
    await page.reload();
    await expect(page.getByRole('heading', { name: 'Time to update Tawindo' })).toBeVisible();
  });

  test('an available update is offered once per version', async ({ page, request }) => {
    await request.put(`${SANDBOX_URL}/v1/_sandbox/app-version`, {
      data: { latestVersion: '3.3.0', releaseNotes: 'Receipts print faster.' },
    });
    await installFakeHost(page, { version: '3.2.7' });
    await page.goto('/');
    const sheet = page.getByRole('dialog', { name: 'A new Tawindo is out' });
    await expect(sheet).toContainText(
      'Version 3.3.0 is on the Tawindo download page. You are on 3.2.7.',
    );
    await expect(sheet).toContainText('Receipts print faster.');
    await sheet.getByRole('button', { name: 'Not now' }).click();
    await expect(sheet).toHaveCount(0);
    await page.reload();
    await expect(page.getByRole('heading', SIGN_IN_HEADING)).toBeVisible();
    await page.waitForLoadState('networkidle');
    await expect(sheet).toHaveCount(0);
  });

  test('a start link is captured and an outside link opens in the system browser', async ({
    page,
  }) => {
    await installFakeHost(page, { startLinks: ['tawindo://open?deal=abc123&ref=friend1'] });
    await page.goto('/');
    await expect(page.getByRole('heading', SIGN_IN_HEADING)).toBeVisible();
    expect(await page.evaluate(() => sessionStorage.getItem('tw_shared_link'))).toBe(
      JSON.stringify({ kind: 'deal', id: 'abc123' }),
    );

    // A link handed over by a second start arrives through the host's event.
    await page.evaluate(() =>
      (
        window as unknown as { __TAWINDO__: { _emit: (e: string, p: unknown) => void } }
      ).__TAWINDO__._emit('new-link', ['tawindo://open?stay=stay-0042']),
    );
    expect(await page.evaluate(() => sessionStorage.getItem('tw_shared_link'))).toBe(
      JSON.stringify({ kind: 'stay', id: 'stay-0042' }),
    );

    // The referral code from the link fills the registration form.
    await page.getByRole('button', { name: 'Create an account' }).click();
    await expect(page.getByLabel('Referral code (optional)')).toHaveValue('FRIEND1');

    // The terms page is an outside address: the host opens it, the web view stays.
    const before = page.url();
    await page.getByRole('link', { name: 'Terms and Conditions' }).click();
    await expect
      .poll(async () => (await hostCalls(page)).some((c) => c.command === 'open_url'))
      .toBe(true);
    expect(page.url()).toBe(before);
  });
});
