import { createHash, randomUUID } from 'node:crypto';
import type { Db } from '../db/database';
import { parseMultipart } from '../http/multipart';
import { Problem } from '../http/problem';
import { created, ok, type Area, type RawBody, type RouteContext } from '../http/router';
import { normalisePhone } from '../http/validate';
import type { Services } from '../services';
import { notify } from './notifications';

// End-to-end encrypted chats between consumers. The platform relays and stores what clients
// seal on their devices: public keys, ciphertext, nonces and wrapped keys, and encrypted files
// as opaque bytes. It never sees a message's words. Drive files are plain (view-only sharing).

export const FREE_MB = 100;
export const MEDIA_MAX_MB = 10;
export const MEDIA_MAX_MB_SUBSCRIBED = 50;
export const MAX_GROUP_MEMBERS = 100;
const MB = 1_048_576;
const MAX_SEALED = 256 * 1024;
const FORM_OVERHEAD = 64 * 1024;
export const STORAGE_PLANS = [
  {
    id: 'chat-plus',
    name: 'Chat Plus',
    extraMb: 1024,
    billingPeriod: 'monthly',
    description: 'More room for photos, videos and Drive files.',
    price: 99,
  },
  {
    id: 'chat-max',
    name: 'Chat Max',
    extraMb: 10240,
    billingPeriod: 'monthly',
    description: 'For families and chamas sharing lots of files.',
    price: 299,
  },
];

const NO_CHAT = 'That chat does not exist or is not yours.';
const NO_GROUP = 'That group does not exist or you are not in it.';
const NO_MESSAGE = 'That message does not exist.';
const BASE64 = /^[A-Za-z0-9+/]+={0,2}$/;

function iso(services: Services, offsetMs = 0): string {
  return new Date(services.now() + offsetMs).toISOString();
}

// Keys

export interface PublishedKeyRow {
  fingerprint: string;
  public_key_jwk: string;
  created_at: string;
  retired_at: string | null;
}

/** "{kty}|{crv}|{x}|{y}" hashed with SHA-256, first 32 hex characters: the clients' fingerprint. */
export function fingerprintOf(jwk: Record<string, unknown>): string {
  const m = (v: unknown) => (typeof v === 'string' ? v : '');
  return createHash('sha256')
    .update(`${m(jwk.kty)}|${m(jwk.crv)}|${m(jwk.x)}|${m(jwk.y)}`)
    .digest('hex')
    .slice(0, 32);
}

export function keysOf(db: Db, userId: string) {
  const rows = db
    .prepare(
      `SELECT fingerprint, public_key_jwk, created_at, retired_at FROM chat_keys
       WHERE user_id = ? ORDER BY created_at, rowid`,
    )
    .all(userId) as PublishedKeyRow[];
  return rows.map((r) => ({
    fingerprint: r.fingerprint,
    publicKeyJwk: JSON.parse(r.public_key_jwk) as Record<string, unknown>,
    createdAt: r.created_at,
    retiredAt: r.retired_at,
  }));
}

function activeFps(db: Db, userId: string): string[] {
  const keys = keysOf(db, userId);
  const active = keys.filter((k) => !k.retiredAt);
  return (active.length > 0 ? active : keys.slice(-1)).map((k) => k.fingerprint);
}

/** Keeps a public key; only the public members are stored, a private member is refused. */
export function publishKey(db: Db, userId: string, jwk: unknown, at: string): string {
  if (typeof jwk !== 'object' || jwk === null || Array.isArray(jwk)) {
    throw Problem.validation(['Send the public key as a JSON Web Key.']);
  }
  const key = jwk as Record<string, unknown>;
  if ('d' in key) throw Problem.validation(['Never send a private key.']);
  const valid =
    key.kty === 'EC' &&
    key.crv === 'P-256' &&
    typeof key.x === 'string' &&
    typeof key.y === 'string' &&
    /^[A-Za-z0-9_-]{43}$/.test(key.x) &&
    /^[A-Za-z0-9_-]{43}$/.test(key.y);
  if (!valid) throw Problem.validation(['The key must be an EC P-256 public key.']);
  const publicJwk = { kty: 'EC', crv: 'P-256', x: key.x, y: key.y };
  const fingerprint = fingerprintOf(publicJwk);
  db.prepare(
    `INSERT INTO chat_keys (fingerprint, user_id, public_key_jwk, created_at) VALUES (?, ?, ?, ?)
     ON CONFLICT (user_id, fingerprint) DO UPDATE SET retired_at = NULL`,
  ).run(fingerprint, userId, JSON.stringify(publicJwk), at);
  return fingerprint;
}

// People

interface PersonRow {
  id: string;
  full_name: string;
  phone: string;
  avatar_url: string | null;
  username: string | null;
}

function person(db: Db, userId: string): PersonRow | undefined {
  return db
    .prepare(
      `SELECT u.id, u.full_name, u.phone, u.avatar_url, n.username FROM users u
       LEFT JOIN usernames n ON n.user_id = u.id WHERE u.id = ?`,
    )
    .get(userId) as PersonRow | undefined;
}

function peerView(db: Db, userId: string) {
  const p = person(db, userId);
  return {
    id: userId,
    fullName: p?.full_name ?? 'Tawindo user',
    username: p?.username ?? null,
    avatarUrl: p?.avatar_url ?? null,
    keys: keysOf(db, userId),
  };
}

function text(body: Record<string, unknown>, name: string, max = MAX_SEALED): string | null {
  const v = body[name];
  return typeof v === 'string' && v.length > 0 && v.length <= max ? v : null;
}

function objectBody(ctx: RouteContext): Record<string, unknown> {
  const b = ctx.body;
  if (b === undefined || b === null) return {};
  if (typeof b !== 'object' || Array.isArray(b)) {
    throw Problem.badRequest('The request body must be a JSON object.');
  }
  return b as Record<string, unknown>;
}

/** Ciphertext and nonce as Base64; anything else is refused (the platform takes sealed data only). */
function sealedOf(body: Record<string, unknown>) {
  const ciphertext = text(body, 'ciphertext');
  const nonce = text(body, 'nonce', 64);
  if (!ciphertext || !nonce || !BASE64.test(ciphertext) || !BASE64.test(nonce)) {
    throw Problem.validation(['Send the message sealed: ciphertext and nonce in Base64.']);
  }
  return { ciphertext, nonce };
}

interface Wrap {
  userId: string;
  recipientKeyFp: string;
  wrapperKeyFp: string;
  wrappedKey: string;
  wrapNonce: string;
}

function wrapsOf(body: Record<string, unknown>, allowed: ReadonlySet<string>): Wrap[] {
  const raw = body.keyWraps;
  if (raw === undefined || raw === null) return [];
  if (!Array.isArray(raw) || raw.length > 64)
    throw Problem.validation(['keyWraps must be a list.']);
  return raw.map((w) => {
    const r = (w ?? {}) as Record<string, unknown>;
    const wrap = {
      userId: text(r, 'userId', 100),
      recipientKeyFp: text(r, 'recipientKeyFp', 64),
      wrapperKeyFp: text(r, 'wrapperKeyFp', 64),
      wrappedKey: text(r, 'wrappedKey', 4096),
      wrapNonce: text(r, 'wrapNonce', 64),
    };
    if (Object.values(wrap).some((v) => v === null) || !allowed.has(wrap.userId!)) {
      throw Problem.validation(['Each key wrap needs its user, key fingerprints and sealed key.']);
    }
    return wrap as Wrap;
  });
}

// Conversations

interface ConversationRow {
  id: string;
  user_low: string;
  user_high: string;
  created_at: string;
  last_message_at: string | null;
}

interface SideRow {
  read_sequence: number;
  hours: number | null;
  cleared_sequence: number;
  hidden: number;
}

interface MessageRow {
  id: string;
  conversation_id: string;
  sequence: number;
  sender_id: string;
  ciphertext: string;
  nonce: string;
  sender_key_fp: string | null;
  peer_key_fp: string | null;
  awaiting_peer_key: number;
  media_id: string | null;
  reply_to_id: string | null;
  created_at: string;
  edited_at: string | null;
  deleted_at: string | null;
  expires_at: string | null;
}

const peerOf = (c: ConversationRow, me: string) => (c.user_low === me ? c.user_high : c.user_low);

function side(db: Db, conversationId: string, userId: string): SideRow {
  db.prepare(
    'INSERT OR IGNORE INTO chat_conversation_sides (conversation_id, user_id) VALUES (?, ?)',
  ).run(conversationId, userId);
  return db
    .prepare('SELECT * FROM chat_conversation_sides WHERE conversation_id = ? AND user_id = ?')
    .get(conversationId, userId) as SideRow;
}

function findConversation(ctx: RouteContext, id: string): ConversationRow {
  const me = ctx.user().userId;
  const row = ctx.services.db.prepare('SELECT * FROM chat_conversations WHERE id = ?').get(id) as
    ConversationRow | undefined;
  if (!row || (row.user_low !== me && row.user_high !== me)) throw Problem.notFound(NO_CHAT);
  return row;
}

/** Timed-out messages go for good; a read never shows them. */
function sweepExpired(services: Services): void {
  services.db
    .prepare('DELETE FROM chat_messages WHERE expires_at IS NOT NULL AND expires_at <= ?')
    .run(iso(services));
}

