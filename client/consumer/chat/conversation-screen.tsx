import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useMemo, useRef, useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import type { ChatContext, DirectMessage } from '../../core/chat/chat-context';
import type { ChatKeys } from '../../core/chat/chat-keys';
import type { PublishedKey } from '../../core/chat/chat-crypto';
import { FormError } from '../../core/session/form-parts';
import { Button } from '../../core/widgets/button';
import { Screen } from '../../core/widgets/screen';
import { Sheet } from '../../core/widgets/sheet';
import { chatApi, chatKeys, OPEN_CHAT_POLL_MS, type ConversationRow } from './chat-api';
import { asPayload, firstName, listPreview, megabytes, timerShortLabel } from './chat-rules';
import { contextFor, editDirect, peerKeysOf, redeliverPass, sendDirect } from './chat-send';
import {
  ChatThread,
  useOpenedMessages,
  type OpenedMessage,
  type ThreadActions,
  type TimelineEntry,
} from './chat-thread';
import { DisappearingSheet } from './chat-sheets';

/** The list preview of a conversation, opened on this device. */
export function useConversationPreview(row: ConversationRow, userId: string): string {
  const [text, setText] = useState('…');
  const keysQuery = useQueryClient().getQueryData<ChatKeys>(chatKeys.keys(userId));
  const last = row.lastMessage;
  useEffect(() => {
    let live = true;
    void (async () => {
      if (!last) return setText('Say hi 👋');
      const mine = last.senderId === userId;
      const prefix = mine ? 'You: ' : '';
      if (last.deletedAt) return setText(prefix + 'This message was deleted');
      const peerKeys = await peerKeysOf(row.peer);
      if (peerKeys.length === 0 && !mine) return setText('…');
      if (!keysQuery) return;
      const opened = await contextFor(keysQuery, userId, row.peer.id, peerKeys).open(last);
      const payload = asPayload(opened?.payload);
      if (live) setText(prefix + (payload ? listPreview(payload) : '🔒 Encrypted message'));
    })();
    return () => {
      live = false;
    };
  }, [last, row.peer, userId, keysQuery]);
  return text;
}

