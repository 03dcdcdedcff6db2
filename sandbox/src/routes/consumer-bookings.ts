import { randomUUID } from 'node:crypto';
import { createRequire } from 'node:module';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { created, ok, page, type Area, type Route, type RouteContext } from '../http/router';
import { BodyReader, pageRequest } from '../http/validate';
import type { Services } from '../services';
import { customerCaller, distanceKm, NOT_A_CUSTOMER, POINT_VALUE_KES } from './consumer-home';
import { outletWeek } from './kiosk-hours';
import { addPoints, isoNow, pointsBalance } from './outlet-access';
import { onCardSettled } from './payments';

// What consumers book and give to: experiences and their tickets, stays and their rooms,
// appointments at counters that offer services, and causes with their donations. Each paid
// booking starts its payment here; the sandbox settle controls play the M-Pesa callback.
// Seats and rooms are taken only when the payment lands, so the last one can be lost.

type PayWith = 'mpesa' | 'card' | 'points' | 'split';

interface PaymentChoice {
  payWith: PayWith;
  provider: 'mpesa' | 'airtel';
  asked: unknown;
}

function readPaymentChoice(body: BodyReader): PaymentChoice {
  const payWith = body.raw('payWith') ?? 'mpesa';
  if (!['mpesa', 'card', 'points', 'split'].includes(payWith as string)) {
    body.fail('payWith must be mpesa, card, points or split.');
  }
  const provider = body.raw('provider') ?? 'mpesa';
  if (provider !== 'mpesa' && provider !== 'airtel') body.fail('provider must be mpesa or airtel.');
  return {
    payWith: payWith as PayWith,
    provider: provider as 'mpesa' | 'airtel',
    asked: body.raw('pointsUsed'),
  };
}

interface StartedPayment {
  payWith: PayWith;
  provider: string;
  mode: 'stk' | 'card' | 'settled';
  phone: string | null;
  cash: number;
  pointsUsed: number;
  cardPaymentId: string | null;
}

/**
 * Takes the points now (they come back if the payment fails) and starts the cash part. A
 * points price, when the item has one, replaces the shilling value of points.
 */
function startPayment(
  services: Services,
  userId: string,
  total: number,
  choice: PaymentChoice,
  referenceId: string,
  description: string,
  pointsPrice: number | null = null,
): StartedPayment {
  const { db } = services;
  const needed = pointsPrice ?? Math.ceil(total / POINT_VALUE_KES);
  let pointsUsed = 0;
  if (choice.payWith === 'points') pointsUsed = needed;
  else if (choice.payWith === 'split') {
    const asked = choice.asked;
    if (typeof asked !== 'number' || !Number.isInteger(asked) || asked < 1 || asked >= needed) {
      throw Problem.validation(['Choose how many points to use, fewer than the whole total.']);
    }
    pointsUsed = asked;
  }
  const balance = pointsBalance(services, userId);
  if (pointsUsed > balance) {
    throw Problem.validation([`You have ${balance} points — not enough for this.`]);
  }
  const cash =
    choice.payWith === 'points'
      ? 0
      : Math.max(0, Math.round((total - pointsUsed * POINT_VALUE_KES) * 100) / 100);
  const mode = cash === 0 ? 'settled' : choice.payWith === 'card' ? 'card' : 'stk';
  const phone = (
    db.prepare('SELECT phone FROM users WHERE id = ?').get(userId) as { phone: string }
  ).phone;
  let cardPaymentId: string | null = null;
  if (mode === 'card') {
    cardPaymentId = `pay-${randomUUID()}`;
    db.prepare(
      "INSERT INTO card_payments (id, user_id, amount, description, status, created_at) VALUES (?, ?, ?, ?, 'awaiting_payment', ?)",
    ).run(cardPaymentId, userId, cash, description, services.now());
  }
  if (pointsUsed > 0) {
    addPoints(services, { userId, delta: -pointsUsed, kind: 'booking', orgId: null, referenceId });
  }
  return {
    payWith: choice.payWith,
    provider: choice.provider,
    mode,
    phone: mode === 'stk' ? phone : null,
    cash,
    pointsUsed,
    cardPaymentId,
  };
}

interface PaymentColumns {
  mode: string;
  provider: string;
  phone: string | null;
  card_payment_id: string | null;
}

function paymentAnswer(row: PaymentColumns, amount: number) {
  return {
    mode: row.mode,
    provider: row.provider,
    phone: row.phone,
    amount,
    simulated: row.mode !== 'settled',
    paymentId: row.card_payment_id,
    checkoutUrl: null,
  };
}

type Outcome = 'paid' | 'declined';

/** What every paid booking row has, whatever it books. */
interface BookingRow extends PaymentColumns {
  id: string;
  user_id: string;
  points_used: number;
  status: string;
}

/** How one kind of booking takes what it holds, and what it answers. */
interface BookingKind<Row extends BookingRow> {
  table: 'event_bookings' | 'hotel_bookings';
  prefix: string;
  awardKind: string;
  /** Takes the seats or rooms when all are still free; false when some went meanwhile. */
  take(db: Db, row: Row): boolean;
  pointsAwarded(db: Db, row: Row): number | null;
  byId(db: Db, id: string): Row | undefined;
  view(db: Db, row: Row): unknown;
}

/** Paid: confirmed, or cancelled and refunded when what it held went meanwhile. Declined: failed. */
function settleBooking<Row extends BookingRow>(
  services: Services,
  kind: BookingKind<Row>,
  row: Row,
  outcome: Outcome,
) {
  const { db } = services;
  db.transaction(() => {
    let status = 'failed';
    if (outcome === 'paid') {
      status = kind.take(db, row) ? 'confirmed' : 'cancelled';
      const award = status === 'confirmed' ? kind.pointsAwarded(db, row) : null;
      if (award) {
        addPoints(services, {
          userId: row.user_id,
          delta: award,
          kind: kind.awardKind,
          orgId: null,
          referenceId: row.id,
        });
      }
    }
    // Lost what it held after paying: the money goes back in full, and so do the points.
    db.prepare(`UPDATE ${kind.table} SET status = ?, refunded = ? WHERE id = ?`).run(
      status,
      status === 'cancelled' ? 1 : 0,
      row.id,
    );
    if (status !== 'confirmed' && row.points_used > 0) {
      addPoints(services, {
        userId: row.user_id,
        delta: row.points_used,
        kind: 'booking_refund',
        orgId: null,
        referenceId: row.id,
      });
    }
  })();
}

interface BookingPlan {
  description: string;
  /** What is paid now: the whole total, or the first payment. */
  due: number;
  pointsPrice: number | null;
  choice: PaymentChoice;
  /** The columns of what this kind books (column names are ours, never the caller's). */
  booked: Record<string, string | number | null>;
}

/** Records a booking waiting for its payment, in the kind's table. */
function insertBooking<Row extends BookingRow>(
  services: Services,
  kind: BookingKind<Row>,
  row: { id: string; userId: string; plan: BookingPlan; payment: StartedPayment | null },
) {
  const { plan, payment } = row;
  const values: Record<string, string | number | null> = {
    id: row.id,
    user_id: row.userId,
    ...plan.booked,
    pay_with: plan.choice.payWith,
    points_used: payment?.pointsUsed ?? 0,
    provider: plan.choice.provider,
    mode: payment?.mode ?? 'settled',
    phone: payment?.phone ?? null,
    amount: payment?.cash ?? 0,
    card_payment_id: payment?.cardPaymentId ?? null,
    status: 'pending_payment',
    created_at: isoNow(services),
  };
  const columns = Object.keys(values);
  services.db
    .prepare(
      `INSERT INTO ${kind.table} (${columns.join(', ')}) VALUES (${columns.map(() => '?').join(', ')})`,
    )
    .run(...Object.values(values));
}

/** Starts the payment and records the booking in one go; one paid in full by points settles now. */
function placeBooking<Row extends BookingRow>(
  services: Services,
  userId: string,
  kind: BookingKind<Row>,
  plan: BookingPlan,
) {
  const { db } = services;
  const id = `${kind.prefix}-${randomUUID()}`;
  db.transaction(() => {
    const payment =
      plan.due > 0
        ? startPayment(
            services,
            userId,
            plan.due,
            plan.choice,
            id,
            plan.description,
            plan.choice.payWith === 'points' ? plan.pointsPrice : null,
          )
        : null;
    insertBooking(services, kind, { id, userId, plan, payment });
  })();
  let row = kind.byId(db, id)!;
  if (row.mode === 'settled') {
    settleBooking(services, kind, row, 'paid');
    row = kind.byId(db, id)!;
  }
  return created(kind.view(db, row));
}

// ---------------------------------------------------------------- extras

interface AddOnRow {
  id: string;
  fulfilment: 'collect_at_venue' | 'delivered';
  product_id: string | null;
  name: string | null;
  price: number | null;
  list_price: number | null;
  moq: number | null;
  note: string | null;
  image_url: string | null;
  product_name: string | null;
  product_price: number | null;
  product_image: string | null;
  product_moq: number | null;
  buyer_requirement_ids: string | null;
  installments_enabled: number | null;
}

