import { bookLongHaulParcel, onParcelDelivered } from './long-haul';
import { randomInt, randomUUID } from 'node:crypto';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { ok, type Area, type Route, type RouteContext } from '../http/router';
import { BodyReader, normalisePhone } from '../http/validate';
import type { Services } from '../services';
import { refundDeclinedOrder } from './consumer-checkout';
import { NOT_A_COUNTER, kioskCaller, round2, type KioskCaller } from './kiosk-access';
import {
  addPoints,
  isoNow,
  moveWallet,
  sendCustomerCode,
  spendCustomerCode,
  type OutletCaller,
} from './outlet-access';

// The counter's side of customer orders (accept, decline, ready, the hand-over and completion
// PINs, prescription checks), partner order parcels collected at the counter, point
// redemption requests, and rewards campaigns granted to a phone number.

/** Wrong PINs an order or parcel takes before it is locked for the platform to look at. */
export const MAX_PIN_FAILURES = 5;
const NO_SUCH_ORDER = 'There is no such order.';
const WRONG_RIDER_PIN = 'That PIN is not right. Ask the rider to read it again.';
const WRONG_CUSTOMER_PIN = 'That PIN is not right. Ask the customer to read it again.';
const PIN_LOCKED =
  'Too many wrong PINs for this order. Ask the customer to contact Tawindo support.';

export interface CustomerOrderRow {
  id: string;
  org_id: string;
  consumer_name: string;
  consumer_phone: string;
  status: string;
  delivery_method: string;
  items: string;
  total: number;
  delivery_address: string | null;
  created_at: string;
  dest_area: string | null;
  dest_lat: number | null;
  dest_lng: number | null;
  customer_pin: string | null;
  rider_pin: string | null;
  pin_failures: number;
  agent_user_id: string | null;
  agent_code: string | null;
  rider_eta_minutes: number | null;
  prepaid: number;
  commission_percent: number;
  prescription_status: string | null;
  prescription_urls: string;
  prescription_note: string | null;
  prescription_rejection_reason: string | null;
  reviewer_name?: string | null;
  agent_name?: string | null;
}

export const CUSTOMER_ORDER_SELECT = `SELECT k.*, r.full_name AS reviewer_name, a.full_name AS agent_name
  FROM kiosk_orders k LEFT JOIN users r ON r.id = k.prescription_reviewed_by
  LEFT JOIN users a ON a.id = k.agent_user_id`;

/** What the counter receives and what the customer paid, for a prepaid order. */
function settlementOf(row: CustomerOrderRow) {
  if (row.prepaid !== 1) return null;
  const percent = row.commission_percent;
  // The customer paid the counter's prices plus the platform's markup on top.
  const net = round2(row.total / (1 + percent / 100));
  return {
    prepaid: true,
    net,
    goods: row.total,
    commission: round2(row.total - net),
    commissionPercent: percent,
  };
}

export function customerOrderView(row: CustomerOrderRow) {
  return {
    id: row.id,
    status: row.status,
    deliveryMethod: row.delivery_method,
    consumer: { fullName: row.consumer_name, phone: row.consumer_phone },
    items: JSON.parse(row.items) as unknown[],
    total: row.total,
    deliveryAddress: row.delivery_address,
    destNeighborhood: row.dest_area ? { name: row.dest_area } : null,
    destLat: row.dest_lat,
    destLng: row.dest_lng,
    agent: row.agent_user_id
      ? { code: row.agent_code, user: { fullName: row.agent_name ?? null } }
      : null,
    riderEtaMinutes: row.rider_eta_minutes,
    settlement: settlementOf(row),
    prescriptionStatus: row.prescription_status,
    prescriptionUrls: JSON.parse(row.prescription_urls) as string[],
    prescriptionNote: row.prescription_note,
    prescriptionReviewedBy: row.reviewer_name ? { fullName: row.reviewer_name } : null,
    prescriptionRejectionReason: row.prescription_rejection_reason,
    createdAt: row.created_at,
  };
}

