import { randomInt, randomUUID } from 'node:crypto';
import { outletUsername } from '../auth/usernames';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { created, ok, type Area, type Route } from '../http/router';
import { BodyReader, normalisePhone, pageRequest } from '../http/validate';
import { organisations } from '../seed/personas';
import {
  generatedProducts,
  insertProducts,
  MOST_GENERATED_VARIANTS,
} from '../seed/scenarios/kiosk-shop';
import type { Services } from '../services';
import { kioskLocation } from './kiosk-account';
import { outletProfileMembers } from './kiosk-payouts';
import { parcelCentreMembers } from './kiosk-parcel-centre';
import { NOT_A_COUNTER, amountOf, kioskCaller, round2 } from './kiosk-access';
import { productRowView, type FullProductRow, type InventoryVariantRow } from './kiosk-inventory';
import { kioskSalesRoutes } from './kiosk-sales';

// The sandbox has no payment rails: every till prompt is simulated and waits for the test
// control to settle it, as the platform's M-Pesa callback would.
const PAYMENT_RAILS = false;
/** A prompt nobody settles ends as failed after this long, as the platform's would. */
export const PROMPT_TIMEOUT_MS = 3 * 60 * 1000;
const MAX_PROMPT_AMOUNT = 250_000;
const INTERNATIONAL_PHONE = /^\+[1-9]\d{7,14}$/;
const BARCODE = /^[0-9A-Za-z\-.]{4,64}$/;

// The M-Pesa customer tariff the sandbox charges when the counter passes the fee on.
const FEE_BANDS: Array<[number, number]> = [
  [100, 0],
  [500, 7],
  [1000, 13],
  [1500, 23],
  [2500, 33],
  [3500, 53],
  [5000, 57],
  [7500, 78],
  [10000, 90],
  [15000, 100],
  [20000, 105],
  [Infinity, 108],
];

export function transactionFee(amount: number): number {
  return FEE_BANDS.find(([upTo]) => amount <= upTo)![1];
}

interface SettingsRow {
  code: string;
  paybill: string | null;
  paybill_account: string | null;
  till_prompts_enabled: number;
  prompt_fee_bearer: 'customer' | 'shop';
}

function settingsOf(db: Db, orgId: string): SettingsRow | undefined {
  return db.prepare('SELECT * FROM kiosk_settings WHERE org_id = ?').get(orgId) as
    SettingsRow | undefined;
}

interface ProductRow {
  id: string;
  name: string;
  category: string | null;
  description: string | null;
  price: number;
  stock: number;
  status: string;
  image_url: string | null;
  weight_kg: number;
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
}

function productsPage(
  db: Db,
  orgId: string,
  status: string | null,
  pageNo: number,
  perPage: number,
) {
  const where = status ? 'org_id = ? AND status = ?' : 'org_id = ?';
  const params = status ? [orgId, status] : [orgId];
  const total = (
    db.prepare(`SELECT COUNT(*) AS n FROM local_products WHERE ${where}`).get(...params) as {
      n: number;
    }
  ).n;
  const rows = db
    .prepare(
      `SELECT * FROM local_products WHERE ${where} ORDER BY name COLLATE NOCASE, id LIMIT ? OFFSET ?`,
    )
    .all(...params, perPage, (pageNo - 1) * perPage) as ProductRow[];
  const variants = new Map<string, VariantRow[]>();
  if (rows.length > 0) {
    const all = db
      .prepare(
        `SELECT * FROM local_variants WHERE product_id IN (${rows.map(() => '?').join(',')}) ORDER BY position`,
      )
      .all(...rows.map((r) => r.id)) as VariantRow[];
    for (const v of all) variants.set(v.product_id, [...(variants.get(v.product_id) ?? []), v]);
  }
  const data = rows.map((p) =>
    productRowView(
      p as unknown as FullProductRow,
      (variants.get(p.id) ?? []) as InventoryVariantRow[],
    ),
  );
  return { data, meta: { pagination: { total, page: pageNo, perPage } } };
}

interface PromptRow {
  id: string;
  org_id: string;
  phone: string;
  amount: number;
  transaction_fee: number;
  total: number;
  status: 'pending' | 'success' | 'failed';
  simulated: number;
  mpesa_receipt: string | null;
  result_desc: string | null;
  created_at: number;
  settled_at: number | null;
}

