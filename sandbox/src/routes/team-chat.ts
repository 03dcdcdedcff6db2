import { randomUUID } from 'node:crypto';
import { Problem } from '../http/problem';
import { created, ok, type Area, type RouteContext } from '../http/router';
import { BodyReader } from '../http/validate';
import { personas } from '../seed/personas';
import type { Services } from '../services';
import { notify } from './notifications';

// The plain team chat: a customer with the platform's support admins, or with an outlet's whole
// team. The support admin of the sandbox answers from a short script, a moment after each
// customer message, so a client polling every 4 seconds sees the answer on its next poll.

export const SUPPORT_REPLY_DELAY_MS = 1500;
export const SUPPORT_ADMIN = personas.platformAdmin;
export const SUPPORT_HANDLE = 'tawindo';
const MAX_BODY = 4000;
const TEAM_ROLES = new Set(['kiosk_owner', 'kiosk_staff', 'outlet_staff']);

export const CLOSED = 'This chat was closed. Start a new one to keep talking to us.';
const NOT_FOUND = 'That chat does not exist or is not yours.';

type Side = 'customer' | 'team';

interface ConversationRow {
  id: string;
  kind: 'support' | 'shop';
  customer_user_id: string;
  org_id: string | null;
  handler_user_id: string | null;
  status: 'open' | 'closed';
  created_at: string;
  last_message_at: string | null;
}

interface MessageRow {
  id: string;
  conversation_id: string;
  kind: 'text' | 'product' | 'system';
  body: string;
  sender_user_id: string | null;
  sender_name: string | null;
  from_team: number;
  reply_to_id: string | null;
  edited_at: string | null;
  deleted_at: string | null;
  created_at: string;
  sequence: number;
}

interface Person {
  id: string;
  full_name: string;
  avatar_url: string | null;
  username: string | null;
}

interface Caller {
  userId: string;
  /** The outlet whose team the token's role belongs to, if any. */
  teamOrgId: string | null;
}

function nowIso(services: Services): string {
  return new Date(services.now()).toISOString();
}

function caller(ctx: RouteContext): Caller {
  const auth = ctx.user();
  const row = ctx.services.db
    .prepare('SELECT role, org_id FROM user_roles WHERE id = ? AND user_id = ?')
    .get(auth.userRoleId, auth.userId) as { role: string; org_id: string | null } | undefined;
  const teamOrgId = row && TEAM_ROLES.has(row.role) ? row.org_id : null;
  return { userId: auth.userId, teamOrgId };
}

function person(services: Services, userId: string | null): Person | undefined {
  if (!userId) return undefined;
  return services.db
    .prepare(
      `SELECT u.id, u.full_name, u.avatar_url, n.username FROM users u
       LEFT JOIN usernames n ON n.user_id = u.id WHERE u.id = ?`,
    )
    .get(userId) as Person | undefined;
}

function firstName(fullName: string): string {
  return fullName.trim().split(/\s+/)[0] || fullName;
}

/** Support admins answer under their first name; outlet staff under their full name. */
function senderNameOf(services: Services, conversation: ConversationRow, userId: string): string {
  const name = person(services, userId)?.full_name ?? '';
  return conversation.kind === 'support' && userId === SUPPORT_ADMIN.userId
    ? firstName(name)
    : name;
}

function sideOf(conversation: ConversationRow, who: Caller): Side | null {
  if (conversation.kind === 'shop' && who.teamOrgId === conversation.org_id) return 'team';
  if (conversation.customer_user_id === who.userId) return 'customer';
  return null;
}

function loadConversation(services: Services, id: string): ConversationRow | undefined {
  return services.db.prepare('SELECT * FROM team_conversations WHERE id = ?').get(id) as
    ConversationRow | undefined;
}

/** The conversation and the caller's side of it; someone else's chat does not exist. */
function findConversation(ctx: RouteContext, id: string) {
  const conversation = loadConversation(ctx.services, id);
  const who = caller(ctx);
  const side = conversation ? sideOf(conversation, who) : null;
  if (!conversation || !side) throw Problem.notFound(NOT_FOUND);
  deliverDueReplies(ctx.services, conversation.id);
  return { conversation: loadConversation(ctx.services, id)!, side, who };
}

