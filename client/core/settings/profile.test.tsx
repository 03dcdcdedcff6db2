import { configure, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { StrictMode } from 'react';
import { server } from '../../test/msw-server';
import type { ImageTools } from './picture-prep';
import { ProfilePromptCard, PROMPT_SNOOZE_KEY, takePromptTarget } from './profile-prompt';
import { SettingsScreen } from './settings-screen';
import { API, problem, profileFor, renderSignedIn, serveSettings } from './settings-fixtures';
import { utcDay } from './settings-rules';
import { TermsScreen } from './terms-screen';

// The machine running these is shared; answers and typing can take a while.
configure({ asyncUtilTimeout: 3000 });
vi.setConfig({ testTimeout: 15_000 });

const MB = 1024 * 1024;

function picture(name: string, type: string, size?: number): File {
  const file = new File(['pixels'], name, { type });
  if (size !== undefined) Object.defineProperty(file, 'size', { value: size });
  return file;
}

const okTools: ImageTools = {
  decode: async () => ({ image: {} as CanvasImageSource, width: 4000, height: 3000 }),
  encodeSquare: async () => new Blob(['jpeg'], { type: 'image/jpeg' }),
};

function renderPicture(avatarUrl: string | null, tools: ImageTools = okTools) {
  const fake = serveSettings({ profile: profileFor('consumer', { avatarUrl }) });
  const view = renderSignedIn(<SettingsScreen imageTools={tools} />, fake.state.profile);
  const choose = (file: File) =>
    fireEvent.change(view.container.ownerDocument.querySelector('input[type="file"]')!, {
      target: { files: [file] },
    });
  return { ...fake, ...view, choose };
}

describe('the profile picture', () => {
  it.each([
    ['a document', picture('cv.pdf', 'application/pdf'), 'Pick a photo — PNG, JPEG or WebP.'],
    [
      'a 13 MB photo',
      picture('big.jpg', 'image/jpeg', 13 * MB),
      'That picture is 13.0 MB. Pick one under 12 MB.',
    ],
  ])('refuses %s before preparing it', async (_, file, message) => {
    const decode = vi.fn(okTools.decode);
    const { choose, calls } = renderPicture(null, { ...okTools, decode });
    const section = await screen.findByRole('region', { name: 'Profile picture' });
    choose(file);
    expect(await within(section).findByRole('alert')).toHaveTextContent(message);
    expect(decode).not.toHaveBeenCalled();
    expect(calls).toEqual([]);
  });

  it('says so when the picture cannot be decoded', async () => {
    const { choose } = renderPicture(null, {
      ...okTools,
      decode: () => Promise.reject(new Error('bad data')),
    });
    const section = await screen.findByRole('region', { name: 'Profile picture' });
    choose(picture('photo.png', 'image/png'));
    expect(await within(section).findByRole('alert')).toHaveTextContent(
      'Could not process that picture',
    );
  });

  it('uploads the prepared JPEG, points the profile at it and shows it', async () => {
    const { choose, user, write, state, calls } = renderPicture(null);
    // (Intercepted in this test page, the part loses its file name "profile.jpg"; the API
    // client's own tests check names against a real server.)
    const uploads: string[] = [];
    server.use(
      http.post(`${API}/media/avatar`, async ({ request }) => {
        const file = (await request.formData()).get('file') as File;
        uploads.push(file.type);
        return HttpResponse.json({ data: { url: '/v1/media/avatars/a1.jpg' } }, { status: 201 });
      }),
    );
    write('patch', '/me', (body) => {
      state.profile = { ...state.profile, ...(body as object) };
      return state.profile;
    });
    const section = await screen.findByRole('region', { name: 'Profile picture' });
    await user.click(within(section).getByRole('button', { name: 'Edit' }));
    const sheet = screen.getByRole('dialog', { name: 'Profile picture' });
    await user.click(within(sheet).getByRole('button', { name: 'Choose a photo' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    choose(picture('holiday.heic', 'image/heic'));

    await waitFor(() =>
      expect(within(section).getByRole('img', { name: 'Amina Wanjiru' })).toHaveAttribute(
        'src',
        'http://api.test/v1/media/avatars/a1.jpg',
      ),
    );
    expect(uploads).toEqual(['image/jpeg']);
    expect(calls).toEqual([
      { method: 'PATCH', path: '/me', body: { avatarUrl: '/v1/media/avatars/a1.jpg' } },
    ]);
    expect(await within(section).findByRole('button', { name: 'Edit' })).toBeEnabled();
  });

  it('shows a refused upload with the platform’s message', async () => {
    const { choose } = renderPicture(null);
    server.use(
      http.post(`${API}/media/avatar`, () =>
        problem(415, 'Only JPEG, PNG or WebP pictures can be uploaded.'),
      ),
    );
    const section = await screen.findByRole('region', { name: 'Profile picture' });
    choose(picture('photo.png', 'image/png'));
    expect(await within(section).findByRole('alert')).toHaveTextContent(
      'Only JPEG, PNG or WebP pictures can be uploaded.',
    );
  });

  it('removes the picture after asking', async () => {
    const { user, write, state, calls } = renderPicture('/v1/media/avatars/a1.jpg');
    write('patch', '/me', (body) => {
      state.profile = { ...state.profile, ...(body as object) };
      return state.profile;
    });
    const section = await screen.findByRole('region', { name: 'Profile picture' });
    await user.click(within(section).getByRole('button', { name: 'Edit' }));
    const sheet = screen.getByRole('dialog', { name: 'Profile picture' });
    expect(within(sheet).getByRole('button', { name: 'Choose a new photo' })).toBeInTheDocument();
    await user.click(within(sheet).getByRole('button', { name: 'Remove picture' }));
    expect(sheet).toHaveTextContent(
      'People you chat with will see the first letter of your name instead.',
    );
    await user.click(within(sheet).getByRole('button', { name: 'Remove picture' }));

    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    expect(calls).toEqual([{ method: 'PATCH', path: '/me', body: { avatarUrl: null } }]);
    expect(await within(section).findByRole('img', { name: 'Amina Wanjiru' })).toHaveTextContent(
      'A',
    );
  });
});

describe('the "Finish your account" prompt', () => {
  it('asks a retailer without a name for one and opens the name editor', async () => {
    const profile = profileFor('kiosk_owner', { fullName: '+254700000001' });
    const onOpen = vi.fn();
    serveSettings({ profile });
    const { user } = renderSignedIn(<ProfilePromptCard onOpen={onOpen} />, profile);
    expect(await screen.findByText('Add your name')).toBeInTheDocument();
    expect(screen.queryByText(/Finish your account ·/)).not.toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Add my name' }));
    expect(onOpen).toHaveBeenCalledWith('name');
    expect(takePromptTarget('address')).toBe(false);
    expect(takePromptTarget('name')).toBe(true);
    expect(takePromptTarget('name')).toBe(false);
  });

  it('opens the settings with the name editor when the prompt sent the user there', async () => {
    const profile = profileFor('kiosk_owner', { fullName: '+254700000001' });
    serveSettings({ profile });
    const { user } = renderSignedIn(<ProfilePromptCard onOpen={() => {}} />, profile);
    await user.click(await screen.findByRole('button', { name: 'Add my name' }));
    const fake = serveSettings({ profile });
    // The app runs in strict mode, which renders twice: the target must survive that.
    renderSignedIn(
      <StrictMode>
        <SettingsScreen />
      </StrictMode>,
      fake.state.profile,
    );
    expect(await screen.findByLabelText('Full name')).toHaveFocus();
    expect(takePromptTarget('name')).toBe(false);
  });

  it('asks a named customer without an address for one, and "Later" hides it until tomorrow', async () => {
    const profile = profileFor('consumer');
    serveSettings({ profile, addresses: [] });
    const { user, unmount } = renderSignedIn(<ProfilePromptCard onOpen={() => {}} />, profile);
    expect(await screen.findByText('Finish your account · 2 of 2')).toBeInTheDocument();
    expect(screen.getByText('Save your home address')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Later' }));
    expect(screen.queryByText('Save your home address')).not.toBeInTheDocument();
    // Stored bare, as a plain date.
    expect(localStorage.getItem(PROMPT_SNOOZE_KEY)).toBe(utcDay());
    unmount();

    // Today's date in quotes, as earlier versions stored it, still counts (the name step
    // would show at once).
    const nameless = { ...profile, fullName: '' };
    serveSettings({ profile: nameless, addresses: [] });
    localStorage.setItem(PROMPT_SNOOZE_KEY, JSON.stringify(utcDay()));
    const quoted = renderSignedIn(<ProfilePromptCard onOpen={() => {}} />, nameless);
    expect(screen.queryByText('Add your name')).not.toBeInTheDocument();
    quoted.unmount();
    localStorage.removeItem(PROMPT_SNOOZE_KEY);
    const unsnoozed = renderSignedIn(<ProfilePromptCard onOpen={() => {}} />, nameless);
    expect(screen.getByText('Add your name')).toBeInTheDocument();
    unsnoozed.unmount();

    // A snooze from an earlier day no longer counts.
    localStorage.setItem(PROMPT_SNOOZE_KEY, '2020-01-01');
    serveSettings({ profile, addresses: [] });
    renderSignedIn(<ProfilePromptCard onOpen={() => {}} />, profile);
    expect(await screen.findByText('Save your home address')).toBeInTheDocument();
  });

  it('stays hidden for a named customer with a saved address', async () => {
    const profile = profileFor('consumer');
    serveSettings({ profile, addresses: [{ id: 'a1' }] });
    const requests: string[] = [];
    server.events.on('request:end', ({ request }) => requests.push(new URL(request.url).pathname));
    renderSignedIn(<ProfilePromptCard onOpen={() => {}} />, profile);
    await waitFor(() => expect(requests).toContain('/v1/consumer/addresses'));
    expect(screen.queryByRole('region', { name: 'Finish your account' })).not.toBeInTheDocument();
    server.events.removeAllListeners();
  });
});

describe('the terms and privacy screen', () => {
  it('shows both documents with their versions and sections', async () => {
    const doc = (title: string) => ({
      title,
      summary: `${title} in short.`,
      version: '2026.1',
      sections: [{ title: 'Your account', items: ['Keep your PIN to yourself.'] }],
    });
    server.use(
      http.get(`${API}/agreements/terms`, () => HttpResponse.json({ data: doc('Terms') })),
      http.get(`${API}/agreements/privacy`, () => HttpResponse.json({ data: doc('Privacy') })),
    );
    const fake = serveSettings();
    renderSignedIn(<TermsScreen />, fake.state.profile);
    expect(
      screen.getByText('The full legal documents you accepted at signup are on our website:'),
    ).toBeInTheDocument();
    expect(screen.getByRole('link', { name: 'Terms and Conditions' })).toBeInTheDocument();
    expect(screen.getByRole('link', { name: 'Privacy Policy' })).toBeInTheDocument();
    expect(await screen.findByRole('heading', { name: 'Privacy' })).toBeInTheDocument();
    expect(screen.getByRole('heading', { name: 'Terms' })).toBeInTheDocument();
    expect(screen.getAllByText('Version 2026.1')).toHaveLength(2);
    expect(screen.getAllByText('• Keep your PIN to yourself.')).toHaveLength(2);
  });
});