function promptAnswer(row: PromptRow) {
  return {
    id: row.id,
    status: row.status,
    phone: row.phone,
    amount: row.amount,
    total: row.total,
    transactionFee: row.transaction_fee,
    simulated: row.simulated === 1,
    mpesaReceipt: row.mpesa_receipt,
    resultDesc: row.result_desc,
    createdAt: new Date(row.created_at).toISOString(),
  };
}

/** Reads a prompt, ending it first when it waited longer than the platform lets one wait. */
function loadPrompt(services: Services, id: string): PromptRow | undefined {
  const { db } = services;
  const row = db.prepare('SELECT * FROM kiosk_till_prompts WHERE id = ?').get(id) as
    PromptRow | undefined;
  if (row?.status === 'pending' && services.now() - row.created_at > PROMPT_TIMEOUT_MS) {
    db.prepare(
      "UPDATE kiosk_till_prompts SET status = 'failed', result_desc = ?, settled_at = ? WHERE id = ?",
    ).run('The customer did not answer the prompt in time', services.now(), id);
    return db.prepare('SELECT * FROM kiosk_till_prompts WHERE id = ?').get(id) as PromptRow;
  }
  return row;
}

const RECEIPT_ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZ0123456789';
function mpesaReceipt(): string {
  let code = '';
  for (let i = 0; i < 10; i += 1) code += RECEIPT_ALPHABET[randomInt(RECEIPT_ALPHABET.length)];
  return code;
}

