import { randomInt, randomUUID } from 'node:crypto';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { created, ok, type Area } from '../http/router';
import { BodyReader, normalisePhone } from '../http/validate';
import type { Services } from '../services';
import { PAYBILL } from './consumer-checkout';
import { customerCaller, distanceKm, readPosition } from './consumer-home';
import { PHOTO_PREFIX } from './identity';
import { notify } from './notifications';
import { CONDITION_SURCHARGES, parcelPrice } from './parcels';

// Buying and sending across borders through international logistics partners: the options,
// "buy for me" and "send to me" requests, parcels sent abroad (the local leg is a paid domestic
// parcel to the partner's processing centre) and the partner's invoices with their payment.

export const NO_SUCH_REQUEST = 'There is no such international request.';
export const NO_SUCH_INVOICE = 'There is no such invoice.';
const QUOTE_TTL_MS = 30 * 60 * 1000;
const MAX_WEIGHT_KG = 50;
/** "+", a non-zero digit and 6 to 14 more: numbers abroad may be shorter than Kenyan ones. */
export const ABROAD_PHONE = /^\+[1-9]\d{6,14}$/;
const SENDER_PHONE = /^\+[1-9]\d{6,14}$/;
export const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
/** Share of product and international delivery charged for changing money. */
export const FOREX_SHARE = 0.025;

interface CountryRow {
  id: string;
  name: string;
  phone_code: string;
  currency: string;
  fx_rate: number;
}

interface PartnerRow {
  id: string;
  name: string;
  country_id: string;
  processing_neighborhood_id: string | null;
  processing_address: string | null;
  intl_per_kg: number;
}

interface RequestRow {
  id: string;
  code: string;
  user_id: string;
  type: 'buy_for_me' | 'send_to_me' | 'send_abroad';
  status: string;
  country_id: string;
  partner_id: string;
  platform_id: string | null;
  product_url: string | null;
  warehouse_id: string | null;
  sender_name: string | null;
  recipient_name: string | null;
  weight: number | null;
  local_parcel_id: string | null;
  dropoff_mode: string | null;
  dropoff_kiosk_id: string | null;
  parcel_image_url: string | null;
  created_at: number;
}

interface InvoiceRow {
  id: string;
  code: string;
  request_id: string;
  status: 'pending' | 'paid';
  product_cost: number;
  intl_delivery_cost: number;
  local_delivery_cost: number;
  forex_surcharge: number;
  total: number;
  fx_rate: number;
  currency: string;
  pay_mode: string | null;
  payment_phone: string | null;
}

const CODE_ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';
function newCode(db: Db, prefix: string, table: 'intl_requests' | 'intl_invoices'): string {
  for (;;) {
    let code = prefix;
    for (let i = 0; i < 6; i += 1) code += CODE_ALPHABET[randomInt(CODE_ALPHABET.length)];
    if (!db.prepare(`SELECT 1 FROM ${table} WHERE code = ?`).get(code)) return code;
  }
}

function country(db: Db, id: unknown): CountryRow | undefined {
  if (typeof id !== 'string') return undefined;
  return db.prepare('SELECT * FROM intl_countries WHERE id = ?').get(id) as CountryRow | undefined;
}

function partnerOf(db: Db, countryId: string): PartnerRow | undefined {
  return db
    .prepare('SELECT * FROM intl_partners WHERE country_id = ? ORDER BY id LIMIT 1')
    .get(countryId) as PartnerRow | undefined;
}

function neighbourhood(db: Db, id: unknown) {
  if (typeof id !== 'string') return undefined;
  return db.prepare('SELECT id, name, lat, lng FROM neighborhoods WHERE id = ?').get(id) as
    { id: string; name: string; lat: number; lng: number } | undefined;
}

/** An absolute http(s) address without blanks: anything else is not a shop's product page. */
export function isWebAddress(value: string): boolean {
  if (/\s/.test(value)) return false;
  try {
    const url = new URL(value);
    return (url.protocol === 'http:' || url.protocol === 'https:') && url.hostname !== '';
  } catch {
    return false;
  }
}

export function options(db: Db) {
  const countries = db
    .prepare('SELECT * FROM intl_countries ORDER BY position, name')
    .all() as CountryRow[];
  return countries
    .map((c) => {
      const partner = partnerOf(db, c.id);
      if (!partner) return null;
      return {
        id: c.id,
        name: c.name,
        phoneCode: c.phone_code,
        sendAbroadAvailable: partner.processing_neighborhood_id !== null,
        shoppingPlatforms: db
          .prepare('SELECT id, name FROM intl_platforms WHERE country_id = ? ORDER BY position')
          .all(c.id),
        warehouses: (
          db
            .prepare(
              'SELECT w.id, w.name, w.address, p.name AS partner FROM intl_warehouses w JOIN intl_partners p ON p.id = w.partner_id WHERE w.country_id = ? ORDER BY w.position',
            )
            .all(c.id) as Array<{ id: string; name: string; address: string; partner: string }>
        ).map((w) => ({
          id: w.id,
          name: w.name,
          address: w.address,
          partner: { name: w.partner },
        })),
      };
    })
    .filter((c) => c !== null);
}

