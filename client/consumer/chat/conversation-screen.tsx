import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import type { ChatContext, DirectMessage } from '../../core/chat/chat-context';
import type { ChatKeys } from '../../core/chat/chat-keys';
import type { PublishedKey } from '../../core/chat/chat-crypto';
import { formatDate, formatTime } from '../../core/formats/date-time';
import { saveFile } from '../../core/payments/file-saving';
import { FormError } from '../../core/session/form-parts';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { Screen } from '../../core/widgets/screen';
import { Sheet } from '../../core/widgets/sheet';
import { TextInput } from '../../core/widgets/text-input';
import { useCart } from '../cart/cart-context';
import { lineFromProductCard } from '../cart/cart-rules';
import { chatApi, chatKeys, OPEN_CHAT_POLL_MS, type ConversationRow } from './chat-api';
import {
  asPayload,
  fileRefusal,
  firstName,
  isBlockedName,
  listPreview,
  megabytes,
  safeFileName,
  timerShortLabel,
  type ChatPayload,
} from './chat-rules';
import {
  contextFor,
  editDirect,
  openMedia,
  peerKeysOf,
  redeliverPass,
  sendDirect,
} from './chat-send';
import { SharedItemCard } from './share-into-chats';

interface OpenedMessage {
  payload: ChatPayload | null;
  key: CryptoKey | null;
}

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

