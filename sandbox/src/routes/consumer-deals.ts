import { randomUUID } from 'node:crypto';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { created, ok, page, type Area, type Route, type RouteContext } from '../http/router';
import { BodyReader, pageRequest } from '../http/validate';
import type { Services } from '../services';
import { bookingAddOnOffers } from './consumer-bookings';
import { outletDeliveryFee } from './consumer-checkout';
import { customerCaller, distanceKm, NOT_A_CUSTOMER, POINT_VALUE_KES } from './consumer-home';
import { addPoints, pointsBalance } from './outlet-access';
import { insertDealOrder } from './outlet-orders';
import { outletWeek } from './kiosk-hours';
import { onCardSettled } from './payments';

// The consumer's shopping reads and deal claims: deals (the catalogue's and the partners' branch
// deals), claiming one at a retailer's till, ordering one delivered from a branch and paying
// for it, outlets' shelves and ratings, add-on offers, headquarters categories and favourites.

const NO_SUCH_DEAL = 'This deal is no longer available.';

interface DealRow {
  id: string;
  source: 'catalogue' | 'partner';
  title: string;
  description: string | null;
  category: string | null;
  deal_price: number | null;
  original_price: number | null;
  org_id: string | null;
  org_name: string | null;
  partner_name: string | null;
  fulfilment: string | null;
  image_url: string | null;
  cause_id: string | null;
  cause_name: string | null;
  cause_amount: number | null;
  points_awarded: number | null;
  claim_product: string | null;
  code: string | null;
  area: string | null;
  area_label: string | null;
  position: number;
}

const DEALS_SELECT = `
  SELECT * FROM (
    SELECT p.id, 'partner' AS source, p.title, NULL AS description, p.category_name AS category,
      p.deal_price, p.original_price, p.org_id, o.name AS org_name,
      COALESCE(t.partner_name, b.partner_name) AS partner_name, t.fulfilment, t.image_url,
      t.cause_id, t.cause_name, t.cause_amount, t.points_awarded, t.claim_product,
      ks.code, n.name AS area, n.label AS area_label, COALESCE(t.position, 100 + p.position) AS position
    FROM partner_deals p
    JOIN organisations o ON o.id = p.org_id
    LEFT JOIN outlet_branches b ON b.org_id = p.org_id
    LEFT JOIN deal_terms t ON t.deal_id = p.id
    LEFT JOIN kiosk_settings ks ON ks.org_id = p.org_id
    LEFT JOIN consumer_outlets c ON c.org_id = p.org_id
    LEFT JOIN neighborhoods n ON n.id = c.neighborhood_id
    WHERE p.status = 'active'
    UNION ALL
    SELECT i.id, 'catalogue', i.name, i.description, i.category, i.price, i.list_price, i.org_id,
      o.name, COALESCE(t.partner_name, o.name), t.fulfilment, COALESCE(t.image_url, i.image_url),
      t.cause_id, t.cause_name, t.cause_amount, t.points_awarded, t.claim_product,
      ks.code, n.name, n.label, COALESCE(t.position, i.position)
    FROM catalogue_items i
    LEFT JOIN organisations o ON o.id = i.org_id
    LEFT JOIN deal_terms t ON t.deal_id = i.id
    LEFT JOIN kiosk_settings ks ON ks.org_id = i.org_id
    LEFT JOIN consumer_outlets c ON c.org_id = i.org_id
    LEFT JOIN neighborhoods n ON n.id = c.neighborhood_id
    WHERE i.kind = 'deal'
  )`;

function dealView(row: DealRow) {
  const town = row.area_label?.includes(',') ? row.area_label.split(',').pop()!.trim() : null;
  const saving =
    row.original_price !== null && row.deal_price !== null
      ? row.original_price - row.deal_price
      : null;
  return {
    id: row.id,
    title: row.title,
    description: row.description,
    imageUrl: row.image_url,
    dealPrice: row.deal_price,
    originalPrice: row.original_price,
    // The names the home's hot-deal sheet read before deals had their own record.
    price: row.deal_price,
    listPrice: row.original_price,
    saving,
    rewardRules: row.points_awarded ? [{ pointsAwarded: row.points_awarded }] : [],
    dealPartner: row.partner_name ? { name: row.partner_name } : null,
    category: row.category ? { name: row.category } : null,
    cause: row.cause_id ? { id: row.cause_id, name: row.cause_name } : null,
    causeAmount: row.cause_amount,
    fulfilment: row.fulfilment ?? 'outlet',
    kiosk: row.org_id ? { id: row.org_id, name: row.org_name } : null,
    outlets: row.org_id
      ? [
          {
            outlet: {
              id: row.org_id,
              name: row.org_name,
              code: row.code,
              neighborhood: row.area ? { name: row.area } : null,
              town: town ? { name: town } : null,
            },
          },
        ]
      : [],
  };
}

function dealById(db: Db, id: string): DealRow {
  const row = db.prepare(`${DEALS_SELECT} WHERE id = ?`).get(id) as DealRow | undefined;
  if (!row) throw Problem.notFound(NO_SUCH_DEAL);
  return row;
}

