import { useState } from 'react';
import { errorMessage } from '../api/api-error';
import { useApiClient } from '../api/api-context';
import { EmptyText } from '../widgets/empty-text';
import { Icon } from '../widgets/icon';
import { SearchBox } from '../widgets/search-box';
import { Spinner } from '../widgets/spinner';
import { shortAge, useOutletLabel } from './chat-labels';
import { parseProductCard } from './product-card';
import { fetchConversation, useMyTeamConversations, type TeamConversation } from './team-chat-api';
import './notifications.css';

/** Shop conversations whose outlet name or username contains the search text. */
export function matchingOutletChats(
  conversations: readonly TeamConversation[],
  search: string,
): TeamConversation[] {
  const needle = search.trim().toLowerCase();
  return conversations.filter((conversation) => {
    if (conversation.kind !== 'shop') return false;
    if (!needle) return true;
    const name = (conversation.kiosk?.name ?? '').toLowerCase();
    const username = (conversation.kiosk?.username ?? '').toLowerCase();
    return name.includes(needle) || username.includes(needle);
  });
}

function LastMessage({ conversation }: { conversation: TeamConversation }) {
  const last = conversation.lastMessage;
  if (!last || typeof last.body !== 'string') {
    return (
      <>
        <Icon name="wave" decorative /> Say hi
      </>
    );
  }
  const who = last.fromTeam ? `${last.senderName?.trim() || 'Outlet'}: ` : 'You: ';
  const card = parseProductCard(last.body);
  return (
    <>
      {who}
      {card ? (
        <>
          <Icon name="parcel" decorative /> {card.name}
        </>
      ) : (
        last.body
      )}
    </>
  );
}

/** The consumer's chats with outlets; choosing one opens it with the platform's current copy. */
export function OutletChatsList({ onOpen }: { onOpen: (conversation: TeamConversation) => void }) {
  const api = useApiClient();
  const [search, setSearch] = useState('');
  const [opening, setOpening] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const chats = useMyTeamConversations();
  const labelOf = useOutletLabel();
  const rows = matchingOutletChats(Array.isArray(chats.data) ? chats.data : [], search);

  const open = async (conversation: TeamConversation) => {
    setOpening(conversation.id);
    setError(null);
    try {
      onOpen(await fetchConversation(api, conversation.id));
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setOpening(null);
    }
  };

  return (
    <div className="tw-outlet-chats">
      <p className="tw-hint">
        Your chats with outlets. The whole outlet team can see these — replies show who answered.
        Start one from any outlet's page.
      </p>
      <SearchBox value={search} onChange={setSearch} placeholder="Search outlets…" />
      {error ? (
        <p className="tw-error" role="alert">
          {error}
        </p>
      ) : null}
      {chats.isPending ? (
        <Spinner />
      ) : chats.isError && rows.length === 0 ? (
        <p className="tw-error" role="alert">
          {errorMessage(chats.error)}
        </p>
      ) : rows.length === 0 ? (
        <EmptyText>
          No outlet chats yet — open an outlet and tap <Icon name="chat" decorative /> Chat with
          outlet.
        </EmptyText>
      ) : (
        <ul className="tw-chat-rows">
          {rows.map((conversation) => (
            <li key={conversation.id}>
              <button
                type="button"
                className="tw-chat-row"
                disabled={opening !== null}
                aria-busy={opening === conversation.id || undefined}
                onClick={() => void open(conversation)}
              >
                <Icon name="outlet" decorative />
                <span className="tw-chat-row-main">
                  <span className="tw-chat-row-top">
                    <span className="tw-chat-row-name">
                      {labelOf(conversation.kiosk, { icon: false })}
                    </span>
                    <span className="tw-chat-row-age">{shortAge(conversation.lastMessageAt)}</span>
                  </span>
                  <span className="tw-chat-row-last">
                    <LastMessage conversation={conversation} />
                  </span>
                </span>
                {conversation.unread && conversation.unread > 0 ? (
                  <span className="tw-unread-badge">{conversation.unread}</span>
                ) : null}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