export const CUSTOMER_ORDER_SHAPE =
  '{ id, status, deliveryMethod, consumer { fullName, phone }, items [{ qty, itemName }], total, deliveryAddress, destNeighborhood { name } | null, destLat, destLng, agent { code, user { fullName } } | null, riderEtaMinutes, settlement { prepaid, net, goods, commission, commissionPercent } | null, prescriptionStatus, prescriptionUrls, prescriptionNote, prescriptionReviewedBy { fullName } | null, prescriptionRejectionReason, createdAt }';

function pin4(): string {
  return String(randomInt(0, 10_000)).padStart(4, '0');
}

function orderOf(db: Db, caller: KioskCaller, id: string): CustomerOrderRow {
  const row = db
    .prepare(`${CUSTOMER_ORDER_SELECT} WHERE k.id = ? AND k.org_id = ?`)
    .get(id, caller.orgId) as CustomerOrderRow | undefined;
  if (!row) throw Problem.notFound(NO_SUCH_ORDER);
  return row;
}

function reloadOrder(db: Db, id: string) {
  return customerOrderView(
    db.prepare(`${CUSTOMER_ORDER_SELECT} WHERE k.id = ?`).get(id) as CustomerOrderRow,
  );
}

/** Completes an order; a prepaid order's net is credited to the counter's wallet. */
function completeOrder(services: Services, row: CustomerOrderRow): void {
  services.db
    .prepare("UPDATE kiosk_orders SET status = 'completed', pin_failures = 0 WHERE id = ?")
    .run(row.id);
  const settlement = settlementOf(row);
  if (settlement && settlement.net > 0) {
    moveWallet(services, {
      ownerId: row.org_id,
      type: 'order_settlement',
      direction: 'credit',
      amount: settlement.net,
    });
  }
}

/**
 * A long-haul order's parcel reached the shopper: the order is complete. Only a ready order
 * completes, so a repeated delivery of the parcel changes nothing; other parcels are no order's.
 */
function completeLongHaulOrder(services: Services, parcelId: string): void {
  const row = services.db
    .prepare(
      `${CUSTOMER_ORDER_SELECT} JOIN consumer_orders c ON c.id = k.id
       WHERE c.delivery_parcel_id = ? AND c.long_haul = 1 AND k.status = 'ready'`,
    )
    .get(parcelId) as CustomerOrderRow | undefined;
  if (row) completeOrder(services, row);
}
onParcelDelivered(completeLongHaulOrder);

function expectStatus(row: CustomerOrderRow, status: string, message: string): void {
  if (row.status !== status) throw Problem.conflict(message);
}

/** Checks a hand-over PIN; wrong ones count, and enough of them lock the order. */
function checkPin(
  services: Services,
  table: 'kiosk_orders' | 'kiosk_hq_pickups',
  row: { id: string; pin_failures: number },
  expected: string | null,
  given: unknown,
  wrong: string,
): void {
  if (row.pin_failures >= MAX_PIN_FAILURES) throw Problem.conflict(PIN_LOCKED);
  if (typeof given !== 'string' || !/^\d{4}$/.test(given)) {
    throw Problem.validation(['Enter the 4-digit PIN.']);
  }
  if (expected === null || given !== expected) {
    services.db
      .prepare(`UPDATE ${table} SET pin_failures = pin_failures + 1 WHERE id = ?`)
      .run(row.id);
    throw Problem.validation([wrong]);
  }
}

function asOutlet(caller: KioskCaller): OutletCaller {
  return {
    userId: caller.userId,
    orgId: caller.orgId,
    orgName: caller.orgName,
    partnerId: '',
    partnerName: '',
  };
}

interface PickupRow {
  id: string;
  status: string;
  customer_name: string | null;
  customer_phone: string;
  items: string;
  pickup_pin: string;
  pin_failures: number;
}