interface KioskRow {
  id: string;
  name: string;
  code: string;
}

function kioskOf(db: Db, id: unknown): KioskRow | undefined {
  if (typeof id !== 'string' || id === '') return undefined;
  return db
    .prepare(
      `SELECT s.org_id AS id, o.name, s.code FROM kiosk_settings s
       JOIN organisations o ON o.id = s.org_id WHERE s.org_id = ?`,
    )
    .get(id) as KioskRow | undefined;
}

function claimDeal(ctx: RouteContext) {
  const customer = customerCaller(ctx);
  const { db } = ctx.services;
  const body = new BodyReader(ctx.body);
  const kiosk = kioskOf(db, body.raw('kioskId'));
  if (!kiosk) body.fail('Pick the retailer you will claim this deal from.');
  body.done();
  const deal = dealById(db, ctx.params.id);
  if (deal.fulfilment === 'delivery') {
    throw Problem.validation(['This deal is delivered only — order it for delivery instead.']);
  }
  const discount =
    deal.original_price !== null && deal.deal_price !== null
      ? Math.round((deal.original_price - deal.deal_price) * 100) / 100
      : 0;
  if (discount <= 0) throw Problem.validation(['This deal takes nothing off at the till.']);
  const already = db
    .prepare(
      `SELECT id FROM kiosk_deal_claims
       WHERE org_id = ? AND consumer_user_id = ? AND deal_id = ? AND status = 'claimed'`,
    )
    .get(kiosk!.id, customer.userId, deal.id) as { id: string } | undefined;
  const answer = (id: string) => ({
    id,
    status: 'claimed',
    deal: { id: deal.id, title: deal.title },
    kiosk: { id: kiosk!.id, name: kiosk!.name, code: kiosk!.code },
  });
  if (already) return ok(answer(already.id));
  // The till takes the saving off the retailer's own product of the deal.
  const wanted = (deal.claim_product ?? deal.title).trim();
  const product = db
    .prepare(
      `SELECT id FROM local_products WHERE org_id = ? AND status = 'active'
       AND (name = ? COLLATE NOCASE OR ? LIKE name || '%' COLLATE NOCASE OR name LIKE ? || '%' COLLATE NOCASE)
       ORDER BY name = ? COLLATE NOCASE DESC, length(name) DESC LIMIT 1`,
    )
    .get(kiosk!.id, wanted, wanted, wanted, wanted) as { id: string } | undefined;
  if (!product) {
    throw Problem.validation([`${kiosk!.name} does not stock this deal — pick another retailer.`]);
  }
  const id = `claim-${randomUUID()}`;
  db.prepare(
    `INSERT INTO kiosk_deal_claims (id, org_id, consumer_user_id, local_product_id, title, discount,
       deal_id, claimed_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
  ).run(
    id,
    kiosk!.id,
    customer.userId,
    product.id,
    deal.title,
    discount,
    deal.id,
    new Date(ctx.services.now()).toISOString(),
  );
  return created(answer(id));
}

interface Branch {
  orgId: string;
  lat: number;
  lng: number;
}

interface Zone {
  id: string;
  name: string;
  lat: number;
  lng: number;
}

/** The deal, its branch and the destination of a delivery, each checked. */
function readDelivery(db: Db, ctx: RouteContext, body: BodyReader) {
  const deal = dealById(db, ctx.params.id);
  if (deal.source !== 'partner' || (deal.fulfilment ?? 'outlet') === 'outlet') {
    throw Problem.validation(['This deal is not delivered — claim it at a retailer instead.']);
  }
  const outletId = body.raw('outletId');
  let branch: Branch | undefined;
  if (outletId !== deal.org_id) body.fail('Pick a branch that takes part in this deal.');
  else {
    branch = db
      .prepare('SELECT org_id AS orgId, lat, lng FROM consumer_outlets WHERE org_id = ?')
      .get(outletId) as Branch | undefined;
    if (!branch) body.fail('That branch does not deliver yet.');
  }
  const zone = db
    .prepare('SELECT id, name, lat, lng FROM neighborhoods WHERE id = ?')
    .get(String(body.raw('destNeighborhoodId') ?? '')) as Zone | undefined;
  if (!zone) body.fail('Pick your delivery area.');
  return { deal, branch, zone };
}

function quoteOf(deal: DealRow, branch: Branch, zone: Zone) {
  const km = Math.round(distanceKm(branch, zone) * 10) / 10;
  const dealPrice = deal.deal_price ?? 0;
  const deliveryFee = outletDeliveryFee(km);
  return { dealPrice, deliveryFee, total: dealPrice + deliveryFee, distanceKm: km };
}

interface CheckoutRow {
  id: string;
  code: string;
  deal_id: string;
  org_id: string;
  user_id: string;
  dest_neighborhood_id: string;
  delivery_address: string | null;
  dest_lat: number | null;
  dest_lng: number | null;
  deal_price: number;
  delivery_fee: number;
  total: number;
  pay_with: string;
  points_used: number;
  provider: string;
  mode: string;
  phone: string | null;
  amount: number;
  card_payment_id: string | null;
  status: string;
  created_at: string;
}

function checkoutAnswer(row: CheckoutRow, status = row.status) {
  return {
    id: row.id,
    code: row.code,
    status,
    dealPrice: row.deal_price,
    deliveryFee: row.delivery_fee,
    total: row.total,
    payment: {
      mode: row.mode,
      provider: row.provider,
      phone: row.phone,
      amount: row.amount,
      simulated: row.mode !== 'settled',
      paymentId: row.card_payment_id,
      checkoutUrl: null,
      paybill: null,
      account: null,
    },
  };
}

/** A paid checkout becomes the branch's order, under the same id and code. */
function markPaid(services: Services, row: CheckoutRow): void {
  const { db } = services;
  const user = db.prepare('SELECT full_name, phone FROM users WHERE id = ?').get(row.user_id) as {
    full_name: string | null;
    phone: string;
  };
  const area = db
    .prepare('SELECT name FROM neighborhoods WHERE id = ?')
    .get(row.dest_neighborhood_id) as { name: string } | undefined;
  const at = new Date(services.now()).toISOString();
  insertDealOrder(db, {
    id: row.id,
    code: row.code,
    orgId: row.org_id,
    dealId: row.deal_id,
    consumerUserId: row.user_id,
    consumerName: user.full_name,
    consumerPhone: user.phone,
    destArea: area?.name ?? null,
    deliveryAddress: row.delivery_address,
    deliveryFee: row.delivery_fee,
    createdAt: at,
  });
  const branch = db
    .prepare('SELECT lat, lng FROM consumer_outlets WHERE org_id = ?')
    .get(row.org_id) as { lat: number; lng: number } | undefined;
  db.prepare(
    'UPDATE deal_orders SET origin_lat = ?, origin_lng = ?, dest_lat = ?, dest_lng = ? WHERE id = ?',
  ).run(branch?.lat ?? null, branch?.lng ?? null, row.dest_lat, row.dest_lng, row.id);
  db.prepare("UPDATE deal_checkouts SET status = 'paid' WHERE id = ?").run(row.id);
}

function settle(services: Services, row: CheckoutRow, outcome: 'paid' | 'declined' | 'cancelled') {
  const { db } = services;
  db.transaction(() => {
    if (outcome === 'paid') {
      markPaid(services, row);
      return;
    }
    db.prepare('UPDATE deal_checkouts SET status = ? WHERE id = ?').run(outcome, row.id);
    // Points held for a split payment go back.
    if (row.points_used > 0) {
      addPoints(services, {
        userId: row.user_id,
        delta: row.points_used,
        kind: 'deal_order_refund',
        orgId: row.org_id,
        referenceId: row.id,
      });
    }
  })();
}

// A card payment settles its deal order when the charge lands, in the charge's transaction.
onCardSettled((services, paymentId, status) => {
  const row = services.db
    .prepare(
      "SELECT * FROM deal_checkouts WHERE card_payment_id = ? AND status = 'pending_payment'",
    )
    .get(paymentId) as CheckoutRow | undefined;
  if (row) settle(services, row, status === 'completed' ? 'paid' : 'declined');
});

function placeOrder(ctx: RouteContext) {
  const customer = customerCaller(ctx);
  const { services } = ctx;
  const { db } = services;
  const body = new BodyReader(ctx.body);
  const { deal, branch, zone } = readDelivery(db, ctx, body);
  const address = body.optionalText(
    'deliveryAddress',
    300,
    'The address can have at most 300 characters.',
  );
  const lat = body.raw('destLat');
  const lng = body.raw('destLng');
  const pin =
    typeof lat === 'number' &&
    typeof lng === 'number' &&
    Math.abs(lat) <= 90 &&
    Math.abs(lng) <= 180
      ? { lat, lng }
      : null;
  const payWith = body.raw('payWith') ?? 'mpesa';
  if (!['mpesa', 'card', 'points', 'split'].includes(payWith as string)) {
    body.fail('payWith must be mpesa, card, points or split.');
  }
  const provider = body.raw('provider') ?? 'mpesa';
  if (provider !== 'mpesa' && provider !== 'airtel') body.fail('provider must be mpesa or airtel.');
  body.done();
  const quote = quoteOf(deal, branch!, zone!);
  const balance = pointsBalance(services, customer.userId);
  const pointsNeeded = Math.ceil(quote.total / POINT_VALUE_KES);
  let pointsUsed = 0;
  if (payWith === 'points') pointsUsed = pointsNeeded;
  else if (payWith === 'split') {
    const asked = body.raw('pointsUsed');
    if (
      typeof asked !== 'number' ||
      !Number.isInteger(asked) ||
      asked < 1 ||
      asked >= pointsNeeded
    ) {
      throw Problem.validation(['Choose how many points to use, fewer than the whole total.']);
    }
    pointsUsed = asked;
  }
  if (pointsUsed > balance) {
    throw Problem.validation([`You have ${balance} points — not enough for this.`]);
  }
  const cash = Math.max(0, Math.round((quote.total - pointsUsed * POINT_VALUE_KES) * 100) / 100);
  const mode = payWith === 'points' ? 'settled' : payWith === 'card' ? 'card' : 'stk';
  const phone = (
    db.prepare('SELECT phone FROM users WHERE id = ?').get(customer.userId) as { phone: string }
  ).phone;
  const id = `dor-${randomUUID()}`;
  const count = (db.prepare('SELECT COUNT(*) AS n FROM deal_checkouts').get() as { n: number }).n;
  const code = `DO-${7000 + count + 1}`;
  const now = services.now();
  let cardPaymentId: string | null = null;
  db.transaction(() => {
    if (mode === 'card') {
      cardPaymentId = `pay-${randomUUID()}`;
      db.prepare(
        "INSERT INTO card_payments (id, user_id, amount, description, status, created_at) VALUES (?, ?, ?, ?, 'awaiting_payment', ?)",
      ).run(cardPaymentId, customer.userId, cash, `Deal order ${code}`, now);
    }
    if (pointsUsed > 0) {
      addPoints(services, {
        userId: customer.userId,
        delta: -pointsUsed,
        kind: 'deal_order',
        orgId: branch!.orgId,
        referenceId: id,
      });
    }
    db.prepare(
      `INSERT INTO deal_checkouts (id, code, deal_id, org_id, user_id, dest_neighborhood_id,
         delivery_address, dest_lat, dest_lng, deal_price, delivery_fee, total, pay_with, points_used,
         provider, mode, phone, amount, card_payment_id, status, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'pending_payment', ?)`,
    ).run(
      id,
      code,
      deal.id,
      branch!.orgId,
      customer.userId,
      zone!.id,
      address ?? null,
      pin?.lat ?? null,
      pin?.lng ?? null,
      quote.dealPrice,
      quote.deliveryFee,
      quote.total,
      payWith,
      pointsUsed,
      provider,
      mode,
      mode === 'stk' ? phone : null,
      cash,
      cardPaymentId,
      new Date(now).toISOString(),
    );
  })();
  let row = checkoutById(db, id)!;
  if (mode === 'settled') {
    settle(services, row, 'paid');
    row = checkoutById(db, id)!;
  }
  return created(checkoutAnswer(row));
}

function checkoutById(db: Db, id: string): CheckoutRow | undefined {
  return db.prepare('SELECT * FROM deal_checkouts WHERE id = ? OR code = ?').get(id, id) as
    CheckoutRow | undefined;
}

interface OutletRow {
  id: string;
  name: string;
  category_code: string | null;
  category_name: string | null;
  category_icon: string | null;
  code: string | null;
  lat: number;
  lng: number;
}

function ratingSummary(db: Db, orgId: string, userId: string) {
  const sum = db
    .prepare('SELECT AVG(stars) AS average, COUNT(*) AS n FROM outlet_ratings WHERE org_id = ?')
    .get(orgId) as { average: number | null; n: number };
  const mine = db
    .prepare('SELECT stars, comment FROM outlet_ratings WHERE org_id = ? AND user_id = ?')
    .get(orgId, userId) as { stars: number; comment: string | null } | undefined;
  return {
    average: sum.average === null ? 0 : Math.round(sum.average * 10) / 10,
    count: sum.n,
    canRate: hasShoppedAt(db, orgId, userId),
    myRating: mine ? { stars: mine.stars, comment: mine.comment } : null,
  };
}

/** A customer may rate an outlet once they have an order from it or a sale there. */
function hasShoppedAt(db: Db, orgId: string, userId: string): boolean {
  const orders = db
    .prepare('SELECT 1 FROM consumer_orders WHERE org_id = ? AND user_id = ? LIMIT 1')
    .get(orgId, userId);
  if (orders) return true;
  const claims = db
    .prepare(
      "SELECT 1 FROM kiosk_deal_claims WHERE org_id = ? AND consumer_user_id = ? AND status = 'used' LIMIT 1",
    )
    .get(orgId, userId);
  return !!claims;
}

function outletById(db: Db, id: string): OutletRow {
  const row = db
    .prepare(
      `SELECT o.id, o.name, c.category_code, oc.name AS category_name, oc.icon AS category_icon,
         ks.code, c.lat, c.lng
       FROM consumer_outlets c JOIN organisations o ON o.id = c.org_id
       LEFT JOIN outlet_categories oc ON oc.code = c.category_code
       LEFT JOIN kiosk_settings ks ON ks.org_id = c.org_id
       WHERE c.org_id = ?`,
    )
    .get(id) as OutletRow | undefined;
  if (!row) throw Problem.notFound('There is no such outlet.');
  return row;
}

interface CatalogueProductRow {
  id: string;
  name: string;
  description: string | null;
  category: string | null;
  price: number | null;
  image_url: string | null;
  stock: number | null;
  moq: number | null;
  points_price: number | null;
  points_expires_at: string | null;
  buyer_requirement_ids: string;
  installments_enabled: number;
}

function localProducts(db: Db, outlet: OutletRow) {
  const kioskFields = {
    kioskId: outlet.id,
    kiosk: { id: outlet.id, name: outlet.name },
    outletCategory: outlet.category_code,
  };
  const items = (
    db
      .prepare(
        `SELECT * FROM catalogue_items WHERE org_id = ? AND kind = 'shop_item' AND price IS NOT NULL
         ORDER BY position`,
      )
      .all(outlet.id) as CatalogueProductRow[]
  ).map((r) => ({
    id: r.id,
    name: r.name,
    description: r.description,
    category: r.category,
    price: r.price,
    imageUrl: r.image_url,
    maxQty: r.stock,
    inStock: r.stock === null || r.stock > 0,
    moq: r.moq,
    buyerRequirementIds: JSON.parse(r.buyer_requirement_ids) as string[],
    installmentsEnabled: r.installments_enabled === 1,
    pointsOffer: r.points_price ? { points: r.points_price, expiresAt: r.points_expires_at } : null,
    variants: [],
    ...kioskFields,
  }));
  const shelf = db
    .prepare(
      `SELECT id, name, description, category, price, stock, image_url FROM local_products
       WHERE org_id = ? AND status = 'active' ORDER BY name`,
    )
    .all(outlet.id) as Array<{
    id: string;
    name: string;
    description: string | null;
    category: string | null;
    price: number;
    stock: number;
    image_url: string | null;
  }>;
  const variants = db.prepare(
    `SELECT id, options, price_delta, stock, image_url FROM local_variants
     WHERE product_id = ? AND status = 'active' ORDER BY position`,
  );
  const typeNames = new Map<string, string>();
  const local = shelf.map((p) => {
    const forms = (
      variants.all(p.id) as Array<{
        id: string;
        options: string;
        price_delta: number;
        stock: number;
        image_url: string | null;
      }>
    )
      .map((v) => ({
        id: v.id,
        price: p.price + v.price_delta,
        imageUrl: v.image_url,
        inStock: v.stock > 0,
        maxQty: v.stock,
        options: (
          JSON.parse(v.options) as Array<{ typeId: string; valueId: string; value: string }>
        ).map((o) => ({ ...o, type: typeName(db, typeNames, o.typeId) })),
      }))
      .filter((v) => v.options.length > 0);
    const stock = forms.length > 0 ? forms.reduce((s, v) => s + v.maxQty, 0) : p.stock;
    return {
      id: p.id,
      name: p.name,
      description: p.description,
      category: p.category,
      price: p.price,
      imageUrl: p.image_url,
      maxQty: forms.length > 0 ? null : p.stock,
      inStock: stock > 0,
      moq: null,
      buyerRequirementIds: [],
      installmentsEnabled: false,
      pointsOffer: null,
      variants: forms,
      ...kioskFields,
    };
  });
  return [...items, ...local.filter((p) => p.inStock)];
}

function typeName(db: Db, cache: Map<string, string>, typeId: string): string {
  const known = cache.get(typeId);
  if (known) return known;
  const row = db.prepare('SELECT name FROM kiosk_option_types WHERE id = ?').get(typeId) as
    { name: string } | undefined;
  const name = row?.name ?? typeId;
  cache.set(typeId, name);
  return name;
}

interface AddOnRow {
  id: string;
  offered_id: string;
  name: string;
  image_url: string | null;
  list_price: number;
  price: number | null;
  note: string | null;
  moq: number | null;
  buyer_requirement_ids: string | null;
  installments_enabled: number | null;
}

function addOnView(row: AddOnRow, kind: string, outlet: OutletRow | null) {
  const price = row.price ?? row.list_price;
  return {
    id: row.id,
    itemId: row.offered_id,
    itemKind: kind,
    name: row.name,
    price,
    listPrice: row.list_price,
    saving: Math.max(0, Math.round((row.list_price - price) * 100) / 100),
    moq: row.moq,
    note: row.note,
    imageUrl: row.image_url,
    kioskId: outlet?.id ?? null,
    kioskName: outlet?.name ?? null,
    outletCategory: outlet?.category_code ?? null,
    buyerRequirementIds: row.buyer_requirement_ids
      ? (JSON.parse(row.buyer_requirement_ids) as string[])
      : [],
    installmentsEnabled: row.installments_enabled === 1,
    installmentMinFirstPercent: null,
    installmentDays: null,
  };
}

interface FavouriteRow {
  kind: string;
  item_id: string;
  status_id: string | null;
}

/** A kept item as the favourites list shows it; gone items stay, marked unavailable. */
function favouriteItem(db: Db, row: FavouriteRow) {
  const base = {
    kind: row.kind,
    id: row.item_id,
    name: 'No longer listed',
    subtitle: null as string | null,
    available: false,
    price: null as number | null,
    priceFrom: false,
    wasPrice: null as number | null,
    startsAt: null,
    endsAt: null,
    imageUrl: null as string | null,
    icon: null as string | null,
    outletCategory: null as string | null,
    hasStatus: row.status_id !== null,
  };
  if (row.kind === 'deal') {
    const deal = db.prepare(`${DEALS_SELECT} WHERE id = ?`).get(row.item_id) as DealRow | undefined;
    if (!deal) return base;
    return {
      ...base,
      name: deal.title,
      subtitle: deal.partner_name ?? deal.org_name,
      available: true,
      price: deal.deal_price,
      wasPrice:
        deal.original_price && deal.deal_price !== null && deal.original_price > deal.deal_price
          ? deal.original_price
          : null,
      imageUrl: deal.image_url,
    };
  }
  if (row.kind === 'outlet') {
    const outlet = db
      .prepare(
        `SELECT o.name, c.category_code, oc.name AS category_name, oc.icon FROM consumer_outlets c
         JOIN organisations o ON o.id = c.org_id
         LEFT JOIN outlet_categories oc ON oc.code = c.category_code WHERE c.org_id = ?`,
      )
      .get(row.item_id) as
      | { name: string; category_code: string; category_name: string | null; icon: string | null }
      | undefined;
    if (!outlet) return base;
    return {
      ...base,
      name: outlet.name,
      subtitle: outlet.category_name,
      available: true,
      icon: outlet.icon,
      outletCategory: outlet.category_code,
    };
  }
  if (row.kind === 'product') {
    const hq = db
      .prepare(
        "SELECT name, category, price, image_url FROM hq_products WHERE id = ? AND status = 'active'",
      )
      .get(row.item_id) as
      | { name: string; category: string | null; price: number; image_url: string | null }
      | undefined;
    if (hq) {
      const from = db
        .prepare('SELECT MIN(price) AS low FROM hq_product_variants WHERE product_id = ?')
        .get(row.item_id) as { low: number | null };
      return {
        ...base,
        name: hq.name,
        subtitle: hq.category,
        available: true,
        price: from.low ?? hq.price,
        priceFrom: from.low !== null,
        imageUrl: hq.image_url,
      };
    }
  }
  const item = db
    .prepare(
      `SELECT i.name, i.price, i.list_price, i.price_from, i.image_url, i.emoji, o.name AS org_name
       FROM catalogue_items i LEFT JOIN organisations o ON o.id = i.org_id WHERE i.id = ?`,
    )
    .get(row.item_id) as
    | {
        name: string;
        price: number | null;
        list_price: number | null;
        price_from: number;
        image_url: string | null;
        emoji: string | null;
        org_name: string | null;
      }
    | undefined;
  if (!item) return base;
  return {
    ...base,
    name: item.name,
    subtitle: item.org_name,
    available: true,
    price: item.price,
    priceFrom: item.price_from === 1,
    wasPrice: item.list_price,
    imageUrl: item.image_url,
    icon: item.emoji,
  };
}

const routes: Route[] = [
  {
    method: 'GET',
    path: '/hq/categories',
    access: 'user',
    summary: 'The categories of the headquarters catalogue, for the Products chips.',
    answers: { 200: 'array of { id, name }' },
    handle(ctx) {
      const rows = ctx.services.db
        .prepare(
          "SELECT DISTINCT category FROM hq_products WHERE status = 'active' AND category IS NOT NULL ORDER BY category",
        )
        .all() as Array<{ category: string }>;
      return ok(rows.map((r) => ({ id: r.category, name: r.category })));
    },
  },
  {
    method: 'GET',
    path: '/deals',
    access: 'user',
    summary: 'The deals on offer: partners’ branch deals and outlets’ deals.',
    accepts: 'page?, limit?, search? (title, partner or category, any case)',
    answers: { 200: 'paged list of deals (as GET /deals/{id})' },
    handle(ctx) {
      const search = ctx.query.get('search')?.trim().toLowerCase() ?? '';
      const rows = (
        ctx.services.db.prepare(`${DEALS_SELECT} ORDER BY position, title`).all() as DealRow[]
      ).filter(
        (d) =>
          !search ||
          [d.title, d.partner_name, d.category].some((t) =>
            (t ?? '').toLowerCase().includes(search),
          ),
      );
      const reply = page(rows, pageRequest(ctx.query, 30));
      return { ...reply, data: (reply.data as DealRow[]).map(dealView) };
    },
  },
  {
    method: 'GET',
    path: '/deals/:id',
    access: 'user',
    summary: 'One deal with its partner, how it is taken and its participating branches.',
    answers: {
      200: '{ id, title, imageUrl, dealPrice, originalPrice, rewardRules, dealPartner, category, cause, causeAmount, fulfilment, outlets [{ outlet { id, name, code, neighborhood, town } }] }',
      404: 'no such deal',
    },
    handle: (ctx) => ok(dealView(dealById(ctx.services.db, ctx.params.id))),
  },
  {
    method: 'POST',
    path: '/deals/:id/claim',
    access: 'user',
    summary:
      'Claim a deal at a retailer: its till takes the saving off the deal’s product when the customer buys it there.',
    accepts: 'kioskId',
    answers: {
      200: 'the same deal was already claimed there: { id, status, deal, kiosk }',
      201: '{ id, status "claimed", deal { id, title }, kiosk { id, name, code } }',
      403: NOT_A_CUSTOMER,
      404: 'no such deal',
      422: 'no retailer, a delivery-only deal, a deal without saving, or a retailer without the product',
    },
    handle: claimDeal,
  },
  {
    method: 'POST',
    path: '/deals/:id/order/quote',
    access: 'user',
    summary: 'What a deal delivered from a branch to an area costs.',
    accepts: 'outletId, destNeighborhoodId',
    answers: {
      200: '{ dealPrice, deliveryFee, total, distanceKm }',
      403: NOT_A_CUSTOMER,
      404: 'no such deal',
      422: 'not a delivered deal, a branch not in it, an unknown area',
    },
    handle(ctx) {
      customerCaller(ctx);
      const body = new BodyReader(ctx.body);
      const { deal, branch, zone } = readDelivery(ctx.services.db, ctx, body);
      body.done();
      return ok(quoteOf(deal, branch!, zone!));
    },
  },
  {
    method: 'POST',
    path: '/deals/:id/order',
    access: 'user',
    summary:
      'Order a deal delivered and start its payment. Send an Idempotency-Key: a repeat answers the first order again. The branch sees it once paid.',
    accepts:
      'outletId, destNeighborhoodId, deliveryAddress?, destLat?, destLng?, provider? ("mpesa" | "airtel"), payWith? ("mpesa" | "card" | "points" | "split"), pointsUsed? (split)',
    answers: {
      201: '{ id, code, status ("pending_payment" | "paid"), dealPrice, deliveryFee, total, payment { mode ("stk" | "card" | "settled"), provider, phone, amount, simulated, paymentId, checkoutUrl, paybill, account } }',
      403: NOT_A_CUSTOMER,
      404: 'no such deal',
      422: 'a bad branch, area, payment choice or too few points',
    },
    handle: placeOrder,
  },
  {
    method: 'GET',
    path: '/consumer/deal-orders/:id',
    access: 'user',
    summary: 'One deal delivery of the customer, from placing through payment to delivery.',
    answers: {
      200: '{ id, code, status ("pending_payment" | "paid" | … | "declined" | "cancelled"), dealPrice, deliveryFee, total, payment }',
      403: NOT_A_CUSTOMER,
      404: 'no such order of yours',
    },
    handle(ctx) {
      const customer = customerCaller(ctx);
      const { services } = ctx;
      const { db } = services;
      const row = checkoutById(db, ctx.params.id);
      if (!row || row.user_id !== customer.userId)
        throw Problem.notFound('There is no such order.');
      const order = db.prepare('SELECT status FROM deal_orders WHERE id = ?').get(row.id) as
        { status: string } | undefined;
      return ok(checkoutAnswer(row, order?.status ?? row.status));
    },
  },
  {
    method: 'GET',
    path: '/kiosks/:id/inventory',
    access: 'user',
    summary: 'An outlet with what it sells online: its own items and its shelf products in stock.',
    answers: {
      200: '{ kiosk { id, name, code, outletCategory, hours }, localProducts [product] }',
      404: 'no such outlet',
    },
    handle(ctx) {
      const { db } = ctx.services;
      const outlet = outletById(db, ctx.params.id);
      return ok({
        kiosk: {
          id: outlet.id,
          name: outlet.name,
          code: outlet.code,
          outletCategory: outlet.category_code
            ? { code: outlet.category_code, name: outlet.category_name, icon: outlet.category_icon }
            : null,
          hours: outletWeek(db, outlet.id, ctx.services.now()),
        },
        localProducts: localProducts(db, outlet),
      });
    },
  },
  {
    method: 'GET',
    path: '/kiosks/:id/rating',
    access: 'user',
    summary: 'An outlet’s stars, and whether the caller may rate it.',
    answers: {
      200: '{ average, count, canRate, myRating { stars, comment } | null }',
      404: 'no such outlet',
    },
    handle(ctx) {
      const auth = ctx.user();
      const outlet = outletById(ctx.services.db, ctx.params.id);
      return ok(ratingSummary(ctx.services.db, outlet.id, auth.userId));
    },
  },
  {
    method: 'PUT',
    path: '/kiosks/:id/rating',
    access: 'user',
    summary: 'Rate an outlet the customer has bought from, or change their rating.',
    accepts: 'stars (1 to 5), comment? (at most 300 characters)',
    answers: {
      200: 'the summary, as GET',
      403: 'not a customer, or never bought there',
      404: 'no such outlet',
      422: 'stars or comment out of range',
    },
    handle(ctx) {
      const customer = customerCaller(ctx);
      const { db } = ctx.services;
      const outlet = outletById(db, ctx.params.id);
      const body = new BodyReader(ctx.body);
      const stars = body.wholeIn('stars', 1, 5, 'Choose 1 to 5 stars.');
      const comment = body.optionalText(
        'comment',
        300,
        'The comment can have at most 300 characters.',
      );
      body.done();
      const mine = db
        .prepare('SELECT 1 FROM outlet_ratings WHERE org_id = ? AND user_id = ?')
        .get(outlet.id, customer.userId);
      if (!mine && !hasShoppedAt(db, outlet.id, customer.userId)) {
        throw Problem.forbidden("You can rate this outlet after you've shopped here.");
      }
      db.prepare(
        `INSERT INTO outlet_ratings (org_id, user_id, stars, comment, updated_at) VALUES (?, ?, ?, ?, ?)
         ON CONFLICT (org_id, user_id) DO UPDATE SET stars = excluded.stars, comment = excluded.comment,
           updated_at = excluded.updated_at`,
      ).run(
        outlet.id,
        customer.userId,
        stars,
        comment ?? null,
        new Date(ctx.services.now()).toISOString(),
      );
      return ok(ratingSummary(db, outlet.id, customer.userId));
    },
  },
  {
    method: 'GET',
    path: '/add-ons/:kind/:id',
    access: 'user',
    summary:
      'What is offered together with a product (kind hq_product or local_product) at its together price, or with an experience (event) or stay (hotel).',
    answers: {
      200: 'array of { id, itemId, itemKind, name, price, listPrice, saving, moq, note, imageUrl, kioskId, kioskName, outletCategory, buyerRequirementIds, installmentsEnabled, …, fulfilment (bookings: "collect_at_venue" | "delivered") }',
      404: 'an unknown kind',
    },
    handle(ctx) {
      const { db } = ctx.services;
      const { kind, id } = ctx.params;
      if (kind === 'hq_product') {
        const rows = db
          .prepare(
            `SELECT a.id, p.id AS offered_id, p.name, p.image_url, p.price AS list_price, a.price, a.note,
               p.moq, p.buyer_requirement_ids, p.installments_enabled
             FROM hq_add_ons a JOIN hq_products p ON p.id = a.offered_product_id
             WHERE a.product_id = ? AND p.status = 'active' ORDER BY a.position`,
          )
          .all(id) as AddOnRow[];
        return ok(rows.map((r) => addOnView(r, 'hq_product', null)));
      }
      if (kind === 'local_product') {
        const owner = db.prepare('SELECT org_id FROM local_products WHERE id = ?').get(id) as
          { org_id: string } | undefined;
        if (!owner) return ok([]);
        const outlet = outletById(db, owner.org_id);
        const rows = db
          .prepare(
            `SELECT a.id, p.id AS offered_id, p.name, p.image_url, p.price AS list_price, a.price,
               NULL AS note, NULL AS moq, NULL AS buyer_requirement_ids, 0 AS installments_enabled
             FROM kiosk_add_ons a JOIN local_products p ON p.id = a.offered_product_id
             WHERE a.product_id = ? AND p.status = 'active' AND p.stock > 0 ORDER BY a.position`,
          )
          .all(id) as AddOnRow[];
        return ok(rows.map((r) => addOnView(r, 'local_product', outlet)));
      }
      if (kind === 'event' || kind === 'hotel') return ok(bookingAddOnOffers(db, kind, id));
      throw Problem.notFound('There is no such kind of product.');
    },
  },
  {
    method: 'GET',
    path: '/consumer/favorites',
    access: 'user',
    summary: 'What the customer kept, newest first, with what each is now.',
    answers: {
      200: '{ items [{ kind, id, name, subtitle, available, price, priceFrom, wasPrice, startsAt, endsAt, imageUrl, icon, outletCategory, hasStatus }] }',
      403: NOT_A_CUSTOMER,
    },
    handle(ctx) {
      const customer = customerCaller(ctx);
      const { db } = ctx.services;
      const rows = db
        .prepare(
          'SELECT kind, item_id, status_id FROM favourites WHERE user_id = ? ORDER BY created_at DESC',
        )
        .all(customer.userId) as FavouriteRow[];
      return ok({ items: rows.map((r) => favouriteItem(db, r)) });
    },
  },
];

export const consumerDealsArea: Area = { name: 'consumer-deals', routes };

export const consumerDealsControlsArea: Area = {
  name: 'consumer-deals-controls',
  controls: true,
  routes: [
    {
      method: 'POST',
      path: '/_sandbox/deal-orders/:id/settle',
      access: 'public',
      summary: "Settle a deal order's payment, as the M-Pesa callback would.",
      accepts: 'outcome ("paid" | "declined" | "cancelled")',
      answers: { 200: 'the order', 404: 'no such order', 409: 'not waiting', 422: 'bad outcome' },
      handle(ctx) {
        const { services } = ctx;
        const body = new BodyReader(ctx.body);
        const outcome = body.raw('outcome');
        if (outcome !== 'paid' && outcome !== 'declined' && outcome !== 'cancelled') {
          body.fail('outcome must be "paid", "declined" or "cancelled".');
        }
        body.done();
        const row = checkoutById(services.db, ctx.params.id);
        if (!row) throw Problem.notFound('There is no such order.');
        if (row.status !== 'pending_payment') {
          throw Problem.conflict('This order is not waiting for its payment.');
        }
        settle(services, row, outcome as 'paid' | 'declined' | 'cancelled');
        return ok(checkoutAnswer(checkoutById(services.db, row.id)!));
      },
    },
  ],
};
