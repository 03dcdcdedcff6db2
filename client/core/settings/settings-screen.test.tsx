import { configure, screen, waitFor, within } from '@testing-library/react';
import { SettingsScreen, type SettingsTarget } from './settings-screen';
import {
  minutesAgo,
  problem,
  profileFor,
  renderSignedIn,
  serveSettings,
  type SettingsState,
} from './settings-fixtures';

// The machine running these is shared; answers and typing can take a while.
configure({ asyncUtilTimeout: 3000 });
vi.setConfig({ testTimeout: 15_000 });

function renderScreen(
  initial: Partial<SettingsState> = {},
  onNavigate?: (target: SettingsTarget) => void,
) {
  const fake = serveSettings(initial);
  const view = renderSignedIn(<SettingsScreen onNavigate={onNavigate} />, fake.state.profile);
  return { ...fake, ...view };
}

const region = (name: string) => screen.getByRole('region', { name });

describe('the settings screen', () => {
  it('waits for the notification preferences before showing its sections', async () => {
    renderScreen();
    expect(screen.getByRole('status', { name: 'Loading settings' })).toBeInTheDocument();
    expect(await screen.findByRole('heading', { name: 'Security' })).toBeInTheDocument();
    for (const heading of ['Profile picture', 'Your name', 'Appearance', 'Notifications']) {
      expect(region(heading)).toBeInTheDocument();
    }
  });

  it.each([
    ['consumer', 'How other users find you — letters and numbers only', false],
    ['kiosk_owner', "Your outlet's public handle — letters and numbers only", true],
    ['kiosk_staff', null, true],
    ['ground_agent', null, true],
  ])('for %s shows the username %j and help and support: %s', async (role, label, help) => {
    renderScreen({ profile: profileFor(role) }, vi.fn());
    await screen.findByRole('heading', { name: 'Security' });
    if (label) expect(await screen.findByText(label)).toBeInTheDocument();
    else expect(screen.queryByRole('heading', { name: 'Username' })).not.toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Help & support' }) !== null).toBe(help);
    expect(screen.getByRole('button', { name: 'Terms & privacy' })).toBeInTheDocument();
  });

  it('leaves out the rows that lead elsewhere when the role view has nowhere to lead', async () => {
    renderScreen({ profile: profileFor('ground_agent') });
    await screen.findByRole('heading', { name: 'Security' });
    expect(screen.queryByRole('heading', { name: 'Help & legal' })).not.toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /My notifications/ })).not.toBeInTheDocument();
  });

  it('leads to the notifications, support and terms screens', async () => {
    const onNavigate = vi.fn();
    const { user } = renderScreen({ profile: profileFor('outlet_staff') }, onNavigate);
    await user.click(await screen.findByRole('button', { name: /My notifications/ }));
    await user.click(screen.getByRole('button', { name: 'Help & support' }));
    await user.click(screen.getByRole('button', { name: 'Terms & privacy' }));
    expect(onNavigate.mock.calls).toEqual([['notifications'], ['support'], ['terms']]);
  });

  it('switches the theme and keeps the choice', async () => {
    const { user } = renderScreen();
    const toggle = await screen.findByRole('switch', { name: 'Light mode' });
    expect(toggle).toHaveAttribute('aria-checked', 'true');
    await user.click(toggle);
    expect(screen.getByRole('switch', { name: 'Dark mode' })).toHaveAttribute(
      'aria-checked',
      'false',
    );
    expect(localStorage.getItem('tw_theme')).toBe('dark');
    expect(document.documentElement).toHaveClass('theme-dark');
  });
});