/** Extras offered with an experience ("event") or a stay ("hotel"), in the add-on offer form. */
export function bookingAddOnOffers(db: Db, kind: 'event' | 'hotel', parentId: string) {
  const rows = db
    .prepare(
      `SELECT a.*, p.name AS product_name, p.price AS product_price, p.image_url AS product_image,
         p.moq AS product_moq, p.buyer_requirement_ids, p.installments_enabled
       FROM booking_add_ons a LEFT JOIN hq_products p ON p.id = a.product_id
       WHERE a.parent_kind = ? AND a.parent_id = ?
         AND (a.product_id IS NULL OR p.status = 'active')
       ORDER BY a.position`,
    )
    .all(kind, parentId) as AddOnRow[];
  return rows.map((row) => {
    // A delivered extra is ordered through the cart at its catalogue price.
    const delivered = row.fulfilment === 'delivered';
    const price = (delivered ? row.product_price : row.price) ?? 0;
    const listPrice = delivered ? price : (row.list_price ?? price);
    return {
      id: row.id,
      itemId: row.product_id ?? row.id,
      itemKind: 'hq_product',
      name: row.name ?? row.product_name ?? '',
      price,
      listPrice,
      saving: Math.max(0, Math.round((listPrice - price) * 100) / 100),
      moq: row.moq ?? row.product_moq,
      note: row.note,
      imageUrl: row.image_url ?? row.product_image,
      kioskId: null,
      kioskName: null,
      outletCategory: null,
      buyerRequirementIds: json<string[]>(row.buyer_requirement_ids, []),
      installmentsEnabled: row.installments_enabled === 1,
      installmentMinFirstPercent: null,
      installmentDays: null,
      fulfilment: row.fulfilment,
    };
  });
}

interface BookedExtra {
  addOnId: string;
  name: string;
  qty: number;
  price: number;
}

/** The extras collected at the venue, paid with the booking; delivered ones go through the cart. */
function readVenueExtras(
  body: BodyReader,
  db: Db,
  kind: 'event' | 'hotel',
  parentId: string,
): BookedExtra[] {
  const asked = body.raw('addOns');
  if (asked === undefined || asked === null) return [];
  if (!Array.isArray(asked)) {
    body.fail('addOns must be a list.');
    return [];
  }
  const offers = new Map(bookingAddOnOffers(db, kind, parentId).map((o) => [o.id, o]));
  const extras: BookedExtra[] = [];
  for (const a of asked as Array<Record<string, unknown>>) {
    const offer = offers.get(String(a?.addOnId ?? ''));
    const qty = a?.qty;
    const least = Math.max(1, offer?.moq ?? 1);
    if (!offer) body.fail('That extra is not offered with this booking.');
    else if (offer.fulfilment === 'delivered') {
      body.fail(`${offer.name} is delivered — it is bought through your cart.`);
    } else if (extras.some((x) => x.addOnId === offer.id)) {
      body.fail(`${offer.name} is chosen twice.`);
    } else if (typeof qty !== 'number' || !Number.isInteger(qty) || qty < least || qty > 50) {
      body.fail(`Choose between ${least} and 50 of ${offer.name}.`);
    } else extras.push({ addOnId: offer.id, name: offer.name, qty, price: offer.price });
  }
  return extras;
}

const extrasTotal = (extras: readonly BookedExtra[]) =>
  extras.reduce((sum, x) => sum + x.price * x.qty, 0);

const extrasView = (text: string) =>
  json<BookedExtra[]>(text, []).map((x) => ({ addOnId: x.addOnId, name: x.name, qty: x.qty }));

function readOutcome(ctx: RouteContext): Outcome {
  const body = new BodyReader(ctx.body);
  const outcome = body.raw('outcome');
  if (outcome !== 'paid' && outcome !== 'declined')
    body.fail('outcome must be "paid" or "declined".');
  body.done();
  return outcome as Outcome;
}

const json = <T>(text: string | null, fallback: T): T => {
  if (!text) return fallback;
  try {
    return JSON.parse(text) as T;
  } catch {
    return fallback;
  }
};

function area(db: Db, id: string | null) {
  if (!id) return null;
  const row = db.prepare('SELECT name, label FROM neighborhoods WHERE id = ?').get(id) as
    { name: string; label: string } | undefined;
  if (!row) return null;
  const town = row.label.includes(',') ? row.label.split(',').pop()!.trim() : 'Nairobi';
  return { name: row.name, town: { name: town } };
}

function causeRef(db: Db, id: string | null) {
  if (!id) return null;
  const row = db.prepare('SELECT id, name FROM causes WHERE id = ?').get(id) as
    { id: string; name: string } | undefined;
  return row ?? null;
}

// The QR library ships as CommonJS without named exports Node can see.
const zxing = createRequire(import.meta.url)('@zxing/library') as typeof import('@zxing/library');

/** A QR code of the text as a self-contained SVG. */
export function qrSvg(text: string): string {
  const hints = new Map([[zxing.EncodeHintType.MARGIN, 1]]);
  const matrix = new zxing.QRCodeWriter().encode(text, zxing.BarcodeFormat.QR_CODE, 0, 0, hints);
  const size = matrix.getWidth();
  let path = '';
  for (let y = 0; y < size; y += 1) {
    for (let x = 0; x < size; x += 1) if (matrix.get(x, y)) path += `M${x} ${y}h1v1h-1z`;
  }
  return `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${size} ${size}" shape-rendering="crispEdges"><rect width="${size}" height="${size}" fill="#fff"/><path d="${path}" fill="#000"/></svg>`;
}

