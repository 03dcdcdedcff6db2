import { act, screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import { AppRoot } from './app-root';
import { SNOOZE_KEY, type AppVersionCheck } from './update-rules';

const answer: AppVersionCheck = {
  updateRequired: false,
  updateAvailable: false,
  latestVersion: '2.4.0',
  installedVersion: '2.3.0',
  storeUrl: 'https://downloads.tawindo.test/desktop',
  storeName: 'the Tawindo download page',
};

/** Serves the given answers in turn (the last one repeats) and records each query. */
function serveChecks(...answers: Partial<AppVersionCheck>[]) {
  const queries: URLSearchParams[] = [];
  server.use(
    http.get(`${TEST_API_BASE}/app-version`, ({ request }) => {
      queries.push(new URL(request.url).searchParams);
      const next = answers[Math.min(queries.length - 1, answers.length - 1)];
      return HttpResponse.json({ data: { ...answer, ...next } });
    }),
  );
  return queries;
}

function resume() {
  act(() => {
    document.dispatchEvent(new Event('visibilitychange'));
  });
}

const view = <p>The role view</p>;

describe('AppRoot update check', () => {
  afterEach(() => vi.useRealTimers());

  it('asks with the platform and the installed version, and shows only the required-update view', async () => {
    const queries = serveChecks({ updateRequired: true, releaseNotes: 'Faster till.' });
    renderWithApp(<AppRoot installedVersion="2.3.0">{view}</AppRoot>);
    expect(
      await screen.findByRole('heading', { name: 'Time to update Tawindo' }),
    ).toBeInTheDocument();
    expect(screen.queryByText('The role view')).not.toBeInTheDocument();
    expect(queries[0].get('platform')).toBe('desktop');
    expect(queries[0].get('version')).toBe('2.3.0');
    expect(
      screen.getByText(
        'You are running an old version. Get version 2.4.0 from the Tawindo download page — it takes a moment, and everything on your account stays exactly where it is.',
      ),
    ).toBeInTheDocument();
    expect(screen.getByText('Faster till.')).toBeInTheDocument();
    expect(
      screen.getByRole('button', { name: 'Update on the Tawindo download page' }),
    ).toBeInTheDocument();
  });

  it('opens the store in the system browser through the window opener', async () => {
    serveChecks({ updateRequired: true });
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    const { user } = renderWithApp(<AppRoot installedVersion="2.3.0">{view}</AppRoot>);
    await user.click(await screen.findByRole('button', { name: /^Update on/ }));
    expect(open).toHaveBeenCalledWith(
      'https://downloads.tawindo.test/desktop',
      '_blank',
      'noopener',
    );
    open.mockRestore();
  });

  it('"Continue on" hides the required view until the next successful check an hour later', async () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(Date.UTC(2025, 0, 10, 8));
    const queries = serveChecks(
      { updateRequired: true, latestVersion: '' },
      { updateRequired: true },
    );
    const { user } = renderWithApp(<AppRoot installedVersion="2.3.0">{view}</AppRoot>);
    expect(await screen.findByText(/Get the latest one from/)).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Continue on 2.3.0' }));
    expect(screen.getByText('The role view')).toBeInTheDocument();

    vi.setSystemTime(Date.UTC(2025, 0, 10, 8, 59));
    resume();
    expect(queries).toHaveLength(1); // too early to ask again
    vi.setSystemTime(Date.UTC(2025, 0, 10, 9, 0));
    resume();
    expect(
      await screen.findByRole('heading', { name: 'Time to update Tawindo' }),
    ).toBeInTheDocument();
    expect(queries).toHaveLength(2);
  });

  it('shows no update view for a required update without a store address', async () => {
    const queries = serveChecks({ updateRequired: true, storeUrl: '' });
    renderWithApp(<AppRoot installedVersion="2.3.0">{view}</AppRoot>);
    await waitFor(() => expect(queries).toHaveLength(1));
    expect(screen.getByText('The role view')).toBeInTheDocument();
    expect(
      screen.queryByRole('heading', { name: 'Time to update Tawindo' }),
    ).not.toBeInTheDocument();
  });

  it('does not ask at all without an installed version', async () => {
    const queries = serveChecks({ updateRequired: true });
    renderWithApp(<AppRoot installedVersion="">{view}</AppRoot>);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(queries).toHaveLength(0);
  });

  it('offers an available update over the view and snoozes that version on "Not now"', async () => {
    serveChecks({ updateAvailable: true, storeName: undefined });
    const { user, unmount } = renderWithApp(<AppRoot installedVersion="2.3.0">{view}</AppRoot>);
    const sheet = await screen.findByRole('dialog', { name: 'A new Tawindo is out' });
    expect(screen.getByText('The role view')).toBeInTheDocument();
    expect(sheet).toHaveTextContent('Version 2.4.0 is on your app store. You are on 2.3.0.');
    await user.click(screen.getByRole('button', { name: 'Not now' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(JSON.parse(localStorage.getItem(SNOOZE_KEY)!)).toMatchObject({ version: '2.4.0' });
    unmount();

    // A later start within the day keeps quiet about 2.4.0 but tells about 2.5.0.
    renderWithApp(<AppRoot installedVersion="2.3.0">{view}</AppRoot>);
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    serveChecks({ updateAvailable: true, latestVersion: '2.5.0' });
    renderWithApp(<AppRoot installedVersion="2.3.0">{view}</AppRoot>);
    expect(await screen.findByRole('dialog', { name: 'A new Tawindo is out' })).toBeInTheDocument();
  });

  it('keeps the view when the check fails, and retries on the next resume', async () => {
    let calls = 0;
    server.use(
      http.get(`${TEST_API_BASE}/app-version`, () => {
        calls += 1;
        return calls === 1
          ? HttpResponse.json({ title: 'Unavailable' }, { status: 503 })
          : HttpResponse.json({ data: { ...answer, updateRequired: true } });
      }),
    );
    renderWithApp(<AppRoot installedVersion="2.3.0">{view}</AppRoot>);
    await waitFor(() => expect(calls).toBeGreaterThan(0));
    expect(screen.getByText('The role view')).toBeInTheDocument();
    resume();
    expect(
      await screen.findByRole('heading', { name: 'Time to update Tawindo' }),
    ).toBeInTheDocument();
  });
});
