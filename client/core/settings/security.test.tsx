import { configure, screen, waitFor, within } from '@testing-library/react';
import { SettingsScreen } from './settings-screen';
import { problem, profileFor, renderSignedIn, serveSettings } from './settings-fixtures';

// The machine running these is shared; answers and typing can take a while.
configure({ asyncUtilTimeout: 3000 });
vi.setConfig({ testTimeout: 15_000 });

function renderScreen() {
  const fake = serveSettings({ profile: profileFor('ground_agent') });
  const view = renderSignedIn(<SettingsScreen />, fake.state.profile);
  return { ...fake, ...view };
}

const CODE_SENT = { message: 'We sent a verification code to your phone ending in 004.' };

/** Everything the page kept where a PIN must never go: storage and the mutation cache. */
function keptSomewhere(view: ReturnType<typeof renderScreen>, pin: string): boolean {
  const stores = [localStorage, sessionStorage].flatMap((store) =>
    Object.keys(store).map((key) => store.getItem(key) ?? ''),
  );
  const mutations = view.queryClient
    .getMutationCache()
    .getAll()
    .map((m) => JSON.stringify(m.state.variables ?? null));
  return [...stores, ...mutations].some((text) => text.includes(pin));
}

describe('changing the PIN', () => {
  async function openSheet(view: ReturnType<typeof renderScreen>) {
    await view.user.click(await screen.findByRole('button', { name: /Account PIN/ }));
    return screen.getByRole('dialog', { name: 'Change account PIN' });
  }

  it('sends the code, needs code and PIN, and closes once the PIN is saved', async () => {
    const view = renderScreen();
    const { user, write, calls } = view;
    const logged = vi.spyOn(console, 'log');
    write('post', '/me/pin/request-otp', () => CODE_SENT);
    write('put', '/me/pin', () => ({ message: 'Your PIN has been changed.' }));

    const sheet = await openSheet(view);
    expect(sheet).toHaveTextContent("We'll send a verification code to your registered phone.");
    await user.click(within(sheet).getByRole('button', { name: 'Send code' }));
    expect(await within(sheet).findByText(CODE_SENT.message)).toBeInTheDocument();

    const save = within(sheet).getByRole('button', { name: 'Save PIN' });
    await user.type(within(sheet).getByLabelText('Verification code'), '12a34');
    expect(within(sheet).getByLabelText('Verification code')).toHaveValue('1234');
    await user.type(within(sheet).getByLabelText('New PIN (4–6 digits)'), '975');
    expect(save).toBeDisabled();
    await user.type(within(sheet).getByLabelText('New PIN (4–6 digits)'), '3');
    await user.click(save);

    expect(await screen.findByText('Your PIN has been changed.')).toBeInTheDocument();
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(calls.at(-1)).toEqual({
      method: 'PUT',
      path: '/me/pin',
      body: { otp: '1234', newPin: '9753' },
    });
    expect(keptSomewhere(view, '9753')).toBe(false);
    expect(logged.mock.calls.flat().join(' ')).not.toContain('9753');

    // Opened again, the sheet starts from its first step.
    await openSheet(view);
    expect(screen.getByRole('button', { name: 'Send code' })).toBeInTheDocument();
  });

  it('shows a refusal and does not keep the PIN that was sent', async () => {
    const view = renderScreen();
    const { user, write } = view;
    write('post', '/me/pin/request-otp', () => CODE_SENT);
    write('put', '/me/pin', () =>
      problem(422, 'Wrong code', ['That code is not right. Check the SMS and try again.']),
    );
    const sheet = await openSheet(view);
    await user.click(within(sheet).getByRole('button', { name: 'Send code' }));
    await user.type(await within(sheet).findByLabelText('Verification code'), '000000');
    await user.type(within(sheet).getByLabelText('New PIN (4–6 digits)'), '9753');
    await user.click(within(sheet).getByRole('button', { name: 'Save PIN' }));

    expect(await within(sheet).findByRole('alert')).toHaveTextContent(
      'That code is not right. Check the SMS and try again.',
    );
    expect(within(sheet).getByLabelText('New PIN (4–6 digits)')).toHaveValue('');
    expect(within(sheet).getByLabelText('Verification code')).toHaveValue('000000');
    expect(keptSomewhere(view, '9753')).toBe(false);
  });

  it('shows why no code could be sent', async () => {
    const view = renderScreen();
    view.write('post', '/me/pin/request-otp', () => problem(429, 'Wait a minute first.'));
    const sheet = await openSheet(view);
    await view.user.click(within(sheet).getByRole('button', { name: 'Send code' }));
    expect(await within(sheet).findByRole('alert')).toHaveTextContent('Wait a minute first.');
    expect(within(sheet).getByRole('button', { name: 'Send code' })).toBeEnabled();
  });
});