function outletOf(services: Services, orgId: string | null) {
  if (!orgId) return null;
  const row = services.db
    .prepare(
      `SELECT o.id, o.name, o.kind, n.username FROM organisations o
       LEFT JOIN usernames n ON n.org_id = o.id WHERE o.id = ?`,
    )
    .get(orgId) as { id: string; name: string; kind: string; username: string | null } | undefined;
  if (!row) return null;
  return {
    id: row.id,
    name: row.name,
    outletCategory: row.kind === 'kiosk' ? 'kiosk' : 'outlet',
    username: row.username ?? row.name.toLowerCase().replace(/[^a-z0-9]/g, ''),
  };
}

function messageView(row: MessageRow) {
  const deleted = row.deleted_at !== null;
  return {
    id: row.id,
    kind: row.kind,
    // Deleted for everyone: the words go, the fact stays.
    body: deleted ? '' : row.body,
    senderUserId: row.sender_user_id,
    senderName: row.sender_name,
    fromTeam: row.from_team === 1,
    replyToId: row.reply_to_id,
    editedAt: row.edited_at,
    deletedAt: row.deleted_at,
    createdAt: row.created_at,
  };
}

function unreadFor(services: Services, conversation: ConversationRow, side: Side, userId: string) {
  const read = services.db
    .prepare('SELECT read_sequence FROM team_reads WHERE conversation_id = ? AND user_id = ?')
    .get(conversation.id, userId) as { read_sequence: number } | undefined;
  const row = services.db
    .prepare(
      `SELECT COUNT(*) AS n FROM team_messages
       WHERE conversation_id = ? AND sequence > ? AND from_team = ? AND kind != 'system'
         AND deleted_at IS NULL`,
    )
    .get(conversation.id, read?.read_sequence ?? 0, side === 'customer' ? 1 : 0) as { n: number };
  return row.n;
}

function conversationView(
  services: Services,
  conversation: ConversationRow,
  side: Side,
  userId: string,
) {
  const customer = person(services, conversation.customer_user_id);
  const outlet = outletOf(services, conversation.org_id);
  const handler = conversation.handler_user_id
    ? senderNameOf(services, conversation, conversation.handler_user_id)
    : null;
  const last = services.db
    .prepare(
      `SELECT * FROM team_messages WHERE conversation_id = ? AND kind != 'system'
       ORDER BY sequence DESC LIMIT 1`,
    )
    .get(conversation.id) as MessageRow | undefined;
  return {
    id: conversation.id,
    side,
    kind: conversation.kind,
    status: conversation.status,
    kiosk: outlet,
    customer: {
      fullName: customer?.full_name ?? 'Customer',
      avatarUrl: customer?.avatar_url ?? null,
      username: customer?.username ?? null,
    },
    teamHandle: conversation.kind === 'support' ? SUPPORT_HANDLE : (outlet?.username ?? null),
    handler: handler ? { name: handler } : null,
    lastMessage: last
      ? {
          body: last.deleted_at ? 'This message was deleted' : last.body,
          fromTeam: last.from_team === 1,
          senderName: last.sender_name,
        }
      : null,
    lastMessageAt: conversation.last_message_at,
    unread: unreadFor(services, conversation, side, userId),
    createdAt: conversation.created_at,
  };
}

interface NewMessage {
  kind: MessageRow['kind'];
  body: string;
  senderUserId: string | null;
  senderName: string | null;
  fromTeam: boolean;
  replyToId?: string | null;
  createdAt?: string;
}

