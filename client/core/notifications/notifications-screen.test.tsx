import { screen, waitFor, within } from '@testing-library/react';
import { renderWithApp } from '../../test/render-with-app';
import { NotificationBell } from './notification-bell';
import type { NotificationPage } from './notifications-api';
import { notices, serveNotifications } from './notifications-fixtures';
import { NotificationsScreen, type ResolveTarget } from './notifications-screen';

function renderScreen(resolveTarget?: ResolveTarget) {
  return renderWithApp(
    <>
      <NotificationBell onOpen={() => {}} />
      <NotificationsScreen resolveTarget={resolveTarget} />
    </>,
  );
}

const titles = () =>
  screen
    .queryAllByRole('listitem')
    .map((item) => within(item).getByText(/^Notice \d+$/).textContent);

const card = (title: string) => screen.getByText(title).closest('li') as HTMLElement;

function deferred() {
  let release = () => {};
  const promise = new Promise<void>((resolve) => (release = resolve));
  return { promise, release };
}

describe('notifications screen: paging and modes', () => {
  it('shows the newest 20 of 25 unread without "Load more", then all notices 20 at a time', async () => {
    serveNotifications(notices(25, 3));
    const { user } = renderScreen();

    expect(await screen.findByText('Notice 1')).toBeInTheDocument();
    expect(titles()).toEqual(Array.from({ length: 20 }, (_, i) => `Notice ${i + 1}`));
    expect(screen.queryByRole('button', { name: /Load more/ })).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Mark all read (25)' })).toBeInTheDocument();
    // Nothing read yet, and not in the all-notifications mode.
    expect(screen.queryByRole('button', { name: 'Clear' })).not.toBeInTheDocument();

    await user.click(screen.getByRole('button', { name: 'Show earlier notifications' }));
    await user.click(await screen.findByRole('button', { name: 'Load more (8 older)' }));
    await waitFor(() => expect(titles()).toHaveLength(28));
    expect(screen.queryByRole('button', { name: /Load more/ })).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Clear' })).toBeInTheDocument();
  }, 20_000);

  it.each([
    ['unread', false, 'Nothing unread. 🎉'],
    ['all', true, 'No notifications yet.'],
  ])('says so when the %s list is empty', async (_mode, showAll, text) => {
    serveNotifications([]);
    const { user } = renderScreen();
    await screen.findByText('Nothing unread. 🎉');
    if (showAll)
      await user.click(screen.getByRole('button', { name: 'Show earlier notifications' }));
    expect(await screen.findByText(text)).toBeInTheDocument();
  });
});

