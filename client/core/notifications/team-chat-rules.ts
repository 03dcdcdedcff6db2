import { parseProductCard } from './product-card';
import type { TeamConversation, TeamMessage } from './team-chat-api';

export function isCustomerSide(conversation: TeamConversation): boolean {
  return conversation.side === 'customer';
}

export function isSupport(conversation: TeamConversation): boolean {
  return conversation.kind === 'support';
}

/** `outletLabel` is the conversation's outlet as the shared outlet label writes it. */
export function threadTitle(conversation: TeamConversation, outletLabel: string): string {
  if (isCustomerSide(conversation))
    return isSupport(conversation) ? 'Tawindo Support' : outletLabel;
  return conversation.customer?.fullName?.trim() || 'Customer';
}

export function threadSubtitle(conversation: TeamConversation): string {
  const handler = conversation.handler?.name?.trim() || '';
  if (isCustomerSide(conversation)) {
    const handle = conversation.teamHandle?.trim() || 'tawindo';
    return handler ? `@${handle} · with ${handler}` : `@${handle}`;
  }
  const username = conversation.customer?.username?.trim() || '';
  if (username) return handler ? `@${username} · ${handler} is handling` : `@${username}`;
  return handler ? `${handler} is handling` : 'Customer';
}

export const SUPPORT_NOTICE =
  "You're chatting with the official Tawindo support team. This chat is visible to Tawindo support staff — the name on each reply tells you who's helping you.";

export function threadNotice(conversation: TeamConversation): {
  icon: 'chat' | 'warning';
  text: string;
} {
  if (isSupport(conversation)) return { icon: 'chat', text: SUPPORT_NOTICE };
  const who = isCustomerSide(conversation) ? ' — replies show who answered' : '';
  return {
    icon: 'warning',
    text: `Outlet chats are visible to the whole outlet team${who}. Transactions arranged outside Tawindo are at both parties' own risk; pay only through the platform.`,
  };
}

export function emptyThreadText(conversation: TeamConversation): string {
  return isSupport(conversation)
    ? 'Tell us what you need help with — an admin will reply here.'
    : 'No messages yet.';
}

export function isOwnMessage(message: TeamMessage, viewerId: string | null | undefined): boolean {
  return Boolean(viewerId) && message.senderUserId === viewerId;
}

/** The line above a staff bubble that is not the viewer's; null when none is shown. */
export function senderLine(
  message: TeamMessage,
  conversation: TeamConversation,
  viewerId: string | null | undefined,
  outletLabel: string,
): string | null {
  if (!message.fromTeam || isOwnMessage(message, viewerId)) return null;
  const name = message.senderName?.trim() || 'Team';
  if (!isCustomerSide(conversation)) return name;
  const from = isSupport(conversation) || !conversation.kiosk ? 'Tawindo' : outletLabel;
  return `${name} · ${from}`;
}

/** What a quote of `quoted` says; `quoted` is undefined when that message is not loaded. */
export type QuotedText =
  | { kind: 'text'; text: string }
  | { kind: 'product' }
  | { kind: 'deleted' }
  | { kind: 'unavailable' };

export function quotedText(quoted: TeamMessage | undefined): QuotedText {
  if (!quoted) return { kind: 'unavailable' };
  if (quoted.deletedAt) return { kind: 'deleted' };
  if (quoted.kind === 'product' && parseProductCard(quoted.body)) return { kind: 'product' };
  return { kind: 'text', text: quoted.body };
}

/** The name on a quote block in a bubble. */
export function quoteName(quoted: TeamMessage | undefined): string {
  return quoted?.senderName?.trim() || (quoted?.fromTeam ? 'Team' : 'Reply');
}

/** The name in the composer's "Replying to" line. */
export function replyTargetName(message: TeamMessage): string {
  return message.senderName?.trim() || (message.fromTeam ? 'the team' : 'them');
}

export function deletedText(message: TeamMessage, viewerId: string | null | undefined): string {
  return isOwnMessage(message, viewerId) ? 'You deleted this message' : 'This message was deleted';
}

/** Which actions the message sheet offers; null when the message has none. */
export function messageActions(
  message: TeamMessage,
  viewerId: string | null | undefined,
): { reply: true; edit: boolean; remove: boolean } | null {
  if (message.kind === 'system' || message.deletedAt) return null;
  const own = isOwnMessage(message, viewerId);
  return { reply: true, edit: own && message.kind === 'text', remove: own };
}

export function sendButtonGlyph(sending: boolean, editing: boolean): string {
  if (sending) return '…';
  return editing ? '✓' : '➤';
}
