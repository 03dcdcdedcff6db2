import type { Db } from '../db/database';
import { ok, type Area } from '../http/router';
import { BodyReader } from '../http/validate';
import {
  outletDeliveryFee,
  RIDER_RANGE_KM,
  WAREHOUSE,
  warehouseDeliveryFee,
} from './consumer-checkout';
import { customerCaller, customerLocation, customerPoint, distanceKm } from './consumer-home';

// The shopping helper. The platform's real helper plans with a language model; the sandbox
// answers from the seeded catalogue with a fixed rule, so tests and demos see the same basket
// every time: each word of the request is matched against product names and categories, the
// cheapest match per word goes in the basket (delivery included), words with several different
// products offer their variants, and a budget keeps the basket within it.

export const DEFAULT_NAME = 'Twin';
const MAX_GOALS = 500;
const MAX_TERMS = 12;
const MAX_QTY = 20;

const STOP_WORDS = new Set(
  `a an and are about around at be best buy can cheap could do for from get good have i in is it
  kes ksh like looking me my need of on or our please plus shillings so some something stuff the
  things to under want we with would also few lot little just only want wants find show
  week weekend today tomorrow party family home kids dinner lunch breakfast budget add more
  another extra`
    .split(/\s+/)
    .filter(Boolean),
);

/** The conversation as the sandbox keeps it between turns (opaque to the client). */
export interface TwinState {
  /** The phrases being shopped for, each with its quantity. */
  terms: Array<{ term: string; qty: number }>;
  budget: number | null;
}

/** The phrases of a request: words that are not filler, with a quantity typed before them. */
export function termsOf(text: string): Array<{ term: string; qty: number }> {
  const words = text
    .toLowerCase()
    .replace(/[^a-z0-9\s-]/g, ' ')
    .split(/\s+/)
    .filter(Boolean);
  const terms: Array<{ term: string; qty: number }> = [];
  let qty = 1;
  for (const word of words) {
    if (/^\d+$/.test(word)) {
      qty = Math.min(MAX_QTY, Math.max(1, Number(word)));
      continue;
    }
    if (word.length < 3 || STOP_WORDS.has(word)) continue;
    if (!terms.some((t) => t.term === word)) terms.push({ term: word, qty });
    qty = 1;
  }
  return terms.slice(0, MAX_TERMS);
}

export type Reply =
  | { kind: 'budget'; budget: number }
  | { kind: 'swap'; from: string; to: string }
  | { kind: 'remove'; term: string }
  | { kind: 'add'; terms: Array<{ term: string; qty: number }> };

/** What a follow-up asks for: a new budget, one thing instead of another, less, or more. */
export function parseReply(text: string): Reply {
  const t = text.trim().toLowerCase();
  const budget = /^(?:make it |set )?(?:a )?budget(?: of| to)?\s*(?:kes\s*)?([\d,]+)$/.exec(t);
  if (budget) return { kind: 'budget', budget: Number(budget[1].replace(/,/g, '')) };
  const swap = /^(.+?)\s+instead of\s+(.+)$/.exec(t);
  if (swap) return { kind: 'swap', to: swap[1].trim(), from: swap[2].trim() };
  const remove = /^(?:no|without|remove|drop|skip)\s+(?:the\s+)?(.+)$/.exec(t);
  if (remove) return { kind: 'remove', term: remove[1].trim() };
  return { kind: 'add', terms: termsOf(t) };
}

export function applyReply(state: TwinState, reply: Reply): TwinState {
  switch (reply.kind) {
    case 'budget':
      return { ...state, budget: reply.budget > 0 ? Math.round(reply.budget) : null };
    case 'swap': {
      const at = state.terms.findIndex((t) => t.term === reply.from);
      const terms = [...state.terms];
      if (at >= 0) terms[at] = { term: reply.to, qty: terms[at].qty };
      else terms.push({ term: reply.to, qty: 1 });
      return { ...state, terms };
    }
    case 'remove':
      return {
        ...state,
        terms: state.terms.filter((t) => t.term !== reply.term && !reply.term.includes(t.term)),
      };
    case 'add': {
      const terms = [...state.terms];
      for (const added of reply.terms) {
        const found = terms.find((t) => t.term === added.term);
        if (found) found.qty = Math.min(MAX_QTY, found.qty + added.qty);
        else terms.push(added);
      }
      return { ...state, terms: terms.slice(0, MAX_TERMS) };
    }
  }
}

export function encodeState(state: TwinState): string {
  return Buffer.from(JSON.stringify(state), 'utf8').toString('base64url');
}