/** A one-page PDF of plain lines (Helvetica), enough for a ticket to print. */
export function simplePdf(lines: string[]): Buffer {
  const esc = (t: string) => t.replace(/[^\x20-\x7e]/g, '?').replace(/([\\()])/g, '\\$1');
  const text = lines
    .map((line, i) => `BT /F1 ${i === 0 ? 20 : 12} Tf 60 ${760 - i * 24} Td (${esc(line)}) Tj ET`)
    .join('\n');
  const objects = [
    '<< /Type /Catalog /Pages 2 0 R >>',
    '<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
    '<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>',
    `<< /Length ${Buffer.byteLength(text)} >>\nstream\n${text}\nendstream`,
    '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>',
  ];
  let out = '%PDF-1.4\n';
  const offsets: number[] = [];
  objects.forEach((body, i) => {
    offsets.push(Buffer.byteLength(out));
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = Buffer.byteLength(out);
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const o of offsets) out += `${String(o).padStart(10, '0')} 00000 n \n`;
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(out, 'latin1');
}

// ---------------------------------------------------------------- experiences

interface EventRow {
  id: string;
  name: string;
  type_id: string | null;
  type_name: string | null;
  featured: number;
  rating: number | null;
  duration: string | null;
  venue: string;
  venue_address: string | null;
  neighborhood_id: string | null;
  lat: number | null;
  lng: number | null;
  start_date: string;
  end_date: string | null;
  organizer: string | null;
  description: string | null;
  image: string | null;
  images: string;
  discount_percent: number | null;
  cause_id: string | null;
  cause_amount: number | null;
  points_awarded: number | null;
  installments_enabled: number;
  installment_min_first_percent: number | null;
  group_buy_enabled: number;
  group_buy_max_members: number | null;
  free_cancellation_days: number | null;
  refund_fee: number | null;
  refund_processing_days: string | null;
  ticket_transfer_allowed: number;
  cancellation_policy: string | null;
}

interface ClassRow {
  id: string;
  event_id: string;
  name: string;
  description: string | null;
  price: number;
  capacity: number;
  sold: number;
  points_price: number | null;
  points_expires_at: string | null;
}

const EVENT_SELECT =
  'SELECT e.*, t.name AS type_name FROM events e LEFT JOIN event_types t ON t.id = e.type_id';

function classesOf(db: Db, eventId: string): ClassRow[] {
  return db
    .prepare('SELECT * FROM event_ticket_classes WHERE event_id = ? ORDER BY position, price')
    .all(eventId) as ClassRow[];
}

function eventView(db: Db, row: EventRow) {
  return {
    id: row.id,
    name: row.name,
    type: row.type_id ? { id: row.type_id, name: row.type_name } : null,
    featured: row.featured === 1,
    rating: row.rating,
    duration: row.duration,
    venue: row.venue,
    venueAddress: row.venue_address,
    neighborhood: area(db, row.neighborhood_id),
    lat: row.lat,
    lng: row.lng,
    startDate: row.start_date,
    endDate: row.end_date,
    organizer: row.organizer,
    description: row.description,
    image: row.image,
    images: json<string[]>(row.images, []),
    discountPercent: row.discount_percent,
    ticketClasses: classesOf(db, row.id).map((c) => ({
      id: c.id,
      name: c.name,
      description: c.description,
      price: c.price,
      capacity: c.capacity,
      sold: c.sold,
      pointsOffer: c.points_price
        ? { points: c.points_price, expiresAt: c.points_expires_at }
        : null,
    })),
    cause: causeRef(db, row.cause_id),
    causeAmount: row.cause_amount,
    pointsAwarded: row.points_awarded,
    installmentsEnabled: row.installments_enabled === 1,
    installmentMinFirstPercent: row.installment_min_first_percent,
    groupBuyEnabled: row.group_buy_enabled === 1,
    groupBuyMaxMembers: row.group_buy_max_members,
    freeCancellationDays: row.free_cancellation_days,
    refundFee: row.refund_fee,
    refundProcessingDays: row.refund_processing_days,
    ticketTransferAllowed: row.ticket_transfer_allowed === 1,
    cancellationPolicy: row.cancellation_policy,
  };
}

function eventById(db: Db, id: string): EventRow {
  const row = db.prepare(`${EVENT_SELECT} WHERE e.id = ?`).get(id) as EventRow | undefined;
  if (!row) throw Problem.notFound('This experience is no longer listed.');
  return row;
}

interface EventBookingRow extends BookingRow {
  event_id: string;
  tickets: string;
  total: number;
  first_payment: number | null;
  pay_with: string;
  points_used: number;
  amount: number;
  status: string;
  refunded: number;
  ticket_theme: string | null;
  add_ons: string;
  created_at: string;
}

interface BookedTicket {
  classId: string;
  name: string;
  qty: number;
  guestNames: string[];
}

const EVENT_BOOKINGS: BookingKind<EventBookingRow> = {
  table: 'event_bookings',
  prefix: 'eb',
  awardKind: 'event_booking_award',
  take(db, row) {
    const tickets = json<BookedTicket[]>(row.tickets, []);
    const classes = new Map(classesOf(db, row.event_id).map((c) => [c.id, c]));
    const fits = tickets.every((t) => {
      const c = classes.get(t.classId);
      return c !== undefined && c.capacity - c.sold >= t.qty;
    });
    if (fits) {
      const take = db.prepare('UPDATE event_ticket_classes SET sold = sold + ? WHERE id = ?');
      for (const t of tickets) take.run(t.qty, t.classId);
    }
    return fits;
  },
  pointsAwarded: (db, row) => eventById(db, row.event_id).points_awarded,
  byId: (db, id) => eventBookingById(db, id),
  view: (db, row) => eventBookingView(db, row),
};

function settleEventBooking(services: Services, row: EventBookingRow, outcome: Outcome) {
  settleBooking(services, EVENT_BOOKINGS, row, outcome);
}

function eventBookingView(db: Db, row: EventBookingRow) {
  const event = db
    .prepare('SELECT id, name, venue, start_date FROM events WHERE id = ?')
    .get(row.event_id) as { id: string; name: string; venue: string; start_date: string };
  const tickets = json<BookedTicket[]>(row.tickets, []);
  return {
    id: row.id,
    status: row.status,
    refunded: row.refunded === 1,
    event: { id: event.id, name: event.name, venue: event.venue, startDate: event.start_date },
    tickets: tickets.map((t) => ({ name: t.name, qty: t.qty, guestNames: t.guestNames })),
    addOns: extrasView(row.add_ons),
    total: row.total,
    qrSvg: row.status === 'confirmed' ? qrSvg(`TAWINDO-TICKET:${row.id}`) : null,
    ticketTheme: json<Record<string, unknown> | null>(row.ticket_theme, null),
    payment: paymentAnswer(row, row.amount),
    createdAt: row.created_at,
  };
}

function eventBookingById(db: Db, id: string): EventBookingRow | undefined {
  return db.prepare('SELECT * FROM event_bookings WHERE id = ?').get(id) as
    EventBookingRow | undefined;
}

function bookEvent(ctx: RouteContext) {
  const customer = customerCaller(ctx);
  const { services } = ctx;
  const { db } = services;
  const event = eventById(db, ctx.params.id);
  const body = new BodyReader(ctx.body);
  const classes = new Map(classesOf(db, event.id).map((c) => [c.id, c]));
  const asked = body.raw('tickets');
  const tickets: BookedTicket[] = [];
  if (!Array.isArray(asked) || asked.length === 0) body.fail('Choose at least one ticket.');
  else {
    for (const t of asked as Array<Record<string, unknown>>) {
      const c = classes.get(String(t?.classId ?? ''));
      const qty = t?.qty;
      if (!c) body.fail('That ticket class is not part of this experience.');
      else if (typeof qty !== 'number' || !Number.isInteger(qty) || qty < 1 || qty > 50) {
        body.fail('Choose between 1 and 50 tickets of a class.');
      } else if (qty > c.capacity - c.sold) {
        body.fail(
          c.capacity - c.sold <= 0
            ? `${c.name} is sold out.`
            : `Only ${c.capacity - c.sold} ${c.name} left.`,
        );
      } else tickets.push({ classId: c.id, name: c.name, qty, guestNames: [] });
    }
  }
  const extras = readVenueExtras(body, db, 'event', event.id);
  const choice = readPaymentChoice(body);
  const installment = body.raw('installment') === true;
  const groupBuy = body.raw('groupBuy') === true;
  const members = body.raw('members');
  if (groupBuy) {
    if (event.group_buy_enabled !== 1) body.fail('This experience is not sold to groups.');
    else if (!Array.isArray(members) || members.length === 0) {
      body.fail('Add at least one other buyer.');
    } else if (event.group_buy_max_members && members.length + 1 > event.group_buy_max_members) {
      body.fail(`Up to ${event.group_buy_max_members} buyers including you.`);
    }
  }
  if (installment && event.installments_enabled !== 1) {
    body.fail('This experience cannot be paid in bits.');
  }
  body.done();
  const total =
    tickets.reduce((sum, t) => sum + classes.get(t.classId)!.price * t.qty, 0) +
    extrasTotal(extras);
  let due = total;
  if (installment || groupBuy) {
    const min = Math.min(
      total,
      Math.ceil((total * (event.installment_min_first_percent ?? 30)) / 100),
    );
    const first = body.raw('firstPayment');
    if (typeof first !== 'number' || first < min || first > total) {
      throw Problem.validation([`Enter between ${min} and ${total}.`]);
    }
    due = Math.round(first);
  }
  // Points buy tickets on their own: an extra or a part payment is paid in cash.
  const allPoints = tickets.every((t) => classes.get(t.classId)!.points_price);
  const pointsPrice =
    allPoints && extras.length === 0 && !installment && !groupBuy
      ? tickets.reduce((sum, t) => sum + classes.get(t.classId)!.points_price! * t.qty, 0)
      : null;
  if (due <= 0 && choice.payWith !== 'mpesa') {
    throw Problem.validation(['Free tickets need no payment method.']);
  }
  return placeBooking(services, customer.userId, EVENT_BOOKINGS, {
    description: `Tickets: ${event.name}`,
    due,
    pointsPrice,
    choice,
    booked: {
      event_id: event.id,
      tickets: JSON.stringify(tickets),
      add_ons: JSON.stringify(extras),
      total,
      first_payment: installment || groupBuy ? due : null,
      installment: installment ? 1 : 0,
      group_members: groupBuy ? JSON.stringify(members) : null,
    },
  });
}

function myEventBookings(ctx: RouteContext) {
  const customer = customerCaller(ctx);
  const { db } = ctx.services;
  const rows = db
    .prepare('SELECT * FROM event_bookings WHERE user_id = ? ORDER BY created_at DESC, id')
    .all(customer.userId) as EventBookingRow[];
  const views = rows.map((row) => eventBookingView(db, row));
  return page(views, pageRequest(ctx.query, 30));
}

// ---------------------------------------------------------------- stays

interface HotelRow {
  id: string;
  name: string;
  type_name: string | null;
  rating: number | null;
  reviews_count: number;
  star_rating: number | null;
  neighborhood_id: string | null;
  town: string | null;
  address: string | null;
  lat: number | null;
  lng: number | null;
  check_in_time: string | null;
  check_out_time: string | null;
  description: string | null;
  image: string | null;
  images: string;
  discount_percent: number | null;
  amenities: string;
  attractions: string;
  min_nights: number | null;
  max_nights: number | null;
  cause_id: string | null;
  cause_amount: number | null;
  points_awarded: number | null;
  free_cancellation_hours: number | null;
  cancellation_policy: string | null;
}

interface RoomRow {
  id: string;
  hotel_id: string;
  name: string;
  price_per_night: number;
  capacity: number;
  rooms: number;
  images: string;
  points_price: number | null;
  points_expires_at: string | null;
}

function roomsOf(db: Db, hotelId: string): RoomRow[] {
  return db
    .prepare('SELECT * FROM hotel_room_types WHERE hotel_id = ? ORDER BY position, price_per_night')
    .all(hotelId) as RoomRow[];
}

function hotelView(db: Db, row: HotelRow) {
  return {
    id: row.id,
    name: row.name,
    type: row.type_name ? { name: row.type_name } : null,
    rating: row.rating,
    reviewsCount: row.reviews_count,
    starRating: row.star_rating,
    neighborhood: area(db, row.neighborhood_id),
    address: row.address,
    lat: row.lat,
    lng: row.lng,
    checkInTime: row.check_in_time,
    checkOutTime: row.check_out_time,
    description: row.description,
    image: row.image,
    images: json<string[]>(row.images, []),
    discountPercent: row.discount_percent,
    amenities: json<string[]>(row.amenities, []),
    attractions: json<Array<{ name: string; distanceKm: number }>>(row.attractions, []),
    minNights: row.min_nights,
    maxNights: row.max_nights,
    roomTypes: roomsOf(db, row.id).map((r) => ({
      id: r.id,
      name: r.name,
      pricePerNight: r.price_per_night,
      capacity: r.capacity,
      images: json<string[]>(r.images, []),
      pointsOffer: r.points_price
        ? { points: r.points_price, expiresAt: r.points_expires_at }
        : null,
    })),
    cause: causeRef(db, row.cause_id),
    causeAmount: row.cause_amount,
    pointsAwarded: row.points_awarded,
    freeCancellationHours: row.free_cancellation_hours,
    cancellationPolicy: row.cancellation_policy,
  };
}

/** The town id of a stay: its neighbourhood's town; Nairobi when the neighbourhood has none. */
function townOf(db: Db, hotel: HotelRow): string {
  const row = db
    .prepare('SELECT town_id FROM neighborhood_towns WHERE neighborhood_id = ?')
    .get(hotel.neighborhood_id) as { town_id: string } | undefined;
  return (row?.town_id ?? 'town-nairobi').toLowerCase();
}

function hotelById(db: Db, id: string): HotelRow {
  const row = db.prepare('SELECT * FROM hotels WHERE id = ?').get(id) as HotelRow | undefined;
  if (!row) throw Problem.notFound('This stay is no longer listed.');
  return row;
}

interface BookedRoom {
  roomTypeId: string;
  qty: number;
}

interface HotelBookingRow extends BookingRow {
  hotel_id: string;
  check_in: string;
  check_out: string;
  guests: number;
  rooms: string;
  total_amount: number;
  amount: number;
  refunded: number;
  add_ons: string;
}

/** Rooms of a type taken by confirmed bookings that overlap the nights asked. */
function roomsTaken(db: Db, roomTypeId: string, checkIn: string, checkOut: string): number {
  const rows = db
    .prepare(
      `SELECT rooms FROM hotel_bookings WHERE status = 'confirmed' AND check_in < ? AND check_out > ?`,
    )
    .all(checkOut, checkIn) as Array<{ rooms: string }>;
  return rows.reduce(
    (sum, r) =>
      sum +
      json<BookedRoom[]>(r.rooms, [])
        .filter((x) => x.roomTypeId === roomTypeId)
        .reduce((s, x) => s + x.qty, 0),
    0,
  );
}

function availability(db: Db, hotelId: string, checkIn: string, checkOut: string) {
  return roomsOf(db, hotelId).map((r) => ({
    roomTypeId: r.id,
    available: Math.max(0, r.rooms - roomsTaken(db, r.id, checkIn, checkOut)),
  }));
}

const DAY_MS = 24 * 60 * 60 * 1000;

function readStayDates(body: BodyReader) {
  const inText = body.raw('checkIn');
  const outText = body.raw('checkOut');
  const checkIn = typeof inText === 'string' ? Date.parse(inText) : Number.NaN;
  const checkOut = typeof outText === 'string' ? Date.parse(outText) : Number.NaN;
  if (!Number.isFinite(checkIn) || !Number.isFinite(checkOut)) {
    body.fail('Pick your check-in and check-out dates.');
    return null;
  }
  const nights = Math.round((checkOut - checkIn) / DAY_MS);
  if (nights <= 0) {
    body.fail('Check-out must be after check-in.');
    return null;
  }
  return {
    checkIn: new Date(checkIn).toISOString(),
    checkOut: new Date(checkOut).toISOString(),
    nights,
  };
}

const HOTEL_BOOKINGS: BookingKind<HotelBookingRow> = {
  table: 'hotel_bookings',
  prefix: 'hb',
  awardKind: 'hotel_booking_award',
  // Rooms count as taken by confirmed bookings, so confirming is the taking.
  take(db, row) {
    const free = new Map(
      availability(db, row.hotel_id, row.check_in, row.check_out).map((a) => [
        a.roomTypeId,
        a.available,
      ]),
    );
    return json<BookedRoom[]>(row.rooms, []).every((r) => (free.get(r.roomTypeId) ?? 0) >= r.qty);
  },
  pointsAwarded: (db, row) => hotelById(db, row.hotel_id).points_awarded,
  byId: (db, id) => hotelBookingById(db, id),
  view: (db, row) => hotelBookingView(db, row),
};

function settleHotelBooking(services: Services, row: HotelBookingRow, outcome: Outcome) {
  settleBooking(services, HOTEL_BOOKINGS, row, outcome);
}

function hotelBookingById(db: Db, id: string): HotelBookingRow | undefined {
  return db.prepare('SELECT * FROM hotel_bookings WHERE id = ?').get(id) as
    HotelBookingRow | undefined;
}

function hotelBookingView(db: Db, row: HotelBookingRow) {
  const hotel = db.prepare('SELECT id, name FROM hotels WHERE id = ?').get(row.hotel_id) as {
    id: string;
    name: string;
  };
  return {
    id: row.id,
    hotel: { id: hotel.id, name: hotel.name },
    checkIn: row.check_in,
    checkOut: row.check_out,
    guests: row.guests,
    status: row.status,
    refunded: row.refunded === 1,
    totalAmount: row.total_amount,
    addOns: extrasView(row.add_ons),
    payment: paymentAnswer(row, row.amount),
  };
}

function bookHotel(ctx: RouteContext) {
  const customer = customerCaller(ctx);
  const { services } = ctx;
  const { db } = services;
  const hotel = hotelById(db, ctx.params.id);
  const body = new BodyReader(ctx.body);
  const dates = readStayDates(body);
  const guests = body.raw('guests');
  if (typeof guests !== 'number' || !Number.isInteger(guests) || guests < 1 || guests > 50) {
    body.fail('Say how many guests are staying.');
  }
  const types = new Map(roomsOf(db, hotel.id).map((r) => [r.id, r]));
  const asked = body.raw('rooms');
  const rooms: BookedRoom[] = [];
  if (!Array.isArray(asked) || asked.length === 0) body.fail('Choose at least one room.');
  else {
    for (const r of asked as Array<Record<string, unknown>>) {
      const type = types.get(String(r?.roomTypeId ?? ''));
      const qty = r?.qty;
      if (!type) body.fail('That room type is not part of this stay.');
      else if (typeof qty !== 'number' || !Number.isInteger(qty) || qty < 1 || qty > 20) {
        body.fail('Choose between 1 and 20 rooms of a type.');
      } else rooms.push({ roomTypeId: type.id, qty });
    }
  }
  if (dates) {
    const min = hotel.min_nights ?? 1;
    if (dates.nights < min) body.fail(`Minimum stay is ${min} night${min === 1 ? '' : 's'}.`);
    if (hotel.max_nights && dates.nights > hotel.max_nights) {
      body.fail(`Maximum stay is ${hotel.max_nights} nights.`);
    }
    const free = new Map(
      availability(db, hotel.id, dates.checkIn, dates.checkOut).map((a) => [
        a.roomTypeId,
        a.available,
      ]),
    );
    for (const r of rooms) {
      if ((free.get(r.roomTypeId) ?? 0) < r.qty) {
        body.fail(`No ${types.get(r.roomTypeId)!.name} left for these dates.`);
      }
    }
  }
  const extras = readVenueExtras(body, db, 'hotel', hotel.id);
  const choice = readPaymentChoice(body);
  body.done();
  const nights = dates!.nights;
  const amount =
    rooms.reduce((s, r) => s + types.get(r.roomTypeId)!.price_per_night * r.qty, 0) * nights +
    extrasTotal(extras);
  const allPoints = rooms.every((r) => types.get(r.roomTypeId)!.points_price);
  const pointsPrice =
    allPoints && extras.length === 0
      ? rooms.reduce((s, r) => s + types.get(r.roomTypeId)!.points_price! * r.qty * nights, 0)
      : null;
  return placeBooking(services, customer.userId, HOTEL_BOOKINGS, {
    description: `Stay: ${hotel.name}`,
    due: amount,
    pointsPrice,
    choice,
    booked: {
      hotel_id: hotel.id,
      check_in: dates!.checkIn,
      check_out: dates!.checkOut,
      guests: guests as number,
      rooms: JSON.stringify(rooms),
      add_ons: JSON.stringify(extras),
      total_amount: amount,
    },
  });
}

// ---------------------------------------------------------------- services

interface ServiceRow {
  id: string;
  org_id: string;
  name: string;
  description: string | null;
  duration_minutes: number;
  price: number;
  deposit_percent: number;
  status: string;
  image_url: string | null;
  tags: string;
  category_name: string | null;
  category_icon: string | null;
  outlet_name: string;
  enabled: number | null;
  lat: number | null;
  lng: number | null;
  capacity: number | null;
  buffer_minutes: number | null;
  lead_minutes: number | null;
}

const SERVICE_SELECT = `
  SELECT s.*, c.name AS category_name, c.icon AS category_icon, o.name AS outlet_name,
    st.enabled, st.capacity, st.buffer_minutes, st.lead_minutes, co.lat, co.lng
  FROM kiosk_services s
  JOIN organisations o ON o.id = s.org_id
  LEFT JOIN service_categories c ON c.id = s.category_id
  LEFT JOIN kiosk_services_settings st ON st.org_id = s.org_id
  LEFT JOIN consumer_outlets co ON co.org_id = s.org_id`;

const BOOKING_FEE = 0;
const HOLD_MINUTES = 15;
const DAYS_AHEAD = 14;
const NAIROBI_OFFSET_MS = 3 * 60 * 60 * 1000;

function serviceBookable(row: ServiceRow): boolean {
  return row.enabled === 1 && row.status === 'active' && row.price > 0;
}

function serviceView(row: ServiceRow, from?: { lat: number; lng: number }) {
  const km =
    from && row.lat !== null && row.lng !== null
      ? Math.round(distanceKm(from, { lat: row.lat, lng: row.lng }) * 10) / 10
      : null;
  return {
    id: row.id,
    kioskId: row.org_id,
    name: row.name,
    description: row.description,
    durationMinutes: row.duration_minutes,
    price: row.price,
    depositPercent: row.deposit_percent,
    category: row.category_name ? { name: row.category_name, icon: row.category_icon } : null,
    tags: json<string[]>(row.tags, []),
    imageUrl: row.image_url,
    bookable: serviceBookable(row),
    outlet: { id: row.org_id, name: row.outlet_name, distanceKm: km },
  };
}

function serviceById(db: Db, id: string): ServiceRow {
  const row = db.prepare(`${SERVICE_SELECT} WHERE s.id = ?`).get(id) as ServiceRow | undefined;
  if (!row || row.status !== 'active') throw Problem.notFound('There is no such service.');
  return row;
}

interface Slot {
  startsAt: string;
  endsAt: string;
  time: string;
}

const pad = (n: number) => String(n).padStart(2, '0');
const DAY_NAMES = ['Sun', 'Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'];

/** Free slots of the next days: inside opening hours, after the notice, around closures and bookings. */
function serviceDays(db: Db, row: ServiceRow, now: number) {
  const week = outletWeek(db, row.org_id, now);
  const capacity = Math.max(1, row.capacity ?? 1);
  const step = row.duration_minutes + (row.buffer_minutes ?? 0);
  const earliest = now + (row.lead_minutes ?? 60) * 60_000;
  const closures = db
    .prepare('SELECT starts_at, ends_at FROM kiosk_service_closures WHERE org_id = ?')
    .all(row.org_id) as Array<{ starts_at: string; ends_at: string }>;
  const booked = db
    .prepare(
      "SELECT starts_at, ends_at FROM kiosk_bookings WHERE org_id = ? AND status IN ('held', 'confirmed')",
    )
    .all(row.org_id) as Array<{ starts_at: string; ends_at: string }>;
  const overlaps = (a: number, b: number, r: { starts_at: string; ends_at: string }) =>
    Date.parse(r.starts_at) < b && Date.parse(r.ends_at) > a;
  const localToday = new Date(now + NAIROBI_OFFSET_MS);
  const midnight =
    Date.UTC(localToday.getUTCFullYear(), localToday.getUTCMonth(), localToday.getUTCDate()) -
    NAIROBI_OFFSET_MS;
  const days = [];
  for (let d = 0; d < DAYS_AHEAD; d += 1) {
    const dayStart = midnight + d * DAY_MS;
    const local = new Date(dayStart + NAIROBI_OFFSET_MS);
    const weekday = local.getUTCDay();
    const entry = week.days[weekday]!;
    const date = `${local.getUTCFullYear()}-${pad(local.getUTCMonth() + 1)}-${pad(local.getUTCDate())}`;
    const slots: Slot[] = [];
    let hours = 'Closed';
    if (!entry.closed && entry.opens && entry.closes) {
      hours = entry.allDay ? 'Open 24 hours' : `${entry.opens} – ${entry.closes}`;
      const [oh, om] = entry.opens.split(':').map(Number);
      const [ch, cm] = entry.closes.split(':').map(Number);
      const open = dayStart + ((oh ?? 0) * 60 + (om ?? 0)) * 60_000;
      let close = dayStart + ((ch ?? 0) * 60 + (cm ?? 0)) * 60_000;
      if (close <= open) close += DAY_MS;
      for (let t = open; t + row.duration_minutes * 60_000 <= close; t += step * 60_000) {
        const end = t + row.duration_minutes * 60_000;
        if (t < earliest) continue;
        if (closures.some((c) => overlaps(t, end, c))) continue;
        if (booked.filter((b) => overlaps(t, end, b)).length >= capacity) continue;
        const at = new Date(t + NAIROBI_OFFSET_MS);
        slots.push({
          startsAt: new Date(t).toISOString(),
          endsAt: new Date(end).toISOString(),
          time: `${pad(at.getUTCHours())}:${pad(at.getUTCMinutes())}`,
        });
      }
    }
    days.push({ date, day: DAY_NAMES[weekday], hours, slots });
  }
  return { outlet: { name: row.outlet_name }, hours: week, days };
}

interface CreditRow {
  id: string;
  code: string;
  credit_amount: number;
}

/** Credit left at this outlet from the customer's cancelled bookings, largest first. */
function creditAt(db: Db, userId: string, orgId: string): CreditRow | undefined {
  return db
    .prepare(
      `SELECT id, code, credit_amount FROM kiosk_bookings WHERE user_id = ? AND org_id = ?
       AND status = 'cancelled' AND credit_amount > 0 ORDER BY credit_amount DESC LIMIT 1`,
    )
    .get(userId, orgId) as CreditRow | undefined;
}

const round2 = (n: number) => Math.round(n * 100) / 100;

function quoteFor(db: Db, row: ServiceRow, userId: string) {
  const deposit = round2((row.price * row.deposit_percent) / 100);
  const credit = creditAt(db, userId, row.org_id);
  const creditApplied = credit ? Math.min(credit.credit_amount, deposit) : 0;
  const payable = round2(deposit - creditApplied + BOOKING_FEE);
  return {
    depositPercent: row.deposit_percent,
    deposit,
    creditApplied,
    bookingFee: BOOKING_FEE,
    payable,
    balanceDue: round2(row.price - deposit),
    credit: credit
      ? { available: credit.credit_amount, code: credit.code, bookingId: credit.id }
      : null,
  };
}

interface KioskBookingRow {
  id: string;
  org_id: string;
  service_id: string;
  code: string;
  starts_at: string;
  ends_at: string;
  status: string;
  deposit_amount: number;
  balance_due: number;
  hold_expires_at: string | null;
  user_id: string | null;
  payable: number | null;
  credit_used: number | null;
  credit_amount: number | null;
  cancel_reason: string | null;
  cancellation_fee: number | null;
}

function serviceBookingView(db: Db, row: KioskBookingRow) {
  const names = db
    .prepare(
      'SELECT s.name AS service, o.name AS outlet FROM kiosk_services s JOIN organisations o ON o.id = s.org_id WHERE s.id = ?',
    )
    .get(row.service_id) as { service: string; outlet: string };
  return {
    id: row.id,
    serviceName: names.service,
    kiosk: { id: row.org_id, name: names.outlet },
    startsAt: row.starts_at,
    endsAt: row.ends_at,
    code: row.code,
    status: row.status,
    depositAmount: row.deposit_amount,
    payable: row.payable ?? row.deposit_amount,
    balanceDue: row.balance_due,
    holdExpiresAt: row.hold_expires_at,
    cancelReason: row.cancel_reason,
    creditAmount: row.credit_amount,
    creditUsed: row.credit_used,
    cancellationFee: row.cancellation_fee,
  };
}

function kioskBookingById(db: Db, id: string): KioskBookingRow | undefined {
  return db.prepare('SELECT * FROM kiosk_bookings WHERE id = ?').get(id) as
    KioskBookingRow | undefined;
}

function bookingCode(): string {
  const letters = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';
  let code = '';
  for (let i = 0; i < 4; i += 1) code += letters[Math.floor(Math.random() * letters.length)];
  return `BK-${code}`;
}

function bookService(ctx: RouteContext) {
  const customer = customerCaller(ctx);
  const { services } = ctx;
  const { db } = services;
  const row = serviceById(db, ctx.params.id);
  if (!serviceBookable(row)) {
    throw Problem.validation(['This shop is not taking bookings at the moment.']);
  }
  const body = new BodyReader(ctx.body);
  const startsAt = body.raw('startsAt');
  const note = body.optionalText('note', 500, 'The note can have at most 500 characters.');
  const creditFromId = body.raw('creditFromId');
  body.done();
  const now = services.now();
  const slot = serviceDays(db, row, now)
    .days.flatMap((d) => d.slots)
    .find((s) => typeof startsAt === 'string' && Date.parse(s.startsAt) === Date.parse(startsAt));
  if (!slot) throw Problem.validation(['That time is no longer free — pick another.']);
  const quote = quoteFor(db, row, customer.userId);
  const useCredit =
    quote.credit !== null && creditFromId === quote.credit.bookingId ? quote.creditApplied : 0;
  const payable = round2(quote.deposit - useCredit + quote.bookingFee);
  const user = db
    .prepare('SELECT full_name, phone FROM users WHERE id = ?')
    .get(customer.userId) as { full_name: string; phone: string };
  const id = `bk-${randomUUID()}`;
  const status = payable > 0 ? 'held' : 'confirmed';
  db.transaction(() => {
    if (useCredit > 0) {
      db.prepare('UPDATE kiosk_bookings SET credit_amount = credit_amount - ? WHERE id = ?').run(
        useCredit,
        quote.credit!.bookingId,
      );
    }
    db.prepare(
      `INSERT INTO kiosk_bookings (id, org_id, service_id, code, starts_at, ends_at, status,
         customer_name, customer_phone, customer_note, deposit_amount, balance_due, hold_expires_at,
         user_id, payable, booking_fee, credit_used, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    ).run(
      id,
      row.org_id,
      row.id,
      bookingCode(),
      slot.startsAt,
      slot.endsAt,
      status,
      user.full_name,
      user.phone,
      note ?? null,
      quote.deposit,
      quote.balanceDue,
      status === 'held' ? new Date(now + HOLD_MINUTES * 60_000).toISOString() : null,
      customer.userId,
      payable,
      quote.bookingFee,
      useCredit,
      new Date(now).toISOString(),
    );
  })();
  const booking = kioskBookingById(db, id)!;
  return created({
    ...serviceBookingView(db, booking),
    holdMinutes: HOLD_MINUTES,
    payment: {
      mode: payable > 0 ? 'stk' : 'settled',
      provider: 'mpesa',
      phone: payable > 0 ? user.phone : null,
      amount: payable,
      simulated: payable > 0,
      checkoutUrl: null,
    },
  });
}

/** The customer cancels: the payment charge is kept, the rest of the deposit stays as credit. */
function cancelServiceBooking(ctx: RouteContext) {
  const customer = customerCaller(ctx);
  const { services } = ctx;
  const { db } = services;
  const row = kioskBookingById(db, ctx.params.id);
  if (!row || row.user_id !== customer.userId) throw Problem.notFound('There is no such booking.');
  if (row.status !== 'held' && row.status !== 'confirmed') {
    throw Problem.conflict('This booking can no longer be cancelled.');
  }
  const paid = row.status === 'confirmed' ? (row.payable ?? row.deposit_amount) : 0;
  const fee = paid > 0 ? round2(Math.max(10, paid * 0.03)) : 0;
  const credit = round2(Math.max(0, paid - fee) + (row.credit_used ?? 0));
  db.prepare(
    `UPDATE kiosk_bookings SET status = 'cancelled', cancel_reason = ?, cancellation_fee = ?,
       credit_amount = ?, hold_expires_at = NULL WHERE id = ?`,
  ).run('Cancelled by you', fee, credit, row.id);
  return ok(serviceBookingView(db, kioskBookingById(db, row.id)!));
}

// ---------------------------------------------------------------- causes

interface CauseRow {
  id: string;
  name: string;
  status: string;
  image: string | null;
  description: string | null;
  category: string | null;
  neighborhood_id: string | null;
  beneficiary: string | null;
  beneficiary_contact: string | null;
  beneficiary_link: string | null;
  target_amount: number | null;
  raised: number;
  min_contribution: number | null;
  points_per_shilling: number | null;
  start_date: string | null;
  end_date: string | null;
}

function causeView(db: Db, row: CauseRow) {
  const deals = db
    .prepare(
      `SELECT t.deal_id AS id, COALESCE(p.title, i.name) AS title, t.cause_amount,
         COALESCE(t.partner_name, o.name) AS partner
       FROM deal_terms t
       LEFT JOIN partner_deals p ON p.id = t.deal_id
       LEFT JOIN catalogue_items i ON i.id = t.deal_id
       LEFT JOIN organisations o ON o.id = COALESCE(p.org_id, i.org_id)
       WHERE t.cause_id = ?`,
    )
    .all(row.id) as Array<{ id: string; title: string; cause_amount: number; partner: string }>;
  const products = db
    .prepare('SELECT id, name, cause_amount FROM hq_products WHERE cause_id = ?')
    .all(row.id) as Array<{ id: string; name: string; cause_amount: number }>;
  const reports = db
    .prepare('SELECT id, period, summary FROM cause_reports WHERE cause_id = ? ORDER BY position')
    .all(row.id) as Array<{ id: string; period: string; summary: string | null }>;
  const supporters = db
    .prepare(
      "SELECT COUNT(DISTINCT user_id) AS n FROM cause_subscriptions WHERE cause_id = ? AND status = 'active'",
    )
    .get(row.id) as { n: number };
  return {
    id: row.id,
    name: row.name,
    status: row.status,
    image: row.image,
    description: row.description,
    category: row.category ? { name: row.category } : null,
    neighborhood: area(db, row.neighborhood_id),
    beneficiary: row.beneficiary,
    beneficiaryContact: row.beneficiary_contact,
    beneficiaryLink: row.beneficiary_link,
    targetAmount: row.target_amount,
    raised: row.raised,
    minContribution: row.min_contribution,
    pointsPerShilling: row.points_per_shilling,
    startDate: row.start_date,
    endDate: row.end_date,
    deals: deals.map((d) => ({
      id: d.id,
      title: d.title,
      causeAmount: d.cause_amount,
      dealPartner: { name: d.partner },
    })),
    hqProducts: products.map((p) => ({ id: p.id, name: p.name, causeAmount: p.cause_amount })),
    reports: reports.map((r) => ({
      id: r.id,
      period: r.period,
      content: { summary: r.summary },
    })),
    _count: { subscriptions: supporters.n },
  };
}

function causeById(db: Db, id: string): CauseRow {
  const row = db.prepare('SELECT * FROM causes WHERE id = ?').get(id) as CauseRow | undefined;
  if (!row) throw Problem.notFound('There is no such cause.');
  return row;
}

interface SubscriptionRow extends PaymentColumns {
  id: string;
  user_id: string;
  cause_id: string;
  frequency: string;
  amount: number;
  points_used: number;
  points_awarded: number;
  cash: number;
  status: string;
}

function subscriptionView(db: Db, row: SubscriptionRow) {
  const cause = db.prepare('SELECT id, name FROM causes WHERE id = ?').get(row.cause_id) as {
    id: string;
    name: string;
  };
  return {
    id: row.id,
    cause: { id: cause.id, name: cause.name },
    frequency: row.frequency,
    status: row.status,
    amount: row.amount,
    pointsUsed: row.points_used,
    pointsAwarded: row.points_awarded || null,
    payment: paymentAnswer(row, row.cash),
  };
}

function subscriptionById(db: Db, id: string): SubscriptionRow | undefined {
  return db.prepare('SELECT * FROM cause_subscriptions WHERE id = ?').get(id) as
    SubscriptionRow | undefined;
}

/** The number of causes a customer supports, kept where the profile reads it. */
function recountSupported(db: Db, userId: string) {
  const n = (
    db
      .prepare(
        "SELECT COUNT(DISTINCT cause_id) AS n FROM cause_subscriptions WHERE user_id = ? AND status = 'active'",
      )
      .get(userId) as { n: number }
  ).n;
  db.prepare(
    `INSERT INTO consumer_stats (user_id, causes_supported) VALUES (?, ?)
     ON CONFLICT (user_id) DO UPDATE SET causes_supported = excluded.causes_supported`,
  ).run(userId, n);
}

function settleSubscription(services: Services, row: SubscriptionRow, outcome: Outcome) {
  const { db } = services;
  db.transaction(() => {
    if (outcome === 'paid') {
      const cause = causeById(db, row.cause_id);
      const award = Math.round(row.amount * (cause.points_per_shilling ?? 0));
      db.prepare(
        "UPDATE cause_subscriptions SET status = 'active', points_awarded = ? WHERE id = ?",
      ).run(award, row.id);
      db.prepare('UPDATE causes SET raised = raised + ? WHERE id = ?').run(row.amount, cause.id);
      if (award > 0) {
        addPoints(services, {
          userId: row.user_id,
          delta: award,
          kind: 'donation_award',
          orgId: null,
          referenceId: row.id,
        });
      }
      recountSupported(db, row.user_id);
      return;
    }
    db.prepare("UPDATE cause_subscriptions SET status = 'failed' WHERE id = ?").run(row.id);
    if (row.points_used > 0) {
      addPoints(services, {
        userId: row.user_id,
        delta: row.points_used,
        kind: 'donation_refund',
        orgId: null,
        referenceId: row.id,
      });
    }
  })();
}

function donate(ctx: RouteContext) {
  const customer = customerCaller(ctx);
  const { services } = ctx;
  const { db } = services;
  const cause = causeById(db, ctx.params.id);
  if (cause.status !== 'active') throw Problem.conflict('This cause is not taking donations.');
  const body = new BodyReader(ctx.body);
  const amount = body.raw('amount');
  if (typeof amount !== 'number' || !Number.isFinite(amount) || amount <= 0) {
    body.fail('Enter an amount above 0.');
  } else if (cause.min_contribution && amount < cause.min_contribution) {
    body.fail(`The minimum contribution is KES ${cause.min_contribution}.`);
  }
  const frequency = body.raw('frequency') ?? 'one_time';
  if (!['one_time', 'weekly', 'monthly'].includes(frequency as string)) {
    body.fail('frequency must be one_time, weekly or monthly.');
  }
  const choice = readPaymentChoice(body);
  body.done();
  const id = `cs-${randomUUID()}`;
  db.transaction(() => {
    const payment = startPayment(
      services,
      customer.userId,
      amount as number,
      choice,
      id,
      `Donation: ${cause.name}`,
    );
    db.prepare(
      `INSERT INTO cause_subscriptions (id, user_id, cause_id, frequency, amount, pay_with,
         points_used, provider, mode, phone, cash, card_payment_id, status, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'pending_payment', ?)`,
    ).run(
      id,
      customer.userId,
      cause.id,
      frequency,
      amount,
      choice.payWith,
      payment.pointsUsed,
      choice.provider,
      payment.mode,
      payment.phone,
      payment.cash,
      payment.cardPaymentId,
      isoNow(services),
    );
  })();
  let row = subscriptionById(db, id)!;
  if (row.mode === 'settled') {
    settleSubscription(services, row, 'paid');
    row = subscriptionById(db, id)!;
  }
  return created(subscriptionView(db, row));
}

// A card checkout that completes or fails settles what it paid for, when it happens; the
// lists only read.
onCardSettled((services, paymentId, status) => {
  const { db } = services;
  const outcome: Outcome = status === 'completed' ? 'paid' : 'declined';
  const waiting = (table: string) =>
    db
      .prepare(`SELECT * FROM ${table} WHERE card_payment_id = ? AND status = 'pending_payment'`)
      .all(paymentId);
  for (const row of waiting('event_bookings') as EventBookingRow[]) {
    settleEventBooking(services, row, outcome);
  }
  for (const row of waiting('hotel_bookings') as HotelBookingRow[]) {
    settleHotelBooking(services, row, outcome);
  }
  for (const row of waiting('cause_subscriptions') as SubscriptionRow[]) {
    settleSubscription(services, row, outcome);
  }
});

// ---------------------------------------------------------------- routes

function listQuery(ctx: RouteContext, name: string): string {
  return ctx.query.get(name)?.trim() ?? '';
}

const routes: Route[] = [
  {
    method: 'GET',
    path: '/events/types',
    access: 'user',
    summary: 'The kinds of experience, for the type chips.',
    answers: { 200: 'array of { id, name }' },
    handle: (ctx) =>
      ok(ctx.services.db.prepare('SELECT id, name FROM event_types ORDER BY position').all()),
  },
  {
    method: 'GET',
    path: '/events',
    access: 'user',
    summary: 'Experiences that have not ended, soonest first.',
    accepts: 'page?, limit?, search?, from? (date), to? (date), typeId?',
    answers: { 200: 'paged list of experiences (as GET /events/{id})' },
    handle(ctx) {
      const { db } = ctx.services;
      const search = listQuery(ctx, 'search').toLowerCase();
      const from = Date.parse(listQuery(ctx, 'from'));
      const to = Date.parse(listQuery(ctx, 'to'));
      const typeId = listQuery(ctx, 'typeId');
      const now = ctx.services.now();
      const rows = (
        db.prepare(`${EVENT_SELECT} ORDER BY e.start_date, e.position`).all() as EventRow[]
      ).filter((e) => {
        const start = Date.parse(e.start_date);
        const end = e.end_date ? Date.parse(e.end_date) : start;
        if (end < now) return false;
        if (Number.isFinite(from) && end < from) return false;
        if (Number.isFinite(to) && start > to + DAY_MS) return false;
        if (typeId && e.type_id !== typeId) return false;
        return (
          !search ||
          [e.name, e.venue, e.organizer, e.type_name].some((t) =>
            (t ?? '').toLowerCase().includes(search),
          )
        );
      });
      const reply = page(rows, pageRequest(ctx.query, 30));
      return { ...reply, data: (reply.data as EventRow[]).map((e) => eventView(db, e)) };
    },
  },
  {
    method: 'GET',
    path: '/events/:id',
    access: 'user',
    summary: 'One experience with its ticket classes and what is left of each.',
    answers: { 200: 'the experience', 404: 'not listed' },
    handle: (ctx) => ok(eventView(ctx.services.db, eventById(ctx.services.db, ctx.params.id))),
  },
  {
    method: 'POST',
    path: '/events/:id/bookings',
    access: 'user',
    summary:
      'Book tickets and start their payment. Send an Idempotency-Key: a repeat answers the first booking again. Seats are taken when the payment lands; a booking whose seats went meanwhile is cancelled and refunded.',
    accepts:
      'tickets [{ classId, qty }], addOns?, provider?, payWith? ("mpesa" | "card" | "points" | "split"), pointsUsed?, installment?, groupBuy?, firstPayment?, members? [{ phone | username }]',
    answers: {
      201: '{ id, status ("pending_payment" | "confirmed" | "cancelled" | "failed"), refunded, event, tickets, total, qrSvg, ticketTheme, payment }',
      403: NOT_A_CUSTOMER,
      404: 'not listed',
      422: 'bad tickets, too few seats left, a bad payment choice or first payment',
    },
    handle: bookEvent,
  },
  {
    method: 'GET',
    path: '/consumer/event-bookings',
    access: 'user',
    summary: "The customer's tickets, newest first.",
    accepts: 'page?, limit?',
    answers: { 200: 'paged list of bookings (as the booking answer)', 403: NOT_A_CUSTOMER },
    handle: myEventBookings,
  },
  {
    method: 'GET',
    path: '/consumer/event-bookings/:id/ticket.pdf',
    access: 'user',
    summary: 'A printable ticket of a booking.',
    answers: { 200: 'application/pdf', 403: NOT_A_CUSTOMER, 404: 'no such booking of yours' },
    handle(ctx) {
      const customer = customerCaller(ctx);
      const { db } = ctx.services;
      const row = eventBookingById(db, ctx.params.id);
      if (!row || row.user_id !== customer.userId) {
        throw Problem.notFound('There is no such booking.');
      }
      const view = eventBookingView(db, row);
      const bytes = simplePdf([
        `Tawindo ticket - ${view.event.name}`,
        `${view.event.venue} - ${new Date(view.event.startDate).toUTCString()}`,
        ...view.tickets.map((t) => `${t.name} x ${t.qty}`),
        `Status: ${view.status}`,
        `Reference: ${view.id.slice(0, 8).toUpperCase()}`,
      ]);
      return {
        file: { contentType: 'application/pdf', bytes },
        headers: {
          'Content-Disposition': `attachment; filename="tawindo-ticket-${view.id.slice(0, 8)}.pdf"`,
        },
      };
    },
  },
  {
    method: 'GET',
    path: '/hotels',
    access: 'user',
    summary: 'Stays, filtered by name, place and nightly price.',
    accepts: 'page?, limit?, search?, townId?, neighborhoodId?, priceMin?, priceMax?',
    answers: { 200: 'paged list of stays (as GET /hotels/{id})' },
    handle(ctx) {
      const { db } = ctx.services;
      const search = listQuery(ctx, 'search').toLowerCase();
      const nb = listQuery(ctx, 'neighborhoodId');
      const town = listQuery(ctx, 'townId').toLowerCase();
      const min = Number(listQuery(ctx, 'priceMin') || Number.NaN);
      const max = Number(listQuery(ctx, 'priceMax') || Number.NaN);
      const rows = (
        db.prepare('SELECT * FROM hotels ORDER BY position, name').all() as HotelRow[]
      ).filter((h) => {
        if (nb && h.neighborhood_id !== nb) return false;
        if (town && townOf(db, h) !== town && (h.town ?? '').toLowerCase() !== town) return false;
        const prices = roomsOf(db, h.id).map((r) => r.price_per_night);
        if (
          (Number.isFinite(min) || Number.isFinite(max)) &&
          !prices.some(
            (p) => (!Number.isFinite(min) || p >= min) && (!Number.isFinite(max) || p <= max),
          )
        ) {
          return false;
        }
        return (
          !search ||
          [h.name, h.address, h.type_name, h.town].some((t) =>
            (t ?? '').toLowerCase().includes(search),
          )
        );
      });
      const reply = page(rows, pageRequest(ctx.query, 30));
      return { ...reply, data: (reply.data as HotelRow[]).map((h) => hotelView(db, h)) };
    },
  },
  {
    method: 'GET',
    path: '/hotels/:id',
    access: 'user',
    summary: 'One stay with its room types.',
    answers: { 200: 'the stay', 404: 'not listed' },
    handle: (ctx) => ok(hotelView(ctx.services.db, hotelById(ctx.services.db, ctx.params.id))),
  },
  {
    method: 'GET',
    path: '/hotels/:id/availability',
    access: 'user',
    summary: 'Rooms of each type free for every night between check-in and check-out.',
    accepts: 'checkIn, checkOut (ISO times)',
    answers: { 200: 'array of { roomTypeId, available }', 404: 'not listed', 422: 'bad dates' },
    handle(ctx) {
      const { db } = ctx.services;
      const hotel = hotelById(db, ctx.params.id);
      const body = new BodyReader({
        checkIn: ctx.query.get('checkIn'),
        checkOut: ctx.query.get('checkOut'),
      });
      const dates = readStayDates(body);
      body.done();
      return ok(availability(db, hotel.id, dates!.checkIn, dates!.checkOut));
    },
  },
  {
    method: 'POST',
    path: '/hotels/:id/bookings',
    access: 'user',
    summary:
      'Book rooms and start their payment. Send an Idempotency-Key: a repeat answers the first booking again. Rooms are taken when the payment lands.',
    accepts:
      'checkIn, checkOut, guests, rooms [{ roomTypeId, qty }], addOns?, provider?, payWith?, pointsUsed?',
    answers: {
      201: '{ id, hotel, checkIn, checkOut, guests, status, refunded, totalAmount, payment }',
      403: NOT_A_CUSTOMER,
      404: 'not listed',
      422: 'bad dates, nights, guests, rooms, or a bad payment choice',
    },
    handle: bookHotel,
  },
  {
    method: 'GET',
    path: '/consumer/hotel-bookings',
    access: 'user',
    summary: "The customer's stays, newest first.",
    accepts: 'page?, limit?',
    answers: { 200: 'paged list of stay bookings', 403: NOT_A_CUSTOMER },
    handle(ctx) {
      const customer = customerCaller(ctx);
      const { db } = ctx.services;
      const rows = db
        .prepare('SELECT * FROM hotel_bookings WHERE user_id = ? ORDER BY created_at DESC, id')
        .all(customer.userId) as HotelBookingRow[];
      const views = rows.map((row) => hotelBookingView(db, row));
      return page(views, pageRequest(ctx.query, 30));
    },
  },
  {
    method: 'GET',
    path: '/services/nearby',
    access: 'user',
    summary: 'Bookable services of outlets near a point, nearest first.',
    accepts: 'lat, lng, radiusKm?, limit?, q?',
    answers: {
      200: 'array of services (as GET /services/{id}) with outlet.distanceKm',
      422: 'bad position',
    },
    handle(ctx) {
      const { db } = ctx.services;
      const lat = Number(ctx.query.get('lat'));
      const lng = Number(ctx.query.get('lng'));
      if (
        !Number.isFinite(lat) ||
        !Number.isFinite(lng) ||
        Math.abs(lat) > 90 ||
        Math.abs(lng) > 180
      ) {
        throw Problem.validation(['lat and lng are needed.']);
      }
      const radius = Number(ctx.query.get('radiusKm') ?? 25) || 25;
      const limit = Math.min(50, Number(ctx.query.get('limit') ?? 20) || 20);
      const q = listQuery(ctx, 'q').toLowerCase();
      const rows = (db.prepare(SERVICE_SELECT).all() as ServiceRow[])
        .filter((r) => serviceBookable(r) && r.lat !== null && r.lng !== null)
        .map((r) => serviceView(r, { lat, lng }))
        .filter((s) => (s.outlet.distanceKm ?? Infinity) <= radius)
        .filter(
          (s) =>
            !q ||
            [s.name, s.description, s.category?.name, s.outlet.name, ...s.tags].some((t) =>
              (t ?? '').toLowerCase().includes(q),
            ),
        )
        .sort((a, b) => (a.outlet.distanceKm ?? 0) - (b.outlet.distanceKm ?? 0));
      return ok(rows.slice(0, limit));
    },
  },
  {
    method: 'GET',
    path: '/services/bookings/mine',
    access: 'user',
    summary: "The customer's appointments: those coming up and those past.",
    answers: { 200: '{ upcoming [booking], past [booking] }', 403: NOT_A_CUSTOMER },
    handle(ctx) {
      const customer = customerCaller(ctx);
      const { db } = ctx.services;
      const now = ctx.services.now();
      const rows = db
        .prepare('SELECT * FROM kiosk_bookings WHERE user_id = ? ORDER BY starts_at')
        .all(customer.userId) as KioskBookingRow[];
      const live = (r: KioskBookingRow) =>
        (r.status === 'held' || r.status === 'confirmed') && Date.parse(r.ends_at) > now;
      return ok({
        upcoming: rows.filter(live).map((r) => serviceBookingView(db, r)),
        past: rows
          .filter((r) => !live(r))
          .reverse()
          .map((r) => serviceBookingView(db, r)),
      });
    },
  },
  {
    method: 'POST',
    path: '/services/bookings/:id/cancel',
    access: 'user',
    summary:
      'Cancel an appointment: the payment charge on the deposit is kept, the rest stays as credit at the outlet.',
    answers: {
      200: 'the booking',
      403: NOT_A_CUSTOMER,
      404: 'no such booking of yours',
      409: 'no longer held or confirmed',
    },
    handle: cancelServiceBooking,
  },
  {
    method: 'GET',
    path: '/services/outlets/:kioskId',
    access: 'user',
    summary: "An outlet's bookable services.",
    answers: { 200: '{ bookable, services [service] }' },
    handle(ctx) {
      const { db } = ctx.services;
      const rows = db
        .prepare(`${SERVICE_SELECT} WHERE s.org_id = ? AND s.status = 'active' ORDER BY s.position`)
        .all(ctx.params.kioskId) as ServiceRow[];
      const services = rows.filter(serviceBookable).map((r) => serviceView(r));
      return ok({ bookable: services.length > 0, services });
    },
  },
  {
    method: 'GET',
    path: '/services/:id',
    access: 'user',
    summary: 'One service of an outlet.',
    answers: { 200: 'the service', 404: 'no such service' },
    handle: (ctx) => ok(serviceView(serviceById(ctx.services.db, ctx.params.id))),
  },
  {
    method: 'GET',
    path: '/services/:id/availability',
    access: 'user',
    summary:
      'Free slots of the next days, inside the outlet’s opening hours, after its notice and around its closures and bookings.',
    accepts: 'days? (at most 14)',
    answers: {
      200: '{ outlet { name }, hours (the week), days [{ date, day, hours, slots [{ startsAt, endsAt, time }] }] }',
      404: 'no such service',
    },
    handle(ctx) {
      const row = serviceById(ctx.services.db, ctx.params.id);
      return ok(serviceDays(ctx.services.db, row, ctx.services.now()));
    },
  },
  {
    method: 'GET',
    path: '/services/:id/quote',
    access: 'user',
    summary: 'What booking the service costs now, and the credit the customer has at the outlet.',
    answers: {
      200: '{ depositPercent, deposit, creditApplied, bookingFee, payable, balanceDue, credit { available, code, bookingId } | null }',
      403: NOT_A_CUSTOMER,
      404: 'no such service',
    },
    handle(ctx) {
      const customer = customerCaller(ctx);
      const row = serviceById(ctx.services.db, ctx.params.id);
      return ok(quoteFor(ctx.services.db, row, customer.userId));
    },
  },
  {
    method: 'POST',
    path: '/services/:id/bookings',
    access: 'user',
    summary:
      'Hold a slot and ask for the deposit. Send an Idempotency-Key: a repeat answers the first booking again.',
    accepts: 'startsAt, note?, creditFromId?',
    answers: {
      201: '{ booking fields, holdMinutes, payment { mode ("stk" | "settled"), phone, amount, checkoutUrl } }',
      403: NOT_A_CUSTOMER,
      404: 'no such service',
      422: 'not bookable, or the time is not free',
    },
    handle: bookService,
  },
  {
    method: 'GET',
    path: '/causes',
    access: 'user',
    summary: 'Active causes.',
    accepts: 'page?, limit?',
    answers: { 200: 'paged list of causes (as GET /causes/{id})' },
    handle(ctx) {
      const { db } = ctx.services;
      const rows = db
        .prepare("SELECT * FROM causes WHERE status = 'active' ORDER BY position, name")
        .all() as CauseRow[];
      const reply = page(rows, pageRequest(ctx.query, 30));
      return { ...reply, data: (reply.data as CauseRow[]).map((c) => causeView(db, c)) };
    },
  },
  {
    method: 'GET',
    path: '/causes/:id',
    access: 'user',
    summary: 'One cause with what supports it and its reports.',
    answers: { 200: 'the cause', 404: 'no such cause' },
    handle: (ctx) => ok(causeView(ctx.services.db, causeById(ctx.services.db, ctx.params.id))),
  },
  {
    method: 'POST',
    path: '/causes/:id/subscribe',
    access: 'user',
    summary:
      'Donate once, weekly or monthly, and start the payment. Send an Idempotency-Key: a repeat answers the first donation again.',
    accepts:
      'amount, frequency ("one_time" | "weekly" | "monthly"), payWith?, provider?, pointsUsed? (split)',
    answers: {
      201: '{ id, cause, frequency, status ("pending_payment" | "active" | "failed"), amount, pointsUsed, pointsAwarded, payment }',
      403: NOT_A_CUSTOMER,
      404: 'no such cause',
      409: 'the cause is not active',
      422: 'an amount below the minimum or a bad payment choice',
    },
    handle: donate,
  },
  {
    method: 'GET',
    path: '/consumer/cause-subscriptions',
    access: 'user',
    summary: "The customer's donations, newest first.",
    accepts: 'page?, limit?',
    answers: { 200: 'paged list of donations', 403: NOT_A_CUSTOMER },
    handle(ctx) {
      const customer = customerCaller(ctx);
      const { db } = ctx.services;
      const rows = db
        .prepare('SELECT * FROM cause_subscriptions WHERE user_id = ? ORDER BY created_at DESC, id')
        .all(customer.userId) as SubscriptionRow[];
      const views = rows.map((row) => subscriptionView(db, row));
      return page(views, pageRequest(ctx.query, 30));
    },
  },
  {
    method: 'GET',
    path: '/consumer/supported-causes',
    access: 'user',
    summary: 'The causes the customer gives to, with when they started and their total.',
    answers: {
      200: 'array of { id, name, image, firstSupportedAt, myTotal }',
      403: NOT_A_CUSTOMER,
    },
    handle(ctx) {
      const customer = customerCaller(ctx);
      const rows = ctx.services.db
        .prepare(
          `SELECT c.id, c.name, c.image, MIN(s.created_at) AS first, SUM(s.amount) AS total
           FROM cause_subscriptions s JOIN causes c ON c.id = s.cause_id
           WHERE s.user_id = ? AND s.status = 'active' GROUP BY c.id ORDER BY first`,
        )
        .all(customer.userId) as Array<{
        id: string;
        name: string;
        image: string | null;
        first: string;
        total: number;
      }>;
      return ok(
        rows.map((r) => ({
          id: r.id,
          name: r.name,
          image: r.image,
          firstSupportedAt: r.first,
          myTotal: r.total,
        })),
      );
    },
  },
  {
    method: 'POST',
    path: '/causes/:id/report',
    access: 'user',
    summary: 'Report a cause to the platform team.',
    accepts: 'reason (5 to 500 characters)',
    answers: { 201: '{ id }', 404: 'no such cause', 422: 'reason too short or too long' },
    handle(ctx) {
      const auth = ctx.user();
      const { db } = ctx.services;
      const cause = causeById(db, ctx.params.id);
      const body = new BodyReader(ctx.body);
      const reason = body.text('reason', {
        max: 500,
        missing: 'Say why you are reporting this cause.',
        tooLong: 'The reason can have at most 500 characters.',
      });
      if (reason && reason.length < 5) body.fail('Say a little more — at least 5 characters.');
      body.done();
      const id = `cf-${randomUUID()}`;
      db.prepare(
        'INSERT INTO cause_flags (id, cause_id, user_id, reason, created_at) VALUES (?, ?, ?, ?, ?)',
      ).run(id, cause.id, auth.userId, reason, isoNow(ctx.services));
      return created({ id });
    },
  },
];

export const consumerBookingsArea: Area = { name: 'consumer-bookings', routes };

function settleControl<T extends { status: string }>(
  path: string,
  what: string,
  find: (db: Db, id: string) => T | undefined,
  settle: (services: Services, row: T, outcome: Outcome) => void,
  view: (db: Db, row: T) => unknown,
): Route {
  return {
    method: 'POST',
    path,
    access: 'public',
    summary: `Settle the payment of ${what}, as the M-Pesa callback would.`,
    accepts: 'outcome ("paid" | "declined")',
    answers: { 200: 'the record', 404: 'not found', 409: 'not waiting', 422: 'bad outcome' },
    handle(ctx) {
      const outcome = readOutcome(ctx);
      const { services } = ctx;
      const row = find(services.db, ctx.params.id);
      if (!row) throw Problem.notFound(`There is no such ${what}.`);
      if (row.status !== 'pending_payment') {
        throw Problem.conflict(`This ${what} is not waiting for its payment.`);
      }
      settle(services, row, outcome);
      return ok(view(services.db, find(services.db, ctx.params.id)!));
    },
  };
}

export const consumerBookingsControlsArea: Area = {
  name: 'consumer-bookings-controls',
  controls: true,
  routes: [
    settleControl(
      '/_sandbox/event-bookings/:id/settle',
      'ticket booking',
      eventBookingById,
      settleEventBooking,
      eventBookingView,
    ),
    settleControl(
      '/_sandbox/hotel-bookings/:id/settle',
      'stay booking',
      hotelBookingById,
      settleHotelBooking,
      hotelBookingView,
    ),
    settleControl(
      '/_sandbox/cause-subscriptions/:id/settle',
      'donation',
      subscriptionById,
      settleSubscription,
      subscriptionView,
    ),
    {
      method: 'POST',
      path: '/_sandbox/service-bookings/:id/settle',
      access: 'public',
      summary: "Settle a held appointment's deposit: paid confirms it, declined frees the slot.",
      accepts: 'outcome ("paid" | "declined")',
      answers: { 200: 'the booking', 404: 'not found', 409: 'not held', 422: 'bad outcome' },
      handle(ctx) {
        const outcome = readOutcome(ctx);
        const { db } = ctx.services;
        const row = kioskBookingById(db, ctx.params.id);
        if (!row) throw Problem.notFound('There is no such booking.');
        if (row.status !== 'held') throw Problem.conflict('This booking is not held.');
        db.prepare(
          `UPDATE kiosk_bookings SET status = ?, hold_expires_at = NULL, cancel_reason = ? WHERE id = ?`,
        ).run(
          outcome === 'paid' ? 'confirmed' : 'cancelled',
          outcome === 'paid' ? null : 'The deposit was not paid',
          row.id,
        );
        return ok(serviceBookingView(db, kioskBookingById(db, row.id)!));
      },
    },
  ],
};
