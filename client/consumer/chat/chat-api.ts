import type { ApiClient } from '../../core/api/api-client';
import type { DirectMessage, GroupKeyRecord } from '../../core/chat/chat-context';
import type { EcJwk, PublishedKey } from '../../core/chat/chat-crypto';

// The encrypted chats' resources: conversations, messages, groups, the drive and the storage
// status. The platform holds ciphertext only; payloads are sealed and opened on this device.

export const chatKeys = {
  all: ['chat'] as const,
  keys: (userId: string) => ['chat', 'keys', userId] as const,
  conversations: ['chat', 'conversations'] as const,
  messages: (id: string) => ['chat', 'messages', id] as const,
  status: ['chat', 'status'] as const,
  autoDelete: (conversationId?: string) =>
    conversationId
      ? (['chat', 'auto-delete', conversationId] as const)
      : (['chat', 'auto-delete'] as const),
  groups: ['chat', 'groups'] as const,
  group: (id: string) => ['chat', 'group', id] as const,
  groupMessages: (id: string) => ['chat', 'group-messages', id] as const,
  groupMembers: (id: string) => ['chat', 'group-members', id] as const,
  drive: ['chat', 'drive'] as const,
};

export const LIST_POLL_MS = 10_000;
export const OPEN_CHAT_POLL_MS = 4_000;

export interface ChatPeer {
  id: string;
  fullName: string;
  username?: string | null;
  avatarUrl?: string | null;
  keys?: PublishedKey[] | null;
  publicKeyJwk?: EcJwk | null;
}

export interface ConversationRow {
  id: string;
  peer: ChatPeer;
  lastMessage?: DirectMessage | null;
  lastMessageAt?: string | null;
  unread?: number;
  bytesUsed?: number;
}

export interface ChatStatus {
  usedBytes: number;
  storageLimitBytes: number;
  freeMb: number;
  extraMb: number;
  mediaMaxMb: number;
  mediaMaxBytes: number;
  mediaMaxMbSubscribed: number;
  subscribed: boolean;
  subscription?: { plan: { name: string; extraMb: number }; expiresAt: string } | null;
  plans: StoragePlan[];
}

export interface StoragePlan {
  id: string;
  name: string;
  extraMb: number;
  billingPeriod: string;
  description?: string | null;
  price: number;
}

export interface AutoDelete {
  defaultHours: number;
  conversationHours?: number | null;
  effectiveHours?: number;
}

export interface GroupRow {
  id: string;
  name: string;
  status: 'invited' | 'active';
  invitedBy?: string | null;
  memberCount: number;
  lastMessageAt?: string | null;
  unread?: number;
}

export interface GroupRecord extends GroupKeyRecord {
  id: string;
  name: string;
  status: 'invited' | 'active';
  memberCount: number;
  members?: { userId: string; unwrappedKeyFps?: string[] | null }[] | null;
}

export interface GroupMessage {
  id: string;
  senderId: string;
  senderName?: string | null;
  senderAvatarUrl?: string | null;
  ciphertext: string;
  nonce: string;
  mediaId?: string | null;
  replyToId?: string | null;
  createdAt: string;
  editedAt?: string | null;
  deletedAt?: string | null;
}

export interface GroupMember {
  userId: string;
  fullName: string;
  avatarUrl?: string | null;
  isMe: boolean;
  role: 'admin' | 'member';
  status: 'active' | 'invited';
  joinedAt?: string | null;
  invitedAt?: string | null;
  invitedBy?: { fullName: string } | null;
}

export interface GroupMembers {
  members: GroupMember[];
  memberCount: number;
  myRole: 'admin' | 'member';
}

export interface LookupAnswer {
  found: boolean;
  user?: {
    id: string;
    fullName: string;
    username?: string | null;
    avatarUrl?: string | null;
    hasKey: boolean;
  } | null;
  phone?: string | null;
}

export interface DriveFile {
  id: string;
  name: string;
  mime: string;
  sizeBytes: number;
  shares?: number;
}

export interface SharedDriveFile {
  shareId: string;
  id: string;
  name: string;
  mime: string;
  sizeBytes: number;
  sharedBy: string;
}

export interface Drive {
  mine: DriveFile[];
  shared: SharedDriveFile[];
}

const seg = encodeURIComponent;

/** Lists come as arrays or under `data`; either way an array. */
export function listOf<T>(value: unknown): T[] {
  if (Array.isArray(value)) return value as T[];
  const data = (value as { data?: unknown } | null)?.data;
  return Array.isArray(data) ? (data as T[]) : [];
}