function invoiceAnswer(db: Db, row: InvoiceRow, request?: RequestRow) {
  const req =
    request ??
    (db.prepare('SELECT * FROM intl_requests WHERE id = ?').get(row.request_id) as RequestRow);
  return {
    id: row.id,
    code: row.code,
    status: row.status,
    productCost: row.product_cost,
    intlDeliveryCost: row.intl_delivery_cost,
    localDeliveryCost: row.local_delivery_cost,
    forexSurcharge: row.forex_surcharge,
    total: row.total,
    fxRate: row.fx_rate,
    currency: row.currency,
    request: {
      code: req.code,
      type: req.type,
      logisticsCompany: { name: nameOf(db, 'intl_partners', req.partner_id) },
      country: { name: nameOf(db, 'intl_countries', req.country_id) },
    },
  };
}

function nameOf(db: Db, table: string, id: string | null): string | null {
  if (!id) return null;
  const row = db.prepare(`SELECT name FROM ${table} WHERE id = ?`).get(id) as
    { name: string } | undefined;
  return row?.name ?? null;
}

export function requestAnswer(db: Db, row: RequestRow) {
  const invoice = db.prepare('SELECT * FROM intl_invoices WHERE request_id = ?').get(row.id) as
    InvoiceRow | undefined;
  const parcel = row.local_parcel_id
    ? (db
        .prepare('SELECT tracking_code, price, pickup_pin FROM parcels WHERE id = ?')
        .get(row.local_parcel_id) as
        { tracking_code: string; price: number; pickup_pin: string | null } | undefined)
    : undefined;
  const warehouse = row.warehouse_id
    ? (db
        .prepare('SELECT name, address FROM intl_warehouses WHERE id = ?')
        .get(row.warehouse_id) as { name: string; address: string } | undefined)
    : undefined;
  const platform = nameOf(db, 'intl_platforms', row.platform_id);
  const kiosk = nameOf(db, 'organisations', row.dropoff_kiosk_id);
  return {
    id: row.id,
    code: row.code,
    type: row.type,
    status: row.status,
    shoppingPlatform: platform ? { name: platform } : null,
    productUrl: row.product_url,
    country: { name: nameOf(db, 'intl_countries', row.country_id) },
    logisticsCompany: { name: nameOf(db, 'intl_partners', row.partner_id) },
    intlWarehouse: warehouse ?? null,
    recipientName: row.recipient_name,
    senderName: row.sender_name,
    localParcel: parcel ? { trackingCode: parcel.tracking_code } : null,
    dropoffMode: row.dropoff_mode,
    dropoffKiosk: kiosk ? { name: kiosk } : null,
    parcelImageUrl: row.parcel_image_url,
    invoice: invoice ? invoiceAnswer(db, invoice, row) : null,
  };
}

function readDelivery(db: Db, body: BodyReader) {
  const area = neighbourhood(db, body.raw('destNeighborhoodId'));
  if (!area) body.fail('Pick the area we deliver to.');
  const address = body.text('deliveryAddress', {
    missing: 'Add the delivery address / directions.',
    max: 300,
    tooLong: 'The address can have at most 300 characters.',
  });
  return { areaId: area?.id ?? null, address };
}

function insertRequest(db: Db, fields: Record<string, unknown>): RequestRow {
  const names = Object.keys(fields);
  db.prepare(
    `INSERT INTO intl_requests (${names.join(', ')}) VALUES (${names.map(() => '?').join(', ')})`,
  ).run(...names.map((n) => fields[n] as string | number | null));
  return db.prepare('SELECT * FROM intl_requests WHERE id = ?').get(fields.id) as RequestRow;
}

function userPhone(db: Db, userId: string): string {
  return (db.prepare('SELECT phone FROM users WHERE id = ?').get(userId) as { phone: string })
    .phone;
}

/**
 * The partner's invoice for a request, as the sandbox prices it: a bought product's cost, the
 * international leg by weight (2 kg when unknown), local delivery to the door for requests that
 * come home, and the forex surcharge on the foreign part. Amounts may be given instead.
 */