describe('your name', () => {
  it('treats a name equal to the phone number as missing and starts the editor empty', async () => {
    const profile = profileFor('consumer', { fullName: '+254700000003', phone: '+254700000003' });
    const { user } = renderScreen({ profile });
    const card = await screen.findByRole('region', { name: 'Your name' });
    expect(within(card).getByText('No name yet')).toBeInTheDocument();
    expect(within(card).getByText('Your phone number is standing in for it')).toBeInTheDocument();
    await user.click(within(card).getByRole('button', { name: 'Add' }));
    expect(within(card).getByLabelText('Full name')).toHaveValue('');
  });

  it('refuses a single letter without asking the platform', async () => {
    const { user, calls } = renderScreen();
    const card = await screen.findByRole('region', { name: 'Your name' });
    await user.click(within(card).getByRole('button', { name: 'Edit' }));
    const field = within(card).getByLabelText('Full name');
    await user.clear(field);
    await user.type(field, ' J ');
    await user.click(within(card).getByRole('button', { name: 'Save name' }));
    expect(within(card).getByRole('alert')).toHaveTextContent(
      'Enter your name as you would like people to see it.',
    );
    expect(calls).toEqual([]);
  });

  it('saves the name tidied, reloads the profile and says it is saved', async () => {
    const { user, calls, write, state } = renderScreen();
    write('patch', '/me', (body) => {
      state.profile = { ...state.profile, ...(body as object) };
      return state.profile;
    });
    const card = await screen.findByRole('region', { name: 'Your name' });
    await user.click(within(card).getByRole('button', { name: 'Edit' }));
    const field = within(card).getByLabelText('Full name');
    await user.clear(field);
    await user.type(field, '  Jane    Wanjiru ');
    await user.click(within(card).getByRole('button', { name: 'Save name' }));

    expect(await within(card).findByText('Jane Wanjiru')).toBeInTheDocument();
    expect(within(card).getByText('Saved')).toBeInTheDocument();
    expect(calls).toEqual([{ method: 'PATCH', path: '/me', body: { fullName: 'Jane Wanjiru' } }]);
  });

  it('shows the platform’s refusal in the editor', async () => {
    const { user, write } = renderScreen();
    write('patch', '/me', () =>
      problem(422, 'Too long', ['Your name can have at most 80 characters.']),
    );
    const card = await screen.findByRole('region', { name: 'Your name' });
    await user.click(within(card).getByRole('button', { name: 'Edit' }));
    await user.click(within(card).getByRole('button', { name: 'Save name' }));
    expect(await within(card).findByRole('alert')).toHaveTextContent(
      'Your name can have at most 80 characters.',
    );
    expect(within(card).getByLabelText('Full name')).toBeInTheDocument();
  });
});

describe('the username editor', () => {
  it('keeps letters and digits, needs three that differ, and confirms the save', async () => {
    const { user, calls, write, state } = renderScreen({ username: null });
    write('patch', '/consumer/profile', (body) => {
      state.username = (body as { username: string }).username;
      return { username: state.username };
    });
    const card = await screen.findByRole('region', { name: 'Username' });
    expect(within(card).getByText('@—')).toBeInTheDocument();
    await user.click(within(card).getByRole('button', { name: 'Edit' }));
    const field = within(card).getByRole('textbox', { name: 'Username' });
    const save = within(card).getByRole('button', { name: 'Save' });

    await user.type(field, 'J_');
    expect(field).toHaveValue('j');
    await user.type(field, 'a');
    expect(save).toBeDisabled();
    await user.type(field, 'ne_Doe 99');
    expect(field).toHaveValue('janedoe99');
    await user.click(save);

    expect(await within(card).findByText('✓ Username updated')).toBeInTheDocument();
    expect(await within(card).findByText('@janedoe99')).toBeInTheDocument();
    expect(calls).toEqual([
      { method: 'PATCH', path: '/consumer/profile', body: { username: 'janedoe99' } },
    ]);
  });

  it('shows why a save was refused and keeps the field open', async () => {
    const { user, write } = renderScreen({ profile: profileFor('kiosk_owner') });
    write('patch', '/kiosk/me', () => problem(409, 'That username is taken. Try another one.'));
    const card = await screen.findByRole('region', { name: 'Username' });
    expect(within(card).getByText('@cynthia')).toBeInTheDocument();
    await user.click(within(card).getByRole('button', { name: 'Edit' }));
    const field = within(card).getByRole('textbox', { name: 'Username' });
    await user.clear(field);
    await user.type(field, 'aminasduka');
    await user.click(within(card).getByRole('button', { name: 'Save' }));
    expect(await within(card).findByRole('alert')).toHaveTextContent(
      'That username is taken. Try another one.',
    );
    expect(field).toHaveValue('aminasduka');
  });
});

