import type { TeamConversation, TeamMessage } from './team-chat-api';
import {
  messageActions,
  quoteName,
  quotedText,
  replyTargetName,
  senderLine,
  threadNotice,
  threadSubtitle,
  threadTitle,
} from './team-chat-rules';

const LABEL = "🏪 Amina's Duka · Kiosk";

function conversation(change: Partial<TeamConversation>): TeamConversation {
  return {
    id: 'c1',
    side: 'customer',
    kind: 'shop',
    kiosk: { id: 'k1', name: "Amina's Duka" },
    ...change,
  };
}

function message(change: Partial<TeamMessage>): TeamMessage {
  return {
    id: 'm1',
    kind: 'text',
    body: 'Hello',
    senderUserId: 'u-staff',
    senderName: 'Brian',
    fromTeam: true,
    createdAt: '2026-03-01T08:00:00Z',
    ...change,
  };
}

describe('thread title and subtitle', () => {
  it.each([
    ['customer, support', { kind: 'support', kiosk: null }, 'Tawindo Support', '@tawindo'],
    [
      'customer, support with a handler and handle',
      { kind: 'support', teamHandle: 'tawindo_help', handler: { name: 'Grace' } },
      'Tawindo Support',
      '@tawindo_help · with Grace',
    ],
    ['customer, shop', {}, LABEL, '@tawindo'],
    [
      'staff, with username and handler',
      {
        side: 'team',
        customer: { fullName: 'Cynthia Mwangi', username: 'cyn' },
        handler: { name: 'Brian' },
      },
      'Cynthia Mwangi',
      '@cyn · Brian is handling',
    ],
    [
      'staff, handler without username',
      { side: 'team', customer: { fullName: 'Cynthia Mwangi' }, handler: { name: 'Brian' } },
      'Cynthia Mwangi',
      'Brian is handling',
    ],
    [
      'staff, nothing known',
      { side: 'team', customer: { fullName: 'Cynthia' } },
      'Cynthia',
      'Customer',
    ],
    [
      'staff, only a username',
      { side: 'team', customer: { fullName: 'C', username: 'cyn' } },
      'C',
      '@cyn',
    ],
  ] as const)('%s', (_case, change, title, subtitle) => {
    const c = conversation(change as Partial<TeamConversation>);
    expect(threadTitle(c, LABEL)).toBe(title);
    expect(threadSubtitle(c)).toBe(subtitle);
  });
});

describe('thread notice', () => {
  it('tells the customer of an outlet chat that replies show who answered; the team not', () => {
    expect(threadNotice(conversation({})).text).toBe(
      "Outlet chats are visible to the whole outlet team — replies show who answered. Transactions arranged outside Tawindo are at both parties' own risk; pay only through the platform.",
    );
    expect(threadNotice(conversation({ side: 'team' })).text).toBe(
      "Outlet chats are visible to the whole outlet team. Transactions arranged outside Tawindo are at both parties' own risk; pay only through the platform.",
    );
    expect(threadNotice(conversation({ kind: 'support' })).icon).toBe('chat');
  });
});

describe('sender line above a staff bubble', () => {
  it.each([
    ['customer side, outlet chat', conversation({}), message({}), `Brian · ${LABEL}`],
    [
      'customer side, support',
      conversation({ kind: 'support', kiosk: null }),
      message({}),
      'Brian · Tawindo',
    ],
    ['staff side', conversation({ side: 'team' }), message({}), 'Brian'],
    ['own message', conversation({ side: 'team' }), message({ senderUserId: 'me' }), null],
    ['customer message', conversation({ side: 'team' }), message({ fromTeam: false }), null],
    ['nameless staff', conversation({ side: 'team' }), message({ senderName: null }), 'Team'],
  ])('%s', (_case, c, m, line) => {
    expect(senderLine(m, c, 'me', LABEL)).toBe(line);
  });
});

describe('quotes and reply previews', () => {
  it.each([
    ['not loaded', undefined, { kind: 'unavailable' }, 'Reply'],
    ['deleted', message({ deletedAt: '2026-03-01T09:00:00Z' }), { kind: 'deleted' }, 'Brian'],
    [
      'product card',
      message({ kind: 'product', body: '{"productId":"p","name":"Unga","price":5}' }),
      { kind: 'product' },
      'Brian',
    ],
    [
      'product whose body is not a card',
      message({ kind: 'product', body: 'Unga' }),
      { kind: 'text', text: 'Unga' },
      'Brian',
    ],
    ['nameless team text', message({ senderName: '' }), { kind: 'text', text: 'Hello' }, 'Team'],
    [
      'nameless customer text',
      message({ senderName: '', fromTeam: false }),
      { kind: 'text', text: 'Hello' },
      'Reply',
    ],
  ])('%s', (_case, quoted, text, name) => {
    expect(quotedText(quoted)).toEqual(text);
    expect(quoteName(quoted)).toBe(name);
  });

  it('names the reply target, else the team or them', () => {
    expect(replyTargetName(message({}))).toBe('Brian');
    expect(replyTargetName(message({ senderName: null }))).toBe('the team');
    expect(replyTargetName(message({ senderName: null, fromTeam: false }))).toBe('them');
  });
});

describe('message actions', () => {
  it.each([
    ['own text', message({ senderUserId: 'me' }), { reply: true, edit: true, remove: true }],
    [
      'own product',
      message({ senderUserId: 'me', kind: 'product' }),
      { reply: true, edit: false, remove: true },
    ],
    ["someone else's", message({}), { reply: true, edit: false, remove: false }],
    ['system line', message({ kind: 'system' }), null],
    ['deleted', message({ senderUserId: 'me', deletedAt: '2026-03-01T09:00:00Z' }), null],
  ])('%s', (_case, m, actions) => {
    expect(messageActions(m, 'me')).toEqual(actions);
  });

  it('treats no viewer as owning nothing', () => {
    expect(messageActions(message({ senderUserId: null }), null)).toEqual({
      reply: true,
      edit: false,
      remove: false,
    });
  });
});
