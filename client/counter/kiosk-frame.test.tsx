import { act, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { notices, serveNotifications } from '../core/notifications/notifications-fixtures';
import { renderSignedIn } from '../core/notifications/render-signed-in';
import { COUNTER_MODE_KEY } from './counter-mode';
import { KioskFrame } from './kiosk-frame';
import { mirrorKey } from './offline-mirror';
import { serveKioskHome } from './test/kiosk-home-fixtures';
import { OBSOLETE_TILL_BOOK_KEY, WARMED_MIRRORS } from './warm-mirrors';

// Rendering the whole frame through the real providers is slow on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

const initialWidth = window.innerWidth;

function windowWidth(width: number) {
  Object.defineProperty(window, 'innerWidth', { configurable: true, writable: true, value: width });
  act(() => {
    window.dispatchEvent(new Event('resize'));
  });
}

afterEach(() => windowWidth(initialWidth));

function renderFrame() {
  return renderSignedIn(
    <KioskFrame views={{ sell: <p>The phone till</p> }} counterTill={<p>The counter till</p>} />,
  );
}

const backButton = () => screen.queryByRole('button', { name: 'Back' });
const heading = () => screen.getAllByRole('heading', { level: 1 })[0];

describe('the phone layout', () => {
  it('heads Home with the balance, the bell and the menu, and moves through every tab', async () => {
    windowWidth(800);
    serveKioskHome();
    const { user } = renderFrame();
    expect(await screen.findByRole('button', { name: 'Bal: KES 12,450.5' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Notifications' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Open the counter' })).not.toBeInTheDocument();
    const tabs = screen.getByRole('navigation', { name: 'Counter sections' });
    expect(
      within(tabs)
        .getAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual(['Home', 'Sell', 'Parcels', 'Buy', 'Inventory']);
    await user.click(within(tabs).getByRole('button', { name: 'Sell' }));
    expect(screen.getByText('The phone till')).toBeInTheDocument();
    for (const tab of ['Parcels', 'Buy', 'Inventory']) {
      await user.click(within(tabs).getByRole('button', { name: tab }));
      expect(within(tabs).getByRole('button', { name: tab })).toHaveAttribute(
        'aria-current',
        'page',
      );
    }
    await user.click(within(tabs).getByRole('button', { name: 'Home' }));
    expect(await screen.findByRole('button', { name: 'Orders, 3' })).toBeInTheDocument();
  });

  it('shows "Bal: —" until the wallet answers', async () => {
    windowWidth(800);
    serveKioskHome({ wallet: null });
    renderFrame();
    expect(await screen.findByRole('button', { name: 'Bal: —' })).toBeInTheDocument();
  });

  it('stacks views over the tab and steps back through them', async () => {
    windowWidth(800);
    serveKioskHome();
    serveNotifications([
      { ...notices(1)[0], title: 'New order', type: 'order', referenceType: 'consumer_order' },
    ]);
    const { user } = renderFrame();
    await user.click(await screen.findByRole('button', { name: /^Notifications/ }));
    expect(heading()).toHaveTextContent('Notifications');
    await user.click(await screen.findByRole('button', { name: /New order/ }));
    expect(heading()).toHaveTextContent('Customer orders');
    await user.click(backButton()!);
    expect(heading()).toHaveTextContent('Notifications');
    await user.click(backButton()!);
    expect(screen.getByRole('navigation', { name: 'Counter sections' })).toBeInTheDocument();
    expect(backButton()).not.toBeInTheDocument();
  });

  it('opens the Parcels tab from a parcel notice without a reference, closing every view', async () => {
    windowWidth(800);
    serveKioskHome();
    serveNotifications([{ ...notices(1)[0], title: 'Parcel in', type: 'parcel' }]);
    const { user } = renderFrame();
    await user.click(await screen.findByRole('button', { name: /^Notifications/ }));
    await user.click(await screen.findByRole('button', { name: /Parcel in/ }));
    const tabs = await screen.findByRole('navigation', { name: 'Counter sections' });
    expect(within(tabs).getByRole('button', { name: 'Parcels' })).toHaveAttribute(
      'aria-current',
      'page',
    );
    expect(backButton()).not.toBeInTheDocument();
  });

  it('reaches every view from the menu', async () => {
    windowWidth(800);
    serveKioskHome();
    const { user } = renderFrame();
    await user.click(await screen.findByRole('button', { name: 'Menu' }));
    const menu = screen.getByRole('dialog', { name: 'Menu' });
    expect(
      within(menu)
        .getAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual(
      expect.arrayContaining([
        'Reports',
        'Licences & compliance',
        'My ID',
        'Settings',
        'Switch account',
      ]),
    );
    await user.click(within(menu).getByRole('button', { name: 'Reports' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(heading()).toHaveTextContent('Reports');
  });

  it('offers the counter on a wide window when it was switched off', async () => {
    windowWidth(1280);
    localStorage.setItem(COUNTER_MODE_KEY, JSON.stringify('off'));
    serveKioskHome();
    const { user } = renderFrame();
    await user.click(await screen.findByRole('button', { name: 'Open the counter' }));
    expect(await screen.findByRole('navigation', { name: 'Main' })).toBeInTheDocument();
    expect(localStorage.getItem(COUNTER_MODE_KEY)).toBe('"on"');
  });
});

describe('the counter layout', () => {
  const sideMenu = () => screen.getByRole('navigation', { name: 'Main' });
  const entry = (name: string) => within(sideMenu()).getByRole('button', { name });

  it('lists the tabs (Sell as Till), the shop group, notifications, Me and leaving', async () => {
    windowWidth(1280);
    serveKioskHome();
    renderFrame();
    await screen.findByRole('button', { name: 'Orders, 3' });
    expect(
      within(sideMenu())
        .getAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual([
      'Home',
      'Till',
      'Parcels',
      'Buy',
      'Inventory',
      'Customer orders',
      'Customer chats',
      'Services & bookings',
      'Point redemptions',
      'Reports',
      'Notifications',
      'Me',
      'Menu',
      'Leave the counter',
    ]);
    expect(entry('Home')).toHaveAttribute('aria-current', 'page');
    expect(heading()).toHaveTextContent('Home');
  });

  it('fills the main area with the till on Sell, without the connection banner', async () => {
    windowWidth(1280);
    serveKioskHome();
    const { user } = renderFrame();
    await user.click(entry('Till'));
    expect(screen.getByText('The counter till')).toBeInTheDocument();
    expect(screen.queryByRole('heading', { level: 1 })).not.toBeInTheDocument();
    // The style sheet hides the frame's connection banner under this mark (the browser test
    // checks it with the connection cut).
    expect(document.querySelector('.kiosk-counter.is-till')).not.toBeNull();
    await user.click(entry('Home'));
    expect(document.querySelector('.kiosk-counter.is-till')).toBeNull();
  });

  it('pushes a view once however often it is chosen, and a tab clears the stack', async () => {
    windowWidth(1280);
    serveKioskHome();
    const { user } = renderFrame();
    await user.click(entry('Inventory'));
    await user.click(entry('Customer orders'));
    await user.click(entry('Customer orders'));
    expect(entry('Customer orders')).toHaveAttribute('aria-current', 'page');
    await user.click(entry('Services & bookings'));
    expect(heading()).toHaveTextContent('Services & bookings');
    await user.click(backButton()!);
    expect(heading()).toHaveTextContent('Customer orders');
    await user.click(backButton()!);
    expect(heading()).toHaveTextContent('Inventory');
    expect(backButton()).not.toBeInTheDocument();

    await user.click(entry('Point redemptions'));
    await user.click(entry('Reports'));
    await user.click(entry('Buy'));
    expect(heading()).toHaveTextContent('Buy');
    expect(backButton()).not.toBeInTheDocument();
    await user.click(entry('Reports'));
    await user.click(backButton()!);
    expect(heading()).toHaveTextContent('Buy');
  });

  it('leaves the counter for the phone layout and remembers it', async () => {
    windowWidth(1280);
    serveKioskHome();
    const { user } = renderFrame();
    await user.click(await screen.findByRole('button', { name: 'Leave the counter' }));
    expect(await screen.findByRole('navigation', { name: 'Counter sections' })).toBeInTheDocument();
    expect(localStorage.getItem(COUNTER_MODE_KEY)).toBe('"off"');
  });
});

describe('opening the counter app', () => {
  it('warms the offline copies of the shelves, promo batches and promotions', async () => {
    windowWidth(800);
    localStorage.setItem(OBSOLETE_TILL_BOOK_KEY, '{"rows":[]}');
    const served = serveKioskHome();
    renderFrame();
    const scope = 'user-1.kiosk_owner';
    await waitFor(() => {
      for (const name of Object.values(WARMED_MIRRORS)) {
        expect(localStorage.getItem(mirrorKey(scope, name))).not.toBeNull();
      }
    });
    expect(served.calls).toEqual(
      expect.arrayContaining([
        '/kiosk/inventory/local?page=1&limit=100',
        '/kiosk/inventory/activated?page=1&limit=100',
        '/kiosk/campaigns',
      ]),
    );
    const local = JSON.parse(
      localStorage.getItem(mirrorKey(scope, WARMED_MIRRORS.inventoryLocal))!,
    );
    expect(local.data.data).toEqual([{ id: 'lp-1', name: 'Sugar 1kg' }]);
    expect(localStorage.getItem(OBSOLETE_TILL_BOOK_KEY)).toBeNull();
  });
});
