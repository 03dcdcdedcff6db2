import { useEffect, useRef, useState, type FormEvent, type KeyboardEvent } from 'react';
import { ApiError, errorMessage } from '../api/api-error';
import { useApiClient } from '../api/api-context';
import { useSession } from '../session/session-context';
import { useBackAction } from '../startup/back-actions';
import { Avatar } from '../widgets/avatar';
import { Button } from '../widgets/button';
import { EmptyText } from '../widgets/empty-text';
import { Icon } from '../widgets/icon';
import { Sheet } from '../widgets/sheet';
import { Spinner } from '../widgets/spinner';
import { useOutletLabel } from './chat-labels';
import { MessageBubble } from './message-bubble';
import { ProductPicker } from './product-picker';
import { productCardBody, type ProductCard } from './product-card';
import {
  markConversationRead,
  teamChatKeys,
  useTeamConversation,
  useTeamMessageActions,
  useTeamMessages,
  type InventoryProduct,
  type TeamConversation,
  type TeamMessage,
} from './team-chat-api';
import {
  emptyThreadText,
  isCustomerSide,
  isSupport,
  messageActions,
  quotedText,
  replyTargetName,
  sendButtonGlyph,
  threadNotice,
  threadSubtitle,
  threadTitle,
} from './team-chat-rules';
import { useQueryClient } from '@tanstack/react-query';
import './notifications.css';

export interface TeamChatThreadProps {
  conversation: TeamConversation;
  onBack: () => void;
  /** Customer side: puts a product sent by the team into the cart. */
  onAddProduct?: (card: ProductCard) => void;
  /** Opens a fresh conversation when this one turns out to be closed. */
  onRestart?: () => void | Promise<void>;
}

/** A plain (not end-to-end encrypted) chat with support or an outlet's team, from either side. */
export function TeamChatThread(props: TeamChatThreadProps) {
  const { profile } = useSession();
  return <TeamChatThreadView {...props} viewerId={profile?.id ?? null} />;
}

