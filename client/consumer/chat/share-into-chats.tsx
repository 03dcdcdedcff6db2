import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import { formatNumber } from '../../core/formats/money';
import { outletLabel, useOutletCategories } from '../../core/formats/outlet-label';
import { Avatar } from '../../core/widgets/avatar';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { FormError } from '../../core/session/form-parts';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { ChatContext, openGroupKey } from '../../core/chat/chat-context';
import { chatApi, chatKeys } from './chat-api';
import { payloadOfShare, type ShareItem } from './chat-rules';
import { contextFor, peerKeysOf, sendDirect, sendGroup } from './chat-send';
import { useChatKeys } from './use-chat-keys';
import './chat.css';

export type { ShareItem } from './chat-rules';

export interface ShareIntoChatsSheetProps {
  /**
   * A product (`productId`, `name`, `price`, `imageUrl`, `kioskId`, `kioskName`,
   * `outletCategory`) or an experience or stay (`kind` "event" or "stay", `itemId`, `name`,
   * `price`, `imageUrl`, `where`, `when`).
   */
  item: ShareItem;
  onClose: () => void;
}

type SendState = 'sending' | 'sent';

export const LOCKED_GROUP =
  'This group is locked to another device — open it once from there first.';

/** The card of a shared product, experience or stay, as the sheet and chat bubbles show it. */
export function SharedItemCard({ item }: { item: ShareItem }) {
  const categories = useOutletCategories();
  const product = 'productId' in item;
  const price = product
    ? `KES ${formatNumber(item.price)}`
    : item.price > 0
      ? `from KES ${formatNumber(item.price)}`
      : 'See prices';
  const place = product
    ? `from ${outletLabel({ name: item.kioskName, outletCategory: item.outletCategory }, { categories, icon: false })}`
    : item.where || (item.kind === 'stay' ? 'Stay' : 'Experience');
  return (
    <div className="chat-item-card">
      {item.imageUrl ? <img src={item.imageUrl} alt="" /> : null}
      <div>
        <strong>{item.name}</strong>
        <span>{price}</span>
        <span className="chat-muted">{place}</span>
      </div>
    </div>
  );
}

function titleOf(item: ShareItem): string {
  if ('productId' in item) return 'Share this product';
  return item.kind === 'stay' ? 'Share this stay' : 'Share this experience';
}

/** Shares a product, experience or stay into my conversations and groups. */
export function ShareIntoChatsSheet({ item, onClose }: ShareIntoChatsSheetProps) {
  const api = useApiClient();
  const { userId, keys, loading } = useChatKeys();
  const conversations = useQuery({
    queryKey: chatKeys.conversations,
    queryFn: () => chatApi.conversations(api),
  });
  const groups = useQuery({ queryKey: chatKeys.groups, queryFn: () => chatApi.groups(api) });
  const [states, setStates] = useState<Record<string, SendState>>({});
  const [error, setError] = useState('');
  const payload = payloadOfShare(item);

  const people = (conversations.data ?? []).filter((c) => c.peer.id !== userId);
  const active = (groups.data ?? []).filter((g) => g.status === 'active');
  const anySent = Object.values(states).includes('sent');

  const send = async (id: string, run: () => Promise<void>) => {
    setError('');
    setStates((s) => ({ ...s, [id]: 'sending' }));
    try {
      await run();
      setStates((s) => ({ ...s, [id]: 'sent' }));
    } catch (failure) {
      setStates(({ [id]: _dropped, ...rest }) => rest);
      setError(errorMessage(failure));
    }
  };

  const toPerson = (conversationId: string, peer: (typeof people)[number]['peer']) =>
    send(`c:${conversationId}`, async () => {
      if (!keys) throw new Error('Your chat key is not ready on this computer.');
      const context = contextFor(keys, userId, peer.id, await peerKeysOf(peer));
      await sendDirect(api, context, conversationId, payload);
    });

  const toGroup = (groupId: string) =>
    send(`g:${groupId}`, async () => {
      if (!keys) throw new Error('Your chat key is not ready on this computer.');
      const group = await chatApi.group(api, groupId);
      const context = new ChatContext(userId, keys.ring, userId, [], keys.myKeys);
      const key = await openGroupKey(context, group, true);
      if (!key) throw new Error(LOCKED_GROUP);
      await sendGroup(api, groupId, key, payload);
    });

  const button = (id: string, onClick: () => void) => {
    const state = states[id];
    return (
      <Button
        variant="ghost"
        className="chat-send-small"
        disabled={state !== undefined || !keys}
        onClick={onClick}
      >
        {state === 'sending' ? '…' : state === 'sent' ? 'sent' : 'Send'}
      </Button>
    );
  };

  const listLoading = loading || conversations.isPending || groups.isPending;
  return (
    <Sheet title={titleOf(item)} onClose={onClose}>
      <SharedItemCard item={item} />
      <FormError message={error} />
      {listLoading ? (
        <Spinner />
      ) : people.length === 0 && active.length === 0 ? (
        <EmptyText>No chats yet — start one from Chats, then share this here.</EmptyText>
      ) : (
        <ul className="chat-share-list">
          {people.map((c) => (
            <li key={c.id}>
              <Avatar src={c.peer.avatarUrl ?? undefined} name={c.peer.fullName} size="small" />
              <span>{c.peer.fullName}</span>
              {button(`c:${c.id}`, () => void toPerson(c.id, c.peer))}
            </li>
          ))}
          {active.map((g) => (
            <li key={g.id}>
              <Avatar name={g.name} size="small" />
              <span>{g.name}</span>
              {button(`g:${g.id}`, () => void toGroup(g.id))}
            </li>
          ))}
        </ul>
      )}
      <Button variant={anySent ? 'primary' : 'ghost'} onClick={onClose}>
        {anySent ? 'Done' : 'Close'}
      </Button>
    </Sheet>
  );
}

/** For openers: an `open(item)` to pass on, and the sheet to render while one is open. */
export function useShareIntoChats() {
  const [item, setItem] = useState<ShareItem | null>(null);
  return {
    open: setItem,
    sheet: item ? <ShareIntoChatsSheet item={item} onClose={() => setItem(null)} /> : null,
  };
}