function messageView(db: Db, row: MessageRow, me: string) {
  const deleted = row.deleted_at !== null;
  const keys = deleted
    ? []
    : (db
        .prepare(
          `SELECT user_id AS userId, recipient_key_fp AS recipientKeyFp,
                  wrapper_key_fp AS wrapperKeyFp, wrapped_key AS wrappedKey, wrap_nonce AS wrapNonce
           FROM chat_message_keys WHERE message_id = ? AND user_id = ?`,
        )
        .all(row.id, me) as Wrap[]);
  return {
    id: row.id,
    senderId: row.sender_id,
    ciphertext: deleted ? '' : row.ciphertext,
    nonce: deleted ? '' : row.nonce,
    senderKeyFp: row.sender_key_fp,
    peerKeyFp: row.peer_key_fp,
    keys,
    awaitingPeerKey: row.awaiting_peer_key === 1,
    mediaId: deleted ? null : row.media_id,
    replyToId: row.reply_to_id,
    createdAt: row.created_at,
    editedAt: row.edited_at,
    deletedAt: row.deleted_at,
    expiresAt: row.expires_at,
  };
}

function visibleMessages(db: Db, c: ConversationRow, me: string): MessageRow[] {
  const mine = side(db, c.id, me);
  return db
    .prepare(
      `SELECT * FROM chat_messages m WHERE conversation_id = ? AND sequence > ?
         AND NOT EXISTS (SELECT 1 FROM chat_hidden_messages h WHERE h.message_id = m.id AND h.user_id = ?)
       ORDER BY sequence`,
    )
    .all(c.id, mine.cleared_sequence, me) as MessageRow[];
}

function bytesOfConversation(db: Db, conversationId: string): number {
  const row = db
    .prepare(
      `SELECT COALESCE(SUM(md.size), 0) AS n FROM chat_messages m
       JOIN chat_media md ON md.id = m.media_id WHERE m.conversation_id = ? AND m.deleted_at IS NULL`,
    )
    .get(conversationId) as { n: number };
  return row.n;
}

function conversationView(db: Db, c: ConversationRow, me: string) {
  const mine = side(db, c.id, me);
  const messages = visibleMessages(db, c, me);
  const last = messages[messages.length - 1];
  const unread = messages.filter(
    (m) => m.sequence > mine.read_sequence && m.sender_id !== me && !m.deleted_at,
  ).length;
  return {
    id: c.id,
    peer: peerView(db, peerOf(c, me)),
    lastMessage: last ? messageView(db, last, me) : null,
    lastMessageAt: c.last_message_at,
    unread,
    bytesUsed: bytesOfConversation(db, c.id),
  };
}

/** The conversation of a pair, made when missing; a hidden side shows again. */
export function conversationBetween(db: Db, a: string, b: string, at: string): ConversationRow {
  const [low, high] = a < b ? [a, b] : [b, a];
  db.prepare(
    `INSERT OR IGNORE INTO chat_conversations (id, user_low, user_high, created_at)
     VALUES (?, ?, ?, ?)`,
  ).run(`conv-${randomUUID()}`, low, high, at);
  const row = db
    .prepare('SELECT * FROM chat_conversations WHERE user_low = ? AND user_high = ?')
    .get(low, high) as ConversationRow;
  side(db, row.id, a);
  side(db, row.id, b);
  db.prepare(
    'UPDATE chat_conversation_sides SET hidden = 0 WHERE conversation_id = ? AND user_id = ?',
  ).run(row.id, a);
  return row;
}

function effectiveHours(db: Db, conversationId: string | null, userId: string): number {
  const settings = db
    .prepare('SELECT default_hours FROM chat_settings WHERE user_id = ?')
    .get(userId) as { default_hours: number } | undefined;
  const own = conversationId
    ? (db
        .prepare(
          'SELECT hours FROM chat_conversation_sides WHERE conversation_id = ? AND user_id = ?',
        )
        .get(conversationId, userId) as { hours: number | null } | undefined)
    : undefined;
  return own?.hours ?? settings?.default_hours ?? 0;
}

function ownMedia(db: Db, mediaId: unknown, me: string): string | null {
  if (mediaId === undefined || mediaId === null) return null;
  const row =
    typeof mediaId === 'string'
      ? (db.prepare('SELECT owner_user_id FROM chat_media WHERE id = ?').get(mediaId) as
          { owner_user_id: string } | undefined)
      : undefined;
  if (row?.owner_user_id !== me) throw Problem.validation(['Upload the file before sending it.']);
  return mediaId as string;
}

export interface SealedMessage {
  ciphertext: string;
  nonce: string;
  senderKeyFp?: string | null;
  peerKeyFp?: string | null;
  keyWraps?: Wrap[];
  awaitingPeerKey?: boolean;
  mediaId?: string | null;
  replyToId?: string | null;
}