export function invoiceAmounts(
  type: RequestRow['type'],
  perKg: number,
  weight: number | null,
  given: Partial<Record<'productCost' | 'intlDeliveryCost' | 'localDeliveryCost', number>> = {},
) {
  const productCost = given.productCost ?? (type === 'buy_for_me' ? 6500 : 0);
  const intlDeliveryCost = given.intlDeliveryCost ?? Math.round(perKg * (weight ?? 2));
  const localDeliveryCost = given.localDeliveryCost ?? (type === 'send_abroad' ? 0 : 350);
  const forexSurcharge = Math.round((productCost + intlDeliveryCost) * FOREX_SHARE);
  return {
    productCost,
    intlDeliveryCost,
    localDeliveryCost,
    forexSurcharge,
    total: productCost + intlDeliveryCost + localDeliveryCost + forexSurcharge,
  };
}

export function issueInvoice(
  services: Services,
  request: RequestRow,
  given: Parameters<typeof invoiceAmounts>[3] = {},
): InvoiceRow {
  const { db } = services;
  const partner = db
    .prepare('SELECT * FROM intl_partners WHERE id = ?')
    .get(request.partner_id) as PartnerRow;
  const c = country(db, request.country_id)!;
  const amounts = invoiceAmounts(request.type, partner.intl_per_kg, request.weight, given);
  const id = randomUUID();
  const code = newCode(db, 'INV-', 'intl_invoices');
  db.prepare(
    `INSERT INTO intl_invoices (id, code, request_id, status, product_cost, intl_delivery_cost, local_delivery_cost,
       forex_surcharge, total, fx_rate, currency, created_at)
     VALUES (?, ?, ?, 'pending', ?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    id,
    code,
    request.id,
    amounts.productCost,
    amounts.intlDeliveryCost,
    amounts.localDeliveryCost,
    amounts.forexSurcharge,
    amounts.total,
    c.fx_rate,
    c.currency,
    services.now(),
  );
  db.prepare("UPDATE intl_requests SET status = 'invoiced' WHERE id = ?").run(request.id);
  notify(services, {
    userId: request.user_id,
    title: `Invoice ${code} is ready`,
    body: `${partner.name} priced request ${request.code}: KES ${amounts.total}. Settle it to proceed.`,
    type: 'parcel',
    referenceType: 'intl_invoice',
    referenceId: id,
  });
  return db.prepare('SELECT * FROM intl_invoices WHERE id = ?').get(id) as InvoiceRow;
}

function readCoordinates(body: BodyReader) {
  const point = readPosition(body.raw('originLat'), body.raw('originLng'));
  if (point === 'invalid') {
    body.fail('originLat must be between -90 and 90 and originLng between -180 and 180.');
    return null;
  }
  return point;
}

function isKiosk(db: Db, id: unknown): boolean {
  if (typeof id !== 'string' || id === '') return false;
  return (
    db
      .prepare(
        "SELECT 1 FROM consumer_outlets c JOIN organisations o ON o.id = c.org_id WHERE c.org_id = ? AND o.kind = 'kiosk'",
      )
      .get(id) !== undefined
  );
}

function parcelTrackingCode(db: Db): string {
  for (;;) {
    let code = 'TW-';
    for (let i = 0; i < 6; i += 1) code += CODE_ALPHABET[randomInt(CODE_ALPHABET.length)];
    if (!db.prepare('SELECT 1 FROM parcels WHERE tracking_code = ?').get(code)) return code;
  }
}

interface QuoteRow {
  id: string;
  user_id: string;
  country_id: string;
  partner_id: string;
  origin_neighborhood_id: string;
  tier_id: string;
  size: string;
  weight: number;
  condition: string;
  base: number;
  condition_surcharge: number;
  price: number;
  eta_minutes: number;
  used: number;
  created_at: number;
}

export const intlArea: Area = {
  name: 'intl',
  routes: [
    {
      method: 'GET',
      path: '/intl/options',
      access: 'user',
      summary:
        'Countries with an international partner: their dialling code, shopping platforms, warehouses and whether parcels can be sent there.',
      answers: {
        200: 'array of { id, name, phoneCode, sendAbroadAvailable, shoppingPlatforms [{ id, name }], warehouses [{ id, name, address, partner { name } }] }',
      },
      handle(ctx) {
        ctx.user();
        return ok(options(ctx.services.db));
      },
    },
    {
      method: 'GET',
      path: '/intl/requests',
      access: 'user',
      summary: "The customer's international requests, newest first, each with its invoice.",
      answers: { 200: 'array of requests', 403: 'not a customer' },
      handle(ctx) {
        const { userId } = customerCaller(ctx);
        const { db } = ctx.services;
        const rows = db
          .prepare(
            'SELECT * FROM intl_requests WHERE user_id = ? ORDER BY created_at DESC, rowid DESC',
          )
          .all(userId) as RequestRow[];
        return ok(rows.map((row) => requestAnswer(db, row)));
      },
    },
    {
      method: 'POST',
      path: '/intl/requests/buy',
      access: 'user',
      summary:
        'Ask the partner of the platform’s country to buy a product and ship it home; the partner invoices it later (POST /_sandbox/intl/requests/{code}/invoice). Replays with the same Idempotency-Key.',
      accepts:
        'shoppingPlatformId, productUrl (absolute http or https), destNeighborhoodId, deliveryAddress; header Idempotency-Key',
      answers: {
        201: 'the request',
        403: 'not a customer',
        422: 'an unknown platform or area, a product address that is not a web address, or no address',
      },
      handle(ctx) {
        const { userId } = customerCaller(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const platformId = body.raw('shoppingPlatformId');
        const platform = (
          typeof platformId === 'string'
            ? db.prepare('SELECT * FROM intl_platforms WHERE id = ?').get(platformId)
            : undefined
        ) as { id: string; country_id: string } | undefined;
        const partner = platform ? partnerOf(db, platform.country_id) : undefined;
        if (!platform || !partner) body.fail('Pick the shopping platform.');
        const url = body.raw('productUrl');
        const productUrl = typeof url === 'string' ? url.trim() : '';
        if (!isWebAddress(productUrl) || productUrl.length > 2000)
          body.fail('Paste the product’s web address, starting with http:// or https://.');
        const delivery = readDelivery(db, body);
        body.done();
        const row = insertRequest(db, {
          id: randomUUID(),
          code: newCode(db, 'IR-', 'intl_requests'),
          user_id: userId,
          type: 'buy_for_me',
          status: 'requested',
          country_id: platform!.country_id,
          partner_id: partner!.id,
          platform_id: platform!.id,
          product_url: productUrl,
          dest_neighborhood_id: delivery.areaId,
          delivery_address: delivery.address,
          created_at: ctx.services.now(),
        });
        return created(requestAnswer(db, row));
      },
    },
    {
      method: 'POST',
      path: '/intl/requests/send',
      access: 'user',
      summary:
        'Ask someone abroad to send a parcel to the partner’s warehouse for the customer; the sandbox "sends" them the addressing. Replays with the same Idempotency-Key.',
      accepts:
        'senderName, senderEmail and/or senderPhone, countryId, intlWarehouseId?, destNeighborhoodId, deliveryAddress; header Idempotency-Key',
      answers: {
        201: 'the request, with intlWarehouse when one was chosen',
        403: 'not a customer',
        422: 'no sender name, neither a valid e-mail nor phone, an unknown country, warehouse or area, or no address',
      },
      handle(ctx) {
        const { userId } = customerCaller(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const senderName = body.text('senderName', {
          missing: 'Enter the sender’s name.',
          max: 120,
          tooLong: 'The sender’s name can have at most 120 characters.',
        });
        const email = body.optionalText(
          'senderEmail',
          200,
          'The e-mail address can have at most 200 characters.',
        );
        const rawPhone = body.optionalText('senderPhone', 30, 'The phone number is too long.');
        const phone = rawPhone ? normalisePhone(rawPhone) : undefined;
        if (!email && !phone) body.fail('Give the sender’s e-mail or phone number.');
        if (email && !EMAIL.test(email)) body.fail('That e-mail address does not look right.');
        if (phone && !SENDER_PHONE.test(phone))
          body.fail('Enter the sender’s phone with its country code, for example +14155550123.');
        const c = country(db, body.raw('countryId'));
        const partner = c ? partnerOf(db, c.id) : undefined;
        if (!c || !partner) body.fail('Pick the country they are sending from.');
        const warehouseId = body.raw('intlWarehouseId');
        let warehouse: string | null = null;
        if (warehouseId !== undefined && warehouseId !== null && warehouseId !== '') {
          const found = c
            ? (db
                .prepare('SELECT id FROM intl_warehouses WHERE id = ? AND country_id = ?')
                .get(warehouseId, c.id) as { id: string } | undefined)
            : undefined;
          if (!found) body.fail('That warehouse is not in the country they are sending from.');
          warehouse = found?.id ?? null;
        }
        const delivery = readDelivery(db, body);
        body.done();
        const row = insertRequest(db, {
          id: randomUUID(),
          code: newCode(db, 'IR-', 'intl_requests'),
          user_id: userId,
          type: 'send_to_me',
          status: 'requested',
          country_id: c!.id,
          partner_id: partner!.id,
          warehouse_id: warehouse,
          sender_name: senderName,
          sender_email: email ?? null,
          sender_phone: phone ?? null,
          dest_neighborhood_id: delivery.areaId,
          delivery_address: delivery.address,
          created_at: ctx.services.now(),
        });
        return created(requestAnswer(db, row));
      },
    },
    {
      method: 'POST',
      path: '/intl/send-abroad/quote',
      access: 'user',
      summary:
        'Price the local leg of a parcel going abroad: the domestic parcel price from the customer’s area to the partner’s processing centre. Kept 30 minutes.',
      accepts:
        'countryId, originNeighborhoodId, serviceTierId, weight, serviceTypeCode, condition?',
      answers: {
        200: '{ quoteId, price, partner { id, name }, processingCentre { neighborhood, address } }',
        403: 'not a customer',
        422: 'an unknown country, area, tier, size or handling, a country without a processing centre, or a bad weight',
      },
      handle(ctx) {
        const { userId } = customerCaller(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const c = country(db, body.raw('countryId'));
        const partner = c ? partnerOf(db, c.id) : undefined;
        const centre = partner?.processing_neighborhood_id
          ? neighbourhood(db, partner.processing_neighborhood_id)
          : undefined;
        if (!c) body.fail('Pick the destination country.');
        else if (!partner || !centre)
          body.fail(
            `Parcels cannot be sent to ${c.name} yet — no partner has a processing centre here.`,
          );
        const origin = neighbourhood(db, body.raw('originNeighborhoodId'));
        if (!origin) body.fail('Pick your area.');
        const tierId = body.raw('serviceTierId');
        const tier = (
          typeof tierId === 'string'
            ? db.prepare('SELECT * FROM parcel_service_tiers WHERE id = ?').get(tierId)
            : undefined
        ) as
          | { id: string; price_factor: number; base_minutes: number; minutes_per_km: number }
          | undefined;
        if (!tier) body.fail('Pick a local delivery speed.');
        const weight = body.raw('weight');
        if (typeof weight !== 'number' || !(weight > 0))
          body.fail('Enter the weight in kilograms.');
        else if (weight > MAX_WEIGHT_KG)
          body.fail(`A parcel can weigh at most ${MAX_WEIGHT_KG} kg.`);
        const sizeCode = body.raw('serviceTypeCode');
        const size = (
          typeof sizeCode === 'string'
            ? db.prepare('SELECT * FROM parcel_service_types WHERE code = ?').get(sizeCode)
            : undefined
        ) as { code: string; base_price: number; max_weight_kg: number } | undefined;
        if (!size) body.fail('That package size is not offered.');
        else if (typeof weight === 'number' && weight > size.max_weight_kg)
          body.fail(`A ${size.code} package can weigh at most ${size.max_weight_kg} kg.`);
        const rawCondition = body.raw('condition');
        const condition =
          rawCondition === undefined || rawCondition === null ? 'none' : rawCondition;
        if (typeof condition !== 'string' || !(condition in CONDITION_SURCHARGES))
          body.fail('That special handling is not offered.');
        body.done();
        const km = distanceKm(origin!, centre!);
        const priced = parcelPrice({
          sizeBase: size!.base_price,
          km,
          weight: weight as number,
          tierFactor: tier!.price_factor,
          condition: condition as string,
        });
        const id = randomUUID();
        db.prepare(
          `INSERT INTO intl_quotes (id, user_id, country_id, partner_id, origin_neighborhood_id, tier_id, size, weight,
             condition, base, condition_surcharge, price, eta_minutes, created_at)
           VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
        ).run(
          id,
          userId,
          c!.id,
          partner!.id,
          origin!.id,
          tier!.id,
          size!.code,
          weight as number,
          condition as string,
          priced.base,
          priced.conditionSurcharge,
          priced.price,
          Math.round(tier!.base_minutes + km * tier!.minutes_per_km),
          ctx.services.now(),
        );
        return ok({
          quoteId: id,
          price: priced.price,
          partner: { id: partner!.id, name: partner!.name },
          processingCentre: { neighborhood: centre!.name, address: partner!.processing_address },
        });
      },
    },
    {
      method: 'POST',
      path: '/intl/requests/send-abroad',
      access: 'user',
      summary:
        'Book a parcel abroad on a quote: the local leg to the processing centre is booked and paid as a domestic parcel, the international leg is invoiced once the centre has examined it. Replays with the same Idempotency-Key.',
      accepts:
        'quoteId, partnerId, countryId, recipientName, recipientPhone, recipientEmail, recipientAddress, contentsDescription, originNeighborhoodId, originAddress?, originLat?, originLng?, dropoffMode, dropoffKioskId (drop-off), serviceTypeCode, condition?, weight, imageUrl?, legalityConfirmed, containsBatteries; header Idempotency-Key',
      answers: {
        201: '{ …the request, localParcelBooking { trackingCode, price, pickupPin }, logisticsCompany { name } }',
        403: 'not a customer',
        422: 'a missing, expired, used or foreign quote, a quote for another partner or country, or a missing or bad field',
      },
      handle(ctx) {
        const caller = customerCaller(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const quoteId = body.raw('quoteId');
        const quote = (
          typeof quoteId === 'string'
            ? db
                .prepare('SELECT * FROM intl_quotes WHERE id = ? AND user_id = ?')
                .get(quoteId, caller.userId)
            : undefined
        ) as QuoteRow | undefined;
        if (!quote || ctx.services.now() - quote.created_at > QUOTE_TTL_MS)
          body.fail('That price has expired — get a new quote.');
        else if (quote.used === 1) body.fail('That quote was already booked — get a new quote.');
        else if (
          body.raw('partnerId') !== quote.partner_id ||
          body.raw('countryId') !== quote.country_id
        )
          body.fail('The quote is for another destination — get a new quote.');
        const recipientName = body.text('recipientName', {
          missing: 'Enter the recipient’s name.',
          max: 120,
        });
        const phoneRaw = body.raw('recipientPhone');
        const recipientPhone = typeof phoneRaw === 'string' ? phoneRaw.trim() : '';
        if (!ABROAD_PHONE.test(recipientPhone))
          body.fail('Enter the recipient’s phone with its country code, for example +14155550123.');
        const emailRaw = body.raw('recipientEmail');
        const recipientEmail = typeof emailRaw === 'string' ? emailRaw.trim() : '';
        if (!EMAIL.test(recipientEmail)) body.fail('Enter the recipient’s e-mail address.');
        const recipientAddress = body.text('recipientAddress', {
          missing: 'Enter the delivery address abroad.',
          max: 400,
        });
        const contents = body.text('contentsDescription', {
          missing: 'Describe what is inside.',
          max: 300,
        });
        if (quote && body.raw('originNeighborhoodId') !== quote.origin_neighborhood_id)
          body.fail('The quote is for another area — get a new quote.');
        const originAddress = body.optionalText(
          'originAddress',
          300,
          'The pickup address can have at most 300 characters.',
        );
        const pin = readCoordinates(body);
        const mode = body.raw('dropoffMode');
        if (mode !== 'agent_pickup' && mode !== 'kiosk_dropoff')
          body.fail('dropoffMode must be agent_pickup or kiosk_dropoff.');
        const kioskId = body.raw('dropoffKioskId');
        if (mode === 'kiosk_dropoff' && !isKiosk(db, kioskId))
          body.fail('Pick the drop-off kiosk from the list.');
        const imageUrl = body.raw('imageUrl');
        if (
          imageUrl !== undefined &&
          (typeof imageUrl !== 'string' || !imageUrl.startsWith(PHOTO_PREFIX))
        )
          body.fail('The photo must be one uploaded to Tawindo.');
        if (body.raw('legalityConfirmed') !== true) body.fail('Confirm the contents are legal.');
        body.done();

        const q = quote!;
        const partner = db
          .prepare('SELECT * FROM intl_partners WHERE id = ?')
          .get(q.partner_id) as PartnerRow;
        const now = ctx.services.now();
        const phone = userPhone(db, caller.userId);
        const parcelId = randomUUID();
        const trackingCode = parcelTrackingCode(db);
        const pickupPin =
          mode === 'agent_pickup' ? String(randomInt(10000)).padStart(4, '0') : null;
        const result = db.transaction(() => {
          // The local leg is paid as it is booked (the prompt is simulated): a normal parcel to
          // the processing centre, collected by an agent or dropped at a kiosk.
          db.prepare(
            `INSERT INTO parcels (id, tracking_code, sender_user_id, quote_id, sender_name, sender_phone, receiver_name, receiver_phone,
               origin_neighborhood_id, dest_neighborhood_id, origin_mode, origin_address, origin_lat, origin_lng, origin_kiosk_id,
               dest_mode, dest_address, tier_id, size, weight, condition, description, image_url, contains_batteries,
               base, condition_surcharge, price, eta_minutes, status, payment_status, payment_phone, mpesa_receipt, pickup_pin,
               awaiting_rider, eta_at, paid_at, created_at)
             VALUES (?, ?, ?, NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'agent_delivery', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'paid', ?, ?, ?, ?, ?, ?, ?)`,
          ).run(
            parcelId,
            trackingCode,
            caller.userId,
            caller.fullName,
            phone,
            `${partner.name} processing centre`,
            phone,
            q.origin_neighborhood_id,
            partner.processing_neighborhood_id,
            mode,
            mode === 'agent_pickup' ? (originAddress ?? null) : null,
            mode === 'agent_pickup' ? (pin?.lat ?? null) : null,
            mode === 'agent_pickup' ? (pin?.lng ?? null) : null,
            mode === 'kiosk_dropoff' ? kioskId : null,
            partner.processing_address,
            q.tier_id,
            q.size,
            q.weight,
            q.condition,
            contents,
            typeof imageUrl === 'string' ? imageUrl : null,
            body.raw('containsBatteries') === true ? 1 : 0,
            q.base,
            q.condition_surcharge,
            q.price,
            q.eta_minutes,
            mode === 'agent_pickup' ? 'awaiting_pickup' : 'awaiting_dropoff',
            phone,
            `S${randomInt(1e9).toString().padStart(9, '0')}`,
            pickupPin,
            mode === 'agent_pickup' ? 1 : 0,
            now + q.eta_minutes * 60_000,
            now,
            now,
          );
          db.prepare('UPDATE intl_quotes SET used = 1 WHERE id = ?').run(q.id);
          return insertRequest(db, {
            id: randomUUID(),
            code: newCode(db, 'IR-', 'intl_requests'),
            user_id: caller.userId,
            type: 'send_abroad',
            status: 'requested',
            country_id: q.country_id,
            partner_id: q.partner_id,
            recipient_name: recipientName,
            recipient_phone: recipientPhone,
            recipient_email: recipientEmail,
            recipient_address: recipientAddress,
            contents,
            weight: q.weight,
            local_parcel_id: parcelId,
            dropoff_mode: mode as string,
            dropoff_kiosk_id: mode === 'kiosk_dropoff' ? (kioskId as string) : null,
            parcel_image_url: typeof imageUrl === 'string' ? imageUrl : null,
            contains_batteries: body.raw('containsBatteries') === true ? 1 : 0,
            created_at: now,
          });
        })();
        return created({
          ...requestAnswer(db, result),
          localParcelBooking: { trackingCode, price: q.price, pickupPin },
        });
      },
    },
    {
      method: 'GET',
      path: '/intl/invoices',
      access: 'user',
      summary: "The customer's international invoices, newest first.",
      answers: { 200: 'array of invoices', 403: 'not a customer' },
      handle(ctx) {
        const { userId } = customerCaller(ctx);
        const { db } = ctx.services;
        const rows = db
          .prepare(
            `SELECT i.* FROM intl_invoices i JOIN intl_requests r ON r.id = i.request_id
             WHERE r.user_id = ? ORDER BY i.created_at DESC, i.rowid DESC`,
          )
          .all(userId) as InvoiceRow[];
        return ok(rows.map((row) => invoiceAnswer(db, row)));
      },
    },
    {
      method: 'POST',
      path: '/intl/invoices/:id/pay',
      access: 'user',
      summary:
        'Ask to pay a pending invoice by M-Pesa prompt, paybill or card; it is settled by the sandbox control POST /_sandbox/intl/invoices/{code}/settle.',
      accepts: 'payMode ("stk" | "paybill" | "card")',
      answers: {
        200: '{ mode, phone?, amount, paybill?, account?, checkoutUrl?, note?, simulated }',
        403: 'not a customer',
        404: NO_SUCH_INVOICE,
        409: 'the invoice is already paid',
        422: 'an unknown payMode',
      },
      handle(ctx) {
        const { userId } = customerCaller(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const payMode = body.raw('payMode');
        if (payMode !== 'stk' && payMode !== 'paybill' && payMode !== 'card')
          body.fail('payMode must be stk, paybill or card.');
        body.done();
        const invoice = db
          .prepare(
            `SELECT i.* FROM intl_invoices i JOIN intl_requests r ON r.id = i.request_id
             WHERE (i.id = ? OR i.code = ?) AND r.user_id = ?`,
          )
          .get(ctx.params.id, ctx.params.id, userId) as InvoiceRow | undefined;
        if (!invoice) throw Problem.notFound(NO_SUCH_INVOICE);
        if (invoice.status === 'paid') throw Problem.conflict('This invoice is already paid.');
        const phone = userPhone(db, userId);
        db.prepare('UPDATE intl_invoices SET pay_mode = ?, payment_phone = ? WHERE id = ?').run(
          payMode as string,
          phone,
          invoice.id,
        );
        const amount = invoice.total;
        if (payMode === 'stk') return ok({ mode: 'stk', phone, amount, simulated: true });
        if (payMode === 'paybill')
          return ok({
            mode: 'paybill',
            paybill: PAYBILL,
            account: invoice.code,
            amount,
            note: 'Use the invoice code as the account number so the partner can match your payment.',
            simulated: true,
          });
        return ok({ mode: 'card', amount, simulated: true });
      },
    },
  ],
};

