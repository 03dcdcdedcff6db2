import { randomUUID } from 'node:crypto';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { created, ok, page, type Area, type Route, type RouteContext } from '../http/router';
import { BodyReader, pageRequest, wholeNumberOf } from '../http/validate';
import { NOT_A_COUNTER, amountOf, kioskCaller, round2, type KioskCaller } from './kiosk-access';

// The counter's catalogue work: its own products beyond what the till reads, the shop's
// options and variants, add-ons, stock adjustments with their ledger, the curated catalogue,
// categories with pins, and the promo batches it activated.

const MAX_TAGS = 12;
const MAX_TAG_LENGTH = 32;
const MAX_PHOTOS = 8;
const BARCODE = /^[0-9A-Za-z\-.]{4,64}$/;
const ADJUST_TYPES = new Set(['restock', 'damage', 'manual_correction']);

/** Same cleaning the client applies: trimmed, lower case, one blank between words, 32 long. */
export function normaliseTag(value: string): string {
  return value.trim().toLowerCase().replace(/\s+/g, ' ').slice(0, MAX_TAG_LENGTH);
}

interface ProductRow {
  id: string;
  org_id: string;
  name: string;
  category: string | null;
  price: number;
  stock: number;
  status: string;
}

interface VariantRow {
  id: string;
  product_id: string;
  status: string;
  options: string;
  price_delta: number;
  stock: number;
  sku: string | null;
  barcode: string | null;
  image_url: string | null;
  position: number;
}

function ownProduct(db: Db, caller: KioskCaller, id: string): ProductRow {
  const row = db
    .prepare('SELECT * FROM local_products WHERE id = ? AND org_id = ?')
    .get(id, caller.orgId) as ProductRow | undefined;
  if (!row) throw Problem.notFound('That product is not on this counter.');
  return row;
}

function variantsOf(db: Db, productId: string): VariantRow[] {
  return db
    .prepare('SELECT * FROM local_variants WHERE product_id = ? ORDER BY position, id')
    .all(productId) as VariantRow[];
}

function hasOptions(v: VariantRow): boolean {
  return v.options !== '[]';
}

export function variantView(price: number, v: VariantRow) {
  return {
    id: v.id,
    status: v.status,
    options: JSON.parse(v.options) as unknown[],
    priceDelta: v.price_delta,
    price: round2(price + v.price_delta),
    stock: v.stock,
    sku: v.sku,
    barcode: v.barcode,
    imageUrl: v.image_url,
  };
}

/** A product's count is its option lines' counts while it has any, else its own. */
function recountProduct(db: Db, productId: string): void {
  const lines = variantsOf(db, productId).filter((v) => v.status === 'active' && hasOptions(v));
  if (lines.length > 0) {
    const total = lines.reduce((sum, v) => sum + v.stock, 0);
    db.prepare('UPDATE local_products SET stock = ? WHERE id = ?').run(total, productId);
  }
}

/** Reads a list of search tags; undefined when the member is absent. */
function readTags(body: BodyReader): string[] | undefined {
  if (!body.has('tags')) return undefined;
  const raw = body.raw('tags');
  if (!Array.isArray(raw) || raw.some((t) => typeof t !== 'string')) {
    body.fail('tags must be a list of words.');
    return [];
  }
  const tags: string[] = [];
  for (const text of raw as string[]) {
    const tag = normaliseTag(text);
    if (tag && /[a-z0-9]/.test(tag) && !tags.includes(tag)) tags.push(tag);
  }
  if (tags.length > MAX_TAGS) body.fail(`A product carries at most ${MAX_TAGS} search tags.`);
  return tags;
}

function readPhotos(body: BodyReader): { imageUrl?: string | null; images?: string[] } {
  const result: { imageUrl?: string | null; images?: string[] } = {};
  if (body.has('imageUrl')) {
    const main = body.raw('imageUrl');
    if (main !== null && typeof main !== 'string') body.fail('imageUrl must be an address.');
    result.imageUrl = typeof main === 'string' && main.trim() ? main.trim() : null;
  }
  if (body.has('images')) {
    const raw = body.raw('images');
    if (!Array.isArray(raw) || raw.some((u) => typeof u !== 'string')) {
      body.fail('images must be a list of addresses.');
      result.images = [];
    } else {
      result.images = (raw as string[]).map((u) => u.trim()).filter(Boolean);
      if (result.images.length + 1 > MAX_PHOTOS) {
        body.fail(`A product has at most ${MAX_PHOTOS} photos.`);
      }
    }
  }
  return result;
}

function positivePrice(body: BodyReader, name = 'price'): number {
  const price = amountOf(body.raw(name));
  if (price === undefined || price <= 0) {
    body.fail('The price must be above 0.');
    return 0;
  }
  return round2(price);
}

function openingStock(body: BodyReader, name = 'stock'): number {
  const stock = wholeNumberOf(body.raw(name));
  if (stock === undefined || stock < 0) {
    body.fail('The stock must be a whole number of 0 or more.');
    return 0;
  }
  return stock;
}

function positiveWeight(body: BodyReader): number {
  const weight = amountOf(body.raw('weightKg'));
  if (weight === undefined || weight < 0.001) {
    body.fail('The weight per unit must be at least 0.001 kg.');
    return 1;
  }
  return weight;
}