/** The state a client sent back, or null when it is not one the sandbox made. */
export function decodeState(text: unknown): TwinState | null {
  if (typeof text !== 'string' || text.length > 4000) return null;
  try {
    const value = JSON.parse(Buffer.from(text, 'base64url').toString('utf8')) as TwinState;
    const termsOk =
      Array.isArray(value.terms) &&
      value.terms.length <= MAX_TERMS &&
      value.terms.every(
        (t) =>
          typeof t?.term === 'string' &&
          t.term.length <= 100 &&
          Number.isInteger(t.qty) &&
          t.qty >= 1 &&
          t.qty <= MAX_QTY,
      );
    const budgetOk =
      value.budget === null || (Number.isInteger(value.budget) && (value.budget as number) > 0);
    return termsOk && budgetOk ? { terms: value.terms, budget: value.budget } : null;
  } catch {
    return null;
  }
}

interface Product {
  id: string;
  kind: 'product' | 'shop_item';
  name: string;
  category: string | null;
  price: number;
  imageUrl: string | null;
  orgId: string | null;
  orgName: string | null;
  category_code: string | null;
  lat: number | null;
  lng: number | null;
}

/** Does every word of the phrase occur in the product's name or category? */
export function matches(phrase: string, product: { name: string; category: string | null }) {
  const hay = `${product.name} ${product.category ?? ''}`.toLowerCase();
  return phrase
    .split(/\s+/)
    .filter(Boolean)
    .every((word) => {
      if (hay.includes(word)) return true;
      // "tomatoes" finds "Tomato", "chargers" finds "Charger".
      const singular = word.replace(/(es|s)$/, '');
      return singular.length >= 3 && hay.includes(singular);
    });
}

function products(db: Db, point: { lat: number; lng: number } | null): Product[] {
  const rows = db
    .prepare(
      `SELECT c.id, c.kind, c.name, c.category, c.price, c.image_url AS imageUrl, c.org_id AS orgId,
         o.name AS orgName, co.category_code, co.lat, co.lng
       FROM catalogue_items c
       LEFT JOIN organisations o ON o.id = c.org_id
       LEFT JOIN consumer_outlets co ON co.org_id = c.org_id
       WHERE c.kind IN ('product', 'shop_item') AND c.price IS NOT NULL
         AND (c.stock IS NULL OR c.stock > 0) AND (c.moq IS NULL OR c.moq <= 1)
       ORDER BY c.price, c.position, c.id`,
    )
    .all() as Product[];
  // Outlets whose riders cannot reach the customer are left out.
  return rows.filter(
    (p) =>
      p.kind === 'product' ||
      point === null ||
      p.lat === null ||
      p.lng === null ||
      distanceKm(point, { lat: p.lat, lng: p.lng }) <= RIDER_RANGE_KM,
  );
}

interface Suggestion {
  kind: string;
  refId: string;
  title: string;
  subtitle: string | null;
  when: string | null;
  emoji: string | null;
  imageUrl: string | null;
  price: number | null;
  priceNote: string | null;
}

const SUGGESTION_KINDS: Record<string, string> = { deal: 'deal', event: 'event', hotel: 'stay' };

function suggestions(db: Db, terms: TwinState['terms']): Suggestion[] {
  const rows = db
    .prepare(
      `SELECT c.id, c.kind, c.name, c.category, c.price, c.price_from, c.duration_minutes, c.venue,
         c.image_url, c.emoji, o.name AS org_name
       FROM catalogue_items c LEFT JOIN organisations o ON o.id = c.org_id
       WHERE c.kind IN ('deal', 'event', 'hotel') ORDER BY c.position, c.id`,
    )
    .all() as Array<{
    id: string;
    kind: string;
    name: string;
    category: string | null;
    price: number | null;
    price_from: number;
    duration_minutes: number | null;
    venue: string | null;
    image_url: string | null;
    emoji: string | null;
    org_name: string | null;
  }>;
  return rows
    .filter((row) => terms.some((t) => matches(t.term, row)))
    .slice(0, 3)
    .map((row) => ({
      kind: SUGGESTION_KINDS[row.kind],
      refId: row.id,
      title: row.name,
      subtitle: row.venue ?? row.org_name,
      when:
        row.kind === 'event' && row.duration_minutes
          ? `${Math.round(row.duration_minutes / 60)} hr`
          : null,
      emoji: row.emoji,
      imageUrl: row.image_url,
      price: row.price,
      priceNote: row.kind === 'hotel' ? 'per night' : row.price_from ? 'from' : null,
    }));
}

function formatKes(amount: number): string {
  return `KES ${amount.toLocaleString('en-KE')}`;
}