/** One conversation: polled every 4 s, opened here, sealed here. */
export function ConversationScreen({
  row,
  keys,
  userId,
  onBack,
}: {
  row: ConversationRow;
  keys: ChatKeys;
  userId: string;
  onBack: () => void;
}) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const peer = row.peer;
  const messages = useQuery({
    queryKey: chatKeys.messages(row.id),
    queryFn: () => chatApi.messages(api, row.id),
    refetchInterval: OPEN_CHAT_POLL_MS,
  });
  const peerKeysQuery = useQuery({
    queryKey: ['chat', 'peer-keys', peer.id],
    queryFn: async (): Promise<PublishedKey[]> => {
      try {
        return await peerKeysOf({
          ...peer,
          keys: (
            (await api.get(`/chat/keys/${encodeURIComponent(peer.id)}`)) as {
              keys?: PublishedKey[];
            }
          ).keys,
        });
      } catch {
        return peerKeysOf(peer);
      }
    },
    refetchInterval: OPEN_CHAT_POLL_MS,
  });
  const status = useQuery({ queryKey: chatKeys.status, queryFn: () => chatApi.status(api) });
  const timer = useQuery({
    queryKey: chatKeys.autoDelete(row.id),
    queryFn: () => chatApi.autoDelete(api, row.id),
  });
  const peerKeys = peerKeysQuery.data;
  const context = useMemo(
    () => (peerKeys ? contextFor(keys, userId, peer.id, peerKeys) : null),
    [keys, userId, peer.id, peerKeys],
  );
  const list = useMemo(() => messages.data ?? [], [messages.data]);
  const opener = useMemo(
    () =>
      context
        ? async (m: DirectMessage): Promise<OpenedMessage> => {
            const opened = await context.open(m);
            return { payload: asPayload(opened?.payload), key: opened?.key ?? null };
          }
        : null,
    [context],
  );
  const opened = useOpenedMessages(opener, list);
  const [details, setDetails] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const [deleteBusy, setDeleteBusy] = useState(false);
  const [timing, setTiming] = useState(false);
  const [error, setError] = useState('');
  const passRunning = useRef(false);

  // Late delivery: my messages that waited for the peer's key, once the peer has one.
  useEffect(() => {
    if (!context || passRunning.current || (peerKeys ?? []).length === 0) return;
    if (!list.some((m) => m.awaitingPeerKey && m.senderId === userId && !m.deletedAt)) return;
    passRunning.current = true;
    redeliverPass(api, context, row.id, list)
      .then((n) => {
        if (n > 0) void queryClient.invalidateQueries({ queryKey: chatKeys.messages(row.id) });
      })
      .catch(() => {})
      .finally(() => {
        passRunning.current = false;
      });
  }, [api, context, list, peerKeys, queryClient, row.id, userId]);

  const actions: ThreadActions<DirectMessage> = {
    ready: context !== null,
    send: (payload, replyTo) =>
      sendDirect(api, context as ChatContext, row.id, payload, { replyToId: replyTo?.id }),
    sendFile: (file, onProgress) =>
      sendDirect(api, context as ChatContext, row.id, file, { onProgress }),
    edit: (message, text) =>
      editDirect(api, context as ChatContext, row.id, message.id, { t: 'text', text }),
    remove: (message, scope) => chatApi.deleteMessage(api, row.id, message.id, scope),
    markRead: () => chatApi.markRead(api, row.id),
    reload: () => {
      void queryClient.invalidateQueries({ queryKey: chatKeys.messages(row.id) });
      void queryClient.invalidateQueries({ queryKey: chatKeys.status });
    },
  };

  const deleteChat = async () => {
    setDeleteBusy(true);
    setError('');
    try {
      await chatApi.deleteConversation(api, row.id);
      await queryClient.invalidateQueries({ queryKey: chatKeys.conversations });
      await queryClient.invalidateQueries({ queryKey: chatKeys.status });
      onBack();
    } catch (failure) {
      setError(errorMessage(failure));
      setDeleteBusy(false);
    }
  };

  const noKeys = peerKeys !== undefined && peerKeys.length === 0;
  const hours = timer.data?.effectiveHours ?? 0;
  const name = firstName(peer.fullName);
  const timeline = withKeyChanges(list, peerKeys ?? [], peer.fullName);

  return (
    <Screen
      title={peer.fullName}
      onBack={onBack}
      right={
        <>
          <Button variant="ghost" className="chat-send-small" onClick={() => setDetails(true)}>
            Details
          </Button>
          <Button variant="ghost" className="chat-send-small" onClick={() => setTiming(true)}>
            Disappearing messages
          </Button>
          <Button variant="ghost" className="chat-send-small" onClick={() => setDeleting(true)}>
            Delete chat
          </Button>
        </>
      }
    >
      <p className="chat-muted">
        End-to-end encrypted{hours > 0 ? ` · ⏱ ${timerShortLabel(hours)}` : ''}
      </p>
      {noKeys ? (
        <p className="chat-notice">
          {name} hasn't set up Chats on a device yet. Send anyway — they've been notified, and
          everything you write here is delivered the moment they open Chats.
        </p>
      ) : null}
      <ChatThread
        userId={userId}
        messages={list}
        loading={messages.isPending}
        entries={timeline}
        opened={opened}
        held={(m) => noKeys && m.senderId !== userId}
        emptyText="No messages yet — everything you send is end-to-end encrypted."
        placeholder="Message…"
        status={status.data}
        actions={actions}
      />
      <FormError message={error} />
      {timing ? (
        <DisappearingSheet
          conversation={{ id: row.id, peerName: peer.fullName }}
          onClose={() => setTiming(false)}
        />
      ) : null}
      {details ? (
        <Sheet title="Security keys" onClose={() => setDetails(false)}>
          <p>
            Compare these with {name} in person: if the codes on both phones match, nobody else can
            read your chat.
          </p>
          <h3>{peer.fullName}</h3>
          {(peerKeys ?? []).length === 0 ? <p className="chat-muted">No key yet.</p> : null}
          <ul className="chat-rows">
            {(peerKeys ?? []).map((k) => (
              <li key={k.fingerprint}>
                <code>{groupedFingerprint(k.fingerprint)}</code>
                {k.retiredAt ? <span className="chat-muted"> (retired)</span> : null}
              </li>
            ))}
          </ul>
          <h3>You (this computer)</h3>
          <code>{groupedFingerprint(keys.ring[0].fingerprint)}</code>
        </Sheet>
      ) : null}
      {deleting ? (
        <Sheet title="Delete this chat?" onClose={() => setDeleting(false)}>
          <p>
            This removes the conversation and its files for you and frees{' '}
            {megabytes(row.bytesUsed ?? 0)} MB of your chat storage. The other side keeps their copy
            until they delete it too.
          </p>
          <FormError message={error} />
          <Button
            variant="danger"
            busy={deleteBusy}
            busyText="Deleting…"
            onClick={() => void deleteChat()}
          >
            Delete chat &amp; free space
          </Button>
        </Sheet>
      ) : null}
    </Screen>
  );
}

/** "ab12 cd34 …": easier to read aloud. */
export function groupedFingerprint(fp: string): string {
  return fp.match(/.{1,4}/g)?.join(' ') ?? fp;
}

/**
 * The messages with a marker where the peer published a new key after the chat began: the
 * platform hands out every public key, so a new one is worth a look at its fingerprint.
 */
export function withKeyChanges(
  messages: readonly DirectMessage[],
  peerKeys: readonly PublishedKey[],
  peerName: string,
): TimelineEntry<DirectMessage>[] {
  const entries: TimelineEntry<DirectMessage>[] = messages.map((message) => ({
    kind: 'message',
    message,
  }));
  if (messages.length === 0) return entries;
  const start = messages[0].createdAt;
  const changes = peerKeys
    .filter((k) => typeof k.createdAt === 'string' && k.createdAt > start)
    .map((k) => k.createdAt as string);
  for (const at of [...changes].sort().reverse()) {
    const index = entries.findIndex((e) => e.kind === 'message' && e.message.createdAt > at);
    const marker: TimelineEntry<DirectMessage> = {
      kind: 'marker',
      key: `key-${at}`,
      text: `${peerName}'s security key changed`,
    };
    if (index < 0) entries.push(marker);
    else entries.splice(index, 0, marker);
  }
  return entries;
}
