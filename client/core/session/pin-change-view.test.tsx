import { screen } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { findRoleView, renderSession } from './render-session';
import { profileFor, storeSession, tokenPair } from './session-fixtures';
import type { Profile } from './session-types';

vi.mock('../../counter/kiosk-app', async () =>
  (await import('./role-view-stub')).roleViewStub('Counter'),
);

function signedInNeedingPin(extra: Partial<Profile>) {
  const profile = profileFor('kiosk_owner', { pinChangeRequired: true, ...extra });
  storeSession(tokenPair('ur-owner'), { userRoleId: 'ur-owner', profile });
  const calls: string[] = [];
  let changed = false;
  server.use(
    http.get(`${TEST_API_BASE}/me`, () => {
      calls.push('GET /me');
      return HttpResponse.json({ data: { ...profile, pinChangeRequired: !changed } });
    }),
    http.patch(`${TEST_API_BASE}/me`, async ({ request }) => {
      calls.push(`PATCH /me ${JSON.stringify(await request.json())}`);
      return HttpResponse.json({ data: profile });
    }),
    http.put(`${TEST_API_BASE}/auth/pin`, async ({ request }) => {
      calls.push(`PUT /auth/pin ${JSON.stringify(await request.json())}`);
      changed = true;
      return HttpResponse.json({ data: { message: 'Your PIN has been changed.' } });
    }),
  );
  return calls;
}

describe('the forced PIN change', () => {
  it('after a support reset asks for the temporary PIN and a new one', async () => {
    signedInNeedingPin({ importedFrom: null });
    renderSession();

    expect(await screen.findByRole('heading', { name: 'Set a new PIN' })).toBeInTheDocument();
    expect(
      screen.getByText(
        'Your PIN was reset by Tawindo support. Set your own PIN to continue — the temporary PIN stops working after this.',
      ),
    ).toBeInTheDocument();
    expect(screen.getByLabelText('Temporary PIN')).toBeInTheDocument();
    expect(screen.queryByLabelText('Your name')).not.toBeInTheDocument();
  });

  it('holds the button for a letter, or for the temporary PIN again', async () => {
    signedInNeedingPin({ importedFrom: 'Sokoni POS' });
    const { user } = renderSession();
    const button = await screen.findByRole('button', { name: 'Set my PIN' });
    await user.type(screen.getByLabelText('Temporary PIN (from the SMS)'), '4821');

    await user.type(screen.getByLabelText('New PIN (4–6 digits)'), '135a');
    await user.type(screen.getByLabelText('Confirm new PIN'), '135a');
    expect(button).toBeDisabled();

    await user.clear(screen.getByLabelText('New PIN (4–6 digits)'));
    await user.type(screen.getByLabelText('New PIN (4–6 digits)'), '4821');
    expect(screen.getByText('Choose a different PIN from the temporary one.')).toBeInTheDocument();
    expect(screen.getByText("PINs don't match yet.")).toBeInTheDocument();
    expect(button).toBeDisabled();
  });

  it('sets the name first when one is needed, then the PIN, then opens the role view', async () => {
    const calls = signedInNeedingPin({
      importedFrom: 'Sokoni POS',
      fullName: '+254700000011',
      phone: '+254700000011',
    });
    const { user } = renderSession();

    expect(await screen.findByRole('heading', { name: 'Welcome to Tawindo' })).toBeInTheDocument();
    expect(screen.getByText(/imported from our previous Tawindo app/)).toBeInTheDocument();
    await user.type(screen.getByLabelText('Your name'), '  Irene Atieno ');
    await user.type(screen.getByLabelText('Temporary PIN (from the SMS)'), '4821');
    await user.type(screen.getByLabelText('New PIN (4–6 digits)'), '1357');
    await user.type(screen.getByLabelText('Confirm new PIN'), '1357');
    calls.length = 0;
    await user.click(screen.getByRole('button', { name: 'Set my PIN' }));

    expect(await findRoleView('Counter')).toBeInTheDocument();
    expect(calls).toEqual([
      'PATCH /me {"fullName":"Irene Atieno"}',
      'PUT /auth/pin {"currentPin":"4821","newPin":"1357"}',
      'GET /me',
    ]);
  });

  it('shows the platform’s refusal and keeps the form', async () => {
    signedInNeedingPin({ importedFrom: 'Sokoni POS' });
    server.use(
      http.put(`${TEST_API_BASE}/auth/pin`, () =>
        HttpResponse.json(
          { title: 'Invalid', status: 422, errors: ['Your current PIN is not right.'] },
          { status: 422 },
        ),
      ),
    );
    const { user } = renderSession();
    await user.type(await screen.findByLabelText('Temporary PIN (from the SMS)'), '0000');
    await user.type(screen.getByLabelText('New PIN (4–6 digits)'), '1357');
    await user.type(screen.getByLabelText('Confirm new PIN'), '1357');
    await user.click(screen.getByRole('button', { name: 'Set my PIN' }));

    expect(await screen.findByRole('alert')).toHaveTextContent('Your current PIN is not right.');
    expect(screen.getByLabelText('New PIN (4–6 digits)')).toHaveValue('1357');
  });
});
