import {
  activeKeys,
  derivePairKey,
  fromBase64,
  importAesKey,
  openJson,
  randomBytes,
  sealJson,
  toBase64,
  type EcJwk,
  type KeyPairEntry,
  type PublishedKey,
  type Sealed,
} from './chat-crypto';

// The per-conversation context of direct messages and the group-key operations: who a message
// key is wrapped for, how a message is opened, and how a group key is found and handed on.

export interface KeyWrap {
  userId: string;
  recipientKeyFp: string;
  wrapperKeyFp: string;
  wrappedKey: string;
  wrapNonce: string;
}

/** A direct message as the platform stores and lists it. */
export interface DirectMessage {
  id: string;
  senderId: string;
  ciphertext: string;
  nonce: string;
  senderKeyFp?: string | null;
  peerKeyFp?: string | null;
  keys?: KeyWrap[] | null;
  awaitingPeerKey?: boolean;
  mediaId?: string | null;
  replyToId?: string | null;
  createdAt: string;
  editedAt?: string | null;
  deletedAt?: string | null;
  expiresAt?: string | null;
}

export interface Recipient {
  userId: string;
  key: { fingerprint: string; publicKeyJwk: EcJwk };
  peer: boolean;
}

export interface MessageKey {
  key: CryptoKey;
  senderKeyFp: string;
  peerKeyFp: string;
  keyWraps: KeyWrap[];
  awaitingPeerKey: boolean;
}

export interface Opened<T = unknown> {
  payload: T;
  key: CryptoKey;
}

interface Candidate {
  mine: KeyPairEntry;
  theirs: { fingerprint: string; publicKeyJwk: EcJwk };
}

export class ChatContext {
  private readonly pairKeys = new Map<string, Promise<CryptoKey | null>>();

  constructor(
    readonly myUserId: string,
    /** My ring on this device; the first entry is current. */
    readonly ring: readonly KeyPairEntry[],
    readonly peerUserId: string,
    public peerKeys: PublishedKey[],
    /** My published keys (other devices included). */
    readonly myKeys: readonly PublishedKey[] = [],
  ) {}

  get current(): KeyPairEntry | undefined {
    return this.ring[0];
  }

  /** Pair key of (my private key, their public key), derived once per pair; null when unusable. */
  pairKey(mine: KeyPairEntry, theirs: { fingerprint: string; publicKeyJwk: EcJwk }) {
    const id = `${mine.fingerprint}|${theirs.fingerprint}`;
    let key = this.pairKeys.get(id);
    if (!key) {
      key = derivePairKey(mine.privateKeyJwk, theirs.publicKeyJwk).catch(() => null);
      this.pairKeys.set(id, key);
    }
    return key;
  }

  /** My current private key with my own current public key. */
  selfKey(): Promise<CryptoKey | null> {
    const current = this.current;
    return current ? this.pairKey(current, current) : Promise.resolve(null);
  }

  recipients(): Recipient[] {
    const current = this.current;
    if (!current) return [];
    const list: Recipient[] = activeKeys(this.peerKeys).map((key) => ({
      userId: this.peerUserId,
      key,
      peer: true,
    }));
    list.push({ userId: this.myUserId, key: current, peer: false });
    for (const key of activeKeys(this.myKeys)) {
      if (key.fingerprint !== current.fingerprint) {
        list.push({ userId: this.myUserId, key, peer: false });
      }
    }
    return list;
  }

  /** A fresh message key wrapped for every recipient, or null with no usable recipient. */
  async newMessageKey(): Promise<MessageKey | null> {
    const current = this.current;
    const recipients = this.recipients();
    if (!current || recipients.length === 0) return null;
    const lead = recipients.find((r) => r.peer) ?? recipients[0];
    const leadKey = await this.pairKey(current, lead.key);
    if (!leadKey) return null;
    const raw = randomBytes(32);
    const mk = toBase64(raw);
    const keyWraps: KeyWrap[] = [];
    for (const recipient of recipients) {
      const pair = await this.pairKey(current, recipient.key);
      if (!pair) continue;
      const sealed = await sealJson(pair, { mk });
      keyWraps.push({
        userId: recipient.userId,
        recipientKeyFp: recipient.key.fingerprint,
        wrapperKeyFp: current.fingerprint,
        wrappedKey: sealed.ciphertext,
        wrapNonce: sealed.nonce,
      });
    }
    return {
      key: keyWraps.length > 0 ? await importAesKey(raw) : leadKey,
      senderKeyFp: current.fingerprint,
      peerKeyFp: lead.key.fingerprint,
      keyWraps,
      awaitingPeerKey: false,
    };
  }