const tillRoutes: Route[] = [
  {
    method: 'GET',
    path: '/kiosk/me',
    access: 'user',
    summary: "The caller's counter: name, outlet code, Pay Bill and till prompt settings.",
    answers: {
      200: '{ id, name, username, code, role, paybill, paybillAccount, tillPromptsEnabled, tillPromptsSimulated, images, idNumber, openTime, closeTime, outletCategory, cashoutStatus, cashoutNote }',
      403: NOT_A_COUNTER,
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const settings = settingsOf(ctx.services.db, caller.orgId);
      return ok({
        id: caller.orgId,
        name: caller.orgName,
        username: outletUsername(ctx.services.db, caller.orgId),
        code: settings?.code ?? null,
        role: caller.role,
        paybill: settings?.paybill ?? null,
        paybillAccount: settings?.paybill_account ?? null,
        tillPromptsEnabled: settings?.till_prompts_enabled === 1,
        tillPromptsSimulated: !PAYMENT_RAILS,
        ...kioskLocation(ctx.services.db, caller.orgId),
        ...parcelCentreMembers(ctx.services.db, caller.orgId),
        ...outletProfileMembers(ctx.services.db, caller.orgId),
      });
    },
  },
  {
    method: 'GET',
    path: '/kiosk/inventory/local',
    access: 'user',
    summary: "The counter's own products with their variants, by name.",
    accepts: 'page?, limit? (at most 200), status? ("active" | "inactive")',
    answers: {
      200: 'list of { id, name, category, description, price, customerPrice, catalogProductId, imageUrl, images, tags, stock, reservedUnits, status, weightKg, moq, lowStockFloor, installmentsEnabled, installmentMinFirstPercent, installmentDays, isControlled, buyerRequirementIds, isBulk, variants [{ id, status, options [{ typeId, valueId, value }], priceDelta, price, stock, sku, barcode, imageUrl }] }',
      403: NOT_A_COUNTER,
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const request = pageRequest(ctx.query, 100);
      const status = ctx.query.get('status');
      return productsPage(
        ctx.services.db,
        caller.orgId,
        status || null,
        request.page,
        request.perPage,
      );
    },
  },
  {
    method: 'POST',
    path: '/kiosk/inventory/local/:productId/barcode',
    access: 'user',
    summary:
      'Teach the till a scanned code: it becomes the barcode of the product (or of its variant).',
    accepts: 'barcode, variantId? (for a product sold in colours or sizes)',
    answers: {
      200: '{ productId, variantId, barcode }',
      403: NOT_A_COUNTER,
      404: 'no such product on this counter',
      422: 'a bad code, a missing or unknown variant, or a code another product already carries',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const body = new BodyReader(ctx.body);
      const barcode = body.text('barcode', { missing: 'Scan or type the code.' });
      if (barcode && !BARCODE.test(barcode)) body.fail('That does not look like a product code.');
      body.done();
      const product = db
        .prepare('SELECT id, name FROM local_products WHERE id = ? AND org_id = ?')
        .get(ctx.params.productId, caller.orgId) as { id: string; name: string } | undefined;
      if (!product) throw Problem.notFound('That product is not on this counter.');
      const variants = db
        .prepare('SELECT * FROM local_variants WHERE product_id = ? ORDER BY position')
        .all(product.id) as VariantRow[];
      const optionVariants = variants.filter((v) => v.options !== '[]' && v.status === 'active');
      let target: VariantRow | undefined;
      if (optionVariants.length > 0) {
        target = optionVariants.find((v) => v.id === body.raw('variantId'));
        if (!target)
          throw Problem.validation([`Choose which ${product.name} the code belongs to.`]);
      } else {
        target = variants.find((v) => v.options === '[]' && v.status === 'active');
      }
      const holder = db
        .prepare(
          `SELECT p.name FROM local_variants v JOIN local_products p ON p.id = v.product_id
           WHERE p.org_id = ? AND v.barcode = ? AND v.status = 'active' AND v.id <> ?`,
        )
        .get(caller.orgId, barcode, target?.id ?? '') as { name: string } | undefined;
      if (holder) throw Problem.validation([`That code already belongs to ${holder.name}.`]);
      if (target) {
        db.prepare('UPDATE local_variants SET barcode = ? WHERE id = ?').run(barcode, target.id);
      } else {
        const stock = (
          db.prepare('SELECT stock FROM local_products WHERE id = ?').get(product.id) as {
            stock: number;
          }
        ).stock;
        const id = `${product.id}-base-${randomUUID().slice(0, 8)}`;
        db.prepare(
          "INSERT INTO local_variants (id, product_id, status, options, stock, barcode) VALUES (?, ?, 'active', '[]', ?, ?)",
        ).run(id, product.id, stock, barcode);
        target = { id } as VariantRow;
      }
      return ok({
        productId: product.id,
        variantId: optionVariants.length > 0 ? target.id : null,
        barcode,
      });
    },
  },
  {
    method: 'POST',
    path: '/kiosk/till-prompts',
    access: 'user',
    summary:
      'Send an M-Pesa payment prompt to the customer\'s phone. Created "pending"; without payment rails it is `simulated` and settles through POST /_sandbox/till-prompts/{id}/settle.',
    accepts: 'phone, amount; header Idempotency-Key (optional)',
    answers: {
      201: '{ id, status "pending", phone, amount, total, transactionFee, simulated, mpesaReceipt null, resultDesc null }',
      403: `${NOT_A_COUNTER} Also: till prompts are not switched on for this counter.`,
      422: 'a bad phone or amount',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const settings = settingsOf(db, caller.orgId);
      if (!settings?.till_prompts_enabled) {
        throw Problem.forbidden('Till prompts are not switched on for this counter.');
      }
      const body = new BodyReader(ctx.body);
      const rawPhone = body.raw('phone');
      const phone = typeof rawPhone === 'string' ? normalisePhone(rawPhone) : '';
      if (!INTERNATIONAL_PHONE.test(phone))
        body.fail("Enter the customer's M-Pesa number, for example +254712345678.");
      const amount = amountOf(body.raw('amount'));
      if (amount === undefined || amount <= 0) body.fail('The amount must be above 0.');
      else if (amount > MAX_PROMPT_AMOUNT)
        body.fail('M-Pesa takes at most KES 250,000 in one payment.');
      body.done();
      const value = round2(amount!);
      const fee = settings.prompt_fee_bearer === 'customer' ? transactionFee(value) : 0;
      const id = randomUUID();
      db.prepare(
        `INSERT INTO kiosk_till_prompts (id, org_id, requested_by, phone, amount, transaction_fee, total, simulated, created_at)
         VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      ).run(
        id,
        caller.orgId,
        caller.userId,
        phone,
        value,
        fee,
        round2(value + fee),
        PAYMENT_RAILS ? 0 : 1,
        ctx.services.now(),
      );
      return created(promptAnswer(loadPrompt(ctx.services, id)!));
    },
  },
  {
    method: 'GET',
    path: '/kiosk/till-prompts/:id',
    access: 'user',
    summary:
      'A till prompt: "pending" until the customer pays or declines (or it times out after 3 minutes).',
    answers: {
      200: 'the prompt, as POST /kiosk/till-prompts answers it',
      403: NOT_A_COUNTER,
      404: 'no such prompt on this counter',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const row = loadPrompt(ctx.services, ctx.params.id);
      if (!row || row.org_id !== caller.orgId)
        throw Problem.notFound('There is no such till prompt.');
      return ok(promptAnswer(row));
    },
  },
  ...kioskSalesRoutes,
];

export const kioskArea: Area = { name: 'kiosk', routes: tillRoutes };

const MAX_GENERATED = 4000;

export const kioskTillControlsArea: Area = {
  name: 'kiosk-till-controls',
  controls: true,
  routes: [
    {
      method: 'GET',
      path: '/_sandbox/till-prompts',
      access: 'public',
      summary: 'Till prompts, newest first (to find the one a test just sent).',
      accepts: 'phone? (any written form), status?',
      answers: { 200: 'list of prompts' },
      handle(ctx) {
        const { db } = ctx.services;
        const phone = ctx.query.get('phone');
        const status = ctx.query.get('status');
        const rows = db
          .prepare(
            'SELECT id FROM kiosk_till_prompts ORDER BY created_at DESC, rowid DESC LIMIT 50',
          )
          .all() as Array<{ id: string }>;
        const prompts = rows
          .map((r) => loadPrompt(ctx.services, r.id)!)
          .filter(
            (p) =>
              (!phone || p.phone === normalisePhone(phone)) && (!status || p.status === status),
          );
        return ok(prompts.map(promptAnswer));
      },
    },
    {
      method: 'POST',
      path: '/_sandbox/till-prompts/:id/settle',
      access: 'public',
      summary:
        'Settle a pending till prompt as the M-Pesa callback would: the customer paid ("success", with a receipt code) or not ("failed", with `resultDesc`).',
      accepts: 'outcome ("success" | "failed"), resultDesc? (for a failure)',
      answers: {
        200: 'the settled prompt',
        404: 'no such prompt',
        409: 'the prompt is no longer pending',
        422: 'outcome missing or unknown',
      },
      handle(ctx) {
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const outcome = body.raw('outcome');
        if (outcome !== 'success' && outcome !== 'failed')
          body.fail('outcome must be "success" or "failed".');
        const reason = body.optionalText(
          'resultDesc',
          200,
          'resultDesc can have at most 200 characters.',
        );
        body.done();
        const row = loadPrompt(ctx.services, ctx.params.id);
        if (!row) throw Problem.notFound('There is no such till prompt.');
        if (row.status !== 'pending')
          throw Problem.conflict(`The prompt already ended as ${row.status}.`);
        if (outcome === 'success') {
          db.prepare(
            "UPDATE kiosk_till_prompts SET status = 'success', mpesa_receipt = ?, settled_at = ? WHERE id = ?",
          ).run(mpesaReceipt(), ctx.services.now(), row.id);
        } else {
          db.prepare(
            "UPDATE kiosk_till_prompts SET status = 'failed', result_desc = ?, settled_at = ? WHERE id = ?",
          ).run(reason ?? 'Request cancelled by user', ctx.services.now(), row.id);
        }
        return ok(promptAnswer(loadPrompt(ctx.services, row.id)!));
      },
    },
    {
      method: 'POST',
      path: '/_sandbox/kiosk/generate-products',
      access: 'public',
      summary:
        'Give a counter a large shelf: its products go off sale and `count` generated ones (the same each time) take their place.',
      accepts: `count (1 to ${MAX_GENERATED}), variants? (0 to ${MOST_GENERATED_VARIANTS}: every product sold in that many sizes), orgId? (default Amina's Duka)`,
      answers: { 200: '{ orgId, count }', 404: 'no such counter', 422: 'a bad count' },
      handle(ctx) {
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const count = body.raw('count');
        if (
          typeof count !== 'number' ||
          !Number.isInteger(count) ||
          count < 1 ||
          count > MAX_GENERATED
        ) {
          body.fail(`count must be a whole number from 1 to ${MAX_GENERATED}.`);
        }
        const variants = body.raw('variants') ?? 0;
        if (
          typeof variants !== 'number' ||
          !Number.isInteger(variants) ||
          variants < 0 ||
          variants > MOST_GENERATED_VARIANTS
        ) {
          body.fail(`variants must be a whole number from 0 to ${MOST_GENERATED_VARIANTS}.`);
        }
        body.done();
        const orgId = (body.raw('orgId') as string | undefined) ?? organisations.aminasDuka.id;
        if (!settingsOf(db, orgId)) throw Problem.notFound('There is no such counter.');
        db.transaction(() => {
          db.prepare("UPDATE local_products SET status = 'inactive' WHERE org_id = ?").run(orgId);
          db.prepare(
            `DELETE FROM local_products WHERE org_id = ? AND id LIKE 'lp-gen-%'
             AND id NOT IN (SELECT local_product_id FROM kiosk_sale_items)`,
          ).run(orgId);
          // A product kept for its sales keeps the sizes it was sold in.
          const kept = new Set(
            (
              db
                .prepare("SELECT id FROM local_products WHERE org_id = ? AND id LIKE 'lp-gen-%'")
                .all(orgId) as Array<{
                id: string;
              }>
            ).map((r) => r.id),
          );
          const products = generatedProducts(count as number, variants as number);
          insertProducts(
            db,
            orgId,
            products.filter((p) => !kept.has(p.id)),
            new Date(ctx.services.now()).toISOString(),
          );
          const activate = db.prepare("UPDATE local_products SET status = 'active' WHERE id = ?");
          for (const p of products) if (kept.has(p.id)) activate.run(p.id);
        })();
        return ok({ orgId, count });
      },
    },
    {
      method: 'PATCH',
      path: '/_sandbox/kiosk/products/:id',
      access: 'public',
      summary:
        "Change a counter product behind the till's back, e.g. take it off sale so that a queued sale of it is refused.",
      accepts: 'status? ("active" | "inactive"), stock? (whole number, at least 0)',
      answers: {
        200: '{ id, status, stock }',
        404: 'no such product',
        422: 'a bad status or stock',
      },
      handle(ctx) {
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const status = body.raw('status');
        const stock = body.raw('stock');
        if (status !== undefined && status !== 'active' && status !== 'inactive')
          body.fail('status must be "active" or "inactive".');
        if (
          stock !== undefined &&
          (typeof stock !== 'number' || !Number.isInteger(stock) || stock < 0)
        ) {
          body.fail('stock must be a whole number of at least 0.');
        }
        body.done();
        const product = db.prepare('SELECT id FROM local_products WHERE id = ?').get(ctx.params.id);
        if (!product) throw Problem.notFound('There is no such product.');
        if (typeof status === 'string')
          db.prepare('UPDATE local_products SET status = ? WHERE id = ?').run(
            status,
            ctx.params.id,
          );
        if (typeof stock === 'number') {
          db.prepare('UPDATE local_products SET stock = ? WHERE id = ?').run(stock, ctx.params.id);
          db.prepare(
            "UPDATE local_variants SET stock = ? WHERE product_id = ? AND options = '[]'",
          ).run(stock, ctx.params.id);
        }
        return ok(
          db
            .prepare('SELECT id, status, stock FROM local_products WHERE id = ?')
            .get(ctx.params.id),
        );
      },
    },
    {
      method: 'PATCH',
      path: '/_sandbox/kiosk/settings',
      access: 'public',
      summary: "Switch a counter's till prompts on or off.",
      accepts: "tillPromptsEnabled, orgId? (default Amina's Duka)",
      answers: {
        200: '{ orgId, tillPromptsEnabled }',
        404: 'no such counter',
        422: 'tillPromptsEnabled not a boolean',
      },
      handle(ctx) {
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const enabled = body.raw('tillPromptsEnabled');
        if (typeof enabled !== 'boolean') body.fail('tillPromptsEnabled must be true or false.');
        body.done();
        const orgId = (body.raw('orgId') as string | undefined) ?? organisations.aminasDuka.id;
        if (!settingsOf(db, orgId)) throw Problem.notFound('There is no such counter.');
        db.prepare('UPDATE kiosk_settings SET till_prompts_enabled = ? WHERE org_id = ?').run(
          enabled ? 1 : 0,
          orgId,
        );
        return ok({ orgId, tillPromptsEnabled: enabled });
      },
    },
  ],
};