export const chatApi = {
  conversations: async (api: ApiClient) =>
    listOf<ConversationRow>(await api.get('/chat/conversations')),
  conversation: (api: ApiClient, id: string) =>
    api.get<ConversationRow>(`/chat/conversations/${seg(id)}`),
  startConversation: (api: ApiClient, peerUserId: string) =>
    api.post<ConversationRow>('/chat/conversations', { peerUserId }),
  messages: async (api: ApiClient, id: string) =>
    listOf<DirectMessage>(await api.get(`/chat/conversations/${seg(id)}/messages`)),
  sendMessage: (api: ApiClient, id: string, body: Record<string, unknown>) =>
    api.post<DirectMessage>(`/chat/conversations/${seg(id)}/messages`, body),
  patchMessage: (api: ApiClient, id: string, messageId: string, body: Record<string, unknown>) =>
    api.patch<DirectMessage>(`/chat/conversations/${seg(id)}/messages/${seg(messageId)}`, body),
  deleteMessage: (api: ApiClient, id: string, messageId: string, scope: 'me' | 'everyone') =>
    api.del(`/chat/conversations/${seg(id)}/messages/${seg(messageId)}?scope=${scope}`),
  markRead: (api: ApiClient, id: string) => api.post(`/chat/conversations/${seg(id)}/read`),
  deleteConversation: (api: ApiClient, id: string) => api.del(`/chat/conversations/${seg(id)}`),
  lookup: (api: ApiClient, q: string) => api.get<LookupAnswer>('/chat/lookup', { q }),
  invite: (api: ApiClient, phone: string) => api.post('/chat/invites', { phone }),
  status: (api: ApiClient) => api.get<ChatStatus>('/chat/status'),
  autoDelete: (api: ApiClient, conversationId?: string) =>
    api.get<AutoDelete>('/chat/auto-delete', conversationId ? { conversationId } : undefined),
  setAutoDelete: (api: ApiClient, body: Record<string, unknown>) =>
    api.put('/chat/auto-delete', body),
  subscribe: (api: ApiClient, planId: string) =>
    api.post<{ instructions?: string }>('/chat/subscribe', { planId }),
  uploadMedia: (api: ApiClient, data: Uint8Array<ArrayBuffer>, onProgress?: (f: number) => void) =>
    api.upload<{ id: string }>(
      '/chat/media',
      new File([data], 'encrypted.bin', { type: 'application/octet-stream' }),
      {},
      {},
      { onProgress },
    ),
  media: (api: ApiClient, mediaId: string) => api.fetchBlob(`/chat/media/${seg(mediaId)}`),
  groups: async (api: ApiClient) => listOf<GroupRow>(await api.get('/chat/groups')),
  group: (api: ApiClient, id: string) => api.get<GroupRecord>(`/chat/groups/${seg(id)}`),
  createGroup: (api: ApiClient, body: Record<string, unknown>) =>
    api.post<GroupRow>('/chat/groups', body),
  inviteToGroup: (api: ApiClient, id: string, body: Record<string, unknown>) =>
    api.post(`/chat/groups/${seg(id)}/invites`, body),
  rewrap: (api: ApiClient, id: string, body: Record<string, unknown>) =>
    api.post(`/chat/groups/${seg(id)}/rewrap`, body),
  respond: (api: ApiClient, id: string, accept: boolean) =>
    api.post(`/chat/groups/${seg(id)}/respond`, { accept }),
  groupMessages: async (api: ApiClient, id: string) =>
    listOf<GroupMessage>(await api.get(`/chat/groups/${seg(id)}/messages`)),
  sendGroupMessage: (api: ApiClient, id: string, body: Record<string, unknown>) =>
    api.post<GroupMessage>(`/chat/groups/${seg(id)}/messages`, body),
  patchGroupMessage: (
    api: ApiClient,
    id: string,
    messageId: string,
    body: Record<string, unknown>,
  ) => api.patch(`/chat/groups/${seg(id)}/messages/${seg(messageId)}`, body),
  deleteGroupMessage: (api: ApiClient, id: string, messageId: string, scope: 'me' | 'everyone') =>
    api.del(`/chat/groups/${seg(id)}/messages/${seg(messageId)}?scope=${scope}`),
  groupRead: (api: ApiClient, id: string) => api.post(`/chat/groups/${seg(id)}/read`),
  leaveGroup: (api: ApiClient, id: string) => api.del(`/chat/groups/${seg(id)}`),
  members: (api: ApiClient, id: string) => api.get<GroupMembers>(`/chat/groups/${seg(id)}/members`),
  setRole: (api: ApiClient, id: string, userId: string, role: 'admin' | 'member') =>
    api.post(`/chat/groups/${seg(id)}/members/${seg(userId)}/role`, { role }),
  drive: (api: ApiClient) => api.get<Drive>('/chat/drive'),
  uploadDrive: (api: ApiClient, file: File) => api.upload<DriveFile>('/chat/drive', file),
  driveRaw: (api: ApiClient, id: string) => api.fetchBlob(`/chat/drive/${seg(id)}/raw`),
  importDrive: (api: ApiClient, id: string) => api.post(`/chat/drive/${seg(id)}/import`),
  deleteDrive: (api: ApiClient, id: string) => api.del(`/chat/drive/${seg(id)}`),
  shareDrive: (api: ApiClient, id: string, phone: string) =>
    api.post<{ recipientOnPlatform: boolean }>(`/chat/drive/${seg(id)}/share`, { phone }),
  shopChat: (api: ApiClient, kioskId: string) =>
    api.post<{ id: string }>('/chat/team/shop', { kioskId }),
};