interface SellingTerms {
  moq?: number | null;
  lowStockFloor?: number | null;
  installmentsEnabled?: boolean;
  installmentMinFirstPercent?: number;
  installmentDays?: number;
}

function readSellingTerms(body: BodyReader): SellingTerms {
  const terms: SellingTerms = {};
  if (body.has('moq')) {
    const raw = body.raw('moq');
    const moq = raw === null ? null : wholeNumberOf(raw);
    if (moq === undefined || (moq !== null && moq < 1))
      body.fail('The minimum order must be a whole number of at least 1.');
    terms.moq = moq ?? null;
  }
  if (body.has('lowStockFloor')) {
    const raw = body.raw('lowStockFloor');
    const floor = raw === null ? null : wholeNumberOf(raw);
    if (floor === undefined || (floor !== null && floor < 0))
      body.fail('The count to show must be a whole number of 0 or more.');
    terms.lowStockFloor = floor ?? null;
  }
  if (body.has('installmentsEnabled')) {
    const on = body.raw('installmentsEnabled');
    if (typeof on !== 'boolean') body.fail('installmentsEnabled must be true or false.');
    terms.installmentsEnabled = on === true;
  }
  if (body.has('installmentMinFirstPercent')) {
    terms.installmentMinFirstPercent = body.wholeIn(
      'installmentMinFirstPercent',
      1,
      100,
      'The first payment must be from 1 to 100 %.',
    );
  }
  if (body.has('installmentDays')) {
    terms.installmentDays = body.wholeIn(
      'installmentDays',
      1,
      365,
      'The days to finish must be from 1 to 365.',
    );
  }
  return terms;
}

function knownRequirements(db: Db, body: BodyReader): string[] {
  const raw = body.raw('buyerRequirementIds') ?? [];
  if (!Array.isArray(raw) || raw.some((id) => typeof id !== 'string')) {
    body.fail('buyerRequirementIds must be a list.');
    return [];
  }
  const ids = [...new Set(raw as string[])];
  const known = new Set(
    (db.prepare('SELECT id FROM buyer_requirements').all() as Array<{ id: string }>).map(
      (r) => r.id,
    ),
  );
  if (ids.some((id) => !known.has(id))) body.fail('One of the buyer requirements is unknown.');
  return ids;
}