describe('notifications screen: opening, dismissing, marking', () => {
  it('marks an unread item without a target read and keeps it in place; a read one does nothing', async () => {
    const platform = serveNotifications(notices(3));
    const { user, queryClient } = renderScreen();
    await screen.findByText('Notice 2');
    expect(screen.getByRole('button', { name: 'Notifications, 3 unread' })).toBeInTheDocument();

    await user.click(within(card('Notice 2')).getByText('Body 2'));

    // At once: the bell and every cached answer count one fewer.
    expect(screen.getByRole('button', { name: 'Notifications, 2 unread' })).toBeInTheDocument();
    await waitFor(() => expect(platform.calls).toEqual(['read n2']));
    // The unread answer no longer holds it, yet it stays where it was, now read.
    await waitFor(() =>
      expect(
        queryClient
          .getQueriesData<NotificationPage>({ queryKey: ['notifications'] })
          .map(([, page]) => page?.unreadCount),
      ).toEqual([2, 2]),
    );
    expect(titles()).toEqual(['Notice 1', 'Notice 2', 'Notice 3']);
    expect(within(card('Notice 2')).queryByRole('img', { name: 'Unread' })).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Clear' })).toBeInTheDocument();

    // Read and without a target: not even a button to press.
    expect(within(card('Notice 2')).queryByRole('button', { name: /Body 2/ })).toBeNull();
  });

  it('runs a target only after the item counts as read everywhere; a read item just opens', async () => {
    const platform = serveNotifications(notices(1, 1));
    const opened: [string, (number | undefined)[]][] = [];
    const { user, queryClient } = renderScreen(
      (n) => () =>
        opened.push([
          n.id,
          queryClient
            .getQueriesData<NotificationPage>({ queryKey: ['notifications'] })
            .map(([, page]) => page?.unreadCount),
        ]),
    );
    await user.click(screen.getByRole('button', { name: 'Show earlier notifications' }));
    await screen.findByText('Notice 2');
    expect(within(card('Notice 2')).getByText('View')).toBeInTheDocument();

    await user.click(within(card('Notice 2')).getByText('Body 2'));
    // Already read: no request.
    expect(opened).toEqual([['n2', [1, 1, 1]]]);

    await user.click(within(card('Notice 1')).getByText('Body 1'));
    await waitFor(() => expect(opened).toHaveLength(2));
    expect(opened[1]).toEqual(['n1', [0, 0, 0]]);
    await waitFor(() => expect(platform.calls).toEqual(['read n1']));
  });

  it('dismissing an unread item removes it and lowers the bell before the platform answers', async () => {
    const platform = serveNotifications(notices(3));
    const gate = deferred();
    platform.gate = gate.promise;
    const { user } = renderScreen();
    await screen.findByText('Notice 2');

    await user.click(within(card('Notice 2')).getByRole('button', { name: 'Dismiss' }));

    expect(screen.queryByText('Notice 2')).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Notifications, 2 unread' })).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Mark all read (2)' })).toBeInTheDocument();
    await waitFor(() => expect(platform.calls).toEqual(['delete n2']));
    gate.release();
    await waitFor(() => expect(platform.items.map((n) => n.id)).toEqual(['n1', 'n3']));
    expect(titles()).toEqual(['Notice 1', 'Notice 3']);
  });

  it('marks all read at once everywhere; the items stay, read', async () => {
    const platform = serveNotifications(notices(2));
    const { user } = renderScreen();
    await user.click(await screen.findByRole('button', { name: 'Mark all read (2)' }));

    expect(screen.getByRole('button', { name: 'Notifications' })).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: /Mark all read/ })).not.toBeInTheDocument();
    await waitFor(() => expect(platform.calls).toEqual(['read-all']));
    expect(titles()).toEqual(['Notice 1', 'Notice 2']);
    expect(screen.queryAllByRole('img', { name: 'Unread' })).toHaveLength(0);
  });
});

describe('notifications screen: clearing', () => {
  it('with 3 unread offers "Clear read", removes the read ones and leaves the 3', async () => {
    const platform = serveNotifications(notices(3, 2));
    const { user } = renderScreen();
    await user.click(await screen.findByRole('button', { name: 'Show earlier notifications' }));
    await screen.findByText('Notice 5');

    await user.click(screen.getByRole('button', { name: 'Clear' }));
    const confirm = screen.getByRole('group', { name: 'Clear notifications?' });
    expect(
      within(confirm).getByText('Read notices go; the 3 you have not read stay.'),
    ).toBeInTheDocument();
    await user.click(within(confirm).getByRole('button', { name: 'Clear read' }));

    await waitFor(() =>
      expect(screen.queryByRole('group', { name: 'Clear notifications?' })).not.toBeInTheDocument(),
    );
    expect(platform.calls).toEqual(['delete scope=read']);
    expect(titles()).toEqual(['Notice 1', 'Notice 2', 'Notice 3']);
  });

  it('with nothing unread offers "Clear all"; a refusal keeps the card and the list', async () => {
    const platform = serveNotifications(notices(0, 2));
    const { user } = renderScreen();
    await user.click(await screen.findByRole('button', { name: 'Show earlier notifications' }));
    await screen.findByText('Notice 2');
    const { server } = await import('../../test/msw-server');
    const { http, HttpResponse } = await import('msw');
    server.use(
      http.delete('http://api.test/v1/notifications', () =>
        HttpResponse.json(
          { type: 'about:blank', title: 'Unavailable', status: 503, detail: 'Try again shortly.' },
          { status: 503 },
        ),
      ),
    );

    await user.click(screen.getByRole('button', { name: 'Clear' }));
    const confirm = screen.getByRole('group', { name: 'Clear notifications?' });
    expect(within(confirm).getByText('Every notice on this list is removed.')).toBeInTheDocument();
    await user.click(within(confirm).getByRole('button', { name: 'Clear all' }));

    expect(await within(confirm).findByRole('alert')).toHaveTextContent('Try again shortly.');
    expect(titles()).toEqual(['Notice 1', 'Notice 2']);
    expect(platform.items).toHaveLength(2);
  });
});