  /**
   * The key of a message to send now: a new message key, or, while the peer has no key, the self
   * key with both fingerprints mine, marked as awaiting the peer's key.
   */
  async sendingKey(): Promise<MessageKey | null> {
    const fresh = await this.newMessageKey();
    if (fresh && activeKeys(this.peerKeys).length > 0) return fresh;
    const current = this.current;
    const self = await this.selfKey();
    if (!current || !self) return null;
    return {
      key: self,
      senderKeyFp: current.fingerprint,
      peerKeyFp: current.fingerprint,
      keyWraps: [],
      awaitingPeerKey: true,
    };
  }

  /** Public keys I can name as the other side of a pair: the peer's, my published ones, my ring. */
  private wrapperKey(fp: string): { fingerprint: string; publicKeyJwk: EcJwk } | undefined {
    return (
      this.peerKeys.find((k) => k.fingerprint === fp) ??
      this.myKeys.find((k) => k.fingerprint === fp) ??
      this.ring.find((k) => k.fingerprint === fp)
    );
  }

  /** Opens a direct message through its wraps, then through the pairs; null when locked here. */
  async open<T = unknown>(message: DirectMessage): Promise<Opened<T> | null> {
    for (const wrap of message.keys ?? []) {
      const mine = this.ring.find((k) => k.fingerprint === wrap.recipientKeyFp);
      const theirs = this.wrapperKey(wrap.wrapperKeyFp);
      if (!mine || !theirs) continue;
      const pair = await this.pairKey(mine, theirs);
      if (!pair) continue;
      const unwrapped = await openJson<{ mk?: unknown }>(pair, {
        ciphertext: wrap.wrappedKey,
        nonce: wrap.wrapNonce,
      });
      if (typeof unwrapped?.mk !== 'string') continue;
      let key: CryptoKey;
      try {
        key = await importAesKey(fromBase64(unwrapped.mk));
      } catch {
        continue;
      }
      const payload = await openJson<T>(key, message);
      if (payload !== null) return { payload, key };
    }
    const mineFirst = message.senderId === this.myUserId;
    const myFp = mineFirst ? message.senderKeyFp : message.peerKeyFp;
    const theirFp = mineFirst ? message.peerKeyFp : message.senderKeyFp;
    return openThroughPairs<T>(this, message, myFp ?? null, theirFp ?? null, [
      ...this.peerKeys,
      ...this.myKeys,
    ]);
  }
}

/**
 * The pair path: first the named pair, then every other ring key with every other key, then every
 * ring key with itself (self-sealed messages). The first pair key that opens the value wins.
 */
async function openThroughPairs<T>(
  context: ChatContext,
  sealed: { ciphertext?: unknown; nonce?: unknown },
  myFp: string | null,
  theirFp: string | null,
  theirKeys: readonly { fingerprint: string; publicKeyJwk: EcJwk }[],
): Promise<Opened<T> | null> {
  const tried = new Set<string>();
  const candidates: Candidate[] = [];
  const named = context.ring.find((k) => k.fingerprint === myFp);
  const namedTheirs =
    theirKeys.find((k) => k.fingerprint === theirFp) ??
    context.ring.find((k) => k.fingerprint === theirFp);
  if (named && namedTheirs) candidates.push({ mine: named, theirs: namedTheirs });
  for (const mine of context.ring) {
    for (const theirs of theirKeys) candidates.push({ mine, theirs });
  }
  for (const mine of context.ring) candidates.push({ mine, theirs: mine });
  for (const { mine, theirs } of candidates) {
    const id = `${mine.fingerprint}|${theirs.fingerprint}`;
    if (tried.has(id)) continue;
    tried.add(id);
    const key = await context.pairKey(mine, theirs);
    if (!key) continue;
    const payload = await openJson<T>(key, sealed);
    if (payload !== null) return { payload, key };
  }
  return null;
}