function pickupView(row: PickupRow) {
  return {
    id: row.id,
    status: row.status,
    customer: { fullName: row.customer_name, phone: row.customer_phone },
    items: (JSON.parse(row.items) as Array<{ qty: number; name: string }>).map((i) => ({
      qty: i.qty,
      inventory: { name: i.name },
    })),
  };
}

interface BeneficiaryRow {
  id: string;
  reward_id: string;
  phone: string;
  name: string | null;
  title: string;
  frequency: string;
  benefit_points: number;
  benefit_product: string | null;
  benefit_product_qty: number;
  user_id: string | null;
  last_at: string | null;
}

const PERIOD_MS: Record<string, number> = {
  daily: 24 * 60 * 60 * 1000,
  weekly: 7 * 24 * 60 * 60 * 1000,
  monthly: 30 * 24 * 60 * 60 * 1000,
};

const RESTRICTION: Record<string, string> = {
  one_time: 'Once only',
  daily: 'Once a day',
  weekly: 'Once a week',
  monthly: 'Once a month',
};

function claimable(services: Services, phone: string): BeneficiaryRow[] {
  const rows = services.db
    .prepare(
      `SELECT b.id, b.reward_id, b.phone, b.name, r.title, r.frequency, r.benefit_points,
              r.benefit_product, r.benefit_product_qty, u.id AS user_id,
              (SELECT MAX(x.at) FROM partner_reward_redemptions x WHERE x.beneficiary_id = b.id) AS last_at
       FROM partner_reward_beneficiaries b JOIN partner_rewards r ON r.id = b.reward_id
       LEFT JOIN users u ON u.phone = b.phone
       WHERE b.phone = ? AND r.status = 'active' ORDER BY r.position, r.title`,
    )
    .all(phone) as BeneficiaryRow[];
  const now = services.now();
  return rows.filter((row) => {
    if (!row.last_at) return true;
    const period = PERIOD_MS[row.frequency];
    return period !== undefined && now - Date.parse(row.last_at) >= period;
  });
}

function phoneQuery(ctx: RouteContext): string {
  const phone = normalisePhone(ctx.query.get('phone') ?? '');
  if (phone.replace(/\D/g, '').length < 9) {
    throw Problem.validation(['Enter the customer’s phone number.']);
  }
  return phone;
}

const ACTION_ANSWERS = {
  200: CUSTOMER_ORDER_SHAPE,
  403: NOT_A_COUNTER,
  404: NO_SUCH_ORDER,
  409: 'the order is not in the state the action needs',
};

