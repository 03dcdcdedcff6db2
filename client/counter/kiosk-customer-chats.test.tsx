import { screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { renderSignedIn } from '../core/notifications/render-signed-in';
import type { TeamConversation } from '../core/notifications/team-chat-api';
import {
  serveThread,
  shopConversation,
  teamMessage,
} from '../core/notifications/team-chat-fixtures';
import { Screen } from '../core/widgets/screen';
import { server, TEST_API_BASE } from '../test/msw-server';
import { customerChatLine, KioskCustomerChats, unreadChats } from './kiosk-customer-chats';

vi.setConfig({ testTimeout: 20_000 });

const chat = (change: Partial<TeamConversation> & { id: string }): TeamConversation => ({
  side: 'team',
  kind: 'shop',
  customer: { fullName: 'Cynthia Mwangi', username: 'cynthia' },
  lastMessageAt: new Date(Date.now() - 5 * 60_000).toISOString(),
  ...change,
});

describe('a customer chat row', () => {
  it.each([
    [{ body: 'Is the sugar in?', fromTeam: false }, {}, 'Is the sugar in?'],
    [{ body: 'Yes, 1kg', fromTeam: true, senderName: 'Brian' }, {}, 'Brian: Yes, 1kg'],
    // A team member without a name on the message.
    [{ body: 'Yes', fromTeam: true, senderName: ' ' }, {}, 'Team: Yes'],
    [
      {
        body: '{"productId":"p1","name":"Sugar 1kg","price":150}',
        fromTeam: true,
        senderName: 'Amina',
      },
      {},
      'Amina: 📦 Sugar 1kg',
    ],
    [null, {}, '@cynthia'],
    [null, { customer: { fullName: 'Walk-in' } }, 'Customer'],
  ])('last message %j reads %s', (lastMessage, change, line) => {
    expect(customerChatLine(chat({ id: 'c', lastMessage, ...change }))).toBe(line);
  });

  it('adds up the unread messages of every chat for the menu badge', () => {
    expect(
      unreadChats([chat({ id: 'a', unread: 2 }), chat({ id: 'b' }), chat({ id: 'c', unread: 3 })]),
    ).toBe(5);
  });
});

function serveChats(chats: TeamConversation[]) {
  const reads = { count: 0 };
  server.use(
    http.get(`${TEST_API_BASE}/chat/team/kiosk-conversations`, () => {
      reads.count += 1;
      return HttpResponse.json({ data: chats });
    }),
  );
  return reads;
}

describe('the customer chats list', () => {
  it('finds customers by full name or username and shows who is handling a chat', async () => {
    serveChats([
      chat({ id: 'a', unread: 2, handler: { name: 'Brian' } }),
      chat({ id: 'b', customer: { fullName: 'Peter Kamau', username: 'pk254' } }),
    ]);
    const { user } = renderSignedIn(<KioskCustomerChats />);
    const rows = await screen.findAllByRole('listitem');
    expect(rows).toHaveLength(2);
    expect(within(rows[0]).getByText('Brian is chatting')).toBeInTheDocument();
    expect(within(rows[0]).getByLabelText('2 unread')).toBeInTheDocument();
    expect(within(rows[0]).getByText('5m')).toBeInTheDocument();
    await user.type(screen.getByRole('searchbox', { name: 'Search customers…' }), 'PK2');
    expect(screen.getAllByRole('listitem')).toHaveLength(1);
    expect(screen.getByText('Peter Kamau')).toBeInTheDocument();
  });

  it('says how chats begin when there are none', async () => {
    serveChats([]);
    renderSignedIn(<KioskCustomerChats />);
    expect(
      await screen.findByText(
        'No customer chats yet — customers start them from your outlet page.',
      ),
    ).toBeInTheDocument();
  });

  it('opens a chat with the platform’s copy and reads the list again on the way back', async () => {
    const reads = serveChats([chat({ id: shopConversation.id })]);
    serveThread({ ...shopConversation, side: 'team' }, [
      teamMessage({ id: 'm1', fromTeam: false, body: 'Hello' }),
    ]);
    const { user } = renderSignedIn(
      <Screen title="Customer chats">
        <KioskCustomerChats />
      </Screen>,
    );
    await user.click(await screen.findByRole('button', { name: /Cynthia Mwangi/ }));
    expect(await screen.findByText('Hello')).toBeInTheDocument();
    // The thread puts the customer's name in the header, whose back returns to the list.
    expect(screen.getByRole('heading', { level: 1 })).toHaveTextContent('Cynthia Mwangi');
    const before = reads.count;
    await user.click(screen.getByRole('button', { name: 'Back' }));
    expect(await screen.findByRole('searchbox', { name: 'Search customers…' })).toBeInTheDocument();
    await waitFor(() => expect(reads.count).toBeGreaterThan(before));
  });
});