function insertProduct(
  db: Db,
  caller: KioskCaller,
  fields: {
    name: string;
    category: string | null;
    description?: string;
    price: number;
    stock: number;
    weightKg: number;
    imageUrl?: string | null;
    images?: string[];
    tags?: string[];
    catalogProductId?: string;
    reviewStatus?: string;
    isControlled?: boolean;
    buyerRequirementIds?: string[];
    isBulk?: boolean;
    terms?: SellingTerms;
  },
  now: string,
): string {
  const id = `lp-${randomUUID()}`;
  const terms = fields.terms ?? {};
  db.prepare(
    `INSERT INTO local_products (id, org_id, name, category, description, price, stock, status,
       image_url, weight_kg, created_at, images, tags, catalog_product_id, review_status,
       is_controlled, buyer_requirement_ids, is_bulk, moq, installments_enabled,
       installment_min_first_percent, installment_days)
     VALUES (?, ?, ?, ?, ?, ?, ?, 'active', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    id,
    caller.orgId,
    fields.name,
    fields.category,
    fields.description ?? null,
    fields.price,
    fields.stock,
    fields.imageUrl ?? null,
    fields.weightKg,
    now,
    JSON.stringify(fields.images ?? []),
    JSON.stringify(fields.tags ?? []),
    fields.catalogProductId ?? null,
    fields.reviewStatus ?? null,
    fields.isControlled ? 1 : 0,
    JSON.stringify(fields.buyerRequirementIds ?? []),
    fields.isBulk ? 1 : 0,
    terms.moq ?? null,
    terms.installmentsEnabled ? 1 : 0,
    terms.installmentMinFirstPercent ?? 30,
    terms.installmentDays ?? 30,
  );
  // One form: the base line carries the codes the till learns.
  db.prepare(
    "INSERT INTO local_variants (id, product_id, status, options, stock) VALUES (?, ?, 'active', '[]', ?)",
  ).run(`${id}-base`, id, fields.stock);
  if (fields.stock > 0) {
    ledger(db, caller, id, null, fields.stock, 'opening', fields.stock, now);
  }
  return id;
}

function ledger(
  db: Db,
  caller: KioskCaller,
  productId: string,
  variantId: string | null,
  qty: number,
  type: string,
  after: number,
  now: string,
) {
  db.prepare(
    `INSERT INTO kiosk_stock_ledger (id, org_id, product_id, variant_id, qty, type, stock_after, by_user_id, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(randomUUID(), caller.orgId, productId, variantId, qty, type, after, caller.userId, now);
}

function nowIso(ctx: RouteContext): string {
  return new Date(ctx.services.now()).toISOString();
}

interface OptionTypeRow {
  id: string;
  name: string;
}

function optionTypes(db: Db, orgId: string) {
  const types = db
    .prepare('SELECT id, name FROM kiosk_option_types WHERE org_id = ? ORDER BY position, name')
    .all(orgId) as OptionTypeRow[];
  const values = db
    .prepare(
      `SELECT v.id, v.name, v.type_id FROM kiosk_option_values v
       JOIN kiosk_option_types t ON t.id = v.type_id WHERE t.org_id = ? ORDER BY v.position, v.name`,
    )
    .all(orgId) as Array<{ id: string; name: string; type_id: string }>;
  return types.map((t) => ({
    id: t.id,
    name: t.name,
    values: values.filter((v) => v.type_id === t.id).map((v) => ({ id: v.id, name: v.name })),
  }));
}

/** The option pairs sorted by type, "type:value" joined by "|": one line per signature. */
function signatureOf(options: Array<{ typeId: string; valueId: string }>): string {
  return [...options]
    .sort((a, b) => (a.typeId < b.typeId ? -1 : a.typeId > b.typeId ? 1 : 0))
    .map((o) => `${o.typeId}:${o.valueId}`)
    .join('|');
}

function addOnsOf(db: Db, productId: string) {
  const rows = db
    .prepare(
      `SELECT a.id, a.price AS together, p.name, p.price AS list_price, p.stock, p.status
       FROM kiosk_add_ons a LEFT JOIN local_products p ON p.id = a.offered_product_id
       WHERE a.product_id = ? ORDER BY a.position, a.id`,
    )
    .all(productId) as Array<{
    id: string;
    together: number | null;
    name: string | null;
    list_price: number | null;
    stock: number | null;
    status: string | null;
  }>;
  return rows.map((r) => {
    const listPrice = r.list_price ?? 0;
    const price = r.together ?? listPrice;
    return {
      id: r.id,
      name: r.name,
      price,
      listPrice,
      saving: round2(Math.max(0, listPrice - price)),
      available: r.status === 'active' && (r.stock ?? 0) > 0,
      stock: r.stock ?? 0,
    };
  });
}

const inventoryRoutes: Route[] = [
  {
    method: 'POST',
    path: '/kiosk/inventory/local',
    access: 'user',
    summary:
      'Create a product of the counter. It is on sale at once and goes to the platform for review.',
    accepts:
      'name, category, description?, imageUrl?, images?, tags?, price (> 0), stock (whole, ≥ 0), weightKg (≥ 0.001), isControlled?, buyerRequirementIds?, isBulk?, moq?, installmentsEnabled?, installmentMinFirstPercent?, installmentDays?',
    answers: {
      201: 'the product, as GET /kiosk/inventory/local lists it',
      403: NOT_A_COUNTER,
      422: 'a missing name or category, a price of 0 or less, a negative stock, a bad weight, tags, photos or terms',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const body = new BodyReader(ctx.body);
      const name = body.text('name', { missing: 'Give the product a name.', max: 120 });
      const category = body.text('category', { missing: 'Choose a category.', max: 80 });
      const description = body.optionalText(
        'description',
        2000,
        'The description can have at most 2000 characters.',
      );
      const price = positivePrice(body);
      const stock = openingStock(body);
      const weightKg = positiveWeight(body);
      const tags = readTags(body);
      const photos = readPhotos(body);
      const isControlled = body.raw('isControlled') === true;
      const requirements = knownRequirements(db, body);
      const terms = readSellingTerms(body);
      body.done();
      const id = insertProduct(
        db,
        caller,
        {
          name,
          category,
          description,
          price,
          stock,
          weightKg,
          imageUrl: photos.imageUrl,
          images: photos.images,
          tags,
          reviewStatus: 'pending',
          isControlled,
          buyerRequirementIds: isControlled ? requirements : [],
          isBulk: body.raw('isBulk') === true,
          terms,
        },
        nowIso(ctx),
      );
      return created(productView(db, id));
    },
  },
  {
    method: 'PATCH',
    path: '/kiosk/inventory/local/:id',
    access: 'user',
    summary:
      "Change a product's photos, tags, description, price, weight, selling terms or status.",
    accepts:
      'any of name, category, description, imageUrl, images, tags, price (> 0), weightKg (≥ 0.001), moq, lowStockFloor, installmentsEnabled, installmentMinFirstPercent, installmentDays, status ("active" | "inactive")',
    answers: {
      200: 'the product',
      403: NOT_A_COUNTER,
      404: 'no such product on this counter',
      422: 'a bad value',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const product = ownProduct(db, caller, ctx.params.id);
      const body = new BodyReader(ctx.body);
      const set: Record<string, unknown> = {};
      if (body.has('name')) set.name = body.text('name', { missing: 'Give the product a name.' });
      if (body.has('category'))
        set.category = body.text('category', { missing: 'Choose a category.' });
      if (body.has('description'))
        set.description =
          body.optionalText(
            'description',
            2000,
            'The description can have at most 2000 characters.',
          ) ?? null;
      if (body.has('price')) set.price = positivePrice(body);
      if (body.has('weightKg')) set.weight_kg = positiveWeight(body);
      const tags = readTags(body);
      if (tags) set.tags = JSON.stringify(tags);
      const photos = readPhotos(body);
      if (photos.imageUrl !== undefined) set.image_url = photos.imageUrl;
      if (photos.images) set.images = JSON.stringify(photos.images);
      const terms = readSellingTerms(body);
      if (terms.moq !== undefined) set.moq = terms.moq;
      if (terms.lowStockFloor !== undefined) set.low_stock_floor = terms.lowStockFloor;
      if (terms.installmentsEnabled !== undefined)
        set.installments_enabled = terms.installmentsEnabled ? 1 : 0;
      if (terms.installmentMinFirstPercent !== undefined)
        set.installment_min_first_percent = terms.installmentMinFirstPercent;
      if (terms.installmentDays !== undefined) set.installment_days = terms.installmentDays;
      if (body.has('status')) {
        const status = body.raw('status');
        if (status !== 'active' && status !== 'inactive')
          body.fail('status must be "active" or "inactive".');
        set.status = status;
      }
      body.done();
      const columns = Object.keys(set);
      if (columns.length > 0) {
        db.prepare(
          `UPDATE local_products SET ${columns.map((c) => `${c} = ?`).join(', ')} WHERE id = ?`,
        ).run(...columns.map((c) => set[c]), product.id);
      }
      return ok(productView(db, product.id));
    },
  },
  {
    method: 'POST',
    path: '/kiosk/inventory/local/:id/adjust',
    access: 'user',
    summary: 'Change a shelf count with a recorded reason; the till sees it on its next refresh.',
    accepts:
      'qty (signed whole number, not 0), type ("restock" adds, "damage" removes, "manual_correction" either), variantId (required for a product sold in options)',
    answers: {
      200: '{ productId, variantId, stock, type, qty }',
      403: NOT_A_COUNTER,
      404: 'no such product on this counter',
      422: 'a bad quantity or type, a sign that does not fit the type, a missing variant, or a count that would drop below 0',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const product = ownProduct(db, caller, ctx.params.id);
      const body = new BodyReader(ctx.body);
      const qty = wholeNumberOf(body.raw('qty'));
      const type = body.raw('type');
      if (qty === undefined || qty === 0) body.fail('Type a whole number other than 0.');
      if (typeof type !== 'string' || !ADJUST_TYPES.has(type))
        body.fail('type must be "restock", "damage" or "manual_correction".');
      else if (qty !== undefined && type === 'restock' && qty < 0)
        body.fail('A restock adds units.');
      else if (qty !== undefined && type === 'damage' && qty > 0)
        body.fail('Damage takes units off.');
      body.done();
      const lines = variantsOf(db, product.id).filter((v) => v.status === 'active');
      const optionLines = lines.filter(hasOptions);
      let variant: VariantRow | undefined;
      if (optionLines.length > 0) {
        variant = optionLines.find((v) => v.id === body.raw('variantId'));
        if (!variant) throw Problem.validation(['Choose which one you are counting.']);
      }
      const before = variant ? variant.stock : product.stock;
      const after = before + qty!;
      if (after < 0) {
        throw Problem.validation([
          `That would leave ${after} — there ${before === 1 ? 'is' : 'are'} only ${before} in stock.`,
        ]);
      }
      db.transaction(() => {
        if (variant) {
          db.prepare('UPDATE local_variants SET stock = ? WHERE id = ?').run(after, variant.id);
          recountProduct(db, product.id);
        } else {
          db.prepare('UPDATE local_products SET stock = ? WHERE id = ?').run(after, product.id);
          db.prepare(
            "UPDATE local_variants SET stock = ? WHERE product_id = ? AND options = '[]'",
          ).run(after, product.id);
        }
        ledger(
          db,
          caller,
          product.id,
          variant?.id ?? null,
          qty!,
          type as string,
          after,
          nowIso(ctx),
        );
      })();
      return ok({ productId: product.id, variantId: variant?.id ?? null, stock: after, type, qty });
    },
  },
  {
    method: 'GET',
    path: '/kiosk/inventory/local/:id/ledger',
    access: 'user',
    summary: "A product's stock adjustments, newest first.",
    answers: {
      200: 'list of { id, variantId, qty, type, stockAfter, byUserId, createdAt }',
      403: NOT_A_COUNTER,
      404: 'no such product on this counter',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const product = ownProduct(db, caller, ctx.params.id);
      const rows = db
        .prepare(
          'SELECT * FROM kiosk_stock_ledger WHERE product_id = ? ORDER BY created_at DESC, rowid DESC',
        )
        .all(product.id) as Array<Record<string, unknown>>;
      return page(
        rows.map((r) => ({
          id: r.id,
          variantId: r.variant_id,
          qty: r.qty,
          type: r.type,
          stockAfter: r.stock_after,
          byUserId: r.by_user_id,
          createdAt: r.created_at,
        })),
        pageRequest(ctx.query, 50),
      );
    },
  },
  {
    method: 'GET',
    path: '/kiosk/inventory/local/:id/variants',
    access: 'user',
    summary: "A product's lines, retired ones included (old receipts still name them).",
    answers: {
      200: '{ items [{ id, status, options [{ typeId, valueId, value }], priceDelta, price, stock, sku, barcode, imageUrl }] }',
      403: NOT_A_COUNTER,
      404: 'no such product on this counter',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const product = ownProduct(db, caller, ctx.params.id);
      return ok({ items: variantsOf(db, product.id).map((v) => variantView(product.price, v)) });
    },
  },
  {
    method: 'POST',
    path: '/kiosk/inventory/local/:id/variants',
    access: 'user',
    summary:
      "Set a product's lines: one per combination of option values. Lines left out are retired; existing ones keep their count, new ones take `openingStock`.",
    accepts:
      'variants [{ id?, options [{ typeId, valueId }], priceDelta?, imageUrl?, barcode?, openingStock? }]',
    answers: {
      200: '{ items } as GET …/variants answers',
      403: NOT_A_COUNTER,
      404: 'no such product on this counter',
      422: 'an unknown option, two lines with the same options, a bad price difference, count or barcode, or a barcode another product carries',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const product = ownProduct(db, caller, ctx.params.id);
      const body = new BodyReader(ctx.body);
      const raw = body.raw('variants');
      if (!Array.isArray(raw) || raw.length === 0) {
        throw Problem.validation(['Send at least one line.']);
      }
      const types = optionTypes(db, caller.orgId);
      const existing = variantsOf(db, product.id);
      const seen = new Set<string>();
      const plan = (raw as unknown[]).map((entry) => {
        const item = (entry ?? {}) as Record<string, unknown>;
        const pairs = Array.isArray(item.options) ? (item.options as unknown[]) : [];
        const options = pairs.map((pair) => {
          const { typeId, valueId } = (pair ?? {}) as { typeId?: unknown; valueId?: unknown };
          const type = types.find((t) => t.id === typeId);
          const value = type?.values.find((v) => v.id === valueId);
          if (!type || !value) body.fail('One of the options is not set up in this shop.');
          return { typeId: String(typeId), valueId: String(valueId), value: value?.name ?? '' };
        });
        const signature = signatureOf(options);
        if (seen.has(signature)) body.fail('Two lines have the same options.');
        seen.add(signature);
        const priceDelta = item.priceDelta === undefined ? 0 : amountOf(item.priceDelta);
        if (priceDelta === undefined) body.fail('The price difference must be a number.');
        else if (product.price + priceDelta <= 0)
          body.fail('A line must cost more than 0 — make the price difference smaller.');
        const opening = item.openingStock === undefined ? 0 : wholeNumberOf(item.openingStock);
        if (opening === undefined || opening < 0)
          body.fail('The opening count must be a whole number of 0 or more.');
        const barcode = typeof item.barcode === 'string' ? item.barcode.trim() : '';
        if (barcode && !BARCODE.test(barcode)) body.fail('That does not look like a product code.');
        const imageUrl = typeof item.imageUrl === 'string' && item.imageUrl ? item.imageUrl : null;
        const byId =
          typeof item.id === 'string' ? existing.find((v) => v.id === item.id) : undefined;
        const match =
          byId ??
          existing.find(
            (v) =>
              signatureOf(JSON.parse(v.options) as Array<{ typeId: string; valueId: string }>) ===
              signature,
          );
        return {
          options,
          signature,
          priceDelta: priceDelta ?? 0,
          opening: opening ?? 0,
          barcode: barcode || null,
          imageUrl,
          match,
        };
      });
      const codes = plan.flatMap((p) => (p.barcode ? [p.barcode] : []));
      if (new Set(codes).size !== codes.length) body.fail('Two lines have the same barcode.');
      for (const p of plan) {
        if (!p.barcode) continue;
        const holder = db
          .prepare(
            `SELECT p.name FROM local_variants v JOIN local_products p ON p.id = v.product_id
             WHERE p.org_id = ? AND v.barcode = ? AND v.status = 'active' AND p.id <> ?`,
          )
          .get(caller.orgId, p.barcode, product.id) as { name: string } | undefined;
        if (holder) body.fail(`That code already belongs to ${holder.name}.`);
      }
      body.done();
      const now = nowIso(ctx);
      db.transaction(() => {
        const kept = new Set(plan.flatMap((p) => (p.match ? [p.match.id] : [])));
        for (const v of existing) {
          if (!kept.has(v.id) && v.status === 'active') {
            db.prepare(
              "UPDATE local_variants SET status = 'retired', barcode = NULL WHERE id = ?",
            ).run(v.id);
          }
        }
        plan.forEach((p, position) => {
          if (p.match) {
            db.prepare(
              `UPDATE local_variants SET status = 'active', options = ?, price_delta = ?, image_url = ?,
                 barcode = ?, position = ? WHERE id = ?`,
            ).run(
              JSON.stringify(p.options),
              p.priceDelta,
              p.imageUrl,
              p.barcode,
              position,
              p.match.id,
            );
          } else {
            const id = `lv-${randomUUID()}`;
            db.prepare(
              `INSERT INTO local_variants (id, product_id, status, options, price_delta, stock, barcode, image_url, position)
               VALUES (?, ?, 'active', ?, ?, ?, ?, ?, ?)`,
            ).run(
              id,
              product.id,
              JSON.stringify(p.options),
              p.priceDelta,
              p.opening,
              p.barcode,
              p.imageUrl,
              position,
            );
            if (p.opening > 0 && p.options.length > 0)
              ledger(db, caller, product.id, id, p.opening, 'opening', p.opening, now);
          }
        });
        const onlyBase = plan.length === 1 && plan[0]!.options.length === 0;
        if (onlyBase) {
          // Back to one form: the product's own count is the base line's.
          const base = variantsOf(db, product.id).find(
            (v) => v.status === 'active' && !hasOptions(v),
          );
          if (base) {
            const stock = plan[0]!.match ? product.stock : base.stock;
            db.prepare('UPDATE local_products SET stock = ? WHERE id = ?').run(stock, product.id);
            db.prepare('UPDATE local_variants SET stock = ? WHERE id = ?').run(stock, base.id);
          }
        } else {
          recountProduct(db, product.id);
        }
      })();
      const after = ownProduct(db, caller, product.id);
      return ok({ items: variantsOf(db, product.id).map((v) => variantView(after.price, v)) });
    },
  },
  {
    method: 'GET',
    path: '/kiosk/options',
    access: 'user',
    summary: "The shop's option types (Colour, Size) with their values, for every product.",
    answers: { 200: '{ items [{ id, name, values [{ id, name }] }] }', 403: NOT_A_COUNTER },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      return ok({ items: optionTypes(ctx.services.db, caller.orgId) });
    },
  },
  {
    method: 'POST',
    path: '/kiosk/options',
    access: 'user',
    summary: 'Add an option type to the shop with its values.',
    accepts: 'name, values (list of texts; blanks dropped)',
    answers: {
      201: '{ id, name, values [{ id, name }] }',
      403: NOT_A_COUNTER,
      409: 'the shop already has an option of that name',
      422: 'no name or no values',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const body = new BodyReader(ctx.body);
      const name = body.text('name', { missing: 'Name the option.', max: 40 });
      const raw = body.raw('values');
      const values = Array.isArray(raw)
        ? [
            ...new Set(raw.filter((v): v is string => typeof v === 'string').map((v) => v.trim())),
          ].filter(Boolean)
        : [];
      if (values.length === 0) body.fail('Give the option at least one value.');
      body.done();
      const clash = db
        .prepare('SELECT 1 FROM kiosk_option_types WHERE org_id = ? AND lower(name) = lower(?)')
        .get(caller.orgId, name);
      if (clash) throw Problem.conflict(`This shop already has “${name}”.`);
      const id = `opt-${randomUUID()}`;
      const position = (
        db
          .prepare('SELECT COUNT(*) AS n FROM kiosk_option_types WHERE org_id = ?')
          .get(caller.orgId) as { n: number }
      ).n;
      db.transaction(() => {
        db.prepare(
          'INSERT INTO kiosk_option_types (id, org_id, name, position) VALUES (?, ?, ?, ?)',
        ).run(id, caller.orgId, name, position);
        values.forEach((value, index) =>
          db
            .prepare(
              'INSERT INTO kiosk_option_values (id, type_id, name, position) VALUES (?, ?, ?, ?)',
            )
            .run(`optv-${randomUUID()}`, id, value, index),
        );
      })();
      return created(optionTypes(db, caller.orgId).find((t) => t.id === id));
    },
  },
  {
    method: 'GET',
    path: '/kiosk/inventory/local/:id/add-ons',
    access: 'user',
    summary: 'Products offered together with this one at a lower price.',
    answers: {
      200: 'array of { id, name, price, listPrice, saving, available, stock }',
      403: NOT_A_COUNTER,
      404: 'no such product on this counter',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const product = ownProduct(ctx.services.db, caller, ctx.params.id);
      return ok(addOnsOf(ctx.services.db, product.id));
    },
  },
  {
    method: 'GET',
    path: '/kiosk/inventory/local/:id/add-ons/candidates',
    access: 'user',
    summary: 'Own products that could be offered with this one (not itself, not already offered).',
    accepts: 'q? (matches the name)',
    answers: {
      200: 'array of { id, name, price } (at most 30)',
      403: NOT_A_COUNTER,
      404: 'no such product on this counter',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const product = ownProduct(db, caller, ctx.params.id);
      const q = (ctx.query.get('q') ?? '').trim().toLowerCase();
      const rows = db
        .prepare(
          `SELECT id, name, price FROM local_products
           WHERE org_id = ? AND status = 'active' AND id <> ?
             AND id NOT IN (SELECT offered_product_id FROM kiosk_add_ons WHERE product_id = ? AND offered_product_id IS NOT NULL)
             AND instr(lower(name), ?) > 0
           ORDER BY name COLLATE NOCASE LIMIT 30`,
        )
        .all(caller.orgId, product.id, product.id, q);
      return ok(rows);
    },
  },
  {
    method: 'POST',
    path: '/kiosk/inventory/local/:id/add-ons',
    access: 'user',
    summary: 'Offer another own product with this one, at its own or a lower together price.',
    accepts: 'itemKind ("local_product"), itemId, price? (> 0, at most the item\'s own price)',
    answers: {
      201: 'the add-on, as the list shows it',
      403: NOT_A_COUNTER,
      404: 'no such product on this counter',
      409: 'already offered with this product',
      422: 'an unknown kind or item, the product itself, or a bad price',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const product = ownProduct(db, caller, ctx.params.id);
      const body = new BodyReader(ctx.body);
      if (body.raw('itemKind') !== 'local_product') body.fail('itemKind must be "local_product".');
      const itemId = body.raw('itemId');
      const item =
        typeof itemId === 'string'
          ? (db
              .prepare(
                "SELECT id, price FROM local_products WHERE id = ? AND org_id = ? AND status = 'active'",
              )
              .get(itemId, caller.orgId) as { id: string; price: number } | undefined)
          : undefined;
      if (!item) body.fail('Choose one of your products on sale.');
      else if (item.id === product.id) body.fail('A product cannot be offered with itself.');
      let price: number | null = null;
      if (body.has('price') && body.raw('price') !== null) {
        const typed = amountOf(body.raw('price'));
        if (typed === undefined || typed <= 0) body.fail('The together price must be above 0.');
        else if (item && typed > item.price)
          body.fail('The together price cannot be above its own price.');
        else price = round2(typed);
      }
      body.done();
      const clash = db
        .prepare('SELECT 1 FROM kiosk_add_ons WHERE product_id = ? AND offered_product_id = ?')
        .get(product.id, item!.id);
      if (clash) throw Problem.conflict('That is already offered with this product.');
      const id = `addon-${randomUUID()}`;
      const position = (
        db
          .prepare('SELECT COUNT(*) AS n FROM kiosk_add_ons WHERE product_id = ?')
          .get(product.id) as { n: number }
      ).n;
      db.prepare(
        'INSERT INTO kiosk_add_ons (id, product_id, offered_product_id, price, position) VALUES (?, ?, ?, ?, ?)',
      ).run(id, product.id, item!.id, price, position);
      return created(addOnsOf(db, product.id).find((a) => a.id === id));
    },
  },
  {
    method: 'DELETE',
    path: '/kiosk/inventory/local/:id/add-ons/:addOnId',
    access: 'user',
    summary: 'Stop offering an add-on with this product.',
    answers: { 204: 'removed', 403: NOT_A_COUNTER, 404: 'no such add-on on this product' },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const product = ownProduct(db, caller, ctx.params.id);
      const result = db
        .prepare('DELETE FROM kiosk_add_ons WHERE id = ? AND product_id = ?')
        .run(ctx.params.addOnId, product.id);
      if (result.changes === 0) throw Problem.notFound('That add-on is not on this product.');
      return { status: 204 };
    },
  },
  {
    method: 'GET',
    path: '/kiosk/catalog',
    access: 'user',
    summary:
      "The platform's curated products for this outlet, with whether each is already listed.",
    accepts: 'search? (every word must occur in the name or category)',
    answers: {
      200: 'array of { id, name, category, suggestedPrice, imageUrl, weightKg, exclusive, inLocal }',
      403: NOT_A_COUNTER,
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const words = (ctx.query.get('search') ?? '').toLowerCase().split(/\s+/).filter(Boolean);
      const rows = ctx.services.db
        .prepare(
          `SELECT c.*, EXISTS (SELECT 1 FROM local_products p WHERE p.org_id = ? AND p.catalog_product_id = c.id) AS in_local
           FROM kiosk_catalog_products c
           WHERE c.exclusive_org_id IS NULL OR c.exclusive_org_id = ?
           ORDER BY c.position, c.name`,
        )
        .all(caller.orgId, caller.orgId) as Array<{
        id: string;
        name: string;
        category: string | null;
        suggested_price: number | null;
        image_url: string | null;
        weight_kg: number | null;
        exclusive_org_id: string | null;
        in_local: number;
      }>;
      return ok(
        rows
          .filter((r) => {
            const text = `${r.name} ${r.category ?? ''}`.toLowerCase();
            return words.every((w) => text.includes(w));
          })
          .slice(0, 60)
          .map((r) => ({
            id: r.id,
            name: r.name,
            category: r.category,
            suggestedPrice: r.suggested_price,
            imageUrl: r.image_url,
            weightKg: r.weight_kg,
            exclusive: r.exclusive_org_id !== null,
            inLocal: r.in_local === 1,
          })),
      );
    },
  },
  {
    method: 'POST',
    path: '/kiosk/catalog/:id/add',
    access: 'user',
    summary: 'List a catalogue product on this counter with its own price and opening stock.',
    accepts: 'price (> 0), stock (whole, ≥ 0), weightKg (≥ 0.001)',
    answers: {
      201: 'the new product',
      403: NOT_A_COUNTER,
      404: 'no such catalogue product for this outlet',
      409: 'already in the counter’s list',
      422: 'a price of 0 or less, a negative stock or a bad weight',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const item = db
        .prepare(
          'SELECT * FROM kiosk_catalog_products WHERE id = ? AND (exclusive_org_id IS NULL OR exclusive_org_id = ?)',
        )
        .get(ctx.params.id, caller.orgId) as
        { id: string; name: string; category: string | null; image_url: string | null } | undefined;
      if (!item) throw Problem.notFound('That product is not in your catalogue.');
      const body = new BodyReader(ctx.body);
      const price = positivePrice(body);
      const stock = openingStock(body);
      const weightKg = positiveWeight(body);
      body.done();
      const listed = db
        .prepare('SELECT 1 FROM local_products WHERE org_id = ? AND catalog_product_id = ?')
        .get(caller.orgId, item.id);
      if (listed) throw Problem.conflict(`${item.name} is already in your stock list.`);
      const id = insertProduct(
        db,
        caller,
        {
          name: item.name,
          category: item.category,
          price,
          stock,
          weightKg,
          imageUrl: item.image_url,
          catalogProductId: item.id,
        },
        nowIso(ctx),
      );
      return created(productView(db, id));
    },
  },
  {
    method: 'GET',
    path: '/product-categories',
    access: 'user',
    summary: 'Every product category, by name.',
    answers: { 200: 'array of { id, name }' },
    handle(ctx) {
      return ok(
        ctx.services.db
          .prepare('SELECT id, name FROM product_categories ORDER BY position, name')
          .all(),
      );
    },
  },
  {
    method: 'GET',
    path: '/kiosk/product-categories/pins',
    access: 'user',
    summary:
      "The counter's pinned categories and the ones it sells most that are not pinned (with how many of its products are in each).",
    answers: {
      200: '{ pinned [{ id, name }], suggested [{ id, name, productCount }] }',
      403: NOT_A_COUNTER,
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      return ok(pinsOf(ctx.services.db, caller.orgId));
    },
  },
  {
    method: 'PUT',
    path: '/kiosk/product-categories/pins/:categoryId',
    access: 'user',
    summary: 'Pin a category to the top of the picker.',
    answers: { 200: 'the pins', 403: NOT_A_COUNTER, 404: 'no such category' },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const known = db
        .prepare('SELECT 1 FROM product_categories WHERE id = ?')
        .get(ctx.params.categoryId);
      if (!known) throw Problem.notFound('There is no such category.');
      db.prepare(
        'INSERT OR IGNORE INTO kiosk_category_pins (org_id, category_id, pinned_at) VALUES (?, ?, ?)',
      ).run(caller.orgId, ctx.params.categoryId, nowIso(ctx));
      return ok(pinsOf(db, caller.orgId));
    },
  },
  {
    method: 'DELETE',
    path: '/kiosk/product-categories/pins/:categoryId',
    access: 'user',
    summary: 'Unpin a category (nothing happens when it was not pinned).',
    answers: { 200: 'the pins', 403: NOT_A_COUNTER },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      db.prepare('DELETE FROM kiosk_category_pins WHERE org_id = ? AND category_id = ?').run(
        caller.orgId,
        ctx.params.categoryId,
      );
      return ok(pinsOf(db, caller.orgId));
    },
  },
  {
    method: 'GET',
    path: '/kiosk/inventory/activated',
    access: 'user',
    summary: 'Promo batches the counter activated by redeeming manufacturer tokens, newest first.',
    accepts: 'page?, limit?',
    answers: {
      200: 'list of { id, product { name, pointsPerUnit }, campaign { name }, unitsRemaining, unitsTotal }',
      403: NOT_A_COUNTER,
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const rows = ctx.services.db
        .prepare(
          `SELECT b.id, b.units_total, b.units_remaining, p.name AS product_name, p.points_per_unit,
             c.name AS campaign_name
           FROM kiosk_promo_batches b
           JOIN campaign_products p ON p.id = b.campaign_product_id
           JOIN campaigns c ON c.id = p.campaign_id
           WHERE b.org_id = ? ORDER BY b.activated_at DESC, b.id`,
        )
        .all(caller.orgId) as Array<{
        id: string;
        units_total: number;
        units_remaining: number;
        product_name: string;
        points_per_unit: number;
        campaign_name: string;
      }>;
      return page(
        rows.map((r) => ({
          id: r.id,
          product: { name: r.product_name, pointsPerUnit: r.points_per_unit || null },
          campaign: { name: r.campaign_name },
          unitsRemaining: r.units_remaining,
          unitsTotal: r.units_total,
        })),
        pageRequest(ctx.query, 100),
      );
    },
  },
];