describe('changing the phone number', () => {
  it('starts at +254, needs code and number, and refreshes the profile after the change', async () => {
    const view = renderScreen();
    const { user, write, calls, state } = view;
    write('post', '/me/phone/request-otp', () => ({
      message: 'We sent a verification code to your current number ending in 004.',
    }));
    await user.click(await screen.findByRole('button', { name: /Phone number/ }));
    const sheet = screen.getByRole('dialog', { name: 'Change phone number' });
    expect(sheet).toHaveTextContent(
      "To confirm it's you, we'll send a code to your current number.",
    );
    await user.click(within(sheet).getByRole('button', { name: 'Send code to current number' }));

    const number = await within(sheet).findByLabelText('New phone number');
    const update = within(sheet).getByRole('button', { name: 'Update number' });
    expect(number).toHaveValue('+254');
    await user.type(within(sheet).getByLabelText('Verification code'), '4321');
    await user.type(number, '7115');
    expect(update).toBeDisabled();
    await user.type(number, '55666');

    write('put', '/me/phone', () =>
      problem(409, 'That phone number belongs to another Tawindo account.'),
    );
    await user.click(update);
    expect(await within(sheet).findByRole('alert')).toHaveTextContent(
      'That phone number belongs to another Tawindo account.',
    );

    write('put', '/me/phone', (body) => {
      state.profile = { ...state.profile, phone: (body as { newPhone: string }).newPhone };
      return { message: 'Your phone number is now +254711555666.' };
    });
    await user.click(update);
    expect(await screen.findByText('Your phone number is now +254711555666.')).toBeInTheDocument();
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(calls.at(-1)?.body).toEqual({ otp: '4321', newPhone: '+254711555666' });
    await waitFor(() =>
      expect(JSON.parse(localStorage.getItem('tawindo.profile') ?? '{}').profile.phone).toBe(
        '+254711555666',
      ),
    );
  });
});

describe('freezing and deleting the account', () => {
  it.each([
    ['Freeze account', 'Freeze my account', 'POST', '/me/freeze'],
    ['Delete account', 'Delete my account', 'DELETE', '/me'],
  ] as const)('%s asks for the PIN, then signs out', async (row, button, method, path) => {
    const view = renderScreen();
    const { user, write, calls } = view;
    write(method === 'POST' ? 'post' : 'delete', path, () => ({ message: 'Done.' }));
    await user.click(await screen.findByRole('button', { name: new RegExp(row) }));
    const sheet = screen.getByRole('dialog', { name: row });
    const confirm = within(sheet).getByRole('button', { name: button });
    await user.type(within(sheet).getByLabelText('Account PIN'), '123');
    expect(confirm).toBeDisabled();
    await user.type(within(sheet).getByLabelText('Account PIN'), '4');
    await user.click(confirm);

    await waitFor(() => expect(localStorage.getItem('tawindo.tokens')).toBeNull());
    expect(calls.map((c) => `${c.method} ${c.path}`)).toEqual([
      `${method} ${path}`,
      'POST /auth/logout',
    ]);
    expect(calls[0].body).toEqual({ pin: '1234' });
    expect(keptSomewhere(view, '1234')).toBe(false);
  });

  it('shows a wrong PIN in the sheet and lets the user try again', async () => {
    const view = renderScreen();
    const { user, write, calls } = view;
    write('post', '/me/freeze', () => problem(422, 'Wrong', ['That PIN is not right.']));
    await user.click(await screen.findByRole('button', { name: /Freeze account/ }));
    const sheet = screen.getByRole('dialog', { name: 'Freeze account' });
    await user.type(within(sheet).getByLabelText('Account PIN'), '9999');
    await user.click(within(sheet).getByRole('button', { name: 'Freeze my account' }));

    expect(await within(sheet).findByRole('alert')).toHaveTextContent('That PIN is not right.');
    expect(within(sheet).getByLabelText('Account PIN')).toHaveValue('');
    await user.type(within(sheet).getByLabelText('Account PIN'), '1234');
    expect(within(sheet).getByRole('button', { name: 'Freeze my account' })).toBeEnabled();
    expect(calls.map((c) => c.path)).toEqual(['/me/freeze']);
    expect(localStorage.getItem('tawindo.tokens')).not.toBeNull();
  });
});