export function TeamChatThreadView({
  conversation: passed,
  onBack,
  onAddProduct,
  onRestart,
  viewerId,
}: TeamChatThreadProps & { viewerId: string | null }) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const conversation = useTeamConversation(passed);
  const messagesQuery = useTeamMessages(passed.id);
  const messages = messagesQuery.data ?? [];
  const actions = useTeamMessageActions(passed.id);
  const labelOf = useOutletLabel();
  const outletLabel = labelOf(conversation.kiosk);
  const customerSide = isCustomerSide(conversation);
  const title = threadTitle(conversation, outletLabel);

  useBackAction(onBack, title);

  const [text, setText] = useState('');
  const [replyTo, setReplyTo] = useState<TeamMessage | null>(null);
  const [editing, setEditing] = useState<TeamMessage | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [closed, setClosed] = useState(false);
  const [sending, setSending] = useState(false);
  const [restarting, setRestarting] = useState(false);
  const [actionFor, setActionFor] = useState<TeamMessage | null>(null);
  const [picking, setPicking] = useState(false);
  const [added, setAdded] = useState<ReadonlySet<string>>(() => new Set());
  const field = useRef<HTMLTextAreaElement>(null);
  const end = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLOListElement>(null);

  const count = messages.length;
  useEffect(() => {
    if (count === 0) return;
    markConversationRead(api, passed.id).then(
      () => {
        void queryClient.invalidateQueries({ queryKey: teamChatKeys.mine });
        void queryClient.invalidateQueries({ queryKey: teamChatKeys.kioskConversations });
      },
      () => {},
    );
    end.current?.scrollIntoView?.({ block: 'end' });
  }, [api, queryClient, passed.id, count]);

  const byId = new Map(messages.map((message) => [message.id, message]));

  const fail = (failure: unknown) => {
    setError(errorMessage(failure));
    if (failure instanceof ApiError && failure.status === 409 && onRestart) setClosed(true);
  };

  const submit = async () => {
    const body = text.trim();
    if (!body || sending) return;
    setText('');
    setSending(true);
    setError(null);
    try {
      if (editing) {
        await actions.edit(editing.id, body);
        setEditing(null);
      } else {
        await actions.send({ body, kind: 'text', replyToId: replyTo?.id });
        setReplyTo(null);
      }
    } catch (failure) {
      // The words typed are given back rather than lost with the failed request.
      setText((current) => (current === '' ? body : current));
      fail(failure);
    } finally {
      setSending(false);
    }
  };

  const sendProduct = async (product: InventoryProduct) => {
    setPicking(false);
    const kiosk = conversation.kiosk;
    if (!kiosk) return;
    setSending(true);
    setError(null);
    try {
      await actions.send({
        kind: 'product',
        body: productCardBody(product, {
          id: kiosk.id,
          name: kiosk.name ?? '',
          outletCategory: kiosk.outletCategory ?? null,
        }),
      });
    } catch (failure) {
      fail(failure);
    } finally {
      setSending(false);
    }
  };

  const remove = async (message: TeamMessage) => {
    setActionFor(null);
    setError(null);
    try {
      await actions.remove(message.id);
    } catch (failure) {
      fail(failure);
    }
  };

  const restart = async () => {
    if (!onRestart) return;
    setError(null);
    setRestarting(true);
    try {
      await onRestart();
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setRestarting(false);
    }
  };

  const scrollTo = (id: string) => {
    list.current
      ?.querySelector(`[data-message-id="${CSS.escape(id)}"]`)
      ?.scrollIntoView?.({ block: 'center' });
  };

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Enter' && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      void submit();
    }
  };

  const notice = threadNotice(conversation);
  const sheetActions = actionFor ? messageActions(actionFor, viewerId) : null;
  const canPickProduct =
    !customerSide && conversation.kind === 'shop' && Boolean(conversation.kiosk);
  const replyQuote = replyTo ? quotedText(replyTo) : null;

  return (
    <div className="tw-thread">
      <header className="tw-thread-head">
        {customerSide ? (
          <span className="tw-thread-avatar">
            <Icon name={isSupport(conversation) ? 'support' : 'outlet'} decorative />
          </span>
        ) : (
          <Avatar src={conversation.customer?.avatarUrl} name={conversation.customer?.fullName} />
        )}
        <span className="tw-thread-names">
          <span className="tw-thread-title">{title}</span>
          <span className="tw-thread-subtitle">{threadSubtitle(conversation)}</span>
        </span>
      </header>

      <p className={`tw-thread-notice tw-thread-notice-${notice.icon}`}>
        <Icon name={notice.icon} decorative /> {notice.text}
      </p>

      <div className="tw-thread-messages">
        {messagesQuery.isPending ? (
          <Spinner />
        ) : count === 0 ? (
          <EmptyText>{emptyThreadText(conversation)}</EmptyText>
        ) : (
          <ol ref={list} className="tw-thread-list">
            {messages.map((message) => (
              <MessageBubble
                key={message.id}
                message={message}
                conversation={conversation}
                viewerId={viewerId}
                outletLabel={outletLabel}
                labelOf={labelOf}
                quoted={message.replyToId ? byId.get(message.replyToId) : undefined}
                onQuoteClick={scrollTo}
                onActions={messageActions(message, viewerId) ? () => setActionFor(message) : null}
                added={added.has(message.id)}
                onAddProduct={
                  customerSide && onAddProduct && message.fromTeam
                    ? (card) => {
                        onAddProduct(card);
                        setAdded((previous) => new Set(previous).add(message.id));
                      }
                    : undefined
                }
              />
            ))}
          </ol>
        )}
        <div ref={end} />
      </div>

      <div className="tw-composer">
        {error ? (
          <p className="tw-error" role="alert">
            {error}
          </p>
        ) : null}
        {closed ? (
          <Button busy={restarting} onClick={() => void restart()}>
            Start a new chat
          </Button>
        ) : (
          <>
            {replyTo && replyQuote ? (
              <div className="tw-composer-context">
                <Icon name="undo" decorative />
                <span className="tw-composer-context-text">
                  {' Replying to '}
                  <strong>{replyTargetName(replyTo)}</strong>{' '}
                  {replyQuote.kind === 'product' ? (
                    <>
                      <Icon name="parcel" decorative /> Product
                    </>
                  ) : replyQuote.kind === 'text' ? (
                    <span className="tw-composer-quote">{replyQuote.text}</span>
                  ) : null}
                </span>
                <button
                  type="button"
                  className="tw-composer-cancel"
                  aria-label="Cancel reply"
                  onClick={() => setReplyTo(null)}
                >
                  ×
                </button>
              </div>
            ) : null}
            {editing ? (
              <div className="tw-composer-context">
                <Icon name="edit" decorative />
                <span className="tw-composer-context-text"> Editing your message</span>
                <button
                  type="button"
                  className="tw-link"
                  onClick={() => {
                    setEditing(null);
                    setText('');
                  }}
                >
                  cancel
                </button>
              </div>
            ) : null}
            <form
              className="tw-composer-row"
              onSubmit={(event: FormEvent) => {
                event.preventDefault();
                void submit();
              }}
            >
              {canPickProduct ? (
                <button
                  type="button"
                  className="tw-composer-product"
                  title="Send a product from your inventory"
                  aria-label="Send a product from your inventory"
                  disabled={sending}
                  onClick={() => setPicking(true)}
                >
                  <Icon name="parcel" decorative />
                </button>
              ) : null}
              <textarea
                ref={field}
                className="tw-composer-field"
                rows={1}
                value={text}
                placeholder="Message…"
                aria-label="Message"
                onChange={(event) => setText(event.target.value)}
                onKeyDown={onKeyDown}
              />
              <button
                type="submit"
                className="tw-composer-send"
                aria-label={editing ? 'Save' : 'Send'}
                disabled={sending || text.trim() === ''}
              >
                {sendButtonGlyph(sending, editing !== null)}
              </button>
            </form>
          </>
        )}
      </div>

      <Sheet
        open={actionFor !== null && sheetActions !== null}
        title="Message"
        onClose={() => setActionFor(null)}
      >
        {actionFor && sheetActions ? (
          <div className="tw-message-actions">
            <Button
              variant="ghost"
              icon="undo"
              onClick={() => {
                setReplyTo(actionFor);
                setEditing(null);
                setActionFor(null);
                field.current?.focus();
              }}
            >
              {' Reply'}
            </Button>
            {sheetActions.edit ? (
              <Button
                variant="ghost"
                icon="edit"
                onClick={() => {
                  setEditing(actionFor);
                  setReplyTo(null);
                  setText(actionFor.body);
                  setActionFor(null);
                  field.current?.focus();
                }}
              >
                {' Edit message'}
              </Button>
            ) : null}
            {sheetActions.remove ? (
              <>
                <Button variant="danger" icon="trash" onClick={() => void remove(actionFor)}>
                  {' Delete for everyone'}
                </Button>
                <p className="tw-hint">Everyone in this thread sees that a message was deleted.</p>
              </>
            ) : null}
          </div>
        ) : null}
      </Sheet>

      {canPickProduct ? (
        <ProductPicker
          open={picking}
          onClose={() => setPicking(false)}
          onPick={(product) => void sendProduct(product)}
        />
      ) : null}
    </div>
  );
}
