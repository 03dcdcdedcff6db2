import { randomUUID } from 'node:crypto';
import { findUserByPhone } from '../auth/accounts';
import { Problem } from '../http/problem';
import { created, ok, type Area, type RouteContext } from '../http/router';
import { BodyReader, normalisePhone, pageRequest } from '../http/validate';
import type { Services } from '../services';

interface NotificationRow {
  id: string;
  title: string;
  body: string;
  type: string;
  reference_type: string | null;
  reference_id: string | null;
  read_at: string | null;
  created_at: string;
}

export interface NewNotification {
  userId: string;
  /** Only for this one of the user's roles; every role sees it when left out. */
  userRoleId?: string | null;
  title: string;
  body?: string;
  type?: string;
  referenceType?: string | null;
  referenceId?: string | null;
  readAt?: string | null;
  createdAt?: string;
}

const NOT_FOUND = 'That notification does not exist or was removed.';

function view(row: NotificationRow) {
  return {
    id: row.id,
    title: row.title,
    body: row.body,
    type: row.type,
    referenceType: row.reference_type,
    referenceId: row.reference_id,
    readAt: row.read_at,
    createdAt: row.created_at,
  };
}

/** Adds a notice for a user; the other areas call this when something happens to them. */
export function notify(services: Services, notice: NewNotification) {
  const id = `ntf-${randomUUID()}`;
  services.db
    .prepare(
      `INSERT INTO notifications
         (id, user_id, user_role_id, title, body, type, reference_type, reference_id, read_at, created_at, sequence)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, (SELECT COALESCE(MAX(sequence), 0) + 1 FROM notifications))`,
    )
    .run(
      id,
      notice.userId,
      notice.userRoleId ?? null,
      notice.title,
      notice.body ?? '',
      notice.type ?? 'system',
      notice.referenceType ?? null,
      notice.referenceId ?? null,
      notice.readAt ?? null,
      notice.createdAt ?? new Date(services.now()).toISOString(),
    );
  return view(
    services.db.prepare('SELECT * FROM notifications WHERE id = ?').get(id) as NotificationRow,
  );
}

/** The caller's notices: the user's own, for every role or for the token's role. */
const MINE = '(user_id = ? AND (user_role_id IS NULL OR user_role_id = ?))';

function mine(ctx: RouteContext): [string, string] {
  const auth = ctx.user();
  return [auth.userId, auth.userRoleId];
}

function unreadCount(ctx: RouteContext): number {
  const row = ctx.services.db
    .prepare(`SELECT COUNT(*) AS n FROM notifications WHERE ${MINE} AND read_at IS NULL`)
    .get(...mine(ctx)) as { n: number };
  return row.n;
}

function findMine(ctx: RouteContext, id: string): NotificationRow {
  const row = ctx.services.db
    .prepare(`SELECT * FROM notifications WHERE id = ? AND ${MINE}`)
    .get(id, ...mine(ctx)) as NotificationRow | undefined;
  if (!row) throw Problem.notFound(NOT_FOUND);
  return row;
}