const routes: Route[] = [
  {
    method: 'POST',
    path: '/kiosk/orders/:id/accept',
    access: 'user',
    summary:
      'Accept a pending order. An order that carries a prescription is refused until the counter has confirmed it.',
    answers: { ...ACTION_ANSWERS, 422: 'the prescription is not confirmed' },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const row = orderOf(db, caller, ctx.params.id);
      expectStatus(row, 'pending', 'Only a pending order can be accepted.');
      if (row.prescription_status !== null && row.prescription_status !== 'confirmed') {
        throw Problem.validation(['Confirm the prescription before accepting this order.']);
      }
      db.prepare(
        `UPDATE kiosk_orders SET status = 'processing', customer_pin = COALESCE(customer_pin, ?),
           rider_pin = COALESCE(rider_pin, ?) WHERE id = ?`,
      ).run(pin4(), pin4(), row.id);
      return ok(reloadOrder(db, row.id));
    },
  },
  {
    method: 'POST',
    path: '/kiosk/orders/:id/decline',
    access: 'user',
    summary:
      'Decline a pending order; a prepaid order from the consumer app is refunded to the customer’s wallet, points and stock go back.',
    accepts: 'reason?',
    answers: ACTION_ANSWERS,
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const row = orderOf(db, caller, ctx.params.id);
      expectStatus(row, 'pending', 'Only a pending order can be declined.');
      const reason = new BodyReader(ctx.body).optionalText(
        'reason',
        200,
        'The reason is too long.',
      );
      db.transaction(() => {
        db.prepare(
          "UPDATE kiosk_orders SET status = 'declined', decline_reason = ? WHERE id = ?",
        ).run(reason ?? 'Unavailable', row.id);
        // A prepaid order from the consumer app goes back to the customer in full.
        refundDeclinedOrder(ctx.services, row.id);
      })();
      return ok(reloadOrder(db, row.id));
    },
  },
  {
    method: 'POST',
    path: '/kiosk/orders/:id/ready',
    access: 'user',
    summary: 'Mark an order being prepared as ready; a delivery is offered to riders.',
    answers: ACTION_ANSWERS,
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const row = orderOf(db, caller, ctx.params.id);
      expectStatus(row, 'processing', 'Only an order being prepared can be marked ready.');
      db.transaction(() => {
        db.prepare("UPDATE kiosk_orders SET status = 'ready' WHERE id = ?").run(row.id);
        // A long-haul order leaves as a parcel through the network, not with a local rider.
        bookLongHaulParcel(db, row.id, ctx.services.now());
      })();
      return ok(reloadOrder(db, row.id));
    },
  },
  {
    method: 'POST',
    path: '/kiosk/orders/:id/handover',
    access: 'user',
    summary: "Hand a ready delivery to its rider, confirmed with the rider's pickup PIN.",
    accepts: 'pin (4 digits)',
    answers: { ...ACTION_ANSWERS, 422: 'a wrong PIN' },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { services } = ctx;
      const row = orderOf(services.db, caller, ctx.params.id);
      expectStatus(row, 'ready', 'Only a ready order can be handed over.');
      if (row.delivery_method !== 'delivery' || !row.agent_user_id) {
        throw Problem.conflict('No rider has taken this order.');
      }
      const pin = new BodyReader(ctx.body).raw('pin');
      checkPin(services, 'kiosk_orders', row, row.rider_pin, pin, WRONG_RIDER_PIN);
      services.db
        .prepare("UPDATE kiosk_orders SET status = 'dispatched', pin_failures = 0 WHERE id = ?")
        .run(row.id);
      return ok(reloadOrder(services.db, row.id));
    },
  },
  {
    method: 'POST',
    path: '/kiosk/orders/:id/complete',
    access: 'user',
    summary:
      "Complete a ready pickup (or a delivery the counter takes itself) with the customer's PIN; a prepaid order's net is credited to the counter's wallet.",
    accepts: 'pin (4 digits)',
    answers: { ...ACTION_ANSWERS, 422: 'a wrong PIN' },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { services } = ctx;
      const { db } = services;
      const row = orderOf(db, caller, ctx.params.id);
      expectStatus(row, 'ready', 'Only a ready order can be completed at the counter.');
      if (row.agent_user_id) {
        throw Problem.conflict('A rider has this run; hand it over with the rider’s PIN.');
      }
      const pin = new BodyReader(ctx.body).raw('pin');
      checkPin(services, 'kiosk_orders', row, row.customer_pin, pin, WRONG_CUSTOMER_PIN);
      db.transaction(() => completeOrder(services, row))();
      return ok(reloadOrder(db, row.id));
    },
  },
  {
    method: 'POST',
    path: '/kiosk/orders/:id/prescription',
    access: 'user',
    summary: "Record the counter's decision on an order's prescription, against the caller's name.",
    accepts: 'decision ("confirm" | "reject"), reason (3 or more characters, for a refusal)',
    answers: {
      ...ACTION_ANSWERS,
      409: 'no prescription waiting to be checked',
      422: 'an unknown decision or a refusal without a reason',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const row = orderOf(db, caller, ctx.params.id);
      if (
        row.prescription_status === null ||
        row.prescription_status === 'confirmed' ||
        row.prescription_status === 'rejected' ||
        row.status !== 'pending'
      ) {
        throw Problem.conflict('This order has no prescription waiting to be checked.');
      }
      const body = new BodyReader(ctx.body);
      const decision = body.raw('decision');
      if (decision !== 'confirm' && decision !== 'reject') {
        body.fail('decision must be "confirm" or "reject".');
      }
      const reason = body.optionalText('reason', 300, 'The reason is too long.');
      if (decision === 'reject' && (reason ?? '').length < 3) {
        body.fail('Say why the prescription is refused.');
      }
      body.done();
      db.prepare(
        `UPDATE kiosk_orders SET prescription_status = ?, prescription_reviewed_by = ?,
           prescription_rejection_reason = ? WHERE id = ?`,
      ).run(
        decision === 'confirm' ? 'confirmed' : 'rejected',
        caller.userId,
        decision === 'reject' ? reason : null,
        row.id,
      );
      return ok(reloadOrder(db, row.id));
    },
  },
  {
    method: 'GET',
    path: '/kiosk/hq-pickups',
    access: 'user',
    summary:
      'Partner order parcels on their way to, or waiting at, the counter for their customers.',
    answers: {
      200: 'array of { id, status ("in_transit" | "at_kiosk"), customer { fullName, phone }, items [{ qty, inventory { name } }] }',
      403: NOT_A_COUNTER,
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const rows = ctx.services.db
        .prepare(
          "SELECT * FROM kiosk_hq_pickups WHERE org_id = ? AND status != 'collected' ORDER BY created_at DESC, id",
        )
        .all(caller.orgId) as PickupRow[];
      return ok(rows.map(pickupView));
    },
  },
  {
    method: 'POST',
    path: '/kiosk/hq-pickups/:id/handover',
    access: 'user',
    summary:
      "Hand a partner order parcel at the counter to its customer, confirmed with the customer's collection PIN.",
    accepts: 'pin (4 digits)',
    answers: {
      200: 'the parcel, collected',
      403: NOT_A_COUNTER,
      404: 'no such parcel',
      409: 'not at the counter yet, or locked after wrong PINs',
      422: 'a wrong PIN',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { services } = ctx;
      const { db } = services;
      const row = db
        .prepare('SELECT * FROM kiosk_hq_pickups WHERE id = ? AND org_id = ?')
        .get(ctx.params.id, caller.orgId) as PickupRow | undefined;
      if (!row) throw Problem.notFound('There is no such parcel.');
      if (row.status !== 'at_kiosk') throw Problem.conflict('This parcel is not at the counter.');
      const pin = new BodyReader(ctx.body).raw('pin');
      checkPin(services, 'kiosk_hq_pickups', row, row.pickup_pin, pin, WRONG_CUSTOMER_PIN);
      db.prepare(
        "UPDATE kiosk_hq_pickups SET status = 'collected', collected_at = ? WHERE id = ?",
      ).run(isoNow(services), row.id);
      return ok(pickupView({ ...row, status: 'collected' }));
    },
  },
  {
    method: 'POST',
    path: '/kiosk/redemptions/:id/approve',
    access: 'user',
    summary:
      'Approve a pending point redemption (handing over a catalogue gift); the counter is reimbursed its KES value.',
    answers: {
      200: '{ id, status }',
      403: NOT_A_COUNTER,
      404: 'no such request',
      409: 'already answered',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { services } = ctx;
      const { db } = services;
      const row = db
        .prepare('SELECT * FROM kiosk_redemption_requests WHERE id = ? AND org_id = ?')
        .get(ctx.params.id, caller.orgId) as
        { id: string; status: string; kes_value: number } | undefined;
      if (!row) throw Problem.notFound('There is no such redemption request.');
      if (row.status !== 'pending') throw Problem.conflict('This request was already answered.');
      db.transaction(() => {
        db.prepare("UPDATE kiosk_redemption_requests SET status = 'approved' WHERE id = ?").run(
          row.id,
        );
        if (row.kes_value > 0) {
          moveWallet(services, {
            ownerId: caller.orgId,
            type: 'redemption_reimbursement',
            direction: 'credit',
            amount: row.kes_value,
          });
        }
      })();
      return ok({ id: row.id, status: 'approved' });
    },
  },
  {
    method: 'POST',
    path: '/kiosk/redemptions/:id/decline',
    access: 'user',
    summary: 'Decline a pending point redemption; the customer keeps the points.',
    accepts: 'reason?',
    answers: {
      200: '{ id, status }',
      403: NOT_A_COUNTER,
      404: 'no such request',
      409: 'already answered',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { db } = ctx.services;
      const row = db
        .prepare('SELECT id, status FROM kiosk_redemption_requests WHERE id = ? AND org_id = ?')
        .get(ctx.params.id, caller.orgId) as { id: string; status: string } | undefined;
      if (!row) throw Problem.notFound('There is no such redemption request.');
      if (row.status !== 'pending') throw Problem.conflict('This request was already answered.');
      db.prepare("UPDATE kiosk_redemption_requests SET status = 'declined' WHERE id = ?").run(
        row.id,
      );
      return ok({ id: row.id, status: 'declined' });
    },
  },
  {
    method: 'GET',
    path: '/kiosk/awards/search',
    access: 'user',
    summary:
      'Rewards campaigns granted to a phone number that can be claimed now, also for people without an account.',
    accepts: 'phone (query)',
    answers: {
      200: 'array of { beneficiaryId, rewardId, title, name, phone, hasAccount, benefitPoints, benefitProduct, benefitProductQty, restrictionNote }',
      403: NOT_A_COUNTER,
      422: 'no phone number',
    },
    handle(ctx) {
      kioskCaller(ctx);
      return ok(
        claimable(ctx.services, phoneQuery(ctx)).map((b) => ({
          beneficiaryId: b.id,
          rewardId: b.reward_id,
          title: b.title,
          name: b.name,
          phone: b.phone,
          hasAccount: b.user_id !== null,
          benefitPoints: b.benefit_points,
          benefitProduct: b.benefit_product,
          benefitProductQty: b.benefit_product_qty,
          restrictionNote: RESTRICTION[b.frequency] ?? null,
        })),
      );
    },
  },
  {
    method: 'POST',
    path: '/kiosk/awards/otp',
    access: 'user',
    summary: 'Text the customer a one-time code that confirms they are receiving a reward here.',
    accepts: 'phone',
    answers: { 200: '{ sent: true }', 403: NOT_A_COUNTER, 422: 'a bad phone, nothing to claim' },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const body = new BodyReader(ctx.body);
      const phone = body.phone('phone');
      body.done();
      if (claimable(ctx.services, phone).length === 0) {
        throw Problem.validation(['No claimable rewards for that number.']);
      }
      sendCustomerCode(ctx.services, asOutlet(caller), phone, 'reward', null);
      return ok({ sent: true });
    },
  },
  {
    method: 'POST',
    path: '/kiosk/awards/confirm',
    access: 'user',
    summary:
      "Give a reward with the customer's one-time code: points to an account, or the product to hand over.",
    accepts: 'phone, rewardId, code',
    answers: {
      200: '{ productQty, product, pointsAwarded, note }',
      403: NOT_A_COUNTER,
      422: 'a wrong or expired code, a reward that cannot be claimed now',
    },
    handle(ctx) {
      const caller = kioskCaller(ctx);
      const { services } = ctx;
      const { db } = services;
      const body = new BodyReader(ctx.body);
      const phone = body.phone('phone');
      const rewardId = body.text('rewardId', { missing: 'Choose the reward.' });
      const code = body.text('code', { missing: 'Enter the code the customer received.' });
      body.done();
      const reward = claimable(services, phone).find((b) => b.reward_id === rewardId);
      if (!reward) throw Problem.validation(['This reward cannot be claimed now.']);
      spendCustomerCode(services, asOutlet(caller), phone, 'reward', null, code);
      const points = reward.user_id ? reward.benefit_points : 0;
      db.transaction(() => {
        db.prepare(
          `INSERT INTO partner_reward_redemptions (id, beneficiary_id, org_id, where_text, product_qty, points_awarded, outlet_credit, at)
           VALUES (?, ?, ?, ?, ?, ?, 0, ?)`,
        ).run(
          `prr-${randomUUID()}`,
          reward.id,
          caller.orgId,
          caller.orgName,
          reward.benefit_product_qty,
          points,
          isoNow(services),
        );
        if (points > 0 && reward.user_id) {
          addPoints(services, {
            userId: reward.user_id,
            delta: points,
            kind: 'partner_reward',
            orgId: caller.orgId,
            referenceId: reward.id,
          });
        }
      })();
      return ok({
        productQty: reward.benefit_product_qty,
        product: reward.benefit_product,
        pointsAwarded: points,
        note:
          reward.benefit_points > 0 && !reward.user_id
            ? 'Points wait for this number: they are credited when the customer opens a Tawindo account.'
            : null,
      });
    },
  },
];

