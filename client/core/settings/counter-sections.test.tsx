import { screen, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { renderSignedIn } from '../notifications/render-signed-in';
import { profileFor } from '../session/session-fixtures';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { CounterSettingsSections } from './counter-sections';

const API = TEST_API_BASE;
const TEAM = [
  { userRoleId: 'r1', userId: 'u1', name: 'Amina', username: 'amina', role: 'owner', online: true },
  {
    userRoleId: 'r2',
    userId: 'u2',
    name: 'Brian',
    username: null,
    role: 'sub-admin',
    online: false,
    lastSeenAt: null,
  },
];

function serveTeam(invites: unknown[] = []) {
  server.use(
    http.get(`${API}/kiosk/team`, () => HttpResponse.json({ data: TEAM })),
    http.post(`${API}/kiosk/team`, async ({ request }) => {
      invites.push(await request.json());
      return HttpResponse.json({ data: {} });
    }),
  );
}

it('shows staff the team without Remove or the invite fields', async () => {
  serveTeam();
  renderSignedIn(<CounterSettingsSections />, profileFor('kiosk_staff'));
  expect(await screen.findByText('Brian')).toBeInTheDocument();
  expect(screen.getByText('Never signed in here')).toBeInTheDocument();
  expect(screen.queryByRole('button', { name: /Remove/ })).not.toBeInTheDocument();
  expect(screen.queryByPlaceholderText('Your account PIN')).not.toBeInTheDocument();
  expect(
    screen.getByText('Only the retailer owner can manage the team or change settings.'),
  ).toBeInTheDocument();
  expect(screen.queryByRole('heading', { name: 'Opening hours' })).not.toBeInTheDocument();
});

it('lets the owner invite by username and PIN, and offers only towns outside the county', async () => {
  const invites: unknown[] = [];
  serveTeam(invites);
  server.use(
    http.get(`${API}/kiosk/opening-hours`, () => HttpResponse.json({ data: { days: [] } })),
    http.get(`${API}/kiosk/me`, () => HttpResponse.json({ data: { neighborhood: null } })),
    http.get(`${API}/geo/neighborhoods`, () => HttpResponse.json({ data: [] })),
    http.get(`${API}/geo/towns`, () =>
      HttpResponse.json({
        data: [
          { id: 't1', label: 'Kasarani, Nairobi', regionId: 'nrb' },
          { id: 't2', label: 'Thika, Kiambu', regionId: 'kbu' },
        ],
      }),
    ),
    http.get(`${API}/kiosk/subscription`, () =>
      HttpResponse.json({
        data: {
          storage: { used: 40, limit: 50, freeLimit: 50 },
          team: { used: 3, limit: 3, freeLimit: 3 },
          territory: {
            used: 0,
            limit: 1,
            freeLimit: 0,
            subscription: { plan: { name: 'One more town', units: 1 } },
            county: { id: 'nrb', name: 'Nairobi', townCount: 3 },
            towns: [],
            serveRadiusKm: 5,
          },
          walletBalance: 1200,
          plans: [],
        },
      }),
    ),
  );
  const { user } = renderSignedIn(<CounterSettingsSections />);
  const seats = await screen.findByRole('meter', { name: 'Sub-admin seats' });
  expect(seats).toHaveAttribute('data-tone', 'red');
  expect(screen.getByRole('meter', { name: 'Local products' })).toHaveAttribute(
    'data-tone',
    'amber',
  );
  expect(screen.getByText('No plans available yet.')).toBeInTheDocument();

  await user.click(screen.getByRole('button', { name: 'Add a town outside Nairobi…' }));
  const sheet = await screen.findByRole('dialog');
  expect(within(sheet).getByText('Thika, Kiambu')).toBeInTheDocument();
  expect(within(sheet).queryByText('Kasarani, Nairobi')).not.toBeInTheDocument();
  await user.keyboard('{Escape}');

  expect(screen.getByRole('button', { name: 'Remove Brian' })).toBeInTheDocument();
  await user.type(screen.getByPlaceholderText('username, e.g. wanjiru254'), 'Cyn-thia');
  const invite = screen.getByRole('button', { name: 'Invite' });
  expect(invite).toBeDisabled();
  await user.type(screen.getByPlaceholderText('Your account PIN'), '1234');
  await user.click(invite);
  expect(await screen.findByText('✓ Sub-admin added')).toBeInTheDocument();
  expect(invites).toEqual([{ username: 'cynthia', pin: '1234' }]);
  expect(screen.getByPlaceholderText('Your account PIN')).toHaveValue('');
});