export const notificationsArea: Area = {
  name: 'notifications',
  routes: [
    {
      method: 'GET',
      path: '/notifications',
      access: 'user',
      summary: "The caller's notifications, newest first, with the number still unread.",
      accepts: 'page?, limit? (or perPage), unread? ("true": unread ones only)',
      answers: {
        200: 'list of { id, title, body, type, referenceType, referenceId, readAt, createdAt }, with unreadCount beside data and meta.pagination.total',
      },
      handle(ctx) {
        const request = pageRequest(ctx.query);
        const unreadOnly = ctx.query.get('unread') === 'true';
        const where = `${MINE}${unreadOnly ? ' AND read_at IS NULL' : ''}`;
        const { db } = ctx.services;
        const total = (
          db
            .prepare(`SELECT COUNT(*) AS n FROM notifications WHERE ${where}`)
            .get(...mine(ctx)) as {
            n: number;
          }
        ).n;
        const rows = db
          .prepare(
            `SELECT * FROM notifications WHERE ${where}
             ORDER BY created_at DESC, sequence DESC LIMIT ? OFFSET ?`,
          )
          .all(
            ...mine(ctx),
            request.perPage,
            (request.page - 1) * request.perPage,
          ) as NotificationRow[];
        return {
          data: rows.map(view),
          meta: { pagination: { total, page: request.page, perPage: request.perPage } },
          extra: { unreadCount: unreadCount(ctx) },
        };
      },
    },
    {
      method: 'POST',
      path: '/notifications/read-all',
      access: 'user',
      summary: "Mark every one of the caller's notifications read.",
      answers: { 200: '{ updated, unreadCount }' },
      handle(ctx) {
        const now = new Date(ctx.services.now()).toISOString();
        const result = ctx.services.db
          .prepare(`UPDATE notifications SET read_at = ? WHERE ${MINE} AND read_at IS NULL`)
          .run(now, ...mine(ctx));
        return ok({ updated: result.changes, unreadCount: 0 });
      },
    },
    {
      method: 'POST',
      path: '/notifications/:id/read',
      access: 'user',
      summary: 'Mark one notification read; reading it again changes nothing.',
      answers: { 200: 'the notification', 404: "not one of the caller's notifications" },
      handle(ctx) {
        const row = findMine(ctx, ctx.params.id);
        if (!row.read_at) {
          ctx.services.db
            .prepare('UPDATE notifications SET read_at = ? WHERE id = ?')
            .run(new Date(ctx.services.now()).toISOString(), row.id);
        }
        return ok(view(findMine(ctx, row.id)));
      },
    },
    {
      method: 'DELETE',
      path: '/notifications/:id',
      access: 'user',
      summary: 'Remove one notification.',
      answers: { 204: 'removed', 404: "not one of the caller's notifications" },
      handle(ctx) {
        const row = findMine(ctx, ctx.params.id);
        ctx.services.db.prepare('DELETE FROM notifications WHERE id = ?').run(row.id);
        return { status: 204 };
      },
    },
    {
      method: 'DELETE',
      path: '/notifications',
      access: 'user',
      summary: 'Remove the read notifications (scope=read) or all of them (scope=all).',
      accepts: 'scope ("read" | "all")',
      answers: { 200: '{ deleted, unreadCount }', 422: 'scope missing or unknown' },
      handle(ctx) {
        const scope = ctx.query.get('scope');
        if (scope !== 'read' && scope !== 'all') {
          throw Problem.validation(['Say which notifications to remove: scope=read or scope=all.']);
        }
        const result = ctx.services.db
          .prepare(
            `DELETE FROM notifications WHERE ${MINE}${scope === 'read' ? ' AND read_at IS NOT NULL' : ''}`,
          )
          .run(...mine(ctx));
        return ok({ deleted: result.changes, unreadCount: unreadCount(ctx) });
      },
    },
  ],
};

export const notificationControlsArea: Area = {
  name: 'notification-controls',
  controls: true,
  routes: [
    {
      method: 'POST',
      path: '/_sandbox/notifications',
      access: 'public',
      summary: 'Send a notification to the user with this phone number (every role sees it).',
      accepts:
        'phone, title, body?, type? (default "system"), referenceType?, referenceId?, read? (boolean)',
      answers: {
        201: 'the notification',
        404: 'no user has that number',
        422: 'phone or title missing',
      },
      handle(ctx) {
        const body = new BodyReader(ctx.body);
        const phone = body.phone();
        const title = body.text('title', { missing: 'Give the notification a title.', max: 200 });
        const text = body.optionalText('body', 2000, 'The body can have at most 2000 characters.');
        const type = body.optionalText('type', 40, 'The type can have at most 40 characters.');
        const referenceType = body.optionalText('referenceType', 60, 'referenceType is too long.');
        const referenceId = body.optionalText('referenceId', 120, 'referenceId is too long.');
        const read = body.raw('read');
        if (read !== undefined && typeof read !== 'boolean')
          body.fail('read must be true or false.');
        body.done();
        const user = findUserByPhone(ctx.services, normalisePhone(phone));
        if (!user) throw Problem.notFound(`No user has the number ${phone}.`);
        return created(
          notify(ctx.services, {
            userId: user.id,
            title,
            body: text,
            type,
            referenceType,
            referenceId,
            readAt: read === true ? new Date(ctx.services.now()).toISOString() : null,
          }),
        );
      },
    },
  ],
};