/** Stores one sealed direct message (also used by the seed and the sandbox's sending script). */
export function addDirectMessage(
  services: Services | { db: Db; now(): number },
  conversation: ConversationRow,
  senderId: string,
  message: SealedMessage,
) {
  const db = services.db;
  const at = new Date(services.now()).toISOString();
  const hours = effectiveHours(db, conversation.id, senderId);
  const id = `msg-${randomUUID()}`;
  db.prepare(
    `INSERT INTO chat_messages (id, conversation_id, sequence, sender_id, ciphertext, nonce,
       sender_key_fp, peer_key_fp, awaiting_peer_key, media_id, reply_to_id, created_at, expires_at)
     VALUES (?, ?, (SELECT COALESCE(MAX(sequence), 0) + 1 FROM chat_messages WHERE conversation_id = ?),
       ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    id,
    conversation.id,
    conversation.id,
    senderId,
    message.ciphertext,
    message.nonce,
    message.senderKeyFp ?? null,
    message.peerKeyFp ?? null,
    message.awaitingPeerKey ? 1 : 0,
    message.mediaId ?? null,
    message.replyToId ?? null,
    at,
    hours > 0 ? new Date(services.now() + hours * 3_600_000).toISOString() : null,
  );
  insertWraps(db, id, message.keyWraps ?? []);
  db.prepare('UPDATE chat_conversations SET last_message_at = ? WHERE id = ?').run(
    at,
    conversation.id,
  );
  db.prepare('UPDATE chat_conversation_sides SET hidden = 0 WHERE conversation_id = ?').run(
    conversation.id,
  );
  markThreadRead(db, 'direct', conversation.id, senderId);
  return db.prepare('SELECT * FROM chat_messages WHERE id = ?').get(id) as MessageRow;
}

function insertWraps(db: Db, messageId: string, wraps: readonly Wrap[]) {
  const insert = db.prepare(
    `INSERT INTO chat_message_keys (message_id, user_id, recipient_key_fp, wrapper_key_fp, wrapped_key, wrap_nonce)
     VALUES (?, ?, ?, ?, ?, ?)`,
  );
  for (const w of wraps) {
    insert.run(messageId, w.userId, w.recipientKeyFp, w.wrapperKeyFp, w.wrappedKey, w.wrapNonce);
  }
}

function findMessage(db: Db, conversationId: string, messageId: string): MessageRow {
  const row = db
    .prepare('SELECT * FROM chat_messages WHERE id = ? AND conversation_id = ?')
    .get(messageId, conversationId) as MessageRow | undefined;
  if (!row) throw Problem.notFound(NO_MESSAGE);
  return row;
}

function scopeOf(ctx: RouteContext): 'me' | 'everyone' {
  const scope = ctx.query.get('scope') ?? 'me';
  if (scope !== 'me' && scope !== 'everyone') {
    throw Problem.validation(['scope must be "me" or "everyone".']);
  }
  return scope;
}

// Direct chats and groups keep their messages alike: a sequence per thread, a read mark per
// reader, hidden rows for "delete for me" and erased rows for "delete for everyone". The table
// names are this file's constants, never taken from a request.
const THREADS = {
  direct: {
    messages: 'chat_messages',
    readers: 'chat_conversation_sides',
    thread: 'conversation_id',
  },
  group: { messages: 'chat_group_messages', readers: 'chat_group_members', thread: 'group_id' },
} as const;
type ThreadKind = keyof typeof THREADS;

/** Moves a reader's read mark to the thread's newest message. */
function markThreadRead(db: Db, kind: ThreadKind, threadId: string, userId: string) {
  const t = THREADS[kind];
  db.prepare(
    `UPDATE ${t.readers} SET read_sequence =
       (SELECT COALESCE(MAX(sequence), 0) FROM ${t.messages} WHERE ${t.thread} = ?)
     WHERE ${t.thread} = ? AND user_id = ?`,
  ).run(threadId, threadId, userId);
}

/**
 * Deletes a message for me (hidden on my side only) or for everyone (its sealed content and file
 * erased, the row kept so both sides see that a message was deleted).
 */
function deleteThreadMessage(
  ctx: RouteContext,
  kind: ThreadKind,
  row: { id: string; sender_id: string; media_id: string | null },
  me: string,
  mayDeleteOthers: boolean,
) {
  const db = ctx.services.db;
  if (scopeOf(ctx) === 'me') {
    db.prepare(
      'INSERT OR IGNORE INTO chat_hidden_messages (message_id, user_id) VALUES (?, ?)',
    ).run(row.id, me);
    return { status: 204 };
  }
  if (row.sender_id !== me && !mayDeleteOthers) {
    throw Problem.forbidden('Only the sender can delete a message for everyone.');
  }
  db.prepare(
    `UPDATE ${THREADS[kind].messages} SET deleted_at = ?, ciphertext = '', nonce = '', media_id = NULL WHERE id = ?`,
  ).run(iso(ctx.services), row.id);
  if (kind === 'direct')
    db.prepare('DELETE FROM chat_message_keys WHERE message_id = ?').run(row.id);
  if (row.media_id) db.prepare('DELETE FROM chat_media WHERE id = ?').run(row.media_id);
  return { status: 204 };
}

// Storage

function planOf(db: Db, userId: string) {
  const row = db
    .prepare('SELECT plan_id, plan_expires_at FROM chat_settings WHERE user_id = ?')
    .get(userId) as { plan_id: string | null; plan_expires_at: string | null } | undefined;
  const plan = STORAGE_PLANS.find((p) => p.id === row?.plan_id);
  return plan && row?.plan_expires_at ? { plan, expiresAt: row.plan_expires_at } : null;
}

export function usedBytes(db: Db, userId: string): number {
  const media = db
    .prepare('SELECT COALESCE(SUM(size), 0) AS n FROM chat_media WHERE owner_user_id = ?')
    .get(userId) as { n: number };
  const drive = db
    .prepare('SELECT COALESCE(SUM(size), 0) AS n FROM chat_drive_files WHERE owner_user_id = ?')
    .get(userId) as { n: number };
  return media.n + drive.n;
}

function statusOf(db: Db, userId: string, services: Services) {
  const sub = planOf(db, userId);
  const subscribed = !!sub && sub.expiresAt > iso(services);
  const extraMb = subscribed ? sub.plan.extraMb : 0;
  const mediaMaxMb = subscribed ? MEDIA_MAX_MB_SUBSCRIBED : MEDIA_MAX_MB;
  return {
    usedBytes: usedBytes(db, userId),
    storageLimitBytes: (FREE_MB + extraMb) * MB,
    freeMb: FREE_MB,
    extraMb,
    mediaMaxMb,
    mediaMaxBytes: mediaMaxMb * MB,
    mediaMaxMbSubscribed: MEDIA_MAX_MB_SUBSCRIBED,
    subscribed,
    subscription: subscribed
      ? { plan: { name: sub.plan.name, extraMb: sub.plan.extraMb }, expiresAt: sub.expiresAt }
      : null,
    plans: STORAGE_PLANS,
  };
}

/** A file's bytes from a form, within the sender's file and storage limits. */
function uploadedFile(ctx: RouteContext, me: string) {
  const parts = parseMultipart(ctx.body as RawBody);
  const file = parts.find((p) => p.name === 'file');
  if (!file || file.bytes.length === 0) {
    throw Problem.validation(['Attach the file as the form part "file".']);
  }
  const status = statusOf(ctx.services.db, me, ctx.services);
  if (file.bytes.length > status.mediaMaxBytes) {
    throw new Problem(413, `Files can be up to ${status.mediaMaxMb} MB.`);
  }
  if (status.usedBytes + file.bytes.length > status.storageLimitBytes) {
    throw new Problem(413, 'Your chat storage is full — delete files or chats to free space.');
  }
  return file;
}

// Groups

interface GroupRow {
  id: string;
  name: string;
  created_by: string;
  created_at: string;
  last_message_at: string | null;
}

interface MemberRow {
  group_id: string;
  user_id: string;
  role: 'admin' | 'member';
  status: 'invited' | 'active';
  invited_by: string | null;
  invited_at: string | null;
  joined_at: string | null;
  read_sequence: number;
}

interface GroupWrapRow {
  user_id: string;
  member_key_fp: string;
  wrapper_user_id: string;
  wrapper_key_fp: string;
  wrapped_key: string;
  wrap_nonce: string;
  created_at: string;
}

interface GroupMessageRow {
  id: string;
  group_id: string;
  sequence: number;
  sender_id: string;
  ciphertext: string;
  nonce: string;
  media_id: string | null;
  reply_to_id: string | null;
  created_at: string;
  edited_at: string | null;
  deleted_at: string | null;
}

function membership(db: Db, groupId: string, userId: string): MemberRow | undefined {
  return db
    .prepare('SELECT * FROM chat_group_members WHERE group_id = ? AND user_id = ?')
    .get(groupId, userId) as MemberRow | undefined;
}

function findGroup(ctx: RouteContext, id: string, activeOnly = true) {
  const me = ctx.user().userId;
  const db = ctx.services.db;
  const group = db.prepare('SELECT * FROM chat_groups WHERE id = ?').get(id) as
    GroupRow | undefined;
  const member = group ? membership(db, id, me) : undefined;
  if (!group || !member || (activeOnly && member.status !== 'active')) {
    throw Problem.notFound(NO_GROUP);
  }
  return { group, member, me, db };
}

function members(db: Db, groupId: string): MemberRow[] {
  return db
    .prepare('SELECT * FROM chat_group_members WHERE group_id = ? ORDER BY joined_at, invited_at')
    .all(groupId) as MemberRow[];
}

function activeCount(db: Db, groupId: string): number {
  return (
    db
      .prepare(
        "SELECT COUNT(*) AS n FROM chat_group_members WHERE group_id = ? AND status = 'active'",
      )
      .get(groupId) as { n: number }
  ).n;
}

export function addGroupWrap(
  db: Db,
  groupId: string,
  userId: string,
  wrapperUserId: string,
  wrap: { wrappedKey: string; wrapNonce: string; wrapperKeyFp: string; memberKeyFp: string },
  at: string,
) {
  db.prepare(
    `INSERT INTO chat_group_wraps (group_id, user_id, member_key_fp, wrapper_user_id, wrapper_key_fp, wrapped_key, wrap_nonce, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?)
     ON CONFLICT (group_id, user_id, member_key_fp) DO UPDATE SET
       wrapper_user_id = excluded.wrapper_user_id, wrapper_key_fp = excluded.wrapper_key_fp,
       wrapped_key = excluded.wrapped_key, wrap_nonce = excluded.wrap_nonce, created_at = excluded.created_at`,
  ).run(
    groupId,
    userId,
    wrap.memberKeyFp,
    wrapperUserId,
    wrap.wrapperKeyFp,
    wrap.wrappedKey,
    wrap.wrapNonce,
    at,
  );
}

function groupWrapOf(body: Record<string, unknown>) {
  const wrap = {
    wrappedKey: text(body, 'wrappedKey', 4096),
    wrapNonce: text(body, 'wrapNonce', 64),
    wrapperKeyFp: text(body, 'wrapperKeyFp', 64),
    memberKeyFp: text(body, 'memberKeyFp', 64),
  };
  if (Object.values(wrap).some((v) => v === null)) {
    throw Problem.validation([
      'Send the group key sealed: wrappedKey, wrapNonce and both fingerprints.',
    ]);
  }
  return wrap as {
    wrappedKey: string;
    wrapNonce: string;
    wrapperKeyFp: string;
    memberKeyFp: string;
  };
}

function requireOwnKey(db: Db, userId: string, fp: string) {
  if (!keysOf(db, userId).some((k) => k.fingerprint === fp)) {
    throw Problem.validation(['Seal with a key you have published.']);
  }
}

function groupRowView(db: Db, g: GroupRow, m: MemberRow) {
  const invitedBy = m.invited_by && m.status === 'invited' ? person(db, m.invited_by) : undefined;
  const unread =
    m.status === 'active'
      ? (
          db
            .prepare(
              `SELECT COUNT(*) AS n FROM chat_group_messages
               WHERE group_id = ? AND sequence > ? AND sender_id != ? AND deleted_at IS NULL`,
            )
            .get(g.id, m.read_sequence, m.user_id) as { n: number }
        ).n
      : 0;
  return {
    id: g.id,
    name: g.name,
    status: m.status,
    invitedBy: invitedBy?.full_name ?? null,
    memberCount: activeCount(db, g.id),
    lastMessageAt: g.last_message_at,
    unread,
  };
}

function groupRecord(db: Db, g: GroupRow, m: MemberRow) {
  const me = m.user_id;
  const wraps = db
    .prepare(
      'SELECT * FROM chat_group_wraps WHERE group_id = ? AND user_id = ? ORDER BY created_at DESC',
    )
    .all(g.id, me) as GroupWrapRow[];
  const mine = activeFps(db, me);
  const primary = wraps.find((w) => mine.includes(w.member_key_fp)) ?? wraps[0];
  const wrapperIds = [...new Set(wraps.map((w) => w.wrapper_user_id))];
  const wrapperKeys = wrapperIds.flatMap((id) =>
    keysOf(db, id).map((k) => ({ fingerprint: k.fingerprint, publicKeyJwk: k.publicKeyJwk })),
  );
  const list = members(db, g.id).map((member) => {
    const wrapped = new Set(
      (
        db
          .prepare('SELECT member_key_fp FROM chat_group_wraps WHERE group_id = ? AND user_id = ?')
          .all(g.id, member.user_id) as { member_key_fp: string }[]
      ).map((r) => r.member_key_fp),
    );
    return {
      userId: member.user_id,
      status: member.status,
      unwrappedKeyFps: activeFps(db, member.user_id).filter((fp) => !wrapped.has(fp)),
    };
  });
  return {
    ...groupRowView(db, g, m),
    wrapperKeys,
    wrappedKey: primary?.wrapped_key ?? null,
    wrapNonce: primary?.wrap_nonce ?? null,
    wrapperKeyFp: primary?.wrapper_key_fp ?? null,
    myKeyFp: primary?.member_key_fp ?? null,
    myWraps: wraps
      .filter((w) => w !== primary)
      .map((w) => ({
        wrappedKey: w.wrapped_key,
        wrapNonce: w.wrap_nonce,
        wrapperKeyFp: w.wrapper_key_fp,
        memberKeyFp: w.member_key_fp,
      })),
    members: list,
    myRole: m.role,
  };
}

function groupMessageView(db: Db, row: GroupMessageRow) {
  const deleted = row.deleted_at !== null;
  const sender = person(db, row.sender_id);
  return {
    id: row.id,
    senderId: row.sender_id,
    senderName: sender?.full_name ?? null,
    senderAvatarUrl: sender?.avatar_url ?? null,
    ciphertext: deleted ? '' : row.ciphertext,
    nonce: deleted ? '' : row.nonce,
    mediaId: deleted ? null : row.media_id,
    replyToId: row.reply_to_id,
    createdAt: row.created_at,
    editedAt: row.edited_at,
    deletedAt: row.deleted_at,
  };
}

export function addGroupMessage(
  services: { db: Db; now(): number },
  groupId: string,
  senderId: string,
  message: {
    ciphertext: string;
    nonce: string;
    mediaId?: string | null;
    replyToId?: string | null;
  },
) {
  const db = services.db;
  const at = new Date(services.now()).toISOString();
  const id = `gmsg-${randomUUID()}`;
  db.prepare(
    `INSERT INTO chat_group_messages (id, group_id, sequence, sender_id, ciphertext, nonce, media_id, reply_to_id, created_at)
     VALUES (?, ?, (SELECT COALESCE(MAX(sequence), 0) + 1 FROM chat_group_messages WHERE group_id = ?), ?, ?, ?, ?, ?, ?)`,
  ).run(
    id,
    groupId,
    groupId,
    senderId,
    message.ciphertext,
    message.nonce,
    message.mediaId ?? null,
    message.replyToId ?? null,
    at,
  );
  db.prepare('UPDATE chat_groups SET last_message_at = ? WHERE id = ?').run(at, groupId);
  markThreadRead(db, 'group', groupId, senderId);
  return db.prepare('SELECT * FROM chat_group_messages WHERE id = ?').get(id) as GroupMessageRow;
}

/** Whether a user may fetch an encrypted file: its owner, or a reader of a message that names it. */
function mayReadMedia(db: Db, mediaId: string, me: string): boolean {
  const owner = db.prepare('SELECT owner_user_id FROM chat_media WHERE id = ?').get(mediaId) as
    { owner_user_id: string } | undefined;
  if (!owner) return false;
  if (owner.owner_user_id === me) return true;
  const direct = db
    .prepare(
      `SELECT 1 FROM chat_messages m JOIN chat_conversations c ON c.id = m.conversation_id
       WHERE m.media_id = ? AND m.deleted_at IS NULL AND (c.user_low = ? OR c.user_high = ?)`,
    )
    .get(mediaId, me, me);
  if (direct) return true;
  return !!db
    .prepare(
      `SELECT 1 FROM chat_group_messages m JOIN chat_group_members gm ON gm.group_id = m.group_id
       WHERE m.media_id = ? AND m.deleted_at IS NULL AND gm.user_id = ? AND gm.status = 'active'`,
    )
    .get(mediaId, me);
}

// Drive

interface DriveRow {
  id: string;
  owner_user_id: string;
  name: string;
  mime: string;
  bytes: Buffer;
  size: number;
  created_at: string;
}

function cleanName(name: string | undefined): string {
  const last = (name ?? '').split(/[\\/]/).pop() ?? '';
  const clean = last
    // eslint-disable-next-line no-control-regex
    .replace(/[\u0000-\u001f\u007f"]/g, '_')
    .trim()
    .slice(0, 120);
  return clean || 'file';
}

const BLOCKED =
  /\.(exe|msi|msix|appx|com|scr|pif|cpl|bat|cmd|ps1|psm1|vbs|vbe|js|jse|wsf|wsh|hta|lnk|jar|apk|aab|ipa|app|dmg|pkg|deb|rpm|sh|bash|zsh|run|bin|elf|dll|so|dylib|sys|drv|gadget|reg)$/i;

function driveFileFor(db: Db, id: string, me: string): DriveRow {
  const row = db.prepare('SELECT * FROM chat_drive_files WHERE id = ?').get(id) as
    DriveRow | undefined;
  if (!row) throw Problem.notFound('That file does not exist.');
  if (row.owner_user_id === me) return row;
  const phone = person(db, me)?.phone;
  const shared = db
    .prepare('SELECT 1 FROM chat_drive_shares WHERE file_id = ? AND phone = ?')
    .get(id, phone ?? '');
  if (!shared) throw Problem.notFound('That file does not exist.');
  return row;
}

function fileHeaders(name: string) {
  return {
    'X-Content-Type-Options': 'nosniff',
    'Content-Security-Policy': "default-src 'none'; sandbox",
    'Content-Disposition': `attachment; filename="${name.replace(/[^\x20-\x7e]|"/g, '_')}"`,
  };
}