export const intlControlsArea: Area = {
  name: 'intl-controls',
  controls: true,
  routes: [
    {
      method: 'POST',
      path: '/_sandbox/intl/requests/:code/invoice',
      access: 'public',
      summary:
        "The partner prices a request: its invoice is issued (pending), the request becomes invoiced and the customer is notified. Amounts in KES may be given; the rest follow the sandbox's rule.",
      accepts: 'productCost?, intlDeliveryCost?, localDeliveryCost?',
      answers: {
        201: 'the invoice',
        404: NO_SUCH_REQUEST,
        409: 'the request already has an invoice',
        422: 'a negative amount',
      },
      handle(ctx) {
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const given: Record<string, number> = {};
        for (const name of ['productCost', 'intlDeliveryCost', 'localDeliveryCost']) {
          const value = body.raw(name);
          if (value === undefined) continue;
          if (typeof value !== 'number' || !(value >= 0)) body.fail(`${name} must be 0 or more.`);
          else given[name] = value;
        }
        body.done();
        const request = db
          .prepare('SELECT * FROM intl_requests WHERE id = ? OR code = ?')
          .get(ctx.params.code, ctx.params.code) as RequestRow | undefined;
        if (!request) throw Problem.notFound(NO_SUCH_REQUEST);
        if (db.prepare('SELECT 1 FROM intl_invoices WHERE request_id = ?').get(request.id))
          throw Problem.conflict('This request already has an invoice.');
        return created(invoiceAnswer(db, issueInvoice(ctx.services, request, given)));
      },
    },
    {
      method: 'POST',
      path: '/_sandbox/intl/invoices/:code/settle',
      access: 'public',
      summary:
        'Settle an invoice the customer asked to pay, as the payment callback would: the invoice is paid and its request moves to "paid".',
      answers: {
        200: 'the invoice',
        404: NO_SUCH_INVOICE,
        409: 'already paid, or no payment was asked for',
      },
      handle(ctx) {
        const { services } = ctx;
        const { db } = services;
        const invoice = db
          .prepare('SELECT * FROM intl_invoices WHERE id = ? OR code = ?')
          .get(ctx.params.code, ctx.params.code) as InvoiceRow | undefined;
        if (!invoice) throw Problem.notFound(NO_SUCH_INVOICE);
        if (invoice.status === 'paid') throw Problem.conflict('This invoice is already paid.');
        if (!invoice.pay_mode) throw Problem.conflict('The customer has not asked to pay yet.');
        const request = db
          .prepare('SELECT * FROM intl_requests WHERE id = ?')
          .get(invoice.request_id) as RequestRow;
        db.transaction(() => {
          db.prepare("UPDATE intl_invoices SET status = 'paid', paid_at = ? WHERE id = ?").run(
            services.now(),
            invoice.id,
          );
          db.prepare("UPDATE intl_requests SET status = 'paid' WHERE id = ?").run(request.id);
        })();
        notify(services, {
          userId: request.user_id,
          title: `Invoice ${invoice.code} paid`,
          body: `Thank you — request ${request.code} is on its way.`,
          type: 'parcel',
          referenceType: 'intl_request',
          referenceId: request.id,
        });
        const paid = db
          .prepare('SELECT * FROM intl_invoices WHERE id = ?')
          .get(invoice.id) as InvoiceRow;
        return ok(invoiceAnswer(db, paid));
      },
    },
    {
      method: 'POST',
      path: '/_sandbox/intl/requests/:code/status',
      access: 'public',
      summary: "Move a request along its road, as the partner's updates would.",
      accepts: 'status',
      answers: { 200: 'the request', 404: NO_SUCH_REQUEST, 422: 'an unknown status' },
      handle(ctx) {
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const status = body.raw('status');
        if (typeof status !== 'string' || !REQUEST_STATUSES.has(status))
          body.fail(`status must be one of ${[...REQUEST_STATUSES].join(', ')}.`);
        body.done();
        const request = db
          .prepare('SELECT * FROM intl_requests WHERE id = ? OR code = ?')
          .get(ctx.params.code, ctx.params.code) as RequestRow | undefined;
        if (!request) throw Problem.notFound(NO_SUCH_REQUEST);
        db.prepare('UPDATE intl_requests SET status = ? WHERE id = ?').run(status, request.id);
        return ok(requestAnswer(db, { ...request, status: status as string }));
      },
    },
  ],
};

export const REQUEST_STATUSES: ReadonlySet<string> = new Set([
  'requested',
  'parcel_received',
  'invoiced',
  'paid',
  'order_placed',
  'processing',
  'dispatched_to_country',
  'at_customs',
  'at_local_warehouse',
  'delivered',
  'cancelled',
]);
