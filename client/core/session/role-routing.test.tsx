import { screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse, delay } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { reloadApp } from './reload-app';
import { findRoleView, renderSession } from './render-session';
import { chooseView } from './role-routing';
import { profileFor, serveMe, stored, storeSession, tokenPair } from './session-fixtures';
import type { RoleRecord } from './session-types';
import { PROFILE_KEY, TOKENS_KEY } from './stored-session';

// Stand-ins tell which module each role loaded, without the role views' own reads.
vi.mock('../../counter/kiosk-app', async () =>
  (await import('./role-view-stub')).roleViewStub('Counter'),
);
vi.mock('../../consumer/consumer-app', async () =>
  (await import('./role-view-stub')).roleViewStub('Customer'),
);
vi.mock('../../agent/agent-app', async () =>
  (await import('./role-view-stub')).roleViewStub('Field agent'),
);
vi.mock('../../outlet/outlet-app', async () =>
  (await import('./role-view-stub')).roleViewStub('Partner outlet'),
);
vi.mock('../../hub/node-operator-app', async () =>
  (await import('./role-view-stub')).roleViewStub('Parcel hub'),
);

vi.mock('./reload-app', () => ({ reloadApp: vi.fn() }));

afterEach(() => vi.mocked(reloadApp).mockClear());

/** A stored session whose cached profile opens the view at once. */
function signedInAs(role: string, extra = {}) {
  const userRoleId = `ur-${role}`;
  const profile = profileFor(role, extra);
  storeSession(tokenPair(userRoleId), { userRoleId, profile });
  serveMe(profile);
  return userRoleId;
}

describe('choosing the view', () => {
  const profile = profileFor('kiosk_owner');
  it.each([
    [{ ready: false, profile: null, role: null }, 'loading'],
    [{ ready: true, profile: null, role: null }, 'sign-in'],
    [{ ready: true, profile, role: 'kiosk_owner' }, 'role'],
    // The PIN change comes first, whatever the role.
    [
      { ready: true, profile: { ...profile, pinChangeRequired: true }, role: 'kiosk_owner' },
      'pin-change',
    ],
  ])('%j shows %s', (state, view) => {
    expect(chooseView(state).view).toBe(view);
  });

  it.each([
    ['kiosk_staff', 'Counter'],
    ['consumer', 'Customer'],
    ['ground_agent', 'Field agent'],
    ['node_operator', 'Parcel hub'],
    ['outlet_staff', 'Partner outlet'],
  ])('loads the view for %s on first use', async (role, heading) => {
    signedInAs(role);
    renderSession();
    expect(await findRoleView(heading)).toBeInTheDocument();
  });

  it('shows a spinner until /me answers when no cached profile fits', async () => {
    storeSession(tokenPair('ur-owner'));
    server.use(
      http.get(`${TEST_API_BASE}/me`, async () => {
        await delay(50);
        return HttpResponse.json({ data: profileFor('kiosk_owner') });
      }),
    );
    renderSession();
    expect(screen.getByRole('status', { name: 'Loading' })).toBeInTheDocument();
    expect(await findRoleView('Counter')).toBeInTheDocument();
  });

  it('tells a role without a view here to use the web dashboard', async () => {
    signedInAs('platform_admin');
    renderSession();
    expect(
      await screen.findByText((_, node) =>
        node?.tagName === 'P'
          ? node.textContent ===
            'This account is signed in as platform_admin, which uses the web dashboard.'
          : false,
      ),
    ).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Switch account' })).toBeInTheDocument();
  });
});