// Routes

export const secureChatArea: Area = {
  name: 'chat',
  routes: [
    {
      method: 'GET',
      path: '/_sandbox/chat/stored',
      access: 'public',
      summary:
        'Everything the platform keeps of chat messages and attachments, for tests that look for plain text in it.',
      answers: { 200: '{ messages, messageKeys, groupMessages, media (bytes in Base64) }' },
      handle(ctx) {
        const { db } = ctx.services;
        const media = db.prepare('SELECT id, bytes FROM chat_media').all() as {
          id: string;
          bytes: Buffer;
        }[];
        return ok({
          messages: db.prepare('SELECT * FROM chat_messages').all(),
          messageKeys: db.prepare('SELECT * FROM chat_message_keys').all(),
          groupMessages: db.prepare('SELECT * FROM chat_group_messages').all(),
          media: media.map((m) => ({ id: m.id, bytes: m.bytes.toString('base64') })),
        });
      },
    },
    {
      method: 'GET',
      path: '/chat/keys',
      access: 'user',
      summary: 'My published chat keys (every device), oldest first.',
      answers: {
        200: '{ keys: [{ fingerprint, publicKeyJwk, createdAt, retiredAt }] }',
        404: 'none published',
      },
      handle(ctx) {
        const keys = keysOf(ctx.services.db, ctx.user().userId);
        if (keys.length === 0) throw Problem.notFound('You have not published a chat key yet.');
        return ok({ keys });
      },
    },
    {
      method: 'PUT',
      path: '/chat/keys',
      access: 'user',
      summary: "Publish this device's public chat key (kept beside the other devices' keys).",
      accepts: 'publicKeyJwk (EC P-256 public JWK; a private member is refused)',
      answers: { 200: '{ fingerprint, keys }', 422: 'not an EC P-256 public key' },
      handle(ctx) {
        const me = ctx.user().userId;
        const body = objectBody(ctx);
        const fingerprint = publishKey(ctx.services.db, me, body.publicKeyJwk, iso(ctx.services));
        return ok({ fingerprint, keys: keysOf(ctx.services.db, me) });
      },
    },
    {
      method: 'GET',
      path: '/chat/keys/:userId',
      access: 'user',
      summary: "A person's published chat keys.",
      answers: { 200: '{ keys }', 404: 'no such person, or no key yet' },
      handle(ctx) {
        const keys = keysOf(ctx.services.db, ctx.params.userId);
        if (keys.length === 0) throw Problem.notFound('They have not set up Chats yet.');
        return ok({ keys });
      },
    },
    {
      method: 'GET',
      path: '/chat/conversations',
      access: 'user',
      summary: 'My personal chats, newest first.',
      answers: { 200: '[conversation]' },
      handle(ctx) {
        const me = ctx.user().userId;
        const db = ctx.services.db;
        sweepExpired(ctx.services);
        const rows = db
          .prepare(
            `SELECT c.* FROM chat_conversations c
             JOIN chat_conversation_sides s ON s.conversation_id = c.id AND s.user_id = ?
             WHERE s.hidden = 0 ORDER BY COALESCE(c.last_message_at, c.created_at) DESC`,
          )
          .all(me) as ConversationRow[];
        return ok(rows.map((c) => conversationView(db, c, me)));
      },
    },
    {
      method: 'POST',
      path: '/chat/conversations',
      access: 'user',
      summary: 'Start (or reopen) the chat with a person.',
      accepts: 'peerUserId',
      answers: { 201: 'conversation', 404: 'no such person', 422: 'peerUserId missing' },
      handle(ctx) {
        const me = ctx.user().userId;
        const body = objectBody(ctx);
        const peer = text(body, 'peerUserId', 100);
        if (!peer) throw Problem.validation(['Choose who to chat with.']);
        if (!person(ctx.services.db, peer))
          throw Problem.notFound('That person is not on Tawindo.');
        const c = conversationBetween(ctx.services.db, me, peer, iso(ctx.services));
        return created(conversationView(ctx.services.db, c, me));
      },
    },
    {
      method: 'GET',
      path: '/chat/conversations/:id',
      access: 'user',
      summary: 'One of my chats.',
      answers: { 200: 'conversation', 404: 'not mine' },
      handle(ctx) {
        const c = findConversation(ctx, ctx.params.id);
        return ok(conversationView(ctx.services.db, c, ctx.user().userId));
      },
    },
    {
      method: 'DELETE',
      path: '/chat/conversations/:id',
      access: 'user',
      summary:
        'Delete a chat for me: its messages and my files in it go; the other side keeps theirs.',
      answers: { 204: 'deleted', 404: 'not mine' },
      handle(ctx) {
        const me = ctx.user().userId;
        const db = ctx.services.db;
        const c = findConversation(ctx, ctx.params.id);
        const max = (
          db
            .prepare(
              'SELECT COALESCE(MAX(sequence), 0) AS n FROM chat_messages WHERE conversation_id = ?',
            )
            .get(c.id) as { n: number }
        ).n;
        side(db, c.id, me);
        db.prepare(
          `UPDATE chat_conversation_sides SET cleared_sequence = ?, read_sequence = ?, hidden = 1
           WHERE conversation_id = ? AND user_id = ?`,
        ).run(max, max, c.id, me);
        // My uploads in it stop counting against my storage once neither side can reach them.
        const peerSide = side(db, c.id, peerOf(c, me));
        if (peerSide.cleared_sequence >= max) {
          db.prepare(
            `DELETE FROM chat_media WHERE id IN (SELECT media_id FROM chat_messages WHERE conversation_id = ?)`,
          ).run(c.id);
          db.prepare('DELETE FROM chat_messages WHERE conversation_id = ?').run(c.id);
        }
        return { status: 204 };
      },
    },
    {
      method: 'GET',
      path: '/chat/conversations/:id/messages',
      access: 'user',
      summary: 'The sealed messages of a chat, oldest first, with the key wraps for my devices.',
      answers: { 200: '[message]', 404: 'not mine' },
      handle(ctx) {
        const me = ctx.user().userId;
        sweepExpired(ctx.services);
        const c = findConversation(ctx, ctx.params.id);
        const db = ctx.services.db;
        return ok(visibleMessages(db, c, me).map((m) => messageView(db, m, me)));
      },
    },
    {
      method: 'POST',
      path: '/chat/conversations/:id/messages',
      access: 'user',
      summary: 'Send a sealed message.',
      accepts:
        'ciphertext, nonce, senderKeyFp, peerKeyFp, keyWraps (for the two sides only), awaitingPeerKey, mediaId (mine), replyToId',
      answers: { 201: 'message', 404: 'not mine', 422: 'not sealed, or a bad wrap, file or reply' },
      handle(ctx) {
        const me = ctx.user().userId;
        const db = ctx.services.db;
        const c = findConversation(ctx, ctx.params.id);
        const body = objectBody(ctx);
        const sealed = sealedOf(body);
        const peer = peerOf(c, me);
        const replyToId = text(body, 'replyToId', 100);
        if (replyToId) findMessage(db, c.id, replyToId);
        const row = addDirectMessage(ctx.services, c, me, {
          ...sealed,
          senderKeyFp: text(body, 'senderKeyFp', 64),
          peerKeyFp: text(body, 'peerKeyFp', 64),
          keyWraps: wrapsOf(body, new Set([me, peer])),
          awaitingPeerKey: body.awaitingPeerKey === true,
          mediaId: ownMedia(db, body.mediaId, me),
          replyToId,
        });
        if (peer !== me) {
          notify(ctx.services, {
            userId: peer,
            title: 'New message',
            body: `${person(db, me)?.full_name ?? 'Someone'} sent you a message`,
            type: 'chat_conversation',
            referenceType: 'chat_conversation',
            referenceId: c.id,
          });
        }
        return created(messageView(db, row, me));
      },
    },
    {
      method: 'PATCH',
      path: '/chat/conversations/:id/messages/:messageId',
      access: 'user',
      summary: 'Edit my message (sealed again), or redeliver it once the peer has a key.',
      accepts:
        'ciphertext, nonce, senderKeyFp, peerKeyFp, keyWraps, redeliver, mediaId (with redeliver)',
      answers: { 200: 'message', 403: 'not my message', 404: 'no such message', 422: 'not sealed' },
      handle(ctx) {
        const me = ctx.user().userId;
        const db = ctx.services.db;
        const c = findConversation(ctx, ctx.params.id);
        const row = findMessage(db, c.id, ctx.params.messageId);
        if (row.sender_id !== me) throw Problem.forbidden('Only the sender can change a message.');
        if (row.deleted_at) throw Problem.conflict('That message was deleted.');
        const body = objectBody(ctx);
        const sealed = sealedOf(body);
        const wraps = wrapsOf(body, new Set([me, peerOf(c, me)]));
        const redeliver = body.redeliver === true;
        const mediaId = redeliver && body.mediaId ? ownMedia(db, body.mediaId, me) : row.media_id;
        db.prepare(
          `UPDATE chat_messages SET ciphertext = ?, nonce = ?, sender_key_fp = ?, peer_key_fp = ?,
             media_id = ?, awaiting_peer_key = ?, edited_at = ? WHERE id = ?`,
        ).run(
          sealed.ciphertext,
          sealed.nonce,
          text(body, 'senderKeyFp', 64) ?? row.sender_key_fp,
          text(body, 'peerKeyFp', 64) ?? row.peer_key_fp,
          mediaId,
          redeliver ? 0 : row.awaiting_peer_key,
          redeliver ? row.edited_at : iso(ctx.services),
          row.id,
        );
        if (redeliver && mediaId !== row.media_id && row.media_id) {
          db.prepare('DELETE FROM chat_media WHERE id = ?').run(row.media_id);
        }
        db.prepare('DELETE FROM chat_message_keys WHERE message_id = ?').run(row.id);
        insertWraps(db, row.id, wraps);
        return ok(messageView(db, findMessage(db, c.id, row.id), me));
      },
    },
    {
      method: 'DELETE',
      path: '/chat/conversations/:id/messages/:messageId',
      access: 'user',
      summary: 'Delete a message for me, or (my own) for everyone.',
      accepts: 'query scope=me|everyone',
      answers: {
        204: 'deleted',
        403: 'only the sender deletes for everyone',
        404: 'no such message',
      },
      handle(ctx) {
        const me = ctx.user().userId;
        const db = ctx.services.db;
        const c = findConversation(ctx, ctx.params.id);
        const row = findMessage(db, c.id, ctx.params.messageId);
        return deleteThreadMessage(ctx, 'direct', row, me, false);
      },
    },
    {
      method: 'POST',
      path: '/chat/conversations/:id/read',
      access: 'user',
      summary: 'Mark a chat read up to its newest message.',
      answers: { 204: 'marked', 404: 'not mine' },
      handle(ctx) {
        const me = ctx.user().userId;
        const c = findConversation(ctx, ctx.params.id);
        side(ctx.services.db, c.id, me);
        markThreadRead(ctx.services.db, 'direct', c.id, me);
        return { status: 204 };
      },
    },
    {
      method: 'POST',
      path: '/chat/media',
      access: 'user',
      summary: 'Upload an encrypted attachment (opaque bytes, part "file").',
      accepts: 'multipart/form-data with the encrypted file in "file"',
      answers: {
        201: '{ id, size }',
        413: 'over the file or storage limit',
        415: 'not a form',
        422: 'no file',
      },
      rawBody: { maxBytes: MEDIA_MAX_MB_SUBSCRIBED * MB + FORM_OVERHEAD },
      handle(ctx) {
        const me = ctx.user().userId;
        const file = uploadedFile(ctx, me);
        const id = `cmedia-${randomUUID()}`;
        ctx.services.db
          .prepare(
            'INSERT INTO chat_media (id, owner_user_id, bytes, size, created_at) VALUES (?, ?, ?, ?, ?)',
          )
          .run(id, me, Buffer.from(file.bytes), file.bytes.length, iso(ctx.services));
        return created({ id, size: file.bytes.length });
      },
    },
    {
      method: 'GET',
      path: '/chat/media/:mediaId',
      access: 'user',
      summary: 'An encrypted attachment, for its uploader and the readers of its message.',
      answers: { 200: 'application/octet-stream', 404: 'no such file, or not yours to read' },
      handle(ctx) {
        const me = ctx.user().userId;
        const db = ctx.services.db;
        if (!mayReadMedia(db, ctx.params.mediaId, me))
          throw Problem.notFound('There is no such file.');
        const row = db
          .prepare('SELECT bytes FROM chat_media WHERE id = ?')
          .get(ctx.params.mediaId) as {
          bytes: Buffer;
        };
        return {
          file: { contentType: 'application/octet-stream', bytes: row.bytes },
          headers: fileHeaders('encrypted.bin'),
        };
      },
    },
    {
      method: 'GET',
      path: '/chat/lookup',
      access: 'user',
      summary: 'Find a person by phone number or @username.',
      accepts: 'query q',
      answers: { 200: '{ found, user, phone }', 422: 'q missing' },
      handle(ctx) {
        const q = (ctx.query.get('q') ?? '').trim();
        if (!q) throw Problem.validation(['Enter a phone number or @username.']);
        const db = ctx.services.db;
        const isPhone = /^[+\d][\d\s\-()]{5,}$/.test(q);
        const phone = isPhone ? normalisePhone(q) : null;
        const row = (
          isPhone
            ? db.prepare('SELECT id FROM users WHERE phone = ?').get(phone)
            : db
                .prepare(
                  'SELECT user_id AS id FROM usernames WHERE username = ? AND user_id IS NOT NULL',
                )
                .get(q.replace(/^@/, '').toLowerCase())
        ) as { id: string } | undefined;
        if (!row) return ok({ found: false, user: null, phone });
        const p = person(db, row.id)!;
        return ok({
          found: true,
          user: {
            id: p.id,
            fullName: p.full_name,
            username: p.username,
            avatarUrl: p.avatar_url,
            hasKey: keysOf(db, p.id).length > 0,
          },
          phone: p.phone,
        });
      },
    },
    {
      method: 'POST',
      path: '/chat/invites',
      access: 'user',
      summary: 'Invite a phone number to the platform by SMS (with my referral code).',
      accepts: 'phone',
      answers: { 201: '{ phone }', 409: 'already on Tawindo', 422: 'not a phone number' },
      handle(ctx) {
        const me = ctx.user().userId;
        const body = objectBody(ctx);
        const raw = text(body, 'phone', 30);
        const phone = raw ? normalisePhone(raw) : '';
        if (!/^\+[1-9]\d{7,14}$/.test(phone)) {
          throw Problem.validation(['Enter a valid phone number, for example +254712345678.']);
        }
        const db = ctx.services.db;
        if (db.prepare('SELECT 1 FROM users WHERE phone = ?').get(phone)) {
          throw Problem.conflict('That number is already on Tawindo.');
        }
        db.prepare(
          'INSERT OR IGNORE INTO chat_platform_invites (phone, invited_by, created_at) VALUES (?, ?, ?)',
        ).run(phone, me, iso(ctx.services));
        return created({ phone });
      },
    },
    {
      method: 'GET',
      path: '/chat/status',
      access: 'user',
      summary: 'My chat storage, file limits and storage plans.',
      answers: { 200: 'status' },
      handle(ctx) {
        return ok(statusOf(ctx.services.db, ctx.user().userId, ctx.services));
      },
    },
    {
      method: 'POST',
      path: '/chat/subscribe',
      access: 'user',
      summary: 'Buy a storage plan (the sandbox grants it at once for 30 days).',
      accepts: 'planId',
      answers: { 200: '{ instructions, status }', 422: 'no such plan' },
      handle(ctx) {
        const me = ctx.user().userId;
        const plan = STORAGE_PLANS.find((p) => p.id === objectBody(ctx).planId);
        if (!plan) throw Problem.validation(['Choose one of the storage plans.']);
        const expires = iso(ctx.services, 30 * 86_400_000);
        ctx.services.db
          .prepare(
            `INSERT INTO chat_settings (user_id, plan_id, plan_expires_at) VALUES (?, ?, ?)
             ON CONFLICT (user_id) DO UPDATE SET plan_id = excluded.plan_id, plan_expires_at = excluded.plan_expires_at`,
          )
          .run(me, plan.id, expires);
        return ok({
          instructions: `${plan.name} is active until ${expires.slice(0, 10)}. Pay KES ${plan.price} by M-Pesa when the prompt arrives.`,
          status: statusOf(ctx.services.db, me, ctx.services),
        });
      },
    },
    {
      method: 'GET',
      path: '/chat/auto-delete',
      access: 'user',
      summary: 'My disappearing-messages default, and with conversationId that chat’s own timer.',
      accepts: 'query conversationId',
      answers: { 200: '{ defaultHours, conversationHours, effectiveHours }', 404: 'not my chat' },
      handle(ctx) {
        const me = ctx.user().userId;
        const db = ctx.services.db;
        const def =
          (
            db.prepare('SELECT default_hours FROM chat_settings WHERE user_id = ?').get(me) as
              { default_hours: number } | undefined
          )?.default_hours ?? 0;
        const conversationId = ctx.query.get('conversationId');
        if (!conversationId) return ok({ defaultHours: def });
        const c = findConversation(ctx, conversationId);
        const own = side(db, c.id, me).hours;
        return ok({ defaultHours: def, conversationHours: own, effectiveHours: own ?? def });
      },
    },
    {
      method: 'PUT',
      path: '/chat/auto-delete',
      access: 'user',
      summary: 'Set a chat’s timer, or my default (applyToAll also clears every chat’s own timer).',
      accepts: 'hours (0–8760), conversationId or applyToAll',
      answers: { 204: 'set', 404: 'not my chat', 422: 'bad hours' },
      handle(ctx) {
        const me = ctx.user().userId;
        const db = ctx.services.db;
        const body = objectBody(ctx);
        const hours = body.hours;
        if (typeof hours !== 'number' || !Number.isInteger(hours) || hours < 0 || hours > 8760) {
          throw Problem.validation(['Choose how long messages stay.']);
        }
        const conversationId = text(body, 'conversationId', 100);
        if (conversationId) {
          const c = findConversation(ctx, conversationId);
          side(db, c.id, me);
          db.prepare(
            'UPDATE chat_conversation_sides SET hours = ? WHERE conversation_id = ? AND user_id = ?',
          ).run(hours, c.id, me);
          return { status: 204 };
        }
        db.prepare(
          `INSERT INTO chat_settings (user_id, default_hours) VALUES (?, ?)
           ON CONFLICT (user_id) DO UPDATE SET default_hours = excluded.default_hours`,
        ).run(me, hours);
        if (body.applyToAll === true) {
          db.prepare('UPDATE chat_conversation_sides SET hours = NULL WHERE user_id = ?').run(me);
        }
        return { status: 204 };
      },
    },
    {
      method: 'GET',
      path: '/chat/groups',
      access: 'user',
      summary: 'My groups and invites, newest activity first.',
      answers: { 200: '[group]' },
      handle(ctx) {
        const me = ctx.user().userId;
        const db = ctx.services.db;
        const rows = db
          .prepare(
            `SELECT g.*, m.user_id AS m_user FROM chat_groups g
             JOIN chat_group_members m ON m.group_id = g.id AND m.user_id = ?
             ORDER BY COALESCE(g.last_message_at, g.created_at) DESC`,
          )
          .all(me) as GroupRow[];
        return ok(rows.map((g) => groupRowView(db, g, membership(db, g.id, me)!)));
      },
    },
    {
      method: 'POST',
      path: '/chat/groups',
      access: 'user',
      summary: 'Create a group with the group key sealed for my own key.',
      accepts: 'name (1–60), wrappedKey, wrapNonce, wrapperKeyFp, memberKeyFp',
      answers: { 201: 'group', 422: 'no name, or the key is not sealed for my published key' },
      handle(ctx) {
        const me = ctx.user().userId;
        const db = ctx.services.db;
        const body = objectBody(ctx);
        const name = typeof body.name === 'string' ? body.name.trim() : '';
        if (!name || name.length > 60)
          throw Problem.validation(['Give the group a name of up to 60 characters.']);
        const wrap = groupWrapOf(body);
        requireOwnKey(db, me, wrap.memberKeyFp);
        const at = iso(ctx.services);
        const id = `group-${randomUUID()}`;
        db.prepare(
          'INSERT INTO chat_groups (id, name, created_by, created_at) VALUES (?, ?, ?, ?)',
        ).run(id, name, me, at);
        db.prepare(
          `INSERT INTO chat_group_members (group_id, user_id, role, status, joined_at) VALUES (?, ?, 'admin', 'active', ?)`,
        ).run(id, me, at);
        addGroupWrap(db, id, me, me, wrap, at);
        const g = db.prepare('SELECT * FROM chat_groups WHERE id = ?').get(id) as GroupRow;
        return created(groupRecord(db, g, membership(db, id, me)!));
      },
    },
    {
      method: 'GET',
      path: '/chat/groups/:id',
      access: 'user',
      summary: 'A group with my key wraps, the wrappers’ keys and the members’ unwrapped keys.',
      answers: { 200: 'group record', 404: 'not in it' },
      handle(ctx) {
        const { group, member, db } = findGroup(ctx, ctx.params.id, false);
        return ok(groupRecord(db, group, member));
      },
    },
    {
      method: 'DELETE',
      path: '/chat/groups/:id',
      access: 'user',
      summary: 'Leave a group (or decline its invite); the last one out closes it.',
      answers: { 204: 'left', 404: 'not in it' },
      handle(ctx) {
        const { group, member, me, db } = findGroup(ctx, ctx.params.id, false);
        leaveGroup(db, group.id, me, member.role);
        return { status: 204 };
      },
    },
    {
      method: 'POST',
      path: '/chat/groups/:id/invites',
      access: 'user',
      summary: 'Invite a person, with the group key sealed for their current key.',
      accepts: 'peerUserId, wrappedKey, wrapNonce, wrapperKeyFp, memberKeyFp',
      answers: {
        201: 'invited',
        404: 'not in the group, or no such person',
        409: 'already in or invited, or the group is full',
        422: 'the wrap is not for their key or from mine',
      },
      handle(ctx) {
        const { group, me, db } = findGroup(ctx, ctx.params.id);
        const body = objectBody(ctx);
        const peer = text(body, 'peerUserId', 100);
        if (!peer || !person(db, peer)) throw Problem.notFound('That person is not on Tawindo.');
        const wrap = groupWrapOf(body);
        requireOwnKey(db, me, wrap.wrapperKeyFp);
        if (!keysOf(db, peer).some((k) => k.fingerprint === wrap.memberKeyFp)) {
          throw Problem.validation(['They need to open Chats once before they can be invited.']);
        }
        if (membership(db, group.id, peer))
          throw Problem.conflict('Already in (or invited to) this group.');
        const count = (
          db
            .prepare('SELECT COUNT(*) AS n FROM chat_group_members WHERE group_id = ?')
            .get(group.id) as {
            n: number;
          }
        ).n;
        if (count >= MAX_GROUP_MEMBERS) throw Problem.conflict('Groups hold up to 100 members.');
        const at = iso(ctx.services);
        db.prepare(
          `INSERT INTO chat_group_members (group_id, user_id, role, status, invited_by, invited_at)
           VALUES (?, ?, 'member', 'invited', ?, ?)`,
        ).run(group.id, peer, me, at);
        addGroupWrap(db, group.id, peer, me, wrap, at);
        notify(ctx.services, {
          userId: peer,
          title: 'Group invite',
          body: `${person(db, me)?.full_name ?? 'Someone'} invited you to ${group.name}`,
          type: 'chat_group',
          referenceType: 'chat_group',
          referenceId: group.id,
        });
        return created({ invited: true });
      },
    },
    {
      method: 'POST',
      path: '/chat/groups/:id/rewrap',
      access: 'user',
      summary: "Hand the group key to a member's key that has no wrap yet.",
      accepts: 'memberUserId, wrappedKey, wrapNonce, wrapperKeyFp, memberKeyFp',
      answers: {
        201: 'kept',
        404: 'not in the group',
        422: 'not a key of that member, or not mine',
      },
      handle(ctx) {
        const { group, me, db } = findGroup(ctx, ctx.params.id);
        const body = objectBody(ctx);
        const memberId = text(body, 'memberUserId', 100);
        const wrap = groupWrapOf(body);
        if (!memberId || !membership(db, group.id, memberId))
          throw Problem.notFound('They are not in this group.');
        requireOwnKey(db, me, wrap.wrapperKeyFp);
        if (!keysOf(db, memberId).some((k) => k.fingerprint === wrap.memberKeyFp)) {
          throw Problem.validation(['That key is not one of theirs.']);
        }
        addGroupWrap(db, group.id, memberId, me, wrap, iso(ctx.services));
        return created({ kept: true });
      },
    },
    {
      method: 'POST',
      path: '/chat/groups/:id/respond',
      access: 'user',
      summary: 'Accept or decline an invite.',
      accepts: 'accept (boolean)',
      answers: { 200: 'group row', 204: 'declined', 404: 'no invite', 409: 'already a member' },
      handle(ctx) {
        const { group, member, me, db } = findGroup(ctx, ctx.params.id, false);
        if (member.status !== 'invited') throw Problem.conflict('You are already in this group.');
        if (objectBody(ctx).accept !== true) {
          leaveGroup(db, group.id, me, member.role);
          return { status: 204 };
        }
        db.prepare(
          `UPDATE chat_group_members SET status = 'active', joined_at = ? WHERE group_id = ? AND user_id = ?`,
        ).run(iso(ctx.services), group.id, me);
        return ok(groupRowView(db, group, membership(db, group.id, me)!));
      },
    },
    {
      method: 'GET',
      path: '/chat/groups/:id/members',
      access: 'user',
      summary: 'The members and invitees of a group.',
      answers: { 200: '{ members, memberCount, myRole }', 404: 'not in it' },
      handle(ctx) {
        const { group, member, me, db } = findGroup(ctx, ctx.params.id, false);
        return ok({
          members: members(db, group.id).map((m) => {
            const p = person(db, m.user_id);
            const inviter = m.invited_by ? person(db, m.invited_by) : undefined;
            return {
              userId: m.user_id,
              fullName: p?.full_name ?? 'Tawindo user',
              avatarUrl: p?.avatar_url ?? null,
              isMe: m.user_id === me,
              role: m.role,
              status: m.status,
              joinedAt: m.joined_at,
              invitedAt: m.invited_at,
              invitedBy: inviter ? { fullName: inviter.full_name } : null,
            };
          }),
          memberCount: activeCount(db, group.id),
          myRole: member.role,
        });
      },
    },
    {
      method: 'POST',
      path: '/chat/groups/:id/members/:userId/role',
      access: 'user',
      summary: 'An admin makes a member admin, or steps an admin down (one admin always stays).',
      accepts: 'role admin|member',
      answers: {
        204: 'changed',
        403: 'not an admin',
        404: 'not in the group',
        409: 'last admin',
        422: 'bad role',
      },
      handle(ctx) {
        const { group, member, db } = findGroup(ctx, ctx.params.id);
        if (member.role !== 'admin') throw Problem.forbidden('Only admins can change roles.');
        const role = objectBody(ctx).role;
        if (role !== 'admin' && role !== 'member')
          throw Problem.validation(['Choose admin or member.']);
        const target = membership(db, group.id, ctx.params.userId);
        if (!target || target.status !== 'active')
          throw Problem.notFound('They are not in this group.');
        if (role === 'member' && target.role === 'admin') {
          const admins = (
            db
              .prepare(
                "SELECT COUNT(*) AS n FROM chat_group_members WHERE group_id = ? AND role = 'admin' AND status = 'active'",
              )
              .get(group.id) as { n: number }
          ).n;
          if (admins <= 1) throw Problem.conflict('A group needs at least one admin.');
        }
        db.prepare('UPDATE chat_group_members SET role = ? WHERE group_id = ? AND user_id = ?').run(
          role,
          group.id,
          target.user_id,
        );
        return { status: 204 };
      },
    },
    {
      method: 'GET',
      path: '/chat/groups/:id/messages',
      access: 'user',
      summary: 'A group’s sealed messages, oldest first (active members only).',
      answers: { 200: '[message]', 404: 'not an active member' },
      handle(ctx) {
        const { group, me, db } = findGroup(ctx, ctx.params.id);
        const rows = db
          .prepare(
            `SELECT * FROM chat_group_messages m WHERE group_id = ?
               AND NOT EXISTS (SELECT 1 FROM chat_hidden_messages h WHERE h.message_id = m.id AND h.user_id = ?)
             ORDER BY sequence`,
          )
          .all(group.id, me) as GroupMessageRow[];
        return ok(rows.map((r) => groupMessageView(db, r)));
      },
    },
    {
      method: 'POST',
      path: '/chat/groups/:id/messages',
      access: 'user',
      summary: 'Send a message sealed with the group key.',
      accepts: 'ciphertext, nonce, replyToId or mediaId (mine)',
      answers: { 201: 'message', 404: 'not an active member', 422: 'not sealed' },
      handle(ctx) {
        const { group, me, db } = findGroup(ctx, ctx.params.id);
        const body = objectBody(ctx);
        const sealed = sealedOf(body);
        const replyToId = text(body, 'replyToId', 100);
        if (
          replyToId &&
          !db
            .prepare('SELECT 1 FROM chat_group_messages WHERE id = ? AND group_id = ?')
            .get(replyToId, group.id)
        ) {
          throw Problem.validation(['That reply is not in this group.']);
        }
        const row = addGroupMessage(ctx.services, group.id, me, {
          ...sealed,
          mediaId: ownMedia(db, body.mediaId, me),
          replyToId,
        });
        return created(groupMessageView(db, row));
      },
    },
    {
      method: 'PATCH',
      path: '/chat/groups/:id/messages/:messageId',
      access: 'user',
      summary: 'Edit my group message (sealed again).',
      accepts: 'ciphertext, nonce',
      answers: { 200: 'message', 403: 'not mine', 404: 'no such message', 422: 'not sealed' },
      handle(ctx) {
        const { group, me, db } = findGroup(ctx, ctx.params.id);
        const row = db
          .prepare('SELECT * FROM chat_group_messages WHERE id = ? AND group_id = ?')
          .get(ctx.params.messageId, group.id) as GroupMessageRow | undefined;
        if (!row || row.deleted_at) throw Problem.notFound(NO_MESSAGE);
        if (row.sender_id !== me) throw Problem.forbidden('Only the sender can change a message.');
        const sealed = sealedOf(objectBody(ctx));
        db.prepare(
          'UPDATE chat_group_messages SET ciphertext = ?, nonce = ?, edited_at = ? WHERE id = ?',
        ).run(sealed.ciphertext, sealed.nonce, iso(ctx.services), row.id);
        return ok(
          groupMessageView(
            db,
            db
              .prepare('SELECT * FROM chat_group_messages WHERE id = ?')
              .get(row.id) as GroupMessageRow,
          ),
        );
      },
    },
    {
      method: 'DELETE',
      path: '/chat/groups/:id/messages/:messageId',
      access: 'user',
      summary: 'Delete a group message for me, or (my own, or as admin) for everyone.',
      accepts: 'query scope=me|everyone',
      answers: { 204: 'deleted', 403: 'not allowed', 404: 'no such message' },
      handle(ctx) {
        const { group, member, me, db } = findGroup(ctx, ctx.params.id);
        const row = db
          .prepare('SELECT * FROM chat_group_messages WHERE id = ? AND group_id = ?')
          .get(ctx.params.messageId, group.id) as GroupMessageRow | undefined;
        if (!row) throw Problem.notFound(NO_MESSAGE);
        return deleteThreadMessage(ctx, 'group', row, me, member.role === 'admin');
      },
    },
    {
      method: 'POST',
      path: '/chat/groups/:id/read',
      access: 'user',
      summary: 'Mark a group read.',
      answers: { 204: 'marked', 404: 'not an active member' },
      handle(ctx) {
        const { group, me, db } = findGroup(ctx, ctx.params.id);
        markThreadRead(db, 'group', group.id, me);
        return { status: 204 };
      },
    },
    {
      method: 'GET',
      path: '/chat/drive',
      access: 'user',
      summary: 'My drive files and the files shared with me (view-only).',
      answers: { 200: '{ mine, shared }' },
      handle(ctx) {
        const me = ctx.user().userId;
        const db = ctx.services.db;
        const mine = db
          .prepare(
            `SELECT f.id, f.name, f.mime, f.size AS sizeBytes,
               (SELECT COUNT(*) FROM chat_drive_shares s WHERE s.file_id = f.id) AS shares
             FROM chat_drive_files f WHERE owner_user_id = ? ORDER BY created_at DESC`,
          )
          .all(me);
        const phone = person(db, me)?.phone ?? '';
        const shared = db
          .prepare(
            `SELECT s.id AS shareId, f.id, f.name, f.mime, f.size AS sizeBytes, u.full_name AS sharedBy
             FROM chat_drive_shares s JOIN chat_drive_files f ON f.id = s.file_id
             JOIN users u ON u.id = f.owner_user_id WHERE s.phone = ? ORDER BY s.created_at DESC`,
          )
          .all(phone);
        return ok({ mine, shared });
      },
    },
    {
      method: 'POST',
      path: '/chat/drive',
      access: 'user',
      summary: 'Add a file to my drive (stored as sent; executables refused).',
      accepts: 'multipart/form-data with the file in "file"',
      answers: {
        201: 'file',
        413: 'over the file or storage limit',
        415: 'not a form',
        422: 'no file, or an executable',
      },
      rawBody: { maxBytes: MEDIA_MAX_MB_SUBSCRIBED * MB + FORM_OVERHEAD },
      handle(ctx) {
        const me = ctx.user().userId;
        const file = uploadedFile(ctx, me);
        const name = cleanName(file.filename);
        if (BLOCKED.test(name)) {
          throw Problem.validation([
            'Executable files are not allowed — they could compromise the platform or other users’ devices.',
          ]);
        }
        const id = `drive-${randomUUID()}`;
        const mime =
          file.contentType && /^[\w.+-]+\/[\w.+-]+$/.test(file.contentType)
            ? file.contentType
            : 'application/octet-stream';
        ctx.services.db
          .prepare(
            'INSERT INTO chat_drive_files (id, owner_user_id, name, mime, bytes, size, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)',
          )
          .run(id, me, name, mime, Buffer.from(file.bytes), file.bytes.length, iso(ctx.services));
        return created({ id, name, mime, sizeBytes: file.bytes.length, shares: 0 });
      },
    },
    {
      method: 'GET',
      path: '/chat/drive/:id/raw',
      access: 'user',
      summary: 'A drive file’s bytes, for its owner and the people it was shared with.',
      answers: { 200: 'the file (as an attachment)', 404: 'no such file, or not shared with me' },
      handle(ctx) {
        const row = driveFileFor(ctx.services.db, ctx.params.id, ctx.user().userId);
        return {
          file: { contentType: row.mime, bytes: row.bytes },
          headers: fileHeaders(row.name),
        };
      },
    },
    {
      method: 'POST',
      path: '/chat/drive/:id/import',
      access: 'user',
      summary: 'Copy a file shared with me into my own drive.',
      answers: { 201: 'file', 404: 'not shared with me', 413: 'storage full' },
      handle(ctx) {
        const me = ctx.user().userId;
        const db = ctx.services.db;
        const row = driveFileFor(db, ctx.params.id, me);
        const status = statusOf(db, me, ctx.services);
        if (status.usedBytes + row.size > status.storageLimitBytes) {
          throw new Problem(
            413,
            'Your chat storage is full — delete files or chats to free space.',
          );
        }
        const id = `drive-${randomUUID()}`;
        db.prepare(
          'INSERT INTO chat_drive_files (id, owner_user_id, name, mime, bytes, size, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)',
        ).run(id, me, row.name, row.mime, row.bytes, row.size, iso(ctx.services));
        return created({ id, name: row.name, mime: row.mime, sizeBytes: row.size, shares: 0 });
      },
    },
    {
      method: 'DELETE',
      path: '/chat/drive/:id',
      access: 'user',
      summary: 'Delete my drive file (its shares go with it).',
      answers: { 204: 'deleted', 404: 'not mine' },
      handle(ctx) {
        const me = ctx.user().userId;
        const db = ctx.services.db;
        const row = db
          .prepare('SELECT owner_user_id FROM chat_drive_files WHERE id = ?')
          .get(ctx.params.id) as { owner_user_id: string } | undefined;
        if (row?.owner_user_id !== me) throw Problem.notFound('That file does not exist.');
        db.prepare('DELETE FROM chat_drive_files WHERE id = ?').run(ctx.params.id);
        return { status: 204 };
      },
    },
    {
      method: 'POST',
      path: '/chat/drive/:id/share',
      access: 'user',
      summary: 'Share my drive file view-only with a phone number (an SMS invites non-members).',
      accepts: 'phone',
      answers: {
        201: '{ recipientOnPlatform }',
        404: 'not mine',
        422: 'not a phone number, or my own',
      },
      handle(ctx) {
        const me = ctx.user().userId;
        const db = ctx.services.db;
        const row = db
          .prepare('SELECT owner_user_id, name FROM chat_drive_files WHERE id = ?')
          .get(ctx.params.id) as { owner_user_id: string; name: string } | undefined;
        if (row?.owner_user_id !== me) throw Problem.notFound('That file does not exist.');
        const raw = text(objectBody(ctx), 'phone', 30);
        const phone = raw ? normalisePhone(raw) : '';
        if (!/^\+[1-9]\d{7,14}$/.test(phone)) {
          throw Problem.validation(['Enter a valid phone number, for example +254712345678.']);
        }
        if (phone === person(db, me)?.phone) throw Problem.validation(['That is your own number.']);
        db.prepare(
          'INSERT OR IGNORE INTO chat_drive_shares (id, file_id, phone, created_at) VALUES (?, ?, ?, ?)',
        ).run(`share-${randomUUID()}`, ctx.params.id, phone, iso(ctx.services));
        const recipient = db.prepare('SELECT id FROM users WHERE phone = ?').get(phone) as
          { id: string } | undefined;
        if (recipient) {
          notify(ctx.services, {
            userId: recipient.id,
            title: 'File shared with you',
            body: `${person(db, me)?.full_name ?? 'Someone'} shared ${row.name}`,
            type: 'chat_drive_share',
            referenceType: 'chat_drive_share',
            referenceId: ctx.params.id,
          });
        }
        return created({ recipientOnPlatform: !!recipient });
      },
    },
  ],
};

/** A member goes; an admin leaving hands the role on; the last one out closes the group. */
function leaveGroup(db: Db, groupId: string, userId: string, role: string) {
  db.prepare('DELETE FROM chat_group_members WHERE group_id = ? AND user_id = ?').run(
    groupId,
    userId,
  );
  db.prepare('DELETE FROM chat_group_wraps WHERE group_id = ? AND user_id = ?').run(
    groupId,
    userId,
  );
  if (activeCount(db, groupId) === 0) {
    db.prepare('DELETE FROM chat_groups WHERE id = ?').run(groupId);
    return;
  }
  if (role === 'admin') {
    const admins = (
      db
        .prepare(
          "SELECT COUNT(*) AS n FROM chat_group_members WHERE group_id = ? AND role = 'admin' AND status = 'active'",
        )
        .get(groupId) as { n: number }
    ).n;
    if (admins === 0) {
      db.prepare(
        `UPDATE chat_group_members SET role = 'admin' WHERE group_id = ? AND user_id =
           (SELECT user_id FROM chat_group_members WHERE group_id = ? AND status = 'active' ORDER BY joined_at LIMIT 1)`,
      ).run(groupId, groupId);
    }
  }
}
