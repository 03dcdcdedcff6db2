import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { errorMessage } from '../core/api/api-error';
import { useApiClient } from '../core/api/api-context';
import { cachedGet } from '../core/api/query';
import { shortAge } from '../core/formats/relative-time';
import { parseProductCard } from '../core/notifications/product-card';
import {
  OUTLET_CHATS_POLL_MS,
  fetchConversation,
  teamChatKeys,
  type TeamConversation,
} from '../core/notifications/team-chat-api';
import { TeamChatThread } from '../core/notifications/team-chat-thread';
import { Avatar } from '../core/widgets/avatar';
import { EmptyText } from '../core/widgets/empty-text';
import { SearchBox } from '../core/widgets/search-box';
import { Spinner } from '../core/widgets/spinner';
import './kiosk-frame.css';

const KIOSK_CONVERSATIONS_PATH = '/chat/team/kiosk-conversations';

/** The outlet's customer chats; polled only by the list while it is open. */
export function useKioskConversations(poll = false) {
  const api = useApiClient();
  return useQuery(
    cachedGet<TeamConversation[]>(
      api,
      teamChatKeys.kioskConversations,
      KIOSK_CONVERSATIONS_PATH,
      true,
      poll ? OUTLET_CHATS_POLL_MS : undefined,
    ),
  );
}

/** Unread customer messages over all chats. */
export function unreadChats(conversations: readonly TeamConversation[] | undefined): number {
  return (conversations ?? []).reduce(
    (sum, conversation) =>
      sum + (conversation.unread && conversation.unread > 0 ? conversation.unread : 0),
    0,
  );
}

/** Chats whose customer's full name or username contains the search text, ignoring case. */
export function matchingCustomerChats(
  conversations: readonly TeamConversation[],
  search: string,
): TeamConversation[] {
  const needle = search.trim().toLowerCase();
  if (!needle) return [...conversations];
  return conversations.filter((conversation) => {
    const name = (conversation.customer?.fullName ?? '').toLowerCase();
    const username = (conversation.customer?.username ?? '').toLowerCase();
    return name.includes(needle) || username.includes(needle);
  });
}

/** The line under the customer's name: the last message, else the handle, else "Customer". */
export function customerChatLine(conversation: TeamConversation): string {
  const last = conversation.lastMessage;
  if (last && typeof last.body === 'string' && last.body !== '') {
    const card = parseProductCard(last.body);
    const text = card ? `📦 ${card.name}` : last.body;
    return last.fromTeam ? `${last.senderName?.trim() || 'Team'}: ${text}` : text;
  }
  const username = conversation.customer?.username;
  return username ? `@${username}` : 'Customer';
}

function ChatRow({
  conversation,
  busy,
  disabled,
  onOpen,
}: {
  conversation: TeamConversation;
  busy: boolean;
  disabled: boolean;
  onOpen: () => void;
}) {
  const name = conversation.customer?.fullName || conversation.customer?.username || 'Customer';
  const unread = conversation.unread ?? 0;
  const handler = conversation.handler?.name;
  return (
    <li>
      <button
        type="button"
        className="kiosk-chat-row"
        disabled={disabled}
        aria-busy={busy || undefined}
        onClick={onOpen}
      >
        <Avatar src={conversation.customer?.avatarUrl} name={name} size="small" />
        <span className="kiosk-chat-main">
          <span className="kiosk-chat-top">
            <span className="kiosk-chat-name">{name}</span>
            <span className="kiosk-chat-age">{shortAge(conversation.lastMessageAt)}</span>
          </span>
          <span className="kiosk-chat-last">{customerChatLine(conversation)}</span>
          {handler ? <span className="kiosk-chat-handler">{`${handler} is chatting`}</span> : null}
        </span>
        {unread > 0 ? (
          <span className="kiosk-unread" aria-label={`${unread} unread`}>
            {unread}
          </span>
        ) : null}
      </button>
    </li>
  );
}

/**
 * The outlet's chats with its customers, answered by the whole team. A chosen chat opens with
 * the platform's current copy of it; coming back reads the list again.
 */
export function KioskCustomerChats() {
  const api = useApiClient();
  const chats = useKioskConversations(true);
  const [search, setSearch] = useState('');
  const [open, setOpen] = useState<TeamConversation | null>(null);
  const [opening, setOpening] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);

  const choose = async (conversation: TeamConversation) => {
    setOpening(conversation.id);
    setError(null);
    try {
      setOpen(await fetchConversation(api, conversation.id));
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setOpening(null);
    }
  };

  if (open) {
    return (
      <TeamChatThread
        conversation={open}
        onBack={() => {
          setOpen(null);
          void chats.refetch();
        }}
      />
    );
  }

  const all = Array.isArray(chats.data) ? chats.data : [];
  const rows = matchingCustomerChats(all, search);

  return (
    <div className="kiosk-chats">
      <p className="kiosk-note">
        Customers who chat with your outlet appear here — the whole outlet team can read and reply,
        and every reply shows who answered. You can send them products from your inventory, but
        remind them all payments go through Tawindo.
      </p>
      <SearchBox value={search} onChange={setSearch} placeholder="Search customers…" />
      {error ? (
        <p className="kiosk-error" role="alert">
          {error}
        </p>
      ) : null}
      {chats.isPending ? (
        <Spinner />
      ) : chats.isError && all.length === 0 ? (
        <p className="kiosk-error" role="alert">
          {errorMessage(chats.error)}
        </p>
      ) : all.length === 0 ? (
        <EmptyText icon="chat">
          No customer chats yet — customers start them from your outlet page.
        </EmptyText>
      ) : rows.length === 0 ? (
        <EmptyText>No customer matches that search.</EmptyText>
      ) : (
        <ul className="kiosk-chat-rows">
          {rows.map((conversation) => (
            <ChatRow
              key={conversation.id}
              conversation={conversation}
              busy={opening === conversation.id}
              disabled={opening !== null}
              onOpen={() => void choose(conversation)}
            />
          ))}
        </ul>
      )}
    </div>
  );
}