function pinsOf(db: Db, orgId: string) {
  const pinned = db
    .prepare(
      `SELECT c.id, c.name FROM kiosk_category_pins p JOIN product_categories c ON c.id = p.category_id
       WHERE p.org_id = ? ORDER BY p.pinned_at, c.name`,
    )
    .all(orgId) as Array<{ id: string; name: string }>;
  const suggested = db
    .prepare(
      `SELECT c.id, c.name, COUNT(p.id) AS productCount FROM product_categories c
       JOIN local_products p ON p.category = c.name AND p.org_id = ? AND p.status = 'active'
       WHERE c.id NOT IN (SELECT category_id FROM kiosk_category_pins WHERE org_id = ?)
       GROUP BY c.id ORDER BY productCount DESC, c.name LIMIT 4`,
    )
    .all(orgId, orgId) as Array<{ id: string; name: string; productCount: number }>;
  return { pinned, suggested };
}

interface FullProductRow extends ProductRow {
  description: string | null;
  image_url: string | null;
  weight_kg: number;
  customer_price: number | null;
  catalog_product_id: string | null;
  images: string;
  tags: string;
  reserved_units: number;
  moq: number | null;
  low_stock_floor: number | null;
  installments_enabled: number;
  installment_min_first_percent: number;
  installment_days: number;
  is_controlled: number;
  buyer_requirement_ids: string;
  is_bulk: number;
}

