import { screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { server, TEST_API_BASE } from '../test/msw-server';
import { renderSignedIn } from '../core/notifications/render-signed-in';
import { KioskHome } from './kiosk-home';
import { KioskNavigationProvider, useKioskNavigation } from './kiosk-navigation';
import { SIGNED_IN_USER, serveKioskHome } from './test/kiosk-home-fixtures';

/** Shows where the home sent the user. */
function Place() {
  const { tab, sub, depth } = useKioskNavigation();
  return <output aria-label="place">{`${tab} ${sub ?? '-'} ${depth}`}</output>;
}

function renderHome() {
  return renderSignedIn(
    <KioskNavigationProvider>
      <KioskHome />
      <Place />
    </KioskNavigationProvider>,
  );
}

// Rendering through the real providers is slow on a busy machine; the waits are for answers.
vi.setConfig({ testTimeout: 20_000 });

const place = () => screen.getByRole('status', { name: 'place' }).textContent;
const tiles = () => document.querySelector('.kiosk-tiles') as HTMLElement;

describe('the home tiles and their counts', () => {
  it('badges pending orders, redemptions and held bookings, four tiles two to a row', async () => {
    serveKioskHome();
    renderHome();
    expect(await screen.findByRole('button', { name: 'Orders, 3' })).toBeInTheDocument();
    expect(await screen.findByRole('button', { name: 'Award, 2' })).toBeInTheDocument();
    expect(await screen.findByRole('button', { name: 'Bookings, 2' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Promotions' })).toBeInTheDocument();
    expect(tiles()).toHaveAttribute('data-columns', '2');
  });

  it('leaves out Bookings and the diary while services are off: three tiles to a row', async () => {
    const served = serveKioskHome({ servicesOn: false });
    renderHome();
    await screen.findByRole('button', { name: 'Orders, 3' });
    await waitFor(() => expect(served.calls).toContain('/kiosk/services'));
    expect(screen.queryByRole('button', { name: /Bookings/ })).not.toBeInTheDocument();
    expect(tiles()).toHaveAttribute('data-columns', '3');
    expect(served.calls).not.toContain('/kiosk/services/diary');
  });

  it('asks one row of each pending list and shows no badge at 0', async () => {
    const served = serveKioskHome({ pendingOrders: 0, pendingRedemptions: 0, bookings: [] });
    renderHome();
    await waitFor(() =>
      expect(served.calls).toEqual(
        expect.arrayContaining([
          '/kiosk/orders?page=1&limit=1&status=pending',
          '/kiosk/redemptions?page=1&limit=1&status=pending',
          '/hq/inventory?page=1&limit=24',
        ]),
      ),
    );
    await screen.findByText('Cooking Oil 1L');
    expect(screen.getByRole('button', { name: 'Orders' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Award' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Bookings' })).toBeInTheDocument();
  });

  it('draws the tiles once the answers that shape them are in, not tile by tile', async () => {
    const served = serveKioskHome();
    let answer!: () => void;
    const held = new Promise<void>((resolve) => (answer = resolve));
    server.use(
      http.get(`${TEST_API_BASE}/kiosk/services`, async () => {
        await held;
        return HttpResponse.json({ data: { enabled: true } });
      }),
    );
    renderHome();
    await waitFor(() =>
      expect(served.calls).toEqual(
        expect.arrayContaining(['/kiosk/agreement', '/kiosk/compliance', '/kiosk/team']),
      ),
    );
    // Three tiles now and a fourth later would move everything under them.
    expect(screen.queryByRole('button', { name: /^Orders/ })).not.toBeInTheDocument();
    expect(document.querySelector('.kiosk-home')).toHaveAttribute('aria-busy', 'true');
    answer();
    expect(await screen.findByRole('button', { name: /^Bookings/ })).toBeInTheDocument();
    expect(tiles()).toHaveAttribute('data-columns', '2');
  });

  it('opens the view of a tile and the tab of a big button', async () => {
    serveKioskHome();
    const { user } = renderHome();
    await user.click(await screen.findByRole('button', { name: 'Award, 2' }));
    expect(place()).toBe('home redeem 1');
    await user.click(screen.getByRole('button', { name: 'Send parcel' }));
    expect(place()).toBe('parcels - 0');
  });
});

describe('the banners', () => {
  it.each([
    [{ accepted: false, acceptedVersion: null }, 'Accept your retailer agreement'],
    [{ accepted: false, acceptedVersion: '2025.2' }, 'Your retailer agreement has changed'],
  ])('an agreement %j reads %s and opens the agreement', async (agreement, title) => {
    serveKioskHome({ agreement });
    const { user } = renderHome();
    const banner = await screen.findByRole('button', { name: new RegExp(title) });
    expect(banner).toHaveTextContent(
      'Your till and new product listings are on hold until it is accepted. Tap to read it.',
    );
    await user.click(banner);
    expect(place()).toBe('home agreement 1');
  });

  it.each([
    [
      { applies: true, cleared: false, hold: 'all', blockers: [] },
      'Your shop is not visible to customers',
      'Your licences need attention. Tap to fix it.',
    ],
    [
      {
        applies: true,
        cleared: false,
        hold: 'controlled',
        blockers: [{ message: 'Send your permit.' }],
      },
      'Your controlled products are hidden',
      'Send your permit. Tap to fix it.',
    ],
  ])('a clearance %j reads %s', async (clearance, title, text) => {
    serveKioskHome({ compliance: { clearance } });
    const { user } = renderHome();
    const banner = await screen.findByRole('button', { name: new RegExp(title) });
    expect(banner).toHaveTextContent(text);
    await user.click(banner);
    expect(place()).toBe('home compliance 1');
  });

  it('shows neither for an accepted agreement, nor for licences that do not apply or are cleared', async () => {
    serveKioskHome({
      compliance: { clearance: { applies: true, cleared: true, hold: null, blockers: [] } },
    });
    renderHome();
    await screen.findByRole('button', { name: 'Orders, 3' });
    expect(screen.queryByText(/retailer agreement/)).not.toBeInTheDocument();
    expect(screen.queryByText(/Tap to fix it/)).not.toBeInTheDocument();
  });

  it('counts the user and the two other members online: 3 users signed in', async () => {
    serveKioskHome({
      team: [
        { userRoleId: 'a', userId: SIGNED_IN_USER, online: true },
        { userRoleId: 'b', userId: 'user-2', online: true },
        { userRoleId: 'c', userId: 'user-3', online: true },
        { userRoleId: 'd', userId: 'user-4', online: false },
      ],
    });
    renderHome();
    expect(
      await screen.findByText(
        '3 users signed into this kiosk — sales record under whoever rings them up.',
      ),
    ).toBeInTheDocument();
  });

  it('says nothing about the team when the user is the only one online', async () => {
    const served = serveKioskHome({
      team: [
        { userRoleId: 'a', userId: SIGNED_IN_USER, online: true },
        { userRoleId: 'b', userId: 'user-2', online: false },
      ],
    });
    renderHome();
    await waitFor(() => expect(served.calls).toContain('/kiosk/team'));
    await screen.findByRole('button', { name: 'Orders, 3' });
    expect(screen.queryByText(/signed into this kiosk/)).not.toBeInTheDocument();
  });
});

describe('the promotion and partner strips', () => {
  const strip = (name: string) => screen.getByRole('region', { name });

  it('tags and foots each product', async () => {
    serveKioskHome();
    renderHome();
    await screen.findByText('Cooking Oil 1L');
    const promotions = strip('Promotion products');
    // The manufacturer's name, else the campaign's; cashback per batch only when above 0.
    expect(within(promotions).getByText('Dhahabu Oils')).toBeInTheDocument();
    expect(within(promotions).getByText('💰 KES 120/batch · +5 pts')).toBeInTheDocument();
    expect(within(promotions).getByText('Back to school')).toBeInTheDocument();
    expect(within(promotions).getByText('+1 pts/unit')).toBeInTheDocument();
    const partnerStrip = strip('Partner products');
    expect(within(partnerStrip).getByText('Sweeteners')).toBeInTheDocument();
    expect(within(partnerStrip).getByText('Partner')).toBeInTheDocument();
    expect(within(partnerStrip).getByText('KES 3,900.5')).toBeInTheDocument();
  });

  it('filters both strips by name or category, ignoring case', async () => {
    serveKioskHome();
    const { user } = renderHome();
    await screen.findByText('Cooking Oil 1L');
    const search = screen.getByRole('searchbox', { name: '🔍 Search products & promos…' });
    await user.type(search, 'STATION');
    expect(within(strip('Promotion products')).getByText('Exercise books')).toBeInTheDocument();
    expect(screen.queryByText('Cooking Oil 1L')).not.toBeInTheDocument();
    expect(within(strip('Partner products')).getByText('No partner products match.')).toBeVisible();
    await user.clear(search);
    await user.type(search, 'sugar');
    expect(
      within(strip('Promotion products')).getByText('No promotion products match.'),
    ).toBeVisible();
    expect(within(strip('Partner products')).getByText('Tamu Sugar 50kg')).toBeInTheDocument();
  });

  it('says when there is nothing to show at all', async () => {
    serveKioskHome({ campaigns: [], partners: [] });
    renderHome();
    expect(await screen.findByText('No active promotions.')).toBeInTheDocument();
    expect(await screen.findByText('No partner products available.')).toBeInTheDocument();
  });

  it('shows a promotion product’s sheet and opens the promotions from it', async () => {
    serveKioskHome();
    const { user } = renderHome();
    await user.click(await screen.findByRole('button', { name: /Cooking Oil 1L/ }));
    const sheet = screen.getByRole('dialog', { name: 'Cooking Oil 1L' });
    for (const [label, value] of [
      ['Campaign', 'Kitchen season'],
      ['Manufacturer', 'Dhahabu Oils'],
      ['Category', 'Cooking oil'],
      ['Batch size', '12 units'],
      ['Your cashback', 'KES 120 per batch'],
      ['Customer points', '+5 per unit'],
    ]) {
      expect(within(sheet).getByText(label).nextElementSibling).toHaveTextContent(value);
    }
    await user.click(within(sheet).getByRole('button', { name: '📣 Open promotions' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(place()).toBe('home campaigns 1');
  });

  it('adds one of a partner product to the shared cart and opens the Buy tab', async () => {
    const served = serveKioskHome({
      cart: [{ id: 'l1', qty: 2, inventory: { id: 'hq-sugar' }, variant: null }],
    });
    const { user } = renderHome();
    await user.click(await screen.findByRole('button', { name: /Tamu Sugar 50kg/ }));
    const sheet = screen.getByRole('dialog', { name: 'Tamu Sugar 50kg' });
    expect(within(sheet).getByText('Wholesale price').nextElementSibling).toHaveTextContent(
      'KES 6,200',
    );
    expect(within(sheet).getByText('Customer points').nextElementSibling).toHaveTextContent(
      '+10 per unit',
    );
    await user.click(within(sheet).getByRole('button', { name: '🛍️ Order stock' }));
    await waitFor(() => expect(place()).toBe('buy - 0'));
    expect(served.puts).toEqual([{ inventoryId: 'hq-sugar', qty: 3 }]);
  });

  it('keeps the sheet with the platform’s reason when the cart refuses', async () => {
    serveKioskHome({ cartFailure: 422 });
    const { user } = renderHome();
    await user.click(await screen.findByRole('button', { name: /Eggs, 10 trays/ }));
    const sheet = screen.getByRole('dialog', { name: 'Eggs, 10 trays' });
    expect(within(sheet).queryByText('Customer points')).not.toBeInTheDocument();
    await user.click(within(sheet).getByRole('button', { name: '🛍️ Order stock' }));
    expect(await within(sheet).findByRole('alert')).toHaveTextContent('Only 4 left.');
    expect(place()).toBe('home - 0');
  });

  it('sends a product sold in variants to the Buy tab to choose one, adding nothing', async () => {
    const served = serveKioskHome();
    const { user } = renderHome();
    await user.click(await screen.findByRole('button', { name: /Tee pack/ }));
    await user.click(screen.getByRole('button', { name: '🛍️ Order stock' }));
    expect(place()).toBe('buy - 0');
    expect(served.puts).toEqual([]);
  });
});