interface Line {
  product: Product;
  qty: number;
}

/** Delivery for a basket: the warehouse's for headquarters items plus each outlet's own. */
function deliveryFor(lines: Line[], point: { lat: number; lng: number } | null): number | null {
  if (point === null) return null;
  if (lines.length === 0) return 0;
  let fee = 0;
  if (lines.some((l) => l.product.kind === 'product'))
    fee += warehouseDeliveryFee(distanceKm(point, WAREHOUSE));
  const outlets = new Map<string, Product>();
  for (const l of lines) if (l.product.orgId) outlets.set(l.product.orgId, l.product);
  for (const outlet of outlets.values()) {
    fee +=
      outlet.lat !== null && outlet.lng !== null
        ? outletDeliveryFee(distanceKm(point, { lat: outlet.lat, lng: outlet.lng }))
        : 0;
  }
  return fee;
}

function sum(lines: Line[]): number {
  return lines.reduce((total, l) => total + l.product.price * l.qty, 0);
}

/** The plan for a state: the basket, its variants, suggestions and the helper's reply. */
export function plan(db: Db, userId: string, state: TwinState) {
  const point = customerPoint(db, userId);
  const catalogue = products(db, point);
  const categories = new Map(
    (
      db.prepare('SELECT id, code, name, icon FROM outlet_categories').all() as Array<{
        id: number;
        code: string;
        name: string;
        icon: string;
      }>
    ).map((c) => [c.code, c]),
  );
  const wanted: Line[] = [];
  const missing: string[] = [];
  const variants: Array<{
    term: string;
    options: Array<{ term: string; label: string; count: number }>;
  }> = [];
  for (const { term, qty } of state.terms) {
    const found = catalogue.filter((p) => matches(term, p));
    if (found.length === 0) {
      missing.push(term);
      continue;
    }
    // The cheapest match; the list is ordered by price.
    if (!wanted.some((l) => l.product.id === found[0].id)) wanted.push({ product: found[0], qty });
    const names = new Map<string, number>();
    for (const p of found) names.set(p.name, (names.get(p.name) ?? 0) + 1);
    if (names.size > 1) {
      variants.push({
        term,
        options: [...names].map(([name, count]) => ({
          term: name.toLowerCase(),
          label: name,
          count,
        })),
      });
    }
  }

  // Within a budget, things asked for first go in first; what does not fit waits.
  let lines = wanted;
  const left: Line[] = [];
  if (state.budget !== null) {
    lines = [];
    for (const line of wanted) {
      const next = [...lines, line];
      if (sum(next) + (deliveryFor(next, point) ?? 0) <= state.budget) lines = next;
      else left.push(line);
    }
  }
  const total = sum(lines);
  const deliveryFee = deliveryFor(lines, point);
  const grandTotal = total + (deliveryFee ?? 0);
  const everything = sum(wanted) + (deliveryFor(wanted, point) ?? 0);
  const minimumBudget =
    state.budget !== null && left.length > 0 ? Math.ceil(everything / 50) * 50 : null;
  const outlets = new Set(lines.map((l) => l.product.orgId ?? 'hq'));
  const onlyOutlet =
    outlets.size === 1 && lines[0]?.product.orgName ? lines[0].product.orgName : null;
  const location = customerLocation(db, userId);
  const areaLabel = location.neighborhood?.name ?? location.locationLabel ?? null;

  const ideas = suggestions(db, state.terms);
  let message: string;
  if (lines.length === 0 && wanted.length === 0) {
    if (state.terms.length === 0) message = 'Tell me what you need — like “sugar, milk and bread”.';
    else if (ideas.length > 0)
      message = 'No products for that near you, but these experiences, stays and deals match.';
    else
      message = `I couldn't find ${missing.map((m) => `“${m}”`).join(', ')} near you. Try other words — like “sugar”, “milk” or “charger”.`;
  } else {
    const count = lines.reduce((n, l) => n + l.qty, 0);
    const parts = [
      lines.length === 0
        ? `Nothing fits in ${formatKes(state.budget ?? 0)} with delivery.`
        : `Here's a basket of ${count} item${count === 1 ? '' : 's'} — ${formatKes(grandTotal)}${deliveryFee === null ? ' before delivery' : ' with delivery'}.`,
    ];
    if (state.budget !== null && lines.length > 0)
      parts.push(
        `That leaves ${formatKes(state.budget - grandTotal)} of your ${formatKes(state.budget)}.`,
      );
    if (left.length > 0)
      parts.push(
        `I left out ${left.map((l) => l.product.name).join(', ')} to stay within budget — make it ${formatKes(minimumBudget ?? 0)} to have everything.`,
      );
    if (missing.length > 0)
      parts.push(`Nothing near you matches ${missing.map((m) => `“${m}”`).join(', ')}.`);
    if (deliveryFee === null) parts.push('Set your location and I can price the delivery.');
    message = parts.join(' ');
  }

  return {
    message,
    state: encodeState(state),
    cart: {
      items: lines.map(({ product, qty }) => ({
        id: product.id,
        source: product.kind === 'product' ? 'hq' : 'local',
        name: product.name,
        price: product.price,
        qty,
        imageUrl: product.imageUrl,
        kioskId: product.orgId,
        kioskName: product.orgName,
        outletCategory: product.category_code
          ? (categories.get(product.category_code) ?? null)
          : null,
      })),
      total,
      deliveryFee,
      grandTotal,
      budget: state.budget,
      remaining: state.budget === null ? null : state.budget - grandTotal,
    },
    suggestions: ideas,
    variants,
    minimumBudget,
    shopLabel: onlyOutlet,
    areaLabel: onlyOutlet ? null : areaLabel,
  };
}