export function addMessage(services: Services, conversationId: string, message: NewMessage) {
  const id = `tm-${randomUUID()}`;
  const at = message.createdAt ?? nowIso(services);
  services.db
    .prepare(
      `INSERT INTO team_messages
         (id, conversation_id, kind, body, sender_user_id, sender_name, from_team, reply_to_id, created_at, sequence)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, (SELECT COALESCE(MAX(sequence), 0) + 1 FROM team_messages))`,
    )
    .run(
      id,
      conversationId,
      message.kind,
      message.body,
      message.senderUserId,
      message.senderName,
      message.fromTeam ? 1 : 0,
      message.replyToId ?? null,
      at,
    );
  if (message.kind !== 'system') {
    services.db
      .prepare('UPDATE team_conversations SET last_message_at = ? WHERE id = ?')
      .run(at, conversationId);
  }
  return services.db.prepare('SELECT * FROM team_messages WHERE id = ?').get(id) as MessageRow;
}

export function createConversation(
  services: Services,
  kind: ConversationRow['kind'],
  customerUserId: string,
  orgId: string | null,
  createdAt = nowIso(services),
): ConversationRow {
  const id = `tc-${randomUUID()}`;
  services.db
    .prepare(
      'INSERT INTO team_conversations (id, kind, customer_user_id, org_id, created_at) VALUES (?, ?, ?, ?, ?)',
    )
    .run(id, kind, customerUserId, orgId, createdAt);
  return loadConversation(services, id)!;
}

function closeConversation(services: Services, conversationId: string, note: string): void {
  addMessage(services, conversationId, {
    kind: 'system',
    body: note,
    senderUserId: null,
    senderName: null,
    fromTeam: true,
  });
  services.db
    .prepare("UPDATE team_conversations SET status = 'closed' WHERE id = ?")
    .run(conversationId);
}

// ---- the support admin's script ----

