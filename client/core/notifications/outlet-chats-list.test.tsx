import { screen, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import { OutletChatsList } from './outlet-chats-list';
import type { TeamConversation } from './team-chat-api';
import { serveOutletCategories, shopConversation, supportConversation } from './team-chat-fixtures';

const chats: TeamConversation[] = [
  {
    ...shopConversation,
    lastMessage: { body: 'We have it', fromTeam: true, senderName: 'Brian' },
    lastMessageAt: new Date(Date.now() - 5 * 60_000).toISOString(),
    unread: 2,
  },
  {
    ...shopConversation,
    id: 'conv-2',
    kiosk: { id: 'k2', name: 'Sarit Partner Outlet', outletCategory: 'grocery', username: 'sarit' },
    lastMessage: { body: 'Thanks', fromTeam: false },
    lastMessageAt: new Date(Date.now() - 3 * 3600_000).toISOString(),
    unread: 0,
  },
  { ...shopConversation, id: 'conv-3', kiosk: { id: 'k3', name: 'Mama Mboga', username: 'mboga' } },
  { ...supportConversation, lastMessage: { body: 'Hi', fromTeam: true, senderName: 'Grace' } },
];

describe('outlet chats list', () => {
  it('lists shop chats with their last message, filters them and opens one', async () => {
    serveOutletCategories();
    server.use(
      http.get(`${TEST_API_BASE}/chat/team/mine`, () => HttpResponse.json({ data: chats })),
      http.get(`${TEST_API_BASE}/chat/team/conversations/conv-2`, () =>
        HttpResponse.json({ data: { ...chats[1], handler: { name: 'Faith' } } }),
      ),
    );
    const onOpen = vi.fn();
    const { user } = renderWithApp(<OutletChatsList onOpen={onOpen} />);

    const rows = await screen.findAllByRole('button', { name: /·/ });
    expect(rows.map((row) => row.textContent)).toEqual([
      "Amina's Duka · Kiosk5mBrian: We have it2",
      'Sarit Partner Outlet · Grocery3hYou: Thanks',
      'Mama Mboga · Outlet Say hi',
    ]);

    await user.type(screen.getByRole('searchbox', { name: 'Search outlets…' }), ' SARIT');
    const [row] = screen.getAllByRole('button', { name: /·/ });
    expect(screen.getAllByRole('button', { name: /·/ })).toHaveLength(1);
    await user.click(row);
    expect(onOpen).toHaveBeenCalledWith(
      expect.objectContaining({ id: 'conv-2', handler: { name: 'Faith' } }),
    );

    await user.clear(screen.getByRole('searchbox', { name: 'Search outlets…' }));
    await user.type(screen.getByRole('searchbox', { name: 'Search outlets…' }), 'zzz');
    expect(
      within(document.body).getByText(/No outlet chats yet — open an outlet and tap/),
    ).toBeInTheDocument();
  });
});