function helperOf(db: Db, userId: string) {
  const row = db.prepare('SELECT name FROM twin_helpers WHERE user_id = ?').get(userId) as
    { name: string } | undefined;
  return row ? { name: row.name, named: true } : { name: DEFAULT_NAME, named: false };
}

export const consumerTwinArea: Area = {
  name: 'consumer-twin',
  routes: [
    {
      method: 'GET',
      path: '/consumer/twin/helper',
      access: 'user',
      summary: "The customer's shopping helper: its name and whether the customer gave it one.",
      answers: { 200: '{ name, named }', 403: 'not a customer' },
      handle(ctx) {
        const { userId } = customerCaller(ctx);
        return ok(helperOf(ctx.services.db, userId));
      },
    },
    {
      method: 'PUT',
      path: '/consumer/twin/helper',
      access: 'user',
      summary: 'Name the shopping helper.',
      accepts: 'name (2 to 20 characters)',
      answers: {
        200: '{ name, named: true }',
        403: 'not a customer',
        422: 'a name too short or long',
      },
      handle(ctx) {
        const { userId } = customerCaller(ctx);
        const body = new BodyReader(ctx.body);
        const raw = body.raw('name');
        const name = typeof raw === 'string' ? raw.trim() : '';
        if (name.length < 2 || name.length > 20) body.fail('A name has 2 to 20 characters.');
        body.done();
        ctx.services.db
          .prepare(
            'INSERT INTO twin_helpers (user_id, name, named_at) VALUES (?, ?, ?) ON CONFLICT (user_id) DO UPDATE SET name = excluded.name, named_at = excluded.named_at',
          )
          .run(userId, name, ctx.services.now());
        return ok({ name, named: true });
      },
    },
    {
      method: 'POST',
      path: '/consumer/twin/plan',
      access: 'user',
      summary:
        'One turn with the shopping helper: a first request (goals, budget) or a follow-up (reply with the last state). The sandbox plans from the seeded products by a fixed rule.',
      accepts: 'goals, budget? (whole KES above 0) | reply, state',
      answers: {
        200: '{ message, state, cart { items, total, deliveryFee, grandTotal, budget, remaining }, suggestions, variants, minimumBudget, shopLabel, areaLabel }',
        403: 'not a customer',
        422: 'no request, a bad budget, or a state the helper did not make',
      },
      handle(ctx) {
        const { userId } = customerCaller(ctx);
        const body = new BodyReader(ctx.body);
        let state: TwinState;
        if (body.has('reply')) {
          const reply = body.raw('reply');
          if (typeof reply !== 'string' || reply.trim() === '' || reply.length > MAX_GOALS)
            body.fail('Tell me what to change.');
          const previous = decodeState(body.raw('state'));
          if (!previous) body.fail('That conversation is not one I know — start over.');
          body.done();
          state = applyReply(previous!, parseReply(reply as string));
        } else {
          const goals = body.raw('goals');
          if (typeof goals !== 'string' || goals.trim().length < 2 || goals.length > MAX_GOALS)
            body.fail('Tell me what you are looking for.');
          const budget = body.raw('budget');
          if (
            budget !== undefined &&
            budget !== null &&
            (typeof budget !== 'number' || !Number.isInteger(budget) || budget <= 0)
          )
            body.fail('The budget is a whole number of shillings above 0.');
          body.done();
          state = {
            terms: termsOf(goals as string),
            budget: typeof budget === 'number' ? budget : null,
          };
        }
        return ok(plan(ctx.services.db, userId, state));
      },
    },
  ],
};
