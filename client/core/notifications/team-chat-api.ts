import { useQuery, useQueryClient } from '@tanstack/react-query';
import type { ApiClient } from '../api/api-client';
import { useApiClient } from '../api/api-context';
import { cachedGet, useMutate } from '../api/query';

export interface TeamKiosk {
  id: string;
  name?: string | null;
  outletCategory?: string | null;
  username?: string | null;
}

export interface TeamCustomer {
  fullName?: string | null;
  avatarUrl?: string | null;
  username?: string | null;
}

export interface TeamConversation {
  id: string;
  /** "customer" when the viewer is the customer; anything else is the staff side. */
  side: string;
  kind: string;
  kiosk?: TeamKiosk | null;
  customer?: TeamCustomer | null;
  teamHandle?: string | null;
  handler?: { name?: string | null } | null;
  lastMessage?: { body?: string | null; fromTeam?: boolean; senderName?: string | null } | null;
  lastMessageAt?: string | null;
  unread?: number;
}

export type TeamMessageKind = 'text' | 'product' | 'system';

export interface TeamMessage {
  id: string;
  kind: TeamMessageKind | string;
  body: string;
  senderUserId?: string | null;
  senderName?: string | null;
  fromTeam: boolean;
  replyToId?: string | null;
  editedAt?: string | null;
  deletedAt?: string | null;
  createdAt: string;
}

export const TEAM_THREAD_POLL_MS = 4_000;
export const OUTLET_CHATS_POLL_MS = 15_000;

export const teamChatKeys = {
  all: ['teamchat'] as const,
  view: (id: string) => ['teamchat', 'view', id] as const,
  messages: (id: string) => ['teamchat', 'messages', id] as const,
  mine: ['teamchat', 'mine'] as const,
  kioskConversations: ['teamchat', 'kiosk-conversations'] as const,
};

export const inventoryForChatKey = ['kiosk', 'inventory', 'local', 'teamchat'] as const;

function conversationPath(id: string): string {
  return `/chat/team/conversations/${encodeURIComponent(id)}`;
}

function messagePath(conversationId: string, messageId: string): string {
  return `${conversationPath(conversationId)}/messages/${encodeURIComponent(messageId)}`;
}

/** Opens (or reopens) the viewer's conversation with the support team. */
export function openSupportConversation(api: ApiClient): Promise<TeamConversation> {
  return api.post<TeamConversation>('/chat/team/support');
}

/** Opens (or reopens) the customer's conversation with an outlet's team. */
export function openShopConversation(api: ApiClient, kioskId: string): Promise<TeamConversation> {
  return api.post<TeamConversation>('/chat/team/shop', { kioskId });
}

export function fetchConversation(api: ApiClient, id: string): Promise<TeamConversation> {
  return api.get<TeamConversation>(conversationPath(id));
}

/** The conversation as the platform has it now, showing the one passed in until it arrives. */
export function useTeamConversation(passed: TeamConversation): TeamConversation {
  const api = useApiClient();
  const query = useQuery({
    ...cachedGet<TeamConversation>(
      api,
      teamChatKeys.view(passed.id),
      conversationPath(passed.id),
      true,
      TEAM_THREAD_POLL_MS,
    ),
    placeholderData: passed,
  });
  return query.data ?? passed;
}

function byCreation(a: TeamMessage, b: TeamMessage): number {
  return Date.parse(a.createdAt) - Date.parse(b.createdAt);
}

// Kept outside the hook so the cache can reuse the sorted list while the answer is unchanged.
function oldestFirst(messages: TeamMessage[]): TeamMessage[] {
  return Array.isArray(messages) ? [...messages].sort(byCreation) : [];
}

export function useTeamMessages(conversationId: string) {
  const api = useApiClient();
  return useQuery({
    ...cachedGet<TeamMessage[]>(
      api,
      teamChatKeys.messages(conversationId),
      `${conversationPath(conversationId)}/messages`,
      true,
      TEAM_THREAD_POLL_MS,
    ),
    select: oldestFirst,
  });
}

export function markConversationRead(api: ApiClient, conversationId: string): Promise<unknown> {
  return api.post<unknown>(`${conversationPath(conversationId)}/read`);
}

export interface NewTeamMessage {
  body: string;
  kind: 'text' | 'product';
  replyToId?: string;
}

/**
 * Sending, editing and deleting in one thread. Every action fetches the messages again when it
 * ends, failed or not, so the thread shows what the platform holds.
 */
export function useTeamMessageActions(conversationId: string) {
  const queryClient = useQueryClient();
  const messagesKey = teamChatKeys.messages(conversationId);
  const lists = [messagesKey, teamChatKeys.mine, teamChatKeys.kioskConversations];
  const refetch = () => void queryClient.invalidateQueries({ queryKey: messagesKey });

  const send = useMutate(
    (api, message: NewTeamMessage) =>
      api.post<TeamMessage>(`${conversationPath(conversationId)}/messages`, message),
    lists,
  );
  const edit = useMutate(
    (api, change: { messageId: string; body: string }) =>
      api.patch<TeamMessage>(messagePath(conversationId, change.messageId), { body: change.body }),
    lists,
  );
  const remove = useMutate(
    (api, messageId: string) => api.del<unknown>(messagePath(conversationId, messageId)),
    lists,
  );

  return {
    send: (message: NewTeamMessage) => send.mutateAsync(message, { onError: refetch }),
    edit: (messageId: string, body: string) =>
      edit.mutateAsync({ messageId, body }, { onError: refetch }),
    remove: (messageId: string) => remove.mutateAsync(messageId, { onError: refetch }),
  };
}

/** The consumer's outlet chats, polled every 15 seconds while shown. */
export function useMyTeamConversations() {
  const api = useApiClient();
  return useQuery(
    cachedGet<TeamConversation[]>(
      api,
      teamChatKeys.mine,
      '/chat/team/mine',
      true,
      OUTLET_CHATS_POLL_MS,
    ),
  );
}

export interface InventoryProduct {
  id: string;
  name: string;
  price: number | string;
  imageUrl?: string | null;
}

/** The counter's own products for the product picker, read only while the picker is open. */
export function useInventoryForChat(open: boolean) {
  const api = useApiClient();
  return useQuery(
    cachedGet<InventoryProduct[]>(
      api,
      inventoryForChatKey,
      '/kiosk/inventory/local?page=1&limit=100',
      open,
    ),
  );
}
