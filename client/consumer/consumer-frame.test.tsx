import { act, screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { serveNotifications, notices } from '../core/notifications/notifications-fixtures';
import { renderSignedIn } from '../core/notifications/render-signed-in';
import { profileFor } from '../core/session/session-fixtures';
import { server, TEST_API_BASE } from '../test/msw-server';
import { renderWithApp } from '../test/render-with-app';
import { ConsumerFrame, type ConsumerFrameProps } from './consumer-frame';
import { InviteSheet } from './invite-sheet';
import { forgetCachedLocation } from './location-rules';

vi.setConfig({ testTimeout: 30_000 });

const initialWidth = window.innerWidth;

function windowWidth(width: number) {
  Object.defineProperty(window, 'innerWidth', { configurable: true, writable: true, value: width });
  act(() => {
    window.dispatchEvent(new Event('resize'));
  });
}

/** A customer without a place, and what Home reads; `calls` records every request. */
function serveConsumer(profile: Record<string, unknown> = {}) {
  const calls: string[] = [];
  server.use(
    http.all(`${TEST_API_BASE}/*`, ({ request }) => {
      const url = new URL(request.url);
      calls.push(`${request.method} ${url.pathname.replace('/v1', '')}${url.search}`);
    }),
    http.get(`${TEST_API_BASE}/consumer/profile`, () =>
      HttpResponse.json({ data: { id: 'user-1', fullName: 'Cynthia Mwangi', ...profile } }),
    ),
    http.get(`${TEST_API_BASE}/consumer/hot-deals`, () =>
      HttpResponse.json({
        data: [{ id: 'h1', kind: 'stay', refId: 'st1', title: 'Garden Cottage', price: 6500 }],
      }),
    ),
    http.get(`${TEST_API_BASE}/consumer/status/feed`, () =>
      HttpResponse.json({ data: { items: [], nextCursor: null, area: null, bands: {} } }),
    ),
    http.get(`${TEST_API_BASE}/outlet-categories`, () => HttpResponse.json({ data: [] })),
    http.get(`${TEST_API_BASE}/consumer/addresses`, () => HttpResponse.json({ data: [] })),
    http.get(`${TEST_API_BASE}/hq/categories`, () => HttpResponse.json({ data: [] })),
    http.get(`${TEST_API_BASE}/hq/inventory`, () => HttpResponse.json({ data: [], meta: {} })),
    http.get(`${TEST_API_BASE}/deals`, () => HttpResponse.json({ data: [], meta: {} })),
  );
  return calls;
}

beforeEach(() => {
  forgetCachedLocation();
  // The device refuses to give a position.
  Object.defineProperty(navigator, 'geolocation', {
    configurable: true,
    value: { getCurrentPosition: (_ok: unknown, fail: () => void) => fail() },
  });
});

afterEach(() => windowWidth(initialWidth));

// The frame's own tabs and views are drawn; the app's are stand-ins here.
const VIEWS = Object.fromEntries(
  (
    [
      'status',
      'send',
      'profile',
      'chats',
      'identity',
      'terms',
      'wallet',
      'rewards',
      'installments',
      'claim-token',
      'referral',
      'cards',
      'orders',
      'invoices',
      'bookings',
      'causes',
    ] as const
  ).map((key) => [key, <p key={key}>{key}</p>]),
) as ConsumerFrameProps['views'];

const consumer = profileFor('consumer', { fullName: '  Cynthia Mwangi' });

describe('the phone layout', () => {
  it('greets the customer and leads every tab to its view', async () => {
    windowWidth(800);
    serveConsumer();
    serveNotifications([]);
    const { user } = renderSignedIn(<ConsumerFrame views={VIEWS} />, consumer);
    expect(await screen.findByText('Hi, Cynthia')).toBeInTheDocument();
    const tabs = screen.getByRole('navigation', { name: 'Customer sections' });
    expect(
      within(tabs)
        .getAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual(['Home', 'Deals', 'Status', 'Parcels', 'Cart']);
    await user.click(within(tabs).getByRole('button', { name: 'Deals' }));
    expect(await screen.findByText('No products or deals found.')).toBeInTheDocument();
    await user.click(within(tabs).getByRole('button', { name: 'Parcels' }));
    expect(screen.getByText('send')).toBeInTheDocument();
    await user.click(within(tabs).getByRole('button', { name: 'Cart' }));
    expect(
      screen.getByText('Your cart is empty. Add products from Deals › Products or Outlets.'),
    ).toBeInTheDocument();
    await user.click(within(tabs).getByRole('button', { name: 'Home' }));

    // A tile opens the Deals tab on its filter.
    await user.click(screen.getByRole('button', { name: 'Stays' }));
    expect(within(tabs).getByRole('button', { name: 'Deals' })).toHaveAttribute(
      'aria-current',
      'page',
    );
    expect(screen.getByRole('tab', { name: 'Stays' })).toHaveAttribute('aria-selected', 'true');
  });

  it('without a place or a position: "Set location", everyone’s hot deals, nothing patched', async () => {
    windowWidth(800);
    const calls = serveConsumer();
    serveNotifications([]);
    renderSignedIn(<ConsumerFrame views={VIEWS} />, consumer);
    expect(
      await screen.findByRole('button', { name: /Your location\s*Set location/ }),
    ).toBeInTheDocument();
    expect(await screen.findByText('Garden Cottage')).toBeInTheDocument();
    expect(screen.getByText('from KES 6,500')).toBeInTheDocument();
    expect(calls).toContain('GET /consumer/hot-deals');
    expect(calls.some((c) => c.startsWith('PATCH'))).toBe(false);
    expect(localStorage.getItem('tw_guest_location_asked')).toBe('1');
    expect(localStorage.getItem('tw_guest_location')).toBeNull();
  });

  it('drops a pending location without a PATCH when the profile already has an area', async () => {
    windowWidth(800);
    localStorage.setItem(
      'tw_guest_location',
      JSON.stringify({ neighborhoodId: 'nb-2', name: 'B', label: 'B' }),
    );
    const calls = serveConsumer({ neighborhood: { id: 'nb-1', name: 'Kilimani' } });
    serveNotifications([]);
    renderSignedIn(<ConsumerFrame views={VIEWS} />, consumer);
    expect(
      await screen.findByRole('button', { name: /Your location\s*Kilimani/ }),
    ).toBeInTheDocument();
    await waitFor(() => expect(localStorage.getItem('tw_guest_location')).toBeNull());
    expect(calls).toContain('GET /consumer/hot-deals?neighborhoodId=nb-1');
    expect(calls.some((c) => c.startsWith('PATCH'))).toBe(false);
  });

  it('follows a tapped notification to its place', async () => {
    windowWidth(800);
    serveConsumer();
    serveNotifications([
      {
        ...notices(1)[0],
        title: 'Your booking',
        type: 'booking',
        referenceType: 'service_booking',
      },
    ]);
    const { user } = renderSignedIn(<ConsumerFrame views={VIEWS} />, consumer);
    await user.click(await screen.findByRole('button', { name: /^Notifications/ }));
    await user.click(await screen.findByRole('button', { name: /Your booking/ }));
    expect(screen.getAllByRole('heading', { level: 1 })[0]).toHaveTextContent('My bookings');
  });
});

describe('inviting a friend', () => {
  it.each([
    ['notification', '✓ Invited — they got an in-app notification.'],
    ['whatsapp', '✓ WhatsApp invite sent — if they’re not on WhatsApp, we text them instead.'],
    ['sms', '✓ SMS sent with the details and your referral code.'],
  ])(
    'tells how a friend reached by %s was invited, and clears the number',
    async (channel, text) => {
      let body: unknown;
      server.use(
        http.get(`${TEST_API_BASE}/geo/countries`, () => HttpResponse.json({ data: [] })),
        http.post(`${TEST_API_BASE}/consumer/invites`, async ({ request }) => {
          body = await request.json();
          return HttpResponse.json({ data: { id: 'inv1', channel } }, { status: 201 });
        }),
      );
      const { user } = renderWithApp(
        <InviteSheet type="deal" refId="d1" title="Sugar" onClose={() => {}} />,
      );
      const send = screen.getByRole('button', { name: '↗ Send invite' });
      expect(send).toBeDisabled();
      await user.type(screen.getByRole('textbox', { name: 'Their phone number' }), '722000111');
      await user.click(send);
      expect(await screen.findByText(text)).toBeInTheDocument();
      expect(body).toEqual({ type: 'deal', refId: 'd1', phone: '+254722000111' });
      expect(screen.getByRole('textbox', { name: 'Their phone number' })).toHaveValue('');
    },
  );
});