// Group keys

export interface GroupWrap {
  wrappedKey: string;
  wrapNonce: string;
  wrapperKeyFp: string;
  memberKeyFp: string;
}

/** The key fields of a group record. */
export interface GroupKeyRecord {
  wrapperKeys?: { fingerprint: string; publicKeyJwk: EcJwk }[] | null;
  wrapperPublicKeyJwk?: EcJwk | null;
  wrappedKey?: string | null;
  wrapNonce?: string | null;
  wrapperKeyFp?: string | null;
  myKeyFp?: string | null;
  myWraps?: GroupWrap[] | null;
  members?: { userId: string; unwrappedKeyFps?: string[] | null }[] | null;
}

export interface GroupKey {
  /** Base64 of the 32-byte group key, as wraps carry it. */
  gk: string;
  key: CryptoKey;
}

async function wrapperKeysOf(group: GroupKeyRecord) {
  if (group.wrapperKeys && group.wrapperKeys.length > 0) return group.wrapperKeys;
  if (group.wrapperPublicKeyJwk && group.wrapperKeyFp) {
    return [{ fingerprint: group.wrapperKeyFp, publicKeyJwk: group.wrapperPublicKeyJwk }];
  }
  return [];
}

function primaryWrap(group: GroupKeyRecord): GroupWrap | null {
  if (!group.wrappedKey || !group.wrapNonce || !group.wrapperKeyFp || !group.myKeyFp) return null;
  return {
    wrappedKey: group.wrappedKey,
    wrapNonce: group.wrapNonce,
    wrapperKeyFp: group.wrapperKeyFp,
    memberKeyFp: group.myKeyFp,
  };
}

/**
 * Opens the group key from `myWraps` then the primary wrap (or the primary alone when
 * `primaryOnly`); null while no wrap opens on this device.
 */
export async function openGroupKey(
  context: ChatContext,
  group: GroupKeyRecord,
  primaryOnly = false,
): Promise<GroupKey | null> {
  const primary = primaryWrap(group);
  const wraps = [...(primaryOnly ? [] : (group.myWraps ?? [])), ...(primary ? [primary] : [])];
  const wrappers = await wrapperKeysOf(group);
  for (const wrap of wraps) {
    const opened = await openThroughPairs<{ gk?: unknown }>(
      context,
      { ciphertext: wrap.wrappedKey, nonce: wrap.wrapNonce },
      wrap.memberKeyFp,
      wrap.wrapperKeyFp,
      wrappers,
    );
    const gk = opened?.payload.gk;
    if (typeof gk !== 'string') continue;
    try {
      return { gk, key: await importAesKey(fromBase64(gk)) };
    } catch {
      continue;
    }
  }
  return null;
}

/** A group key sealed for one member key, with the wrap fields the platform takes. */
export async function wrapGroupKey(
  context: ChatContext,
  gk: string,
  memberKey: { fingerprint: string; publicKeyJwk: EcJwk },
): Promise<GroupWrap | null> {
  const current = context.current;
  if (!current) return null;
  const pair = await context.pairKey(current, memberKey);
  if (!pair) return null;
  const sealed: Sealed = await sealJson(pair, { gk });
  return {
    wrappedKey: sealed.ciphertext,
    wrapNonce: sealed.nonce,
    wrapperKeyFp: current.fingerprint,
    memberKeyFp: memberKey.fingerprint,
  };
}

/** A fresh group key and its wrap for my own current key. */
export async function newGroupKey(
  context: ChatContext,
): Promise<{ gk: string; wrap: GroupWrap } | null> {
  const current = context.current;
  if (!current) return null;
  const gk = toBase64(randomBytes(32));
  const wrap = await wrapGroupKey(context, gk, current);
  return wrap ? { gk, wrap } : null;
}

/** Whether the group already names my current key in a wrap for me. */
export function hasWrapForCurrent(context: ChatContext, group: GroupKeyRecord): boolean {
  const fp = context.current?.fingerprint;
  if (!fp) return true;
  return group.myKeyFp === fp || (group.myWraps ?? []).some((w) => w.memberKeyFp === fp);
}
