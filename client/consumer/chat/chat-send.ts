import type { ApiClient } from '../../core/api/api-client';
import {
  ChatContext,
  hasWrapForCurrent,
  openGroupKey,
  wrapGroupKey,
  type DirectMessage,
  type GroupKey,
  type MessageKey,
} from '../../core/chat/chat-context';
import {
  activeKeys,
  decryptBytes,
  encryptBytes,
  fromBase64,
  openJson,
  publishedKeysOf,
  sealJson,
  toBase64,
  type PublishedKey,
} from '../../core/chat/chat-crypto';
import { userKeys, type ChatKeys } from '../../core/chat/chat-keys';
import { chatApi, type ChatPeer, type GroupRecord } from './chat-api';
import { asPayload, type ChatPayload, type MediaPayload } from './chat-rules';

// Sending, opening and redelivering: the chat views' road to the sealed wire format.

export async function peerKeysOf(peer: ChatPeer | null | undefined): Promise<PublishedKey[]> {
  if (!peer) return [];
  return publishedKeysOf(peer.keys ? { keys: peer.keys } : peer);
}

export function contextFor(
  keys: ChatKeys,
  myUserId: string,
  peerUserId: string,
  peerKeys: PublishedKey[],
) {
  return new ChatContext(myUserId, keys.ring, peerUserId, peerKeys, keys.myKeys);
}

/** Refreshes the peer's keys: a non-empty answer replaces those the context has. */
export async function refreshPeerKeys(api: ApiClient, context: ChatContext): Promise<void> {
  const fresh = await userKeys(api, context.peerUserId);
  if (fresh.length > 0) context.peerKeys = fresh;
}

function keyFields(key: MessageKey) {
  return {
    senderKeyFp: key.senderKeyFp,
    peerKeyFp: key.peerKeyFp,
    ...(key.keyWraps.length > 0 ? { keyWraps: key.keyWraps } : {}),
  };
}

/** Encrypts a file's bytes under a key and uploads them; the media payload to seal. */
export async function uploadEncrypted(
  api: ApiClient,
  key: CryptoKey,
  file: { bytes: Uint8Array<ArrayBuffer>; name: string; mime: string },
  onProgress?: (fraction: number) => void,
): Promise<MediaPayload> {
  const { data, nonce } = await encryptBytes(key, file.bytes);
  const uploaded = await chatApi.uploadMedia(api, data, onProgress);
  return {
    t: 'media',
    mediaId: uploaded.id,
    iv: toBase64(nonce),
    mime: file.mime || 'application/octet-stream',
    name: file.name,
    size: file.bytes.length,
  };
}

/** Fetches and decrypts a file; null when it cannot be opened. */
export async function openMedia(
  api: ApiClient,
  key: CryptoKey,
  payload: MediaPayload,
): Promise<Uint8Array<ArrayBuffer> | null> {
  try {
    const blob = await chatApi.media(api, payload.mediaId);
    return await decryptBytes(
      key,
      new Uint8Array(await blob.arrayBuffer()),
      fromBase64(payload.iv),
    );
  } catch {
    return null;
  }
}

export interface OutgoingFile {
  bytes: Uint8Array<ArrayBuffer>;
  name: string;
  mime: string;
}

/** Seals and sends a payload (or a file) to a person. */
export async function sendDirect(
  api: ApiClient,
  context: ChatContext,
  conversationId: string,
  content: ChatPayload | OutgoingFile,
  options: { replyToId?: string | null; onProgress?: (fraction: number) => void } = {},
): Promise<DirectMessage> {
  await refreshPeerKeys(api, context);
  const key = await context.sendingKey();
  if (!key) throw new Error('Your chat key is not ready on this computer.');
  const payload =
    't' in content ? content : await uploadEncrypted(api, key.key, content, options.onProgress);
  const sealed = await sealJson(key.key, payload);
  return chatApi.sendMessage(api, conversationId, {
    ...sealed,
    ...keyFields(key),
    ...(key.awaitingPeerKey ? { awaitingPeerKey: true } : {}),
    ...(payload.t === 'media' ? { mediaId: payload.mediaId } : {}),
    ...(options.replyToId ? { replyToId: options.replyToId } : {}),
  });
}