const SCRIPT: { match: RegExp; answer: string; closes?: boolean }[] = [
  {
    match: /\b(bye|thanks|thank you|asante|that's all)\b/i,
    answer: "You're welcome! I'm closing this chat now — start a new one any time you need us.",
    closes: true,
  },
  {
    match: /\b(pin|password|sign ?in|log ?in)\b/i,
    answer:
      'To change your PIN, open Settings and choose Change PIN. Forgot it? Tap "Forgot PIN?" on the sign-in screen and we\'ll text you a code.',
  },
  {
    match: /\b(m-?pesa|pay|paid|payment|refund|charged|money)\b/i,
    answer:
      "Sorry about the trouble with your payment. Send me the M-Pesa confirmation code and I'll trace it for you right away.",
  },
  {
    match: /\b(parcel|delivery|deliver|rider|order)\b/i,
    answer: "Let me check on that for you. What's the order number or the parcel's tracking code?",
  },
];

/** What the admin answers to a customer's message; the first answer also greets. */
export function scriptedAnswer(text: string, customerName: string, greeting: boolean) {
  const line = SCRIPT.find((entry) => entry.match.test(text));
  const hello = `Hi ${firstName(customerName)}, I'm ${firstName(SUPPORT_ADMIN.fullName)} from Tawindo support.`;
  if (line)
    return { body: greeting ? `${hello} ${line.answer}` : line.answer, closes: !!line.closes };
  return {
    body: greeting
      ? `${hello} Thanks for your message — tell me a little more and I'll sort it out.`
      : 'Got it, thanks. Anything else I can help with?',
    closes: false,
  };
}

function scheduleSupportReply(services: Services, conversation: ConversationRow, text: string) {
  const pending = services.db
    .prepare('SELECT 1 FROM team_scripted_replies WHERE conversation_id = ?')
    .get(conversation.id);
  // One answer at a time: a burst of messages gets one reply, as from a person.
  if (pending) return;
  const customer = person(services, conversation.customer_user_id);
  const greeting = conversation.handler_user_id === null;
  const answer = scriptedAnswer(text, customer?.full_name ?? '', greeting);
  services.db
    .prepare(
      'INSERT INTO team_scripted_replies (id, conversation_id, body, joins, closes, due_at) VALUES (?, ?, ?, ?, ?, ?)',
    )
    .run(
      `tsr-${randomUUID()}`,
      conversation.id,
      answer.body,
      greeting ? 1 : 0,
      answer.closes ? 1 : 0,
      services.now() + SUPPORT_REPLY_DELAY_MS,
    );
}

/** Writes the admin's answers that have fallen due into the conversation. */
export function deliverDueReplies(services: Services, conversationId: string): void {
  const { db } = services;
  const due = db
    .prepare(
      'SELECT * FROM team_scripted_replies WHERE conversation_id = ? AND due_at <= ? ORDER BY due_at',
    )
    .all(conversationId, services.now()) as {
    id: string;
    body: string;
    joins: number;
    closes: number;
    due_at: number;
  }[];
  if (due.length === 0) return;
  const admin = firstName(SUPPORT_ADMIN.fullName);
  db.transaction(() => {
    for (const reply of due) {
      const createdAt = new Date(reply.due_at).toISOString();
      if (reply.joins) {
        db.prepare('UPDATE team_conversations SET handler_user_id = ? WHERE id = ?').run(
          SUPPORT_ADMIN.userId,
          conversationId,
        );
        addMessage(services, conversationId, {
          kind: 'system',
          body: `${admin} from Tawindo support joined the chat.`,
          senderUserId: null,
          senderName: null,
          fromTeam: true,
          createdAt,
        });
      }
      addMessage(services, conversationId, {
        kind: 'text',
        body: reply.body,
        senderUserId: SUPPORT_ADMIN.userId,
        senderName: admin,
        fromTeam: true,
        createdAt,
      });
      if (reply.closes) closeConversation(services, conversationId, `${admin} closed this chat.`);
      db.prepare('DELETE FROM team_scripted_replies WHERE id = ?').run(reply.id);
    }
  })();
}

// ---- requests ----

function readMessageBody(body: BodyReader, kind: string, side: Side): string {
  const text = body.text('body', {
    missing: 'Write a message first.',
    max: MAX_BODY,
    tooLong: `A message can have at most ${MAX_BODY} characters.`,
  });
  if (kind === 'product' && text) {
    if (side !== 'team') body.fail('Only the outlet team can send products.');
    let card: unknown;
    try {
      card = JSON.parse(text);
    } catch {
      card = null;
    }
    const c = card as Record<string, unknown> | null;
    if (
      !c ||
      typeof c !== 'object' ||
      typeof c.productId !== 'string' ||
      typeof c.name !== 'string' ||
      typeof c.price !== 'number'
    ) {
      body.fail('A product message needs a product card with productId, name and price.');
    }
  }
  return text;
}

function findMessage(services: Services, conversationId: string, messageId: string): MessageRow {
  const row = services.db
    .prepare('SELECT * FROM team_messages WHERE id = ? AND conversation_id = ?')
    .get(messageId, conversationId) as MessageRow | undefined;
  if (!row) throw Problem.notFound('That message is not in this chat.');
  return row;
}

function ownMessage(services: Services, conversationId: string, messageId: string, userId: string) {
  const message = findMessage(services, conversationId, messageId);
  if (message.kind === 'system' || message.sender_user_id !== userId) {
    throw Problem.forbidden('You can only change your own messages.');
  }
  return message;
}

function requireOpen(conversation: ConversationRow): void {
  if (conversation.status === 'closed') throw Problem.conflict(CLOSED);
}

/** Tells the outlet's team about a customer's message, once per unread conversation. */
function notifyTeam(
  services: Services,
  conversation: ConversationRow,
  customerName: string,
  text: string,
) {
  const members = services.db
    .prepare(
      `SELECT id, user_id FROM user_roles WHERE org_id = ? AND role IN ('kiosk_owner', 'kiosk_staff', 'outlet_staff')`,
    )
    .all(conversation.org_id) as { id: string; user_id: string }[];
  for (const member of members) {
    const waiting = services.db
      .prepare(
        `SELECT 1 FROM notifications WHERE user_id = ? AND reference_type = 'shop_chat'
         AND reference_id = ? AND read_at IS NULL`,
      )
      .get(member.user_id, conversation.id);
    if (waiting) continue;
    notify(services, {
      userId: member.user_id,
      userRoleId: member.id,
      title: `New message from ${customerName}`,
      body: text.length > 120 ? `${text.slice(0, 119)}…` : text,
      type: 'kiosk',
      referenceType: 'shop_chat',
      referenceId: conversation.id,
    });
  }
}

const CONVERSATION =
  '{ id, side, kind, status, kiosk, customer, teamHandle, handler, lastMessage, lastMessageAt, unread }';
const MESSAGE =
  '{ id, kind, body, senderUserId, senderName, fromTeam, replyToId, editedAt, deletedAt, createdAt }';

export const teamChatArea: Area = {
  name: 'team-chat',
  routes: [
    {
      method: 'POST',
      path: '/chat/team/support',
      access: 'user',
      summary: "The caller's open support conversation, started when there is none.",
      answers: { 200: CONVERSATION },
      handle(ctx) {
        const who = caller(ctx);
        const { services } = ctx;
        const open = services.db
          .prepare(
            `SELECT * FROM team_conversations WHERE customer_user_id = ? AND kind = 'support'
             AND status = 'open' ORDER BY created_at DESC LIMIT 1`,
          )
          .get(who.userId) as ConversationRow | undefined;
        const conversation = open ?? createConversation(services, 'support', who.userId, null);
        deliverDueReplies(services, conversation.id);
        const fresh = loadConversation(services, conversation.id)!;
        return ok(conversationView(services, fresh, 'customer', who.userId));
      },
    },
    {
      method: 'POST',
      path: '/chat/team/shop',
      access: 'user',
      summary: "The caller's open conversation with an outlet's team, started when there is none.",
      accepts: 'kioskId',
      answers: {
        200: CONVERSATION,
        403: "the caller is on that outlet's team",
        404: 'no such outlet',
        422: 'kioskId missing',
      },
      handle(ctx) {
        const body = new BodyReader(ctx.body);
        const kioskId = body.text('kioskId', { missing: 'Say which outlet to chat with.' });
        body.done();
        const { services } = ctx;
        const who = caller(ctx);
        const outlet = services.db
          .prepare("SELECT id FROM organisations WHERE id = ? AND kind IN ('kiosk', 'outlet')")
          .get(kioskId) as { id: string } | undefined;
        if (!outlet) throw Problem.notFound('That outlet does not exist.');
        if (who.teamOrgId === outlet.id) {
          throw Problem.forbidden("You are on this outlet's team; its customers chat with you.");
        }
        const open = services.db
          .prepare(
            `SELECT * FROM team_conversations WHERE customer_user_id = ? AND kind = 'shop'
             AND org_id = ? AND status = 'open' ORDER BY created_at DESC LIMIT 1`,
          )
          .get(who.userId, outlet.id) as ConversationRow | undefined;
        const conversation = open ?? createConversation(services, 'shop', who.userId, outlet.id);
        return ok(conversationView(services, conversation, 'customer', who.userId));
      },
    },
    {
      method: 'GET',
      path: '/chat/team/mine',
      access: 'user',
      summary: "The caller's conversations as a customer (support and outlets), newest first.",
      answers: { 200: `list of ${CONVERSATION}` },
      handle(ctx) {
        const who = caller(ctx);
        const { services } = ctx;
        const ids = services.db
          .prepare('SELECT id FROM team_conversations WHERE customer_user_id = ?')
          .all(who.userId) as { id: string }[];
        for (const { id } of ids) deliverDueReplies(services, id);
        const rows = services.db
          .prepare(
            `SELECT * FROM team_conversations WHERE customer_user_id = ?
             ORDER BY COALESCE(last_message_at, created_at) DESC`,
          )
          .all(who.userId) as ConversationRow[];
        return ok(rows.map((row) => conversationView(services, row, 'customer', who.userId)));
      },
    },
    {
      method: 'GET',
      path: '/chat/team/kiosk-conversations',
      access: 'user',
      summary:
        "Customer chats with the caller's outlet that hold at least one message, newest first.",
      answers: { 200: `list of ${CONVERSATION}`, 403: 'the caller is on no outlet team' },
      handle(ctx) {
        const who = caller(ctx);
        if (!who.teamOrgId) throw Problem.forbidden('Only outlet teams have customer chats.');
        const rows = ctx.services.db
          .prepare(
            `SELECT * FROM team_conversations WHERE org_id = ? AND kind = 'shop'
             AND last_message_at IS NOT NULL ORDER BY last_message_at DESC`,
          )
          .all(who.teamOrgId) as ConversationRow[];
        return ok(rows.map((row) => conversationView(ctx.services, row, 'team', who.userId)));
      },
    },
    {
      method: 'GET',
      path: '/chat/team/conversations/:id',
      access: 'user',
      summary: 'One conversation as the caller sees it.',
      answers: { 200: CONVERSATION, 404: "not the caller's conversation" },
      handle(ctx) {
        const { conversation, side, who } = findConversation(ctx, ctx.params.id);
        return ok(conversationView(ctx.services, conversation, side, who.userId));
      },
    },
    {
      method: 'GET',
      path: '/chat/team/conversations/:id/messages',
      access: 'user',
      summary: 'The messages of a conversation, oldest first.',
      answers: { 200: `list of ${MESSAGE}`, 404: "not the caller's conversation" },
      handle(ctx) {
        const { conversation } = findConversation(ctx, ctx.params.id);
        const rows = ctx.services.db
          .prepare('SELECT * FROM team_messages WHERE conversation_id = ? ORDER BY sequence')
          .all(conversation.id) as MessageRow[];
        return ok(rows.map(messageView));
      },
    },
    {
      method: 'POST',
      path: '/chat/team/conversations/:id/messages',
      access: 'user',
      summary: 'Send a text, or (outlet team only) a product card, optionally as a reply.',
      accepts: 'body, kind? ("text" | "product"), replyToId?',
      answers: {
        201: MESSAGE,
        404: "not the caller's conversation",
        409: 'the conversation is closed',
        422: 'empty or overlong body, unknown kind, bad product card, reply to a message not in this chat',
      },
      handle(ctx) {
        const { conversation, side, who } = findConversation(ctx, ctx.params.id);
        const { services } = ctx;
        const body = new BodyReader(ctx.body);
        const kind = body.has('kind') ? body.raw('kind') : 'text';
        if (kind !== 'text' && kind !== 'product') body.fail('A message is "text" or "product".');
        const text = readMessageBody(body, String(kind), side);
        const replyToId = body.optionalText('replyToId', 100, 'replyToId is too long.');
        if (replyToId) {
          const quoted = services.db
            .prepare('SELECT 1 FROM team_messages WHERE id = ? AND conversation_id = ?')
            .get(replyToId, conversation.id);
          if (!quoted) body.fail('The message you reply to is not in this chat.');
        }
        body.done();
        requireOpen(conversation);
        const senderName =
          side === 'team'
            ? senderNameOf(services, conversation, who.userId)
            : (person(services, who.userId)?.full_name ?? 'Customer');
        const message = services.db.transaction(() => {
          const row = addMessage(services, conversation.id, {
            kind: kind as 'text' | 'product',
            body: text,
            senderUserId: who.userId,
            senderName,
            fromTeam: side === 'team',
            replyToId: replyToId ?? null,
          });
          if (side === 'team' && !conversation.handler_user_id) {
            services.db
              .prepare('UPDATE team_conversations SET handler_user_id = ? WHERE id = ?')
              .run(who.userId, conversation.id);
          }
          // Sending means the sender has seen everything before it.
          services.db
            .prepare(
              `INSERT INTO team_reads (conversation_id, user_id, read_sequence) VALUES (?, ?, ?)
               ON CONFLICT (conversation_id, user_id) DO UPDATE SET read_sequence = excluded.read_sequence`,
            )
            .run(conversation.id, who.userId, row.sequence);
          return row;
        })();
        if (side === 'customer' && conversation.kind === 'support') {
          scheduleSupportReply(services, conversation, text);
        }
        if (side === 'customer' && conversation.kind === 'shop') {
          notifyTeam(services, conversation, senderName, text);
        }
        return created(messageView(message));
      },
    },
    {
      method: 'PATCH',
      path: '/chat/team/conversations/:id/messages/:messageId',
      access: 'user',
      summary: "Change the text of one of the caller's own text messages.",
      accepts: 'body',
      answers: {
        200: MESSAGE,
        403: "not the caller's message",
        404: 'no such conversation or message',
        409: 'the conversation is closed',
        422: 'empty or overlong body, not a text message, or deleted',
      },
      handle(ctx) {
        const { conversation, who } = findConversation(ctx, ctx.params.id);
        const { services } = ctx;
        const message = ownMessage(services, conversation.id, ctx.params.messageId, who.userId);
        const body = new BodyReader(ctx.body);
        const text = body.text('body', {
          missing: 'Write a message first.',
          max: MAX_BODY,
          tooLong: `A message can have at most ${MAX_BODY} characters.`,
        });
        if (message.kind !== 'text') body.fail('Only text messages can be edited.');
        if (message.deleted_at) body.fail('This message was deleted.');
        body.done();
        requireOpen(conversation);
        services.db
          .prepare('UPDATE team_messages SET body = ?, edited_at = ? WHERE id = ?')
          .run(text, nowIso(services), message.id);
        return ok(messageView(findMessage(services, conversation.id, message.id)));
      },
    },
    {
      method: 'DELETE',
      path: '/chat/team/conversations/:id/messages/:messageId',
      access: 'user',
      summary:
        "Delete one of the caller's own messages for everyone; deleting again changes nothing.",
      answers: {
        204: 'deleted',
        403: "not the caller's message",
        404: 'no such conversation or message',
        409: 'the conversation is closed',
      },
      handle(ctx) {
        const { conversation, who } = findConversation(ctx, ctx.params.id);
        const { services } = ctx;
        const message = ownMessage(services, conversation.id, ctx.params.messageId, who.userId);
        requireOpen(conversation);
        if (!message.deleted_at) {
          services.db
            .prepare('UPDATE team_messages SET deleted_at = ? WHERE id = ?')
            .run(nowIso(services), message.id);
        }
        return { status: 204 };
      },
    },
    {
      method: 'POST',
      path: '/chat/team/conversations/:id/read',
      access: 'user',
      summary: 'Mark everything in the conversation read for the caller.',
      answers: { 200: '{ unread: 0 }', 404: "not the caller's conversation" },
      handle(ctx) {
        const { conversation, who } = findConversation(ctx, ctx.params.id);
        const { db } = ctx.services;
        const last = db
          .prepare(
            'SELECT COALESCE(MAX(sequence), 0) AS n FROM team_messages WHERE conversation_id = ?',
          )
          .get(conversation.id) as { n: number };
        db.prepare(
          `INSERT INTO team_reads (conversation_id, user_id, read_sequence) VALUES (?, ?, ?)
           ON CONFLICT (conversation_id, user_id) DO UPDATE SET read_sequence = excluded.read_sequence`,
        ).run(conversation.id, who.userId, last.n);
        return ok({ unread: 0 });
      },
    },
  ],
};

export const teamChatControlsArea: Area = {
  name: 'team-chat-controls',
  controls: true,
  routes: [
    {
      method: 'POST',
      path: '/_sandbox/chat/team/conversations/:id/close',
      access: 'public',
      summary: 'Close a conversation as its team would; sending into it then answers 409.',
      answers: { 200: '{ id, status }', 404: 'no such conversation' },
      handle(ctx) {
        const conversation = loadConversation(ctx.services, ctx.params.id);
        if (!conversation) throw Problem.notFound('There is no such conversation.');
        if (conversation.status === 'open') {
          closeConversation(ctx.services, conversation.id, 'This chat was closed.');
        }
        return ok({ id: conversation.id, status: 'closed' });
      },
    },
  ],
};
