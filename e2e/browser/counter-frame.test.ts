import type { Page } from '@playwright/test';
import { personas } from '../../sandbox/src/seed/personas';
import { aminasHome, homeIds } from '../../sandbox/src/seed/scenarios/kiosk-home';
import { SANDBOX_URL } from '../e2e-settings';
import { expect, signIn, test } from './fixtures';

const owner = personas.kioskOwner;
const staff = personas.kioskStaff;

const UNAVAILABLE = 'This section is not available in this version.';

async function signInOwner(page: Page) {
  await page.goto('/');
  await signIn(page, owner.phone, owner.pin);
}

test.describe('the phone layout', () => {
  test.use({ viewport: { width: 800, height: 900 } });

  test('the owner lands on Home with the sandbox’s counts and moves through every tab', async ({
    page,
    request,
  }) => {
    // Brian is signed in at the same counter on another device.
    const brian = await request.post(`${SANDBOX_URL}/v1/auth/login`, {
      data: { phone: staff.phone, pin: staff.pin },
      headers: { 'X-Device-Id': 'b'.repeat(32) },
    });
    expect(brian.ok()).toBe(true);

    await signInOwner(page);
    await expect(
      page.getByRole('button', { name: `Orders, ${aminasHome.pendingOrders}` }),
    ).toBeVisible();
    await expect(
      page.getByRole('button', { name: `Award, ${aminasHome.pendingRedemptions}` }),
    ).toBeVisible();
    await expect(
      page.getByRole('button', { name: `Bookings, ${aminasHome.heldBookings}` }),
    ).toBeVisible();
    await expect(page.getByRole('button', { name: 'Bal: KES 12,450.5' })).toBeVisible();
    await expect(
      page.getByRole('button', { name: /Your controlled products are hidden/ }),
    ).toBeVisible();
    await expect(
      page.getByText('2 users signed into this kiosk — sales record under whoever rings them up.'),
    ).toBeVisible();
    const promotions = page.getByRole('region', { name: 'Promotion products' });
    await expect(promotions.getByText('Dhahabu Cooking Oil 1L')).toBeVisible();
    await expect(promotions.getByText('💰 KES 120/batch · +5 pts')).toBeVisible();
    const partners = page.getByRole('region', { name: 'Partner products' });
    await expect(partners.getByText('Tamu Sugar 50kg bale')).toBeVisible();

    const tabs = page.getByRole('navigation', { name: 'Counter sections' });
    await tabs.getByRole('button', { name: 'Sell' }).click();
    await expect(page.getByRole('tab', { name: 'New sale' })).toBeVisible();
    await tabs.getByRole('button', { name: 'Parcels' }).click();
    await expect(page.getByRole('tab', { name: 'Handle parcels' })).toBeVisible();
    await tabs.getByRole('button', { name: 'Buy' }).click();
    await expect(tabs.getByRole('button', { name: 'Buy' })).toHaveAttribute('aria-current', 'page');
    await expect(page.getByRole('tab', { name: 'Order stock', selected: true })).toBeVisible();
    // Every tab now opens a built view.
    await expect(page.getByText(UNAVAILABLE)).toHaveCount(0);
    await tabs.getByRole('button', { name: 'Inventory' }).click();
    await expect(page.getByRole('tab', { name: 'On shelf', selected: true })).toBeVisible();
    await tabs.getByRole('button', { name: 'Home' }).click();

    // A tile opens its view over Home; the header's back closes it.
    await page.getByRole('button', { name: `Orders, ${aminasHome.pendingOrders}` }).click();
    await expect(page.getByRole('heading', { name: 'Customer orders' })).toBeVisible();
    await page.getByRole('button', { name: 'Back', exact: true }).click();
    await expect(tabs).toBeVisible();
  });

  test('ordering a partner product from Home puts one in the shared restock cart', async ({
    page,
    request,
  }) => {
    await signInOwner(page);
    await page
      .getByRole('region', { name: 'Partner products' })
      .getByRole('button', { name: /Tamu Sugar 50kg bale/ })
      .click();
    const sheet = page.getByRole('dialog', { name: 'Tamu Sugar 50kg bale' });
    await expect(sheet.getByText('KES 6,200')).toBeVisible();
    await sheet.getByRole('button', { name: '🛍️ Order stock' }).click();
    const tabs = page.getByRole('navigation', { name: 'Counter sections' });
    await expect(tabs.getByRole('button', { name: 'Buy' })).toHaveAttribute('aria-current', 'page');

    // Brian sees the line Amina added.
    const brian = await request.post(`${SANDBOX_URL}/v1/auth/login`, {
      data: { phone: staff.phone, pin: staff.pin },
      headers: { 'X-Device-Id': 'c'.repeat(32) },
    });
    const { data } = (await brian.json()) as { data: { tokens: { accessToken: string } } };
    const cart = await request.get(`${SANDBOX_URL}/v1/kiosk/hq-cart`, {
      headers: { Authorization: `Bearer ${data.tokens.accessToken}` },
    });
    expect(((await cart.json()) as { data: unknown[] }).data).toEqual([
      expect.objectContaining({
        qty: 1,
        inventory: expect.objectContaining({ id: homeIds.partnerSugar }),
      }),
    ]);
  });
});

test.describe('the counter layout', () => {
  test.use({ viewport: { width: 1280, height: 860 } });

  test('a 1280-pixel window opens the side menu, and Till fills the window with the counter till', async ({
    page,
    context,
  }) => {
    await signInOwner(page);
    const sideMenu = page.getByRole('navigation', { name: 'Main' });
    await expect(sideMenu.getByRole('button', { name: 'Home' })).toHaveAttribute(
      'aria-current',
      'page',
    );
    await expect(page.getByRole('heading', { name: 'Home', level: 1 })).toBeVisible();
    await expect(
      page.getByRole('button', { name: `Orders, ${aminasHome.pendingOrders}` }),
    ).toBeVisible();
    for (const name of [
      'Customer orders',
      'Customer chats',
      'Services & bookings',
      'Point redemptions',
      'Reports',
    ]) {
      await expect(sideMenu.getByRole('button', { name })).toBeVisible();
    }

    await sideMenu.getByRole('button', { name: 'Till' }).click();
    const search = page.getByPlaceholder('Scan, or type a name — Enter adds it');
    await expect(search).toBeVisible();
    await expect(search).toBeFocused();

    // The till shows its own connection state; the frame's banner stays hidden over it.
    await context.setOffline(true);
    await expect(page.getByText('Offline — still selling')).toBeVisible();
    await expect(page.getByText('No Internet Connection')).toBeHidden();
    await sideMenu.getByRole('button', { name: 'Home' }).click();
    await expect(page.getByText('No Internet Connection')).toBeVisible();
    await context.setOffline(false);

    // Customer chats open over the tab and close again with the header's back.
    await sideMenu.getByRole('button', { name: 'Customer chats' }).click();
    await expect(page.getByRole('heading', { name: 'Customer chats' })).toBeVisible();
    await page.getByRole('button', { name: 'Back', exact: true }).click();
    await expect(page.getByRole('heading', { name: 'Home', level: 1 })).toBeVisible();

    await sideMenu.getByRole('button', { name: 'Leave the counter' }).click();
    await expect(page.getByRole('navigation', { name: 'Counter sections' })).toBeVisible();
    await page.getByRole('button', { name: 'Open the counter' }).click();
    await expect(page.getByRole('navigation', { name: 'Main' })).toBeVisible();
  });
});
