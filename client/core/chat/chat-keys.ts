import type { ApiClient } from '../api/api-client';
import { ApiError } from '../api/api-error';
import { activeKeys, publicPart, publishedKeysOf, type PublishedKey } from './chat-crypto';
import { loadRing, makeCurrent } from './key-ring';
import type { KeyPairEntry } from './chat-crypto';

// Publishing this device's chat key, and reading the keys others published.

/** My published keys; null when none are published (404). Other failures throw. */
export async function myPublishedKeys(api: ApiClient): Promise<PublishedKey[] | null> {
  try {
    return await publishedKeysOf(await api.get('/chat/keys'));
  } catch (error) {
    if (error instanceof ApiError && error.status === 404) return null;
    throw error;
  }
}

/** A user's published keys; none when the user has no key (404) or the read fails. */
export async function userKeys(api: ApiClient, userId: string): Promise<PublishedKey[]> {
  try {
    return await publishedKeysOf(await api.get(`/chat/keys/${encodeURIComponent(userId)}`));
  } catch {
    return [];
  }
}

function publish(api: ApiClient, entry: KeyPairEntry) {
  return api.put('/chat/keys', { publicKeyJwk: publicPart(entry.publicKeyJwk) });
}

/**
 * After every sign-in: make sure one of my active published keys is in this device's ring, else
 * publish my current key. Errors are dropped: the chat views try again when they open.
 */
export async function publishKeyAtSignIn(api: ApiClient, userId: string): Promise<void> {
  try {
    // The ring first: a device that cannot keep keys has nothing to publish.
    const ring = await loadRing(userId);
    const published = await myPublishedKeys(api);
    const mine = new Set(ring.map((k) => k.fingerprint));
    if (published && activeKeys(published).some((k) => mine.has(k.fingerprint))) return;
    await publish(api, ring[0]);
  } catch {
    // Publication is retried when chats open.
  }
}

export interface ChatKeys {
  ring: KeyPairEntry[];
  /** My published keys, this device's included (other devices too). */
  myKeys: PublishedKey[];
}

/** When the chat views open: my ring, with a published key made current or mine published. */
export async function openChatKeys(api: ApiClient, userId: string): Promise<ChatKeys> {
  let ring = await loadRing(userId);
  let published: PublishedKey[];
  try {
    published = (await myPublishedKeys(api)) ?? [];
  } catch {
    return { ring, myKeys: [] };
  }
  const known = activeKeys(published).find((k) =>
    ring.some((r) => r.fingerprint === k.fingerprint),
  );
  if (known) {
    ring = await makeCurrent(userId, known.fingerprint);
    return { ring, myKeys: published };
  }
  try {
    await publish(api, ring[0]);
  } catch {
    // Chats work unpublished; the next opening tries again.
  }
  return {
    ring,
    myKeys: [
      ...published,
      { fingerprint: ring[0].fingerprint, publicKeyJwk: publicPart(ring[0].publicKeyJwk) },
    ],
  };
}