/** A product as the counter's lists show it. */
export function productRowView(p: FullProductRow, variants: VariantRow[]) {
  return {
    id: p.id,
    name: p.name,
    category: p.category,
    description: p.description,
    price: p.price,
    customerPrice: p.customer_price,
    catalogProductId: p.catalog_product_id,
    imageUrl: p.image_url,
    images: JSON.parse(p.images) as string[],
    tags: JSON.parse(p.tags) as string[],
    stock: p.stock,
    reservedUnits: p.reserved_units,
    status: p.status,
    weightKg: p.weight_kg,
    moq: p.moq,
    lowStockFloor: p.low_stock_floor,
    installmentsEnabled: p.installments_enabled === 1,
    installmentMinFirstPercent: p.installment_min_first_percent,
    installmentDays: p.installment_days,
    isControlled: p.is_controlled === 1,
    buyerRequirementIds: JSON.parse(p.buyer_requirement_ids) as string[],
    isBulk: p.is_bulk === 1,
    variants: variants.map((v) => variantView(p.price, v)),
  };
}

function productView(db: Db, id: string) {
  const row = db.prepare('SELECT * FROM local_products WHERE id = ?').get(id) as FullProductRow;
  return productRowView(row, variantsOf(db, id));
}

export type { FullProductRow, VariantRow as InventoryVariantRow };

export const kioskInventoryArea: Area = { name: 'kiosk-inventory', routes: inventoryRoutes };
