import { useEffect, useRef, useState, type ReactNode } from 'react';
import { errorMessage } from '../../core/api/api-error';
import { formatDate, formatTime } from '../../core/formats/date-time';
import { FormError } from '../../core/session/form-parts';
import { Avatar } from '../../core/widgets/avatar';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { Sheet } from '../../core/widgets/sheet';
import { TextInput } from '../../core/widgets/text-input';
import { AttachSheet } from './attach-sheet';
import type { ChatStatus } from './chat-api';
import { fileRefusal, firstName, quotePreview, type ChatPayload } from './chat-rules';
import type { OutgoingFile } from './chat-send';
import { PayloadView } from './payload-view';

// The message list and composer that a conversation and a group share: what differs between
// them (how a message is opened, sealed, sent and deleted) comes in through `ThreadActions`.

/** What the list needs of a direct or a group message. */
export interface ThreadMessage {
  id: string;
  senderId: string;
  senderName?: string | null;
  senderAvatarUrl?: string | null;
  ciphertext: string;
  replyToId?: string | null;
  createdAt: string;
  editedAt?: string | null;
  deletedAt?: string | null;
  expiresAt?: string | null;
  awaitingPeerKey?: boolean;
}

/** A message opened on this device: its payload (null when locked) and the key that opened it. */
export interface OpenedMessage {
  payload: ChatPayload | null;
  key: CryptoKey | null;
}

export type TimelineEntry<M> =
  { kind: 'message'; message: M } | { kind: 'marker'; key: string; text: string };

export interface ThreadActions<M> {
  /** Sealing is possible (my key, or the group's key, is here). */
  ready: boolean;
  send: (payload: ChatPayload, replyTo: M | null) => Promise<unknown>;
  sendFile: (file: OutgoingFile, onProgress: (fraction: number) => void) => Promise<unknown>;
  edit: (message: M, text: string) => Promise<unknown>;
  remove: (message: M, scope: 'me' | 'everyone') => Promise<unknown>;
  markRead: () => Promise<unknown>;
  /** After a send: the messages and the storage status again. */
  reload: () => void;
}

/**
 * Opens each message once per content (an edit is opened again); undefined until it is opened.
 * A failure gives a locked message.
 */
export function useOpenedMessages<M extends ThreadMessage>(
  open: ((message: M) => Promise<OpenedMessage>) | null,
  messages: readonly M[],
) {
  const cache = useRef(new Map<string, OpenedMessage>());
  const [, setVersion] = useState(0);
  useEffect(() => {
    if (!open) return;
    let live = true;
    void (async () => {
      let changed = false;
      for (const m of messages) {
        const id = `${m.id}|${m.ciphertext}`;
        if (cache.current.has(id) || m.deletedAt) continue;
        cache.current.set(id, await open(m).catch(() => ({ payload: null, key: null })));
        changed = true;
      }
      if (live && changed) setVersion((v) => v + 1);
    })();
    return () => {
      live = false;
    };
  }, [open, messages]);
  return (m: M) => cache.current.get(`${m.id}|${m.ciphertext}`);
}

export const LONG_PRESS_MS = 500;

/**
 * A press held for 500 ms (touch or mouse) runs `onLongPress`; the click that ends such a press
 * is swallowed so it does not also open what was under the finger.
 */
export function useLongPress(onLongPress: () => void, enabled = true) {
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const start = useRef<{ x: number; y: number } | null>(null);
  const fired = useRef(false);
  const cancel = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
    start.current = null;
  };
  useEffect(() => cancel, []);
  if (!enabled) return {};
  return {
    onPointerDown: (e: React.PointerEvent) => {
      if (e.button !== 0) return;
      cancel();
      fired.current = false;
      start.current = { x: e.clientX, y: e.clientY };
      timer.current = setTimeout(() => {
        timer.current = null;
        fired.current = true;
        onLongPress();
      }, LONG_PRESS_MS);
    },
    onPointerMove: (e: React.PointerEvent) => {
      const from = start.current;
      if (from && Math.hypot(e.clientX - from.x, e.clientY - from.y) > 10) cancel();
    },
    onPointerUp: cancel,
    onPointerLeave: cancel,
    onPointerCancel: cancel,
    onClickCapture: (e: React.MouseEvent) => {
      if (!fired.current) return;
      fired.current = false;
      e.preventDefault();
      e.stopPropagation();
    },
  };
}

