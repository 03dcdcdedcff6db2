import { randomUUID } from 'node:crypto';
import type { Db } from '../db/database';
import { parseMultipart } from '../http/multipart';
import { Problem } from '../http/problem';
import { created, ok, type Area, type RawBody, type Route } from '../http/router';
import { NOT_A_COUNTER, kioskCaller } from './kiosk-access';
import { imageTypeOf } from './media';

// A counter's own status posts: the list with the platform's limits, the products that can
// carry a post, posting a picture or clip (with its poster) and removing a post.

const DAY = 24 * 60 * 60 * 1000;
const MAX_FILE_BYTES = 40 * 1024 * 1024;
const MAX_POSTER_BYTES = 2 * 1024 * 1024;
const MAX_CAPTION = 140;

export const STATUS_DEFAULTS = { maxLive: 10, maxVideoSeconds: 10, maxPerProduct: 2, ttlDays: 7 };

interface Limits {
  maxLive: number;
  maxVideoSeconds: number;
  maxPerProduct: number;
  ttlDays: number;
}

function limitsOf(db: Db, orgId: string): Limits {
  const row = db.prepare('SELECT * FROM kiosk_status_limits WHERE org_id = ?').get(orgId) as
    | { max_live: number; max_video_seconds: number; max_per_product: number; ttl_days: number }
    | undefined;
  return row
    ? {
        maxLive: row.max_live,
        maxVideoSeconds: row.max_video_seconds,
        maxPerProduct: row.max_per_product,
        ttlDays: row.ttl_days,
      }
    : STATUS_DEFAULTS;
}

interface VideoType {
  contentType: string;
  extension: string;
}

/** MP4 and QuickTime carry "ftyp" at byte 4; WebM starts with the EBML magic. */
function videoTypeOf(bytes: Buffer): VideoType | undefined {
  if (bytes.length > 12 && bytes.subarray(4, 8).toString('latin1') === 'ftyp') {
    const brand = bytes.subarray(8, 12).toString('latin1');
    return brand === 'qt  '
      ? { contentType: 'video/quicktime', extension: 'mov' }
      : { contentType: 'video/mp4', extension: 'mp4' };
  }
  if (bytes.length > 4 && bytes.readUInt32BE(0) === 0x1a45dfa3) {
    return { contentType: 'video/webm', extension: 'webm' };
  }
  return undefined;
}

function livePostsOf(db: Db, orgId: string, now: number) {
  return db
    .prepare(
      `SELECT p.*, lp.name AS product_name, lp.price AS product_price, lp.status AS product_status,
         ci.name AS item_name, ci.price AS item_price,
         (SELECT COUNT(*) FROM status_views v WHERE v.post_id = p.id) AS views,
         p.likes_before + (SELECT COUNT(*) FROM status_likes l WHERE l.post_id = p.id) AS likes
       FROM status_posts p
       LEFT JOIN local_products lp ON lp.id = p.local_product_id
       LEFT JOIN catalogue_items ci ON ci.id = p.item_id
       WHERE p.org_id = ? AND p.expires_at > ?
       ORDER BY p.posted_at DESC, p.id`,
    )
    .all(orgId, now) as Array<{
    id: string;
    kind: string;
    media_name: string;
    poster_name: string | null;
    duration_ms: number | null;
    caption: string | null;
    local_product_id: string | null;
    product_name: string | null;
    product_price: number | null;
    product_status: string | null;
    item_name: string | null;
    item_price: number | null;
    views: number;
    likes: number;
    expires_at: number;
  }>;
}

function mediaUrl(name: string | null): string | null {
  return name ? `/v1/media/status/${name}` : null;
}

function statusList(db: Db, orgId: string, now: number) {
  const limits = limitsOf(db, orgId);
  const items = livePostsOf(db, orgId, now).map((p) => {
    const name = p.product_name ?? p.item_name;
    return {
      id: p.id,
      kind: p.kind === 'video' ? 'video' : 'image',
      url: mediaUrl(p.media_name),
      posterUrl: mediaUrl(p.poster_name),
      durationMs: p.duration_ms,
      item: name ? { name, price: p.product_price ?? p.item_price } : null,
      caption: p.caption,
      // A post of a product off sale is kept but customers cannot see it.
      state: p.local_product_id && p.product_status !== 'active' ? 'draft' : 'live',
      views: p.views,
      likes: p.likes,
      expiresAt: new Date(p.expires_at).toISOString(),
    };
  });
  return { items, ...limits };
}

