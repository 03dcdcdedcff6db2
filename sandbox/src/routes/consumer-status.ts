import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { ok, type Area, type RouteContext } from '../http/router';
import { NEAR_KM, customerCaller, distanceKm, readPosition } from './consumer-home';

// Status posts as customers watch them: the feed of reels around an area, an outlet's or an
// item's posts, one shared post, seen marks, likes and saving a post.

const FEED_PAGE = 6;
export const STATUS_GONE = 'That status post is no longer up.';
const SUBJECTS = new Set(['outlet_product', 'partner_product', 'deal', 'stay', 'experience']);

export interface PostRow {
  id: string;
  org_id: string | null;
  subject: string;
  item_id: string | null;
  kind: string;
  media_name: string;
  poster_name: string | null;
  duration_ms: number | null;
  has_audio: number | null;
  caption: string | null;
  likes_before: number;
  posted_at: number;
  expires_at: number;
  // joined
  org_name: string | null;
  category_code: string | null;
  outlet_lat: number | null;
  outlet_lng: number | null;
  outlet_area: string | null;
  item_name: string | null;
  item_kind: string | null;
  price: number | null;
  price_from: number | null;
  has_options: number | null;
  stock: number | null;
  moq: number | null;
  venue: string | null;
  image_url: string | null;
  emoji: string | null;
  likes: number;
  liked: number;
  seen: number;
}

/** Live posts (not expired), with their outlet, item, likes and the caller's marks. */
export function livePosts(
  db: Db,
  userId: string,
  now: number,
  where = '1',
  params: unknown[] = [],
) {
  return db
    .prepare(
      `SELECT p.*, o.name AS org_name, co.category_code, co.lat AS outlet_lat, co.lng AS outlet_lng,
         co.neighborhood_id AS outlet_area,
         i.name AS item_name, i.kind AS item_kind, i.price, i.price_from, i.has_options, i.stock,
         i.moq, i.venue, i.image_url, i.emoji,
         p.likes_before + (SELECT COUNT(*) FROM status_likes l WHERE l.post_id = p.id) AS likes,
         EXISTS (SELECT 1 FROM status_likes l WHERE l.post_id = p.id AND l.user_id = ?) AS liked,
         EXISTS (SELECT 1 FROM status_views v WHERE v.post_id = p.id AND v.user_id = ?) AS seen
       FROM status_posts p
       LEFT JOIN organisations o ON o.id = p.org_id
       LEFT JOIN consumer_outlets co ON co.org_id = p.org_id
       LEFT JOIN catalogue_items i ON i.id = p.item_id
       WHERE p.expires_at > ? AND (${where})
       ORDER BY p.posted_at DESC, p.id`,
    )
    .all(userId, userId, now, ...params) as PostRow[];
}

const CTA: Record<string, string> = {
  outlet_product: 'buy',
  partner_product: 'buy',
  deal: 'view_deal',
  stay: 'view_stay',
  experience: 'view_experience',
};

function mediaUrl(name: string | null): string | null {
  return name ? `/v1/media/status/${name}` : null;
}

export function postView(row: PostRow) {
  const buyable = CTA[row.subject] === 'buy';
  return {
    id: row.id,
    kind: row.kind === 'video' ? 'video' : 'image',
    url: mediaUrl(row.media_name),
    posterUrl: mediaUrl(row.poster_name),
    durationMs: row.duration_ms,
    hasAudio: row.has_audio === null ? undefined : row.has_audio === 1,
    caption: row.caption,
    subject: row.subject,
    item: row.item_id
      ? {
          id: row.item_id,
          name: row.item_name,
          price: row.price,
          priceFrom: row.price_from === 1,
          cta: CTA[row.subject],
          hasOptions: row.has_options === 1,
          inStock: row.stock === null || row.stock > 0,
          maxQty: buyable ? row.stock : null,
          moq: row.moq ?? undefined,
          venue: row.venue ?? undefined,
          imageUrl: row.image_url,
          icon: row.emoji,
          buyerRequirementIds: [],
          installmentsEnabled: false,
          installmentMinFirstPercent: null,
          installmentDays: null,
        }
      : undefined,
    outlet: row.org_id
      ? { id: row.org_id, name: row.org_name, outletCategory: row.category_code ?? 'duka' }
      : undefined,
    postedAt: new Date(row.posted_at).toISOString(),
    expiresAt: new Date(row.expires_at).toISOString(),
    downloadUrl: `/v1/status/${row.id}/download`,
    liked: row.liked === 1,
    likes: row.likes,
  };
}

interface Zone {
  areaId: string | null;
  point: { lat: number; lng: number } | null;
}

