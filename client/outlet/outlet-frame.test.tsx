import { screen, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { notices, serveNotifications } from '../core/notifications/notifications-fixtures';
import { renderSignedIn } from '../core/notifications/render-signed-in';
import { profileFor } from '../core/session/session-fixtures';
import { server, TEST_API_BASE } from '../test/msw-server';
import { OutletFrame } from './outlet-frame';

// Rendering the whole frame through the real providers is slow on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

function serveConsole() {
  const empty = { data: [], meta: { pagination: { total: 0 } } };
  server.use(
    http.get(`${TEST_API_BASE}/outlet/dashboard`, () =>
      HttpResponse.json({ data: { earnedBalance: '18450', allocationRemaining: 5000 } }),
    ),
    http.get(`${TEST_API_BASE}/outlet/deal-orders`, () => HttpResponse.json(empty)),
    http.get(`${TEST_API_BASE}/outlet/deals`, () => HttpResponse.json(empty)),
    http.get(`${TEST_API_BASE}/outlet/rewards`, () => HttpResponse.json({ data: [] })),
    http.get(`${TEST_API_BASE}/outlet/wallet`, () =>
      HttpResponse.json({ data: { balance: 0, cashouts: [], transactions: [] } }),
    ),
  );
}

const heading = () => screen.getAllByRole('heading', { level: 1 })[0];

describe('the outlet console frame', () => {
  it('heads each tab with its label and discards a tab’s form when another is shown', async () => {
    serveConsole();
    serveNotifications([]);
    const { user } = renderSignedIn(<OutletFrame />, profileFor('outlet_staff'));
    expect(await screen.findByText('KES 18,450')).toBeInTheDocument();
    expect(screen.getByText('5,000')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: /My deals/ })).toHaveTextContent('My dealsactive');
    const tabs = screen.getByRole('navigation', { name: 'Outlet sections' });
    expect(
      within(tabs)
        .getAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual(['Home', 'Orders', 'Deals', 'Redeem', 'Wallet']);

    await user.click(within(tabs).getByRole('button', { name: 'Orders' }));
    expect(heading()).toHaveTextContent('Orders');
    expect(
      await screen.findByText('No delivery orders yet. Paid deal orders land here.'),
    ).toBeInTheDocument();
    await user.click(within(tabs).getByRole('button', { name: 'Deals' }));
    expect(await screen.findByText('No deals allocated to this branch yet.')).toBeInTheDocument();

    await user.click(within(tabs).getByRole('button', { name: 'Redeem' }));
    await user.type(screen.getByRole('textbox', { name: 'Customer phone' }), '7123');
    await user.click(within(tabs).getByRole('button', { name: 'Wallet' }));
    expect(await screen.findByText('No transactions yet.')).toBeInTheDocument();
    await user.click(within(tabs).getByRole('button', { name: 'Redeem' }));
    expect(screen.getByRole('textbox', { name: 'Customer phone' })).toHaveValue('+254');
  });

  it('leads a tapped notification to its tab, and Me to the settings and the role switcher', async () => {
    serveConsole();
    serveNotifications([{ ...notices(1)[0], title: 'Payout paid', type: 'wallet' }]);
    server.use(http.get(`${TEST_API_BASE}/me/roles`, () => HttpResponse.json({ data: [] })));
    const { user } = renderSignedIn(<OutletFrame />, profileFor('outlet_staff'));

    await user.click(await screen.findByRole('button', { name: 'Notifications, 1 unread' }));
    expect(heading()).toHaveTextContent('Notifications');
    await user.click(await screen.findByRole('button', { name: /Payout paid/ }));
    expect(await screen.findByText('Available to withdraw')).toBeInTheDocument();
    expect(heading()).toHaveTextContent('Wallet');
    expect(screen.queryByRole('button', { name: 'Back' })).not.toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Me' }));
    expect(heading()).toHaveTextContent('Me');
    expect(screen.getByRole('button', { name: /Settings/ })).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Switch account / role' }));
    expect(await screen.findByRole('button', { name: 'Sign out' })).toBeInTheDocument();
  });
});