/** The catalogue entry customers see for a counter product, made or refreshed from it. */
function catalogueEntryFor(db: Db, orgId: string, productId: string): string {
  const product = db
    .prepare('SELECT * FROM local_products WHERE id = ? AND org_id = ?')
    .get(productId, orgId) as
    | {
        id: string;
        name: string;
        category: string | null;
        description: string | null;
        price: number;
        stock: number;
        image_url: string | null;
        moq: number | null;
      }
    | undefined;
  if (!product) throw Problem.validation(['Choose one of your products on sale.']);
  const id = `ci-lp-${product.id}`;
  db.prepare(
    `INSERT INTO catalogue_items (id, kind, org_id, name, description, category, price, image_url, stock, moq)
     VALUES (?, 'shop_item', ?, ?, ?, ?, ?, ?, ?, ?)
     ON CONFLICT (id) DO UPDATE SET name = excluded.name, description = excluded.description,
       category = excluded.category, price = excluded.price, image_url = excluded.image_url,
       stock = excluded.stock, moq = excluded.moq`,
  ).run(
    id,
    orgId,
    product.name,
    product.description,
    product.category,
    product.price,
    product.image_url,
    product.stock,
    product.moq,
  );
  return id;
}

const statusRoutes: Route[] = [
  {
    method: 'GET',
    path: '/kiosk/status',
    access: 'user',
    summary: "The counter's live status posts and the platform's limits.",
    answers: {
      200: '{ items [{ id, kind, url, posterUrl, durationMs, item { name, price } | null, caption, state, views, likes, expiresAt }], maxLive, maxVideoSeconds, maxPerProduct, ttlDays }',
      403: NOT_A_COUNTER,
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      return ok(statusList(ctx.services.db, caller.orgId, ctx.services.now()));
    },
  },
  {
    method: 'GET',
    path: '/kiosk/status/products',
    access: 'user',
    summary:
      'The counter’s products on sale that can carry a post, with how many posts each has up.',
    answers: {
      200: 'array of { id, name, price, stock, statusCount, maxPerProduct }',
      403: NOT_A_COUNTER,
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const limits = limitsOf(db, caller.orgId);
      const rows = db
        .prepare(
          `SELECT lp.id, lp.name, lp.price, lp.stock,
             (SELECT COUNT(*) FROM status_posts p WHERE p.local_product_id = lp.id AND p.expires_at > ?) AS statusCount
           FROM local_products lp WHERE lp.org_id = ? AND lp.status = 'active'
           ORDER BY lp.name COLLATE NOCASE`,
        )
        .all(ctx.services.now(), caller.orgId) as Array<Record<string, unknown>>;
      return ok(rows.map((r) => ({ ...r, maxPerProduct: limits.maxPerProduct })));
    },
  },
  {
    method: 'POST',
    path: '/kiosk/status',
    access: 'user',
    summary:
      'Post a picture or a clip tied to one of the counter’s products; it expires after the limit’s days.',
    accepts:
      'multipart/form-data: file (JPEG, PNG or WebP picture, or MP4, QuickTime or WebM clip), subjectId (the product), caption? (at most 140), poster? (JPEG for a clip), durationMs? (the clip length)',
    answers: {
      201: 'the status list',
      400: 'the form is malformed',
      403: NOT_A_COUNTER,
      409: 'the counter holds its most posts, or the product its most',
      413: 'the file is too large',
      415: 'not a picture or clip this platform takes',
      422: 'no file, no product, an unknown product, a long caption or a clip over the limit',
    },
    rawBody: { maxBytes: MAX_FILE_BYTES + MAX_POSTER_BYTES + 64 * 1024 },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const now = ctx.services.now();
      const parts = parseMultipart(ctx.body as RawBody);
      const part = (name: string) => parts.find((p) => p.name === name);
      const text = (name: string) => part(name)?.bytes.toString('utf8').trim() ?? '';
      const file = part('file');
      if (!file || file.bytes.length === 0) {
        throw Problem.validation(['Attach the picture or clip as the form part "file".']);
      }
      if (file.bytes.length > MAX_FILE_BYTES) throw new Problem(413, 'That file is too large.');
      const image = imageTypeOf(file.bytes);
      const video = image ? undefined : videoTypeOf(file.bytes);
      if (!image && !video) {
        throw new Problem(
          415,
          'Post a JPEG, PNG or WebP picture, or an MP4, QuickTime or WebM clip.',
        );
      }
      const productId = text('subjectId');
      const caption = text('caption');
      const errors: string[] = [];
      if (!productId) errors.push('Choose the product this post sells.');
      if (caption.length > MAX_CAPTION) errors.push('A caption can have at most 140 characters.');
      const limits = limitsOf(db, caller.orgId);
      const durationMs = Number(text('durationMs'));
      if (
        video &&
        Number.isFinite(durationMs) &&
        durationMs > (limits.maxVideoSeconds + 0.5) * 1000
      ) {
        errors.push(`A status video can be ${limits.maxVideoSeconds} seconds at most.`);
      }
      if (errors.length > 0) throw Problem.validation(errors);
      const product = db
        .prepare("SELECT id FROM local_products WHERE id = ? AND org_id = ? AND status = 'active'")
        .get(productId, caller.orgId);
      if (!product) throw Problem.validation(['Choose one of your products on sale.']);
      const live = livePostsOf(db, caller.orgId, now);
      if (live.length >= limits.maxLive) {
        throw Problem.conflict(
          `You are holding ${limits.maxLive} posts — remove one before adding another.`,
        );
      }
      if (live.filter((p) => p.local_product_id === productId).length >= limits.maxPerProduct) {
        throw Problem.conflict(
          `That product already has its ${limits.maxPerProduct} posts up. Remove one of them first, or pick another product.`,
        );
      }
      const poster = video ? part('poster') : undefined;
      const posterOk =
        poster && poster.bytes.length > 0 && poster.bytes.length <= MAX_POSTER_BYTES
          ? imageTypeOf(poster.bytes)
          : undefined;
      const id = `sp-${randomUUID()}`;
      const kind = image ?? video!;
      const mediaName = `${id}.${kind.extension}`;
      const posterName = posterOk ? `${id}-poster.${posterOk.extension}` : null;
      db.transaction(() => {
        const media = db.prepare(
          'INSERT INTO status_media (name, content_type, bytes) VALUES (?, ?, ?)',
        );
        media.run(mediaName, kind.contentType, Buffer.from(file.bytes));
        if (posterName && poster)
          media.run(posterName, posterOk!.contentType, Buffer.from(poster.bytes));
        const itemId = catalogueEntryFor(db, caller.orgId, productId);
        db.prepare(
          `INSERT INTO status_posts (id, org_id, subject, item_id, kind, media_name, poster_name,
             duration_ms, caption, search_text, posted_at, expires_at, local_product_id)
           VALUES (?, ?, 'outlet_product', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
        ).run(
          id,
          caller.orgId,
          itemId,
          video ? 'video' : 'image',
          mediaName,
          posterName,
          video && Number.isFinite(durationMs) && durationMs > 0 ? Math.round(durationMs) : null,
          caption || null,
          `${caption} ${caller.orgName}`.toLowerCase(),
          now,
          now + limits.ttlDays * DAY,
          productId,
        );
      })();
      return created(statusList(db, caller.orgId, now));
    },
  },
  {
    method: 'DELETE',
    path: '/kiosk/status/:id',
    access: 'user',
    summary: 'Take a status post down.',
    answers: { 204: 'removed', 403: NOT_A_COUNTER, 404: 'no such post of this counter' },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const result = ctx.services.db
        .prepare('DELETE FROM status_posts WHERE id = ? AND org_id = ?')
        .run(ctx.params.id, caller.orgId);
      if (result.changes === 0) throw Problem.notFound('That post is not up any more.');
      return { status: 204 };
    },
  },
];

export const kioskStatusArea: Area = { name: 'kiosk-status', routes: statusRoutes };