/** Re-seals an edited text under a fresh key. */
export async function editDirect(
  api: ApiClient,
  context: ChatContext,
  conversationId: string,
  messageId: string,
  payload: ChatPayload,
): Promise<void> {
  await refreshPeerKeys(api, context);
  const key = await context.sendingKey();
  if (!key) throw new Error('Your chat key is not ready on this computer.');
  await chatApi.patchMessage(api, conversationId, messageId, {
    ...(await sealJson(key.key, payload)),
    ...keyFields(key),
  });
}

/**
 * One late-delivery pass: my messages that await the peer's key, one at a time, each opened,
 * sealed under a new key (its file re-encrypted and uploaded again) and patched. A failure ends
 * the pass; the caller starts another on the next change.
 */
export async function redeliverPass(
  api: ApiClient,
  context: ChatContext,
  conversationId: string,
  messages: readonly DirectMessage[],
): Promise<number> {
  if (activeKeys(context.peerKeys).length === 0) return 0;
  let done = 0;
  for (const message of messages) {
    if (!message.awaitingPeerKey || message.senderId !== context.myUserId || message.deletedAt) {
      continue;
    }
    const opened = await context.open(message);
    const payload = asPayload(opened?.payload);
    if (!opened || !payload) return done;
    const key = await context.newMessageKey();
    if (!key || key.keyWraps.length === 0) return done;
    let next: ChatPayload = payload;
    if (payload.t === 'media') {
      const bytes = await openMedia(api, opened.key, payload);
      if (!bytes) return done;
      next = await uploadEncrypted(api, key.key, { ...payload, bytes });
    }
    await chatApi.patchMessage(api, conversationId, message.id, {
      ...(await sealJson(key.key, next)),
      ...keyFields(key),
      redeliver: true,
      ...(next.t === 'media' ? { mediaId: next.mediaId } : {}),
    });
    done += 1;
  }
  return done;
}

// Groups

/** Seals a payload (or a file) with the group key and sends it. */
export async function sendGroup(
  api: ApiClient,
  groupId: string,
  groupKey: GroupKey,
  content: ChatPayload | OutgoingFile,
  options: { replyToId?: string | null; onProgress?: (fraction: number) => void } = {},
) {
  const payload =
    't' in content
      ? content
      : await uploadEncrypted(api, groupKey.key, content, options.onProgress);
  const sealed = await sealJson(groupKey.key, payload);
  return chatApi.sendGroupMessage(api, groupId, {
    ...sealed,
    ...(payload.t === 'media' ? { mediaId: payload.mediaId } : {}),
    ...(payload.t !== 'media' && options.replyToId ? { replyToId: options.replyToId } : {}),
  });
}

export async function openGroupPayload(
  groupKey: GroupKey,
  message: { ciphertext: string; nonce: string },
) {
  return asPayload(await openJson(groupKey.key, message));
}

/**
 * Hands the group key on: to my current key when no wrap names it, and to every other member's
 * keys that have no wrap yet. Errors are dropped; the next opening tries again.
 */
export async function handOnGroupKey(
  api: ApiClient,
  context: ChatContext,
  group: GroupRecord,
  groupKey: GroupKey,
): Promise<number> {
  let posted = 0;
  const current = context.current;
  if (!current) return 0;
  if (!hasWrapForCurrent(context, group)) {
    const wrap = await wrapGroupKey(context, groupKey.gk, current);
    if (wrap) {
      await chatApi
        .rewrap(api, group.id, { memberUserId: context.myUserId, ...wrap })
        .then(() => (posted += 1))
        .catch(() => {});
    }
  }
  for (const member of group.members ?? []) {
    if (member.userId === context.myUserId || !member.unwrappedKeyFps?.length) continue;
    const keys = activeKeys(await userKeys(api, member.userId));
    for (const fp of member.unwrappedKeyFps) {
      const key = keys.find((k) => k.fingerprint === fp);
      if (!key) continue;
      const wrap = await wrapGroupKey(context, groupKey.gk, key);
      if (!wrap) continue;
      await chatApi
        .rewrap(api, group.id, { memberUserId: member.userId, ...wrap })
        .then(() => (posted += 1))
        .catch(() => {});
    }
  }
  return posted;
}

export { openGroupKey };