describe('notification channels', () => {
  it('sends only the channel that was switched, then reads them again', async () => {
    const { user, calls } = renderScreen();
    const sms = await screen.findByRole('switch', { name: 'SMS' });
    expect(sms).toHaveAttribute('aria-checked', 'true');
    await user.click(sms);
    await waitFor(() => expect(sms).toHaveAttribute('aria-checked', 'false'));
    expect(calls).toEqual([
      { method: 'PUT', path: '/me/notification-prefs', body: { sms: false } },
    ]);
    expect(screen.getByRole('switch', { name: 'Push' })).toHaveAttribute('aria-checked', 'true');
  });
});

describe('signed-in devices', () => {
  const devices = [
    { id: 's-me', label: 'Windows PC (app)', current: true, lastSeenAt: minutesAgo(0) },
    { id: 's-mac', label: 'Mac (app)', current: false, lastSeenAt: minutesAgo(90) },
    {
      id: 's-linux',
      label: 'Linux computer (app)',
      current: false,
      lastSeenAt: minutesAgo(36 * 60),
      biometric: true,
    },
  ];

  it('lists the devices with their last-active ages', async () => {
    renderScreen({ devices });
    expect(await screen.findByText('This device')).toBeInTheDocument();
    expect(screen.getByText('Active now')).toBeInTheDocument();
    expect(screen.getByText('Last active 2 hours ago')).toBeInTheDocument();
    expect(screen.getByText('Last active 2 days ago · biometric sign-in on')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Sign out of 2 other devices' })).toBeInTheDocument();
  });

  it('signs one device out after asking, and reads the list again', async () => {
    const { user, calls, write, state } = renderScreen({ devices });
    write('delete', '/me/devices/s-mac', () => {
      state.devices = state.devices.filter((d) => d.id !== 's-mac');
      return { message: 'The device was signed out.' };
    });
    await user.click(await screen.findByRole('button', { name: 'Sign out Mac (app)' }));
    const sheet = screen.getByRole('dialog', { name: 'Sign out this device?' });
    expect(sheet).toHaveTextContent(
      'Mac (app) will be signed out. If it was set up for device unlock, that is switched off too',
    );
    await user.click(within(sheet).getByRole('button', { name: 'Sign out' }));

    expect(await screen.findByText('The device was signed out.')).toBeInTheDocument();
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    await waitFor(() => expect(screen.queryByText('Mac (app)')).not.toBeInTheDocument());
    expect(screen.getByRole('button', { name: 'Sign out of 1 other device' })).toBeInTheDocument();
    expect(calls.map((c) => `${c.method} ${c.path}`)).toEqual(['DELETE /me/devices/s-mac']);
  });

  it('signs out the others, and shows a refusal under the list', async () => {
    const { user, write, state } = renderScreen({ devices });
    write('post', '/me/devices/sign-out-others', () => problem(503, 'Try again in a minute.'));
    await user.click(await screen.findByRole('button', { name: 'Sign out of 2 other devices' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Try again in a minute.');

    write('post', '/me/devices/sign-out-others', () => {
      state.devices = state.devices.filter((d) => d.current);
      return { signedOut: 2, message: 'Signed out of 2 other devices.' };
    });
    await user.click(screen.getByRole('button', { name: 'Sign out of 2 other devices' }));
    expect(await screen.findByText('Signed out of 2 other devices.')).toBeInTheDocument();
    await waitFor(() =>
      expect(screen.queryByRole('button', { name: /Sign out of/ })).not.toBeInTheDocument(),
    );
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
  });
});
