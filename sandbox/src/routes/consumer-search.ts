import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { ok, type Area } from '../http/router';
import { customerPoint, distanceKm, readPosition } from './consumer-home';
import { livePosts, postView } from './consumer-status';

// Search for customers: suggestions across everything on sale (typos are forgiven), and the
// status posts showing a search right now.

export const SHORT_QUERY = 'Type at least 2 characters.';

function words(text: string): string[] {
  return text
    .toLowerCase()
    .normalize('NFKD')
    .replace(/[^a-z0-9\s]/g, ' ')
    .split(/\s+/)
    .filter(Boolean);
}

/** Edit distance, cut short once it passes `limit`. */
function editDistance(a: string, b: string, limit: number): number {
  if (Math.abs(a.length - b.length) > limit) return limit + 1;
  let previous = Array.from({ length: b.length + 1 }, (_, i) => i);
  for (let i = 1; i <= a.length; i++) {
    const current = [i];
    let best = i;
    for (let j = 1; j <= b.length; j++) {
      const value = Math.min(
        previous[j] + 1,
        current[j - 1] + 1,
        previous[j - 1] + (a[i - 1] === b[j - 1] ? 0 : 1),
      );
      current.push(value);
      best = Math.min(best, value);
    }
    if (best > limit) return limit + 1;
    previous = current;
  }
  return previous[b.length];
}

/** Every query word starts a word of the text, or is a word of it with a typo or two. */
export function fuzzyMatches(query: string, text: string): boolean {
  const haystack = words(text);
  return words(query).every((q) =>
    haystack.some((w) => {
      if (w.startsWith(q) || (q.length >= 3 && w.includes(q))) return true;
      const allowed = q.length >= 5 ? 2 : q.length >= 4 ? 1 : 0;
      return (
        allowed > 0 && editDistance(q, w.slice(0, Math.max(q.length, w.length)), allowed) <= allowed
      );
    }),
  );
}

function readQuery(raw: string | null): string {
  const q = (raw ?? '').trim();
  if (q.length < 2) throw Problem.validation([SHORT_QUERY]);
  return q.slice(0, 100);
}

function readLimit(raw: string | null, fallback: number, max: number): number {
  const n = Number.parseInt(raw ?? '', 10);
  return Number.isFinite(n) && n > 0 ? Math.min(n, max) : fallback;
}

interface ItemRow {
  id: string;
  kind: string;
  org_id: string | null;
  name: string;
  category: string | null;
  price: number | null;
  price_from: number;
  duration_minutes: number | null;
  image_url: string | null;
  org_name: string | null;
  cat_code: string | null;
  cat_name: string | null;
  cat_icon: string | null;
  live_posts: number;
}

function catalogue(db: Db, now: number): ItemRow[] {
  return db
    .prepare(
      `SELECT i.*, o.name AS org_name, c.code AS cat_code, c.name AS cat_name, c.icon AS cat_icon,
         (SELECT COUNT(*) FROM status_posts p WHERE p.item_id = i.id AND p.expires_at > ?) AS live_posts
       FROM catalogue_items i
       LEFT JOIN organisations o ON o.id = i.org_id
       LEFT JOIN consumer_outlets co ON co.org_id = i.org_id
       LEFT JOIN outlet_categories c ON c.code = co.category_code
       ORDER BY i.position`,
    )
    .all(now) as ItemRow[];
}

export const consumerSearchArea: Area = {
  name: 'consumer-search',
  routes: [
    {
      method: 'GET',
      path: '/search/suggest',
      access: 'user',
      summary: 'Products, outlet items, deals, experiences, stays and services matching a search.',
      accepts: 'q (at least 2 characters), limit? (default 12, at most 50)',
      answers: {
        200: '{ suggestions: [{ id, kind, label, imageUrl, hasStatus, kioskId, kioskName, outletCategory, price, priceFrom, durationMinutes }], refinements: [{ label, count, term }] }',
        422: SHORT_QUERY,
      },
      handle(ctx) {
        ctx.user();
        const q = readQuery(ctx.query.get('q'));
        const limit = readLimit(ctx.query.get('limit'), 12, 50);
        const matches = catalogue(ctx.services.db, ctx.services.now()).filter((row) =>
          fuzzyMatches(q, [row.name, row.category, row.org_name].filter(Boolean).join(' ')),
        );
        const counts = new Map<string, number>();
        for (const row of matches) {
          if (row.category) counts.set(row.category, (counts.get(row.category) ?? 0) + 1);
        }
        return ok({
          suggestions: matches.slice(0, limit).map((row) => ({
            id: row.id,
            kind: row.kind,
            label: row.name,
            imageUrl: row.image_url,
            hasStatus: row.live_posts > 0,
            kioskId: row.org_id,
            kioskName: row.org_name,
            outletCategory: row.cat_code
              ? { code: row.cat_code, name: row.cat_name, icon: row.cat_icon }
              : null,
            price: row.price,
            priceFrom: row.price_from === 1,
            durationMinutes: row.duration_minutes,
          })),
          // Only worth offering when the results span more than one category.
          refinements:
            counts.size > 1
              ? [...counts].map(([label, count]) => ({ label, count, term: label.toLowerCase() }))
              : [],
        });
      },
    },
    {
      method: 'GET',
      path: '/search/statuses',
      access: 'user',
      summary: 'Live status posts whose item, outlet or caption matches a search, nearest first.',
      accepts: 'q (at least 2 characters), limit? (default 24), lat? and lng?',
      answers: {
        200: '{ items: [post with matchedText and proximity: { reach, distanceKm }], total }',
        422: `${SHORT_QUERY} / position out of range`,
      },
      handle(ctx) {
        const { userId } = ctx.user();
        const { db } = ctx.services;
        const q = readQuery(ctx.query.get('q'));
        const limit = readLimit(ctx.query.get('limit'), 24, 60);
        const given = readPosition(ctx.query.get('lat'), ctx.query.get('lng'));
        if (given === 'invalid')
          throw Problem.validation([
            'lat must be between -90 and 90 and lng between -180 and 180.',
          ]);
        const point = given ?? customerPoint(db, userId);
        const rows = livePosts(db, userId, ctx.services.now()).filter((row) =>
          fuzzyMatches(q, [row.item_name, row.org_name, row.caption].filter(Boolean).join(' ')),
        );
        const items = rows.map((row) => {
          const km =
            point && row.outlet_lat !== null && row.outlet_lng !== null
              ? Math.round(distanceKm(point, { lat: row.outlet_lat, lng: row.outlet_lng }) * 10) /
                10
              : null;
          const itemMatched = row.item_name ? fuzzyMatches(q, row.item_name) : false;
          return {
            ...postView(row),
            matchedText: itemMatched || !row.caption ? row.item_name : row.caption,
            proximity: {
              reach: row.org_id
                ? null
                : row.subject === 'partner_product'
                  ? 'delivered'
                  : 'destination',
              distanceKm: km,
            },
          };
        });
        items.sort((a, b) => (a.proximity.distanceKm ?? 1e9) - (b.proximity.distanceKm ?? 1e9));
        return ok({ items: items.slice(0, limit), total: items.length });
      },
    },
  ],
};