describe('the role switcher', () => {
  const roles: RoleRecord[] = [
    {
      userRoleId: 'ur-kiosk_owner',
      role: 'kiosk_owner',
      roleName: 'Kiosk owner',
      orgName: "Hassan's Corner Shop",
      isActive: true,
      activated: true,
    },
    {
      userRoleId: 'ur-consumer',
      role: 'consumer',
      roleName: 'Consumer',
      isActive: false,
      activated: false,
    },
    {
      userRoleId: 'ur-agent',
      role: 'ground_agent',
      roleName: 'Agent',
      isActive: false,
      activated: false,
    },
    {
      userRoleId: 'ur-auditor',
      role: 'auditor',
      roleName: 'Auditor',
      isActive: false,
      activated: true,
    },
  ];

  function serveRoles(answer: RoleRecord[] = roles) {
    const calls = { n: 0 };
    server.use(
      http.get(`${TEST_API_BASE}/me/roles`, () => {
        calls.n += 1;
        return HttpResponse.json({ data: answer, meta: { pagination: { total: answer.length } } });
      }),
    );
    return calls;
  }

  async function openSwitcher() {
    signedInAs('kiosk_owner');
    const app = renderSession();
    await findRoleView('Counter');
    await app.user.click(screen.getByRole('button', { name: 'Switch account' }));
    return { ...app, sheet: await screen.findByRole('dialog', { name: 'Switch account' }) };
  }

  it('lists the roles a person may switch to, the active one disabled', async () => {
    serveRoles();
    const { sheet } = await openSwitcher();

    const entries = await within(sheet).findAllByRole('listitem');
    expect(entries.map((entry) => entry.textContent)).toEqual([
      "RetailerHassan's Corner ShopActive",
      'Customer',
      'Auditor',
    ]);
    expect(within(entries[0]).getByRole('button')).toBeDisabled();
    expect(within(entries[1]).getByRole('button')).toBeEnabled();
  });

  it('fetches the roles again at every opening', async () => {
    const calls = serveRoles();
    const { user } = await openSwitcher();
    await screen.findByText('Customer');
    await user.click(screen.getByRole('button', { name: 'Close' }));
    await user.click(screen.getByRole('button', { name: 'Switch account' }));
    await waitFor(() => expect(calls.n).toBe(2));
  });

  it('switches with the current refresh token and starts the client again', async () => {
    serveRoles();
    const { user, sheet } = await openSwitcher();
    const fresh = tokenPair('ur-consumer', 3600, 'r2');
    const bodies: unknown[] = [];
    server.use(
      http.post(`${TEST_API_BASE}/me/switch-role`, async ({ request }) => {
        bodies.push(await request.json());
        await delay(30);
        return HttpResponse.json({ data: { tokens: fresh, userRoleId: 'ur-consumer' } });
      }),
    );
    serveMe(profileFor('consumer'));

    await user.click(await within(sheet).findByRole('button', { name: 'Customer' }));
    expect(await within(sheet).findByText('Switching…')).toBeInTheDocument();
    expect(within(sheet).getByRole('button', { name: 'Sign out' })).toBeDisabled();

    await waitFor(() => expect(reloadApp).toHaveBeenCalledTimes(1));
    expect(bodies).toEqual([{ userRoleId: 'ur-consumer', refreshToken: 'r1-ur-kiosk_owner' }]);
    expect(stored(TOKENS_KEY)).toEqual(fresh);
  });

  it('says so when the switch fails and lets the person try again', async () => {
    serveRoles();
    const { user, sheet } = await openSwitcher();
    server.use(
      http.post(`${TEST_API_BASE}/me/switch-role`, () =>
        HttpResponse.json(
          { title: 'Forbidden', status: 403, detail: 'Not activated' },
          { status: 403 },
        ),
      ),
    );
    await user.click(await within(sheet).findByRole('button', { name: 'Customer' }));

    expect(await within(sheet).findByRole('alert')).toHaveTextContent(
      'Could not switch — please try again.',
    );
    expect(within(sheet).getByRole('button', { name: 'Customer' })).toBeEnabled();
    expect(reloadApp).not.toHaveBeenCalled();
  });

  it('signs out: back to sign-in, with the stored session gone', async () => {
    serveRoles();
    const { user, sheet, queryClient } = await openSwitcher();
    server.use(http.post(`${TEST_API_BASE}/auth/logout`, () => HttpResponse.json({ data: {} })));
    await within(sheet).findByText('Customer');

    await user.click(within(sheet).getByRole('button', { name: 'Sign out' }));

    expect(
      await screen.findByRole('heading', { name: 'Sign in to your account' }),
    ).toBeInTheDocument();
    expect([stored(TOKENS_KEY), stored(PROFILE_KEY)]).toEqual([null, null]);
    expect(queryClient.getQueryData(['me', 'roles'])).toBeUndefined();
  });
});