const controls: Route[] = [
  {
    method: 'GET',
    path: '/_sandbox/kiosk-orders/:id/pins',
    access: 'public',
    summary: "A customer order's hand-over PINs, as the customer's and the rider's apps show them.",
    answers: { 200: '{ customerPin, riderPin }', 404: NO_SUCH_ORDER },
    handle(ctx) {
      const row = ctx.services.db
        .prepare('SELECT customer_pin, rider_pin FROM kiosk_orders WHERE id = ?')
        .get(ctx.params.id) as
        { customer_pin: string | null; rider_pin: string | null } | undefined;
      if (!row) throw Problem.notFound(NO_SUCH_ORDER);
      return ok({ customerPin: row.customer_pin, riderPin: row.rider_pin });
    },
  },
  {
    method: 'POST',
    path: '/_sandbox/kiosk-orders/:id/rider',
    access: 'public',
    summary: 'A rider takes a ready delivery run (as the agent app would).',
    accepts: 'agentUserId?, code?, etaMinutes?',
    answers: { 200: '{ id, agentCode }', 404: NO_SUCH_ORDER, 409: 'not a ready delivery' },
    handle(ctx) {
      const { db } = ctx.services;
      const row = db
        .prepare('SELECT id, status, delivery_method FROM kiosk_orders WHERE id = ?')
        .get(ctx.params.id) as { id: string; status: string; delivery_method: string } | undefined;
      if (!row) throw Problem.notFound(NO_SUCH_ORDER);
      if (row.status !== 'ready' || row.delivery_method !== 'delivery') {
        throw Problem.conflict('Only a ready delivery can be taken by a rider.');
      }
      const body = new BodyReader(ctx.body);
      const agentUserId = (body.raw('agentUserId') as string | undefined) ?? 'user-david';
      const code = (body.raw('code') as string | undefined) ?? 'AG-204';
      const eta = body.raw('etaMinutes');
      db.prepare(
        'UPDATE kiosk_orders SET agent_user_id = ?, agent_code = ?, rider_eta_minutes = ?, rider_pin = COALESCE(rider_pin, ?) WHERE id = ?',
      ).run(agentUserId, code, typeof eta === 'number' ? eta : null, pin4(), row.id);
      return ok({ id: row.id, agentCode: code });
    },
  },
];

export const kioskCustomerOrdersArea: Area = { name: 'kiosk-customer-orders', routes };
export const kioskCustomerOrdersControlsArea: Area = {
  name: 'kiosk-customer-orders-controls',
  controls: true,
  routes: controls,
};
