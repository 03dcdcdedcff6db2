import { screen, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { notices, serveNotifications } from '../core/notifications/notifications-fixtures';
import { renderSignedIn } from '../core/notifications/render-signed-in';
import { profileFor } from '../core/session/session-fixtures';
import { server, TEST_API_BASE } from '../test/msw-server';
import { HubFrame } from './hub-frame';

// Rendering the whole frame through the real providers is slow on a busy machine.
vi.setConfig({ testTimeout: 30_000 });

function serveConsole() {
  const url = (path: string) => `${TEST_API_BASE}${path}`;
  server.use(
    http.get(url('/node/earnings'), () =>
      HttpResponse.json({ data: { summary: { total: '1250', parcels: 42 } } }),
    ),
    http.get(url('/node/incoming'), () =>
      HttpResponse.json({
        data: [{ id: 'p1', trackingCode: 'TW-INC101', status: 'in_transit' }],
      }),
    ),
    http.get(url('/node/parcels'), () =>
      HttpResponse.json({ data: [], meta: { pagination: { total: 7 } } }),
    ),
    http.get(url('/node/me'), () => HttpResponse.json({ data: { neighborhood: null } })),
    http.get(url('/me/roles'), () => HttpResponse.json({ data: [] })),
    http.get(url('/me/notification-prefs'), () => HttpResponse.json({ data: {} })),
    http.get(url('/wallets/me'), () => HttpResponse.json({ data: { available: 2150 } })),
    http.get(url('/wallets/me/transactions'), () => HttpResponse.json({ data: [] })),
    http.get(url('/payouts'), () => HttpResponse.json({ data: [] })),
  );
}

const heading = () => screen.getAllByRole('heading', { level: 1 })[0];

describe('the hub console frame', () => {
  it('shows the hub’s figures and leads each tile to its place', async () => {
    serveConsole();
    serveNotifications([]);
    const { user } = renderSignedIn(<HubFrame />, profileFor('node_operator'));
    expect(await screen.findByText('KES 1,250')).toBeInTheDocument();
    expect(screen.getByText('42 parcels handled')).toBeInTheDocument();
    expect(await screen.findByText('1 arriving')).toBeInTheDocument();
    expect(await screen.findByText('7 parcels')).toBeInTheDocument();
    const tabs = screen.getByRole('navigation', { name: 'Hub sections' });
    expect(
      within(tabs)
        .getAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual(['Home', 'Incoming', 'Parcels', 'Dispatch']);

    // The walk-in button opens the Parcels tab on the booking, which cannot read a node here.
    await user.click(screen.getByRole('button', { name: /Send a parcel/ }));
    expect(await screen.findByText("Couldn't load your node — try again.")).toBeInTheDocument();
    expect(screen.getByRole('tab', { name: 'Send parcel' })).toHaveAttribute(
      'aria-selected',
      'true',
    );
    await user.click(within(tabs).getByRole('button', { name: 'Home' }));
    await user.click(await screen.findByRole('button', { name: /At node/ }));
    expect(screen.getByRole('tab', { name: 'At this node' })).toHaveAttribute(
      'aria-selected',
      'true',
    );
  });

  it('leads a parcel notification to Incoming, and Settings from Me replaces Me', async () => {
    serveConsole();
    serveNotifications([{ ...notices(1)[0], title: 'Parcel on its way in', type: 'parcel' }]);
    const { user } = renderSignedIn(<HubFrame />, profileFor('node_operator'));

    await user.click(await screen.findByRole('button', { name: 'Notifications, 1 unread' }));
    await user.click(await screen.findByRole('button', { name: /Parcel on its way in/ }));
    expect(await screen.findByText('Agent handovers')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Back' })).not.toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Me' }));
    expect(heading()).toHaveTextContent('Me');
    await user.click(screen.getByRole('button', { name: /Settings/ }));
    expect(heading()).toHaveTextContent('Settings');
    await user.click(screen.getByRole('button', { name: 'Back' }));
    // Back from Settings returns to the tab, not to Me.
    expect(await screen.findByText('Agent handovers')).toBeInTheDocument();
  });
});