function zoneOf(ctx: RouteContext): Zone {
  const { db } = ctx.services;
  const areaId = ctx.query.get('neighborhoodId');
  if (areaId) {
    const row = db.prepare('SELECT id, lat, lng FROM neighborhoods WHERE id = ?').get(areaId) as
      { id: string; lat: number; lng: number } | undefined;
    if (!row) throw Problem.validation(['That area is not on Tawindo.']);
    return { areaId: row.id, point: { lat: row.lat, lng: row.lng } };
  }
  const point = readPosition(ctx.query.get('lat'), ctx.query.get('lng'));
  if (point === 'invalid')
    throw Problem.validation(['lat must be between -90 and 90 and lng between -180 and 180.']);
  return { areaId: null, point };
}

function outletDistance(row: PostRow, point: { lat: number; lng: number } | null): number | null {
  if (!point || row.outlet_lat === null || row.outlet_lng === null) return null;
  return Math.round(distanceKm(point, { lat: row.outlet_lat, lng: row.outlet_lng }) * 10) / 10;
}

/** The reels of the feed: outlets near the zone first (newest post first), then the platform's. */
function reelsOf(rows: PostRow[], zone: Zone) {
  const groups = new Map<string, PostRow[]>();
  for (const row of rows) {
    const key = row.org_id ? `outlet:${row.org_id}` : `${row.subject}:${row.item_id ?? row.id}`;
    groups.set(key, [...(groups.get(key) ?? []), row]);
  }
  const reels = [];
  for (const [key, posts] of groups) {
    const cover = posts.find((p) => p.seen === 0) ?? posts[0];
    const outlet = posts[0].org_id !== null;
    const distance = outlet ? outletDistance(posts[0], zone.point) : null;
    // Outlets far from the zone are not shown in it.
    if (outlet && zone.point && (distance === null || distance > NEAR_KM)) continue;
    const band = outlet && zone.point ? 'local' : 'platform';
    reels.push({
      key,
      reel: outlet
        ? { kind: 'outlet', id: posts[0].org_id }
        : { kind: posts[0].subject, id: posts[0].item_id ?? posts[0].id },
      cover: postView(cover),
      title: outlet ? posts[0].org_name : posts[0].item_name,
      poster: outlet
        ? { name: posts[0].org_name, kind: 'outlet', outletCategory: posts[0].category_code }
        : { name: 'Tawindo', kind: 'platform' },
      count: posts.length,
      unseen: posts.filter((p) => p.seen === 0).length,
      postedAt: new Date(posts[0].posted_at).toISOString(),
      band,
      reach: outlet ? null : posts[0].subject === 'partner_product' ? 'delivered' : 'destination',
      distanceKm: distance,
      price: cover.price,
      priceFrom: cover.price_from === 1,
      newest: posts[0].posted_at,
    });
  }
  reels.sort((a, b) => (a.band === b.band ? b.newest - a.newest : a.band === 'local' ? -1 : 1));
  return reels.map(({ newest: _newest, ...reel }) => reel);
}

function livePost(ctx: RouteContext, userId: string): PostRow {
  const [row] = livePosts(ctx.services.db, userId, ctx.services.now(), 'p.id = ?', [ctx.params.id]);
  if (!row) throw Problem.notFound(STATUS_GONE);
  return row;
}

/** Likes or unlikes the post for the caller; repeating either changes nothing. */
function setLike(ctx: RouteContext, liked: boolean) {
  const { userId } = ctx.user();
  livePost(ctx, userId);
  const db = ctx.services.db;
  if (liked)
    db.prepare(
      'INSERT OR IGNORE INTO status_likes (post_id, user_id, liked_at) VALUES (?, ?, ?)',
    ).run(ctx.params.id, userId, ctx.services.now());
  else
    db.prepare('DELETE FROM status_likes WHERE post_id = ? AND user_id = ?').run(
      ctx.params.id,
      userId,
    );
  return ok({ liked, likes: livePost(ctx, userId).likes });
}