const bubbleId = (id: string) => `chat-message-${id}`;

/** The list, the composer, the message actions and the attach sheet of one chat. */
export function ChatThread<M extends ThreadMessage>({
  userId,
  messages,
  loading,
  entries,
  opened,
  held,
  showSenders = false,
  emptyText,
  placeholder,
  status,
  actions,
}: {
  userId: string;
  messages: readonly M[];
  loading: boolean;
  /** The messages with markers between them; the messages alone by default. */
  entries?: readonly TimelineEntry<M>[];
  /** Undefined while a message is still being opened. */
  opened: (message: M) => OpenedMessage | undefined;
  /** Messages that show "…" rather than the locked text when they cannot be opened. */
  held?: (message: M) => boolean;
  showSenders?: boolean;
  emptyText: string;
  placeholder: string;
  status: ChatStatus | undefined;
  actions: ThreadActions<M>;
}) {
  const [text, setText] = useState('');
  const [error, setError] = useState('');
  const [sending, setSending] = useState(false);
  const [progress, setProgress] = useState<number | null>(null);
  const [editing, setEditing] = useState<M | null>(null);
  const [replyTo, setReplyTo] = useState<M | null>(null);
  const [acting, setActing] = useState<M | null>(null);
  const [attaching, setAttaching] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);
  const bottom = useRef<HTMLDivElement>(null);
  const markRead = useRef(actions.markRead);
  markRead.current = actions.markRead;

  // Read marks and scrolling follow the number of messages.
  const count = messages.length;
  useEffect(() => {
    if (count === 0) return;
    markRead.current().catch(() => {});
    bottom.current?.scrollIntoView?.({ block: 'end' });
  }, [count]);

  const byId = new Map(messages.map((m) => [m.id, m]));
  const previewOf = (m: M) => quotePreview(opened(m)?.payload ?? null, !!m.deletedAt);

  const run = async (work: () => Promise<unknown>, withProgress = false) => {
    setSending(true);
    setError('');
    if (withProgress) setProgress(0);
    try {
      await work();
      actions.reload();
      return true;
    } catch (failure) {
      setError(errorMessage(failure));
      return false;
    } finally {
      setSending(false);
      setProgress(null);
    }
  };

  const send = async () => {
    const trimmed = text.trim();
    if (!trimmed || !actions.ready) return;
    const sent = await run(async () => {
      if (editing) {
        await actions.edit(editing, trimmed);
        setEditing(null);
      } else {
        await actions.send({ t: 'text', text: trimmed }, replyTo);
        setReplyTo(null);
      }
    });
    if (sent) setText('');
  };

  /** A file from this computer or the drive: checked first, then sealed and uploaded. */
  const sendFile = (
    file: OutgoingFile | (() => Promise<OutgoingFile>),
    size: number,
    name: string,
  ) => {
    if (!actions.ready) return;
    const refusal = fileRefusal({ name, size }, status);
    if (refusal) return setError(refusal);
    void run(async () => {
      const outgoing = typeof file === 'function' ? await file() : file;
      await actions.sendFile(outgoing, setProgress);
    }, true);
  };

  const sendPayload = (payload: ChatPayload) => {
    if (!actions.ready) return;
    void run(async () => {
      await actions.send(payload, replyTo);
      setReplyTo(null);
    });
  };

  const list = entries ?? messages.map((message) => ({ kind: 'message' as const, message }));
  const maxMb = status?.mediaMaxMb ?? 10;

  return (
    <>
      <ol className="chat-messages" aria-label="Messages">
        {messages.length === 0 && !loading ? (
          <li>
            <EmptyText>{emptyText}</EmptyText>
          </li>
        ) : null}
        {list.map((entry) =>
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
              held={held?.(entry.message) ?? false}
              showSender={showSenders}
              quote={
                entry.message.replyToId
                  ? {
                      id: entry.message.replyToId,
                      who: byId.get(entry.message.replyToId)?.senderId === userId ? 'You' : 'Reply',
                      text: byId.has(entry.message.replyToId)
                        ? previewOf(byId.get(entry.message.replyToId) as M)
                        : 'Message unavailable',
                    }
                  : null
              }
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
          <span className="chat-muted">{previewOf(replyTo)}</span>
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
          title={`Attach (up to ${maxMb} MB)`}
          aria-label={`Attach (up to ${maxMb} MB)`}
          disabled={sending || !!editing || !actions.ready}
          onClick={() => setAttaching(true)}
        >
          📎
        </button>
        <input
          ref={fileInput}
          type="file"
          hidden
          aria-hidden
          data-testid="chat-file-input"
          onChange={(e) => {
            const file = e.target.files?.[0];
            e.target.value = '';
            if (!file) return;
            sendFile(
              async () => ({
                bytes: new Uint8Array(await file.arrayBuffer()),
                name: file.name,
                mime: file.type,
              }),
              file.size,
              file.name,
            );
          }}
        />
        <TextInput
          aria-label="Message"
          placeholder={editing ? 'Edit your message…' : placeholder}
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
          disabled={sending || !actions.ready}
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
      {attaching ? (
        <AttachSheet
          onClose={() => setAttaching(false)}
          onUpload={() => fileInput.current?.click()}
          onDriveFile={(file, load) => sendFile(load, file.sizeBytes, file.name)}
          onPayload={sendPayload}
        />
      ) : null}
      {acting ? (
        <MessageActions
          mine={acting.senderId === userId}
          payload={opened(acting)?.payload ?? null}
          onClose={() => setActing(null)}
          onReply={() => setReplyTo(acting)}
          onEdit={(current) => {
            setEditing(acting);
            setText(current);
          }}
          onDelete={async (scope) => {
            await actions.remove(acting, scope);
            actions.reload();
          }}
        />
      ) : null}
    </>
  );
}

function MessageBubble({
  message,
  mine,
  opened,
  held,
  showSender,
  quote,
  onActions,
}: {
  message: ThreadMessage;
  mine: boolean;
  opened: OpenedMessage | undefined;
  held: boolean;
  showSender: boolean;
  quote: { id: string; who: string; text: string } | null;
  onActions: () => void;
}) {
  const deleted = !!message.deletedAt;
  const press = useLongPress(onActions, !deleted);
  let content: ReactNode;
  if (deleted) {
    content = <em>{mine ? 'You deleted this message' : 'This message was deleted'}</em>;
  } else if (!opened || (!opened.payload && held)) {
    content = '…';
  } else if (!opened.payload) {
    content = <em>Sent before you added this device — open it on the device that received it</em>;
  } else {
    content = <PayloadView payload={opened.payload} cryptoKey={opened.key} mine={mine} />;
  }
  return (
    <li
      id={bubbleId(message.id)}
      className={mine ? 'chat-bubble chat-mine' : 'chat-bubble'}
      {...press}
      onContextMenu={(e) => {
        if (deleted) return;
        e.preventDefault();
        onActions();
      }}
    >
      {showSender && !mine ? (
        <span className="chat-sender">
          <Avatar src={message.senderAvatarUrl} name={message.senderName ?? ''} size="small" />
          <strong>{firstName(message.senderName ?? '')}</strong>
        </span>
      ) : null}
      {quote ? (
        <button
          type="button"
          className="chat-quote"
          onClick={() =>
            document.getElementById(bubbleId(quote.id))?.scrollIntoView?.({ block: 'center' })
          }
        >
          <strong>{quote.who}</strong> {quote.text}
        </button>
      ) : null}
      <div>{content}</div>
      <div className="chat-footer">
        {mine && message.awaitingPeerKey ? <span>waiting to deliver</span> : null}
        {message.expiresAt ? (
          <span title={`Disappears ${formatDate(message.expiresAt)}`}>⏱</span>
        ) : null}
        {message.editedAt ? <span>edited</span> : null}
        <span>{formatTime(message.createdAt)}</span>
        {!deleted ? (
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

/** The "Message" sheet: reply, copy, edit and the two deletes (each asked first). */
export function MessageActions({
  mine,
  payload,
  onClose,
  onReply,
  onEdit,
  onDelete,
}: {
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
    </Sheet>
  );
}