/** Opens each message once per content; a failure gives a locked message. */
function useOpenedMessages(context: ChatContext | null, messages: readonly DirectMessage[]) {
  const cache = useRef(new Map<string, OpenedMessage>());
  const [, setVersion] = useState(0);
  useEffect(() => {
    if (!context) return;
    let live = true;
    void (async () => {
      let changed = false;
      for (const m of messages) {
        const id = `${m.id}|${m.ciphertext}`;
        if (cache.current.has(id) || m.deletedAt) continue;
        const opened = await context.open(m);
        cache.current.set(id, { payload: asPayload(opened?.payload), key: opened?.key ?? null });
        changed = true;
      }
      if (live && changed) setVersion((v) => v + 1);
    })();
    return () => {
      live = false;
    };
  }, [context, messages]);
  return (m: DirectMessage) => cache.current.get(`${m.id}|${m.ciphertext}`);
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
  const opened = useOpenedMessages(context, list);
  const [text, setText] = useState('');
  const [error, setError] = useState('');
  const [sending, setSending] = useState(false);
  const [progress, setProgress] = useState<number | null>(null);
  const [editing, setEditing] = useState<DirectMessage | null>(null);
  const [replyTo, setReplyTo] = useState<DirectMessage | null>(null);
  const [acting, setActing] = useState<DirectMessage | null>(null);
  const [details, setDetails] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);
  const passRunning = useRef(false);
  const bottom = useRef<HTMLDivElement>(null);

  const reload = () => {
    void queryClient.invalidateQueries({ queryKey: chatKeys.messages(row.id) });
    void queryClient.invalidateQueries({ queryKey: chatKeys.status });
  };

  // Read marks and scrolling follow the number of messages.
  const count = list.length;
  useEffect(() => {
    if (count === 0) return;
    chatApi.markRead(api, row.id).catch(() => {});
    bottom.current?.scrollIntoView?.({ block: 'end' });
  }, [api, row.id, count]);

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

  const send = async () => {
    const trimmed = text.trim();
    if (!trimmed || !context) return;
    setSending(true);
    setError('');
    try {
      if (editing) {
        await editDirect(api, context, row.id, editing.id, { t: 'text', text: trimmed });
        setEditing(null);
      } else {
        await sendDirect(
          api,
          context,
          row.id,
          { t: 'text', text: trimmed },
          { replyToId: replyTo?.id },
        );
        setReplyTo(null);
      }
      setText('');
      reload();
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setSending(false);
    }
  };

  const sendFile = async (file: File) => {
    if (!context) return;
    const refusal = fileRefusal(file, status.data);
    if (refusal) return setError(refusal);
    setSending(true);
    setError('');
    setProgress(0);
    try {
      const bytes = new Uint8Array(await file.arrayBuffer());
      await sendDirect(
        api,
        context,
        row.id,
        { bytes, name: file.name, mime: file.type },
        { onProgress: setProgress },
      );
      reload();
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setSending(false);
      setProgress(null);
    }
  };

  const deleteChat = async () => {
    setDeleting(true);
    try {
      await chatApi.deleteConversation(api, row.id);
      await queryClient.invalidateQueries({ queryKey: chatKeys.conversations });
      await queryClient.invalidateQueries({ queryKey: chatKeys.status });
      onBack();
    } catch (failure) {
      setError(errorMessage(failure));
      setDeleting(false);
    }
  };

  const noKeys = peerKeys !== undefined && peerKeys.length === 0;
  const hours = timer.data?.effectiveHours ?? 0;
  const name = firstName(peer.fullName);
  const byId = new Map(list.map((m) => [m.id, m]));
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
      <ol className="chat-messages" aria-label="Messages">
        {list.length === 0 && !messages.isPending ? (
          <li>
            <EmptyText>No messages yet — everything you send is end-to-end encrypted.</EmptyText>
          </li>
        ) : null}
        {timeline.map((entry) =>
          entry.kind === 'marker' ? (
            <li key={entry.key} className="chat-marker">
              {entry.text}
            </li>
          ) : (
            <MessageBubble
              key={entry.message.id}
              message={entry.message}
              mine={entry.message.senderId === userId}
              opened={opened(entry.message)}
              peerHasKeys={!noKeys}
              quoted={entry.message.replyToId ? byId.get(entry.message.replyToId) : undefined}
              quotedOpened={(m) => opened(m)}
              userId={userId}
              onActions={() => setActing(entry.message)}
            />
          ),
        )}
      </ol>
      <div ref={bottom} />
      <FormError message={error} />
      {replyTo ? (
        <div className="chat-reply">
          <span>Replying to</span>
          <span className="chat-muted">
            {previewOf(opened(replyTo)?.payload ?? null, !!replyTo.deletedAt)}
          </span>
          <button type="button" aria-label="Cancel reply" onClick={() => setReplyTo(null)}>
            ×
          </button>
        </div>
      ) : null}
      {editing ? (
        <div className="chat-reply">
          <span>Editing your message</span>
          <button
            type="button"
            onClick={() => {
              setEditing(null);
              setText('');
            }}
          >
            cancel
          </button>
        </div>
      ) : null}
      <div className="chat-composer">
        <button
          type="button"
          className="chat-attach"
          title={`Attach (up to ${status.data?.mediaMaxMb ?? 10} MB)`}
          aria-label={`Attach (up to ${status.data?.mediaMaxMb ?? 10} MB)`}
          disabled={sending || !!editing || !context}
          onClick={() => fileInput.current?.click()}
        >
          📎
        </button>
        <input
          ref={fileInput}
          type="file"
          hidden
          aria-hidden
          onChange={(e) => {
            const file = e.target.files?.[0];
            e.target.value = '';
            if (file) void sendFile(file);
          }}
        />
        <TextInput
          aria-label="Message"
          placeholder={editing ? 'Edit your message…' : 'Message…'}
          value={text}
          onChange={(e) => setText(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') void send();
          }}
        />
        <button
          type="button"
          className="chat-send"
          aria-label={editing ? 'Save' : 'Send'}
          disabled={sending || !context}
          onClick={() => void send()}
        >
          {progress !== null
            ? progress > 0
              ? `${Math.round(progress * 100)}%`
              : '…'
            : editing
              ? '✓'
              : '➤'}
        </button>
      </div>
      {acting ? (
        <MessageActions
          message={acting}
          mine={acting.senderId === userId}
          payload={opened(acting)?.payload ?? null}
          onClose={() => setActing(null)}
          onReply={() => setReplyTo(acting)}
          onEdit={(current) => {
            setEditing(acting);
            setText(current);
          }}
          onDelete={async (scope) => {
            await chatApi.deleteMessage(api, row.id, acting.id, scope);
            reload();
          }}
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
          <Button variant="danger" busyText="Deleting…" onClick={() => void deleteChat()}>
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

type TimelineEntry =
  { kind: 'message'; message: DirectMessage } | { kind: 'marker'; key: string; text: string };

/**
 * The messages with a marker where the peer published a new key after the chat began: the
 * platform hands out every public key, so a new one is worth a look at its fingerprint.
 */
export function withKeyChanges(
  messages: readonly DirectMessage[],
  peerKeys: readonly PublishedKey[],
  peerName: string,
): TimelineEntry[] {
  const entries: TimelineEntry[] = messages.map((message) => ({ kind: 'message', message }));
  if (messages.length === 0) return entries;
  const start = messages[0].createdAt;
  const changes = peerKeys
    .filter((k) => typeof k.createdAt === 'string' && k.createdAt > start)
    .map((k) => k.createdAt as string);
  for (const at of [...changes].sort().reverse()) {
    const index = entries.findIndex((e) => e.kind === 'message' && e.message.createdAt > at);
    const marker: TimelineEntry = {
      kind: 'marker',
      key: `key-${at}`,
      text: `${peerName}'s security key changed`,
    };
    if (index < 0) entries.push(marker);
    else entries.splice(index, 0, marker);
  }
  return entries;
}

function previewOf(payload: ChatPayload | null, deleted: boolean): string {
  if (deleted) return 'Deleted message';
  if (!payload) return 'Message unavailable';
  if (payload.t === 'experience') return `${payload.kind === 'stay' ? '🏨' : '🎟'} ${payload.name}`;
  return listPreview(payload);
}

function MessageBubble({
  message,
  mine,
  opened,
  peerHasKeys,
  quoted,
  quotedOpened,
  userId,
  onActions,
}: {
  message: DirectMessage;
  mine: boolean;
  opened: OpenedMessage | undefined;
  peerHasKeys: boolean;
  quoted?: DirectMessage;
  quotedOpened: (m: DirectMessage) => OpenedMessage | undefined;
  userId: string;
  onActions: () => void;
}) {
  let content: ReactNode;
  if (message.deletedAt) {
    content = <em>{mine ? 'You deleted this message' : 'This message was deleted'}</em>;
  } else if (!opened || (!mine && !peerHasKeys && !opened.payload)) {
    content = '…';
  } else if (!opened.payload) {
    content = <em>Sent before you added this device — open it on the device that received it</em>;
  } else {
    content = <PayloadView payload={opened.payload} cryptoKey={opened.key} mine={mine} />;
  }
  return (
    <li
      className={mine ? 'chat-bubble chat-mine' : 'chat-bubble'}
      onContextMenu={(e) => {
        if (message.deletedAt) return;
        e.preventDefault();
        onActions();
      }}
    >
      {quoted || message.replyToId ? (
        <div className="chat-quote">
          <strong>{quoted?.senderId === userId ? 'You' : 'Reply'}</strong>{' '}
          {quoted
            ? previewOf(quotedOpened(quoted)?.payload ?? null, !!quoted.deletedAt)
            : 'Message unavailable'}
        </div>
      ) : null}
      <div>{content}</div>
      <div className="chat-footer">
        {mine && message.awaitingPeerKey ? <span>waiting to deliver</span> : null}
        {message.expiresAt ? (
          <span title={`Disappears ${formatDate(message.expiresAt)}`}>⏱</span>
        ) : null}
        {message.editedAt ? <span>edited</span> : null}
        <span>{formatTime(message.createdAt)}</span>
        {!message.deletedAt ? (
          <button
            type="button"
            className="chat-more"
            aria-label="Message actions"
            onClick={onActions}
          >
            ⋯
          </button>
        ) : null}
      </div>
    </li>
  );
}

/** The content of an opened message (direct or group). */
export function PayloadView({
  payload,
  cryptoKey,
  mine,
}: {
  payload: ChatPayload;
  cryptoKey: CryptoKey | null;
  mine: boolean;
}) {
  const api = useApiClient();
  const cart = useCart();
  const [added, setAdded] = useState(false);
  const [busy, setBusy] = useState(false);
  const [note, setNote] = useState('');
  if (payload.t === 'text') return <span className="chat-text">{payload.text}</span>;
  if (payload.t === 'product' || payload.t === 'experience') {
    const { t: _kind, ...item } = payload;
    return (
      <div>
        <SharedItemCard item={item} />
        {payload.t === 'product' && !mine ? (
          <Button
            variant="ghost"
            className="chat-send-small"
            disabled={added}
            onClick={() => {
              // The peer's price and outlet are only what they saw; checkout prices the line.
              cart.add(
                lineFromProductCard({
                  productId: payload.productId,
                  name: payload.name,
                  price: payload.price,
                  imageUrl: payload.imageUrl ?? null,
                  kioskId: payload.kioskId,
                  kioskName: payload.kioskName,
                  outletCategory: payload.outletCategory ?? null,
                }),
              );
              setAdded(true);
            }}
          >
            {added ? 'Added' : 'Add to cart'}
          </Button>
        ) : null}
      </div>
    );
  }
  const download = async () => {
    if (!cryptoKey) return;
    // Whatever the sender's client allowed, executables are never saved from a chat.
    if (isBlockedName(payload.name)) {
      setNote('Executable files are not allowed.');
      return;
    }
    setBusy(true);
    setNote('');
    try {
      const bytes = await openMedia(api, cryptoKey, payload);
      if (!bytes) {
        setNote('This file could not be opened.');
        return;
      }
      await saveFile(new Blob([bytes], { type: payload.mime }), safeFileName(payload.name));
    } catch (failure) {
      setNote(errorMessage(failure));
    } finally {
      setBusy(false);
    }
  };
  return (
    <button type="button" className="chat-file" onClick={() => void download()} disabled={busy}>
      📎 {payload.name}
      <span className="chat-muted">
        {' '}
        {megabytes(payload.size)} MB · {busy ? 'decrypting…' : 'tap to download'}
      </span>
      {note ? <span className="form-error"> {note}</span> : null}
    </button>
  );
}

export function MessageActions({
  message,
  mine,
  payload,
  onClose,
  onReply,
  onEdit,
  onDelete,
}: {
  message: { id: string };
  mine: boolean;
  payload: ChatPayload | null;
  onClose: () => void;
  onReply: () => void;
  onEdit?: (text: string) => void;
  onDelete: (scope: 'me' | 'everyone') => Promise<void>;
}) {
  const [confirm, setConfirm] = useState<'me' | 'everyone' | null>(null);
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  if (confirm) {
    return (
      <Sheet title="Message" onClose={onClose}>
        <p>
          {confirm === 'everyone'
            ? 'This removes the message from both sides of the chat. They will see that a message was deleted.'
            : 'This removes the message from your copy of the chat only — the other side keeps theirs.'}
        </p>
        <FormError message={error} />
        <Button
          variant="danger"
          busy={busy}
          onClick={async () => {
            setBusy(true);
            try {
              await onDelete(confirm);
              onClose();
            } catch (failure) {
              setError(errorMessage(failure));
              setBusy(false);
            }
          }}
        >
          {confirm === 'everyone' ? 'Delete for everyone' : 'Delete for me'}
        </Button>
        <Button variant="ghost" onClick={() => setConfirm(null)}>
          Back
        </Button>
      </Sheet>
    );
  }
  return (
    <Sheet title="Message" onClose={onClose}>
      <Button
        variant="ghost"
        onClick={() => {
          onReply();
          onClose();
        }}
      >
        Reply
      </Button>
      {payload?.t === 'text' ? (
        <Button
          variant="ghost"
          onClick={() => {
            void navigator.clipboard?.writeText(payload.text).catch(() => {});
            onClose();
          }}
        >
          Copy text
        </Button>
      ) : null}
      {mine && payload?.t === 'text' && onEdit ? (
        <Button
          variant="ghost"
          onClick={() => {
            onEdit(payload.text);
            onClose();
          }}
        >
          Edit message
        </Button>
      ) : null}
      <Button variant="ghost" onClick={() => setConfirm('me')}>
        Delete for me
      </Button>
      {mine ? (
        <Button variant="ghost" onClick={() => setConfirm('everyone')}>
          Delete for everyone
        </Button>
      ) : null}
      <span hidden>{message.id}</span>
    </Sheet>
  );
}
