import { Icon } from '../widgets/icon';
import { formatMoney, messageTime, type OutletLabeller } from './chat-labels';
import { useHoldToAct } from './hold-to-act';
import { parseProductCard, type ProductCard } from './product-card';
import type { TeamConversation, TeamMessage } from './team-chat-api';
import { deletedText, isOwnMessage, quoteName, quotedText, senderLine } from './team-chat-rules';

export interface MessageBubbleProps {
  message: TeamMessage;
  conversation: TeamConversation;
  viewerId: string | null;
  outletLabel: string;
  labelOf: OutletLabeller;
  /** The message this one replies to; undefined when it is not loaded. */
  quoted: TeamMessage | undefined;
  onQuoteClick: (id: string) => void;
  /** Opens the message's actions; null when it has none. */
  onActions: (() => void) | null;
  onAddProduct?: (card: ProductCard) => void;
  added: boolean;
}

function QuoteBlock({
  message,
  quoted,
  onClick,
}: {
  message: TeamMessage;
  quoted: TeamMessage | undefined;
  onClick: (id: string) => void;
}) {
  const text = quotedText(quoted);
  return (
    <button
      type="button"
      className="tw-quote"
      onClick={() => message.replyToId && onClick(message.replyToId)}
    >
      <span className="tw-quote-name">{quoteName(quoted)}</span>
      <span className="tw-quote-text">
        {text.kind === 'text' ? text.text : null}
        {text.kind === 'deleted' ? 'Deleted message' : null}
        {text.kind === 'unavailable' ? 'Message unavailable' : null}
        {text.kind === 'product' ? (
          <>
            <Icon name="parcel" decorative /> Product
          </>
        ) : null}
      </span>
    </button>
  );
}

function ProductBody({
  card,
  labelOf,
  onAdd,
  added,
}: {
  card: ProductCard;
  labelOf: OutletLabeller;
  onAdd?: (card: ProductCard) => void;
  added: boolean;
}) {
  return (
    <div className="tw-product">
      <span className="tw-product-name">
        <Icon name="parcel" decorative /> {card.name}
      </span>
      <span className="tw-product-price">{formatMoney(card.price)}</span>
      <span className="tw-product-from">
        from {labelOf({ name: card.kioskName, outletCategory: card.outletCategory })}
      </span>
      {onAdd ? (
        added ? (
          <button type="button" className="tw-product-add" disabled>
            <Icon name="check" decorative /> Added to cart
          </button>
        ) : (
          <button type="button" className="tw-product-add" onClick={() => onAdd(card)}>
            <Icon name="cart" decorative /> Add to cart &amp; order
          </button>
        )
      ) : null}
    </div>
  );
}

/** One message of a team-chat thread: a system line, or a bubble with its quote and footer. */
export function MessageBubble({
  message,
  conversation,
  viewerId,
  outletLabel,
  labelOf,
  quoted,
  onQuoteClick,
  onActions,
  onAddProduct,
  added,
}: MessageBubbleProps) {
  const hold = useHoldToAct(onActions);

  if (message.kind === 'system') {
    return (
      <li className="tw-message-system" data-message-id={message.id}>
        <em>{message.body}</em>
      </li>
    );
  }

  const own = isOwnMessage(message, viewerId);
  const line = senderLine(message, conversation, viewerId, outletLabel);
  const deleted = Boolean(message.deletedAt);
  const card = !deleted && message.kind === 'product' ? parseProductCard(message.body) : null;

  return (
    <li className={own ? 'tw-message tw-message-own' : 'tw-message'} data-message-id={message.id}>
      {line ? <span className="tw-message-sender">{line}</span> : null}
      <div
        className="tw-bubble"
        data-testid="message-bubble"
        // Focusable when it has actions, so the keyboard's context-menu key reaches them too.
        tabIndex={onActions ? 0 : undefined}
        aria-haspopup={onActions ? 'dialog' : undefined}
        {...hold}
      >
        {message.replyToId && !deleted ? (
          <QuoteBlock message={message} quoted={quoted} onClick={onQuoteClick} />
        ) : null}
        {deleted ? (
          <span className="tw-message-deleted">
            <Icon name="banned" decorative /> {deletedText(message, viewerId)}
          </span>
        ) : card ? (
          <ProductBody card={card} labelOf={labelOf} onAdd={onAddProduct} added={added} />
        ) : (
          <span className="tw-message-text">{message.body}</span>
        )}
        <span className="tw-message-foot">
          {message.editedAt && !deleted ? <span className="tw-message-edited">edited</span> : null}
          <time dateTime={message.createdAt}>{messageTime(message.createdAt)}</time>
        </span>
      </div>
    </li>
  );
}