export const consumerStatusArea: Area = {
  name: 'consumer-status',
  routes: [
    {
      method: 'GET',
      path: '/consumer/status/feed',
      access: 'user',
      summary:
        'The status feed as reels: outlets near the area (band "local") first, then the platform’s. Six reels a page.',
      accepts: 'neighborhoodId? or lat? and lng?, cursor? (query)',
      answers: {
        200: '{ items: [reel], nextCursor, area: { id, name } | null, bands: { local, platform } }',
        403: 'not a customer account',
        422: 'unknown area, position out of range or a bad cursor',
      },
      handle(ctx) {
        const customer = customerCaller(ctx);
        const { db } = ctx.services;
        const zone = zoneOf(ctx);
        const cursor = ctx.query.get('cursor');
        const start = cursor === null ? 0 : Number(cursor);
        if (!Number.isInteger(start) || start < 0) throw Problem.validation(['Bad cursor.']);
        const reels = reelsOf(livePosts(db, customer.userId, ctx.services.now()), zone);
        const items = reels.slice(start, start + FEED_PAGE);
        const area = zone.areaId
          ? (db.prepare('SELECT id, name FROM neighborhoods WHERE id = ?').get(zone.areaId) as {
              id: string;
              name: string;
            })
          : null;
        return ok({
          items,
          nextCursor: start + FEED_PAGE < reels.length ? String(start + FEED_PAGE) : null,
          area,
          bands: {
            local: reels.filter((r) => r.band === 'local').length,
            platform: reels.filter((r) => r.band === 'platform').length,
          },
        });
      },
    },
    {
      method: 'GET',
      path: '/kiosks/:kioskId/status',
      access: 'user',
      summary: 'Every live status post of one outlet, newest first.',
      answers: {
        200: '{ items: [post], outlet: { id, name, outletCategory } }',
        404: 'no such outlet',
      },
      handle(ctx) {
        const { userId } = ctx.user();
        const { db } = ctx.services;
        const outlet = db
          .prepare(
            `SELECT o.id, o.name, co.category_code FROM organisations o
             JOIN consumer_outlets co ON co.org_id = o.id WHERE o.id = ?`,
          )
          .get(ctx.params.kioskId) as
          { id: string; name: string; category_code: string } | undefined;
        if (!outlet) throw Problem.notFound('There is no such outlet.');
        const rows = livePosts(db, userId, ctx.services.now(), 'p.org_id = ?', [outlet.id]);
        return ok({
          items: rows.map(postView),
          outlet: { id: outlet.id, name: outlet.name, outletCategory: outlet.category_code },
        });
      },
    },
    {
      method: 'GET',
      path: '/status/reel/:subject/:id',
      access: 'user',
      summary: 'Every live status post about one item.',
      answers: { 200: '{ items: [post] }', 422: 'unknown subject' },
      handle(ctx) {
        const { userId } = ctx.user();
        if (!SUBJECTS.has(ctx.params.subject)) throw Problem.validation(['Unknown subject.']);
        const rows = livePosts(
          ctx.services.db,
          userId,
          ctx.services.now(),
          'p.subject = ? AND p.item_id = ?',
          [ctx.params.subject, ctx.params.id],
        );
        return ok({ items: rows.map(postView) });
      },
    },
    {
      method: 'GET',
      path: '/status/:id',
      access: 'user',
      summary: 'One live status post (a shared link).',
      answers: { 200: 'the post', 404: STATUS_GONE },
      handle(ctx) {
        return ok(postView(livePost(ctx, ctx.user().userId)));
      },
    },
    {
      method: 'POST',
      path: '/status/:id/seen',
      access: 'user',
      summary: 'Marks a post as watched by the caller (repeats change nothing).',
      accepts: 'watched (true)',
      answers: { 200: '{ seen: true }', 404: STATUS_GONE },
      handle(ctx) {
        const { userId } = ctx.user();
        livePost(ctx, userId);
        ctx.services.db
          .prepare(
            'INSERT OR IGNORE INTO status_views (post_id, user_id, watched_at) VALUES (?, ?, ?)',
          )
          .run(ctx.params.id, userId, ctx.services.now());
        return ok({ seen: true });
      },
    },
    {
      method: 'POST',
      path: '/status/:id/like',
      access: 'user',
      summary: 'Likes a post (liking twice counts once).',
      answers: { 200: '{ liked: true, likes }', 404: STATUS_GONE },
      handle(ctx) {
        return setLike(ctx, true);
      },
    },
    {
      method: 'DELETE',
      path: '/status/:id/like',
      access: 'user',
      summary: 'Takes a like back.',
      answers: { 200: '{ liked: false, likes }', 404: STATUS_GONE },
      handle(ctx) {
        return setLike(ctx, false);
      },
    },
    {
      method: 'GET',
      path: '/status/:id/download',
      access: 'user',
      summary: 'The post’s picture or clip as a file.',
      answers: { 200: 'the file', 404: STATUS_GONE },
      handle(ctx) {
        const row = livePost(ctx, ctx.user().userId);
        const file = ctx.services.db
          .prepare('SELECT content_type, bytes FROM status_media WHERE name = ?')
          .get(row.media_name) as { content_type: string; bytes: Buffer } | undefined;
        if (!file) throw Problem.notFound(STATUS_GONE);
        return {
          file: { contentType: file.content_type, bytes: file.bytes },
          headers: { 'Content-Disposition': `attachment; filename="${row.media_name}"` },
        };
      },
    },
    {
      method: 'GET',
      path: '/media/status/:name',
      access: 'public',
      summary: 'A status picture, clip or item image (pictures load without a token).',
      answers: { 200: 'the file', 404: 'no such file' },
      handle(ctx) {
        const file = ctx.services.db
          .prepare('SELECT content_type, bytes FROM status_media WHERE name = ?')
          .get(ctx.params.name) as { content_type: string; bytes: Buffer } | undefined;
        if (!file) throw Problem.notFound('There is no such file.');
        return {
          file: { contentType: file.content_type, bytes: file.bytes },
          headers: { 'Cache-Control': 'public, max-age=3600' },
        };
      },
    },
  ],
};
