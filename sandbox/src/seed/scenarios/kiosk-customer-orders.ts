import type { Db } from '../../db/database';
import { organisations, personas } from '../personas';
import type { SeedScenario } from '../scenario';

// The counter's customer orders in every state it acts on: hand-over PINs on each, a
// prescription to check, a ready delivery a rider has taken, a ready pickup, and partner order
// parcels at the counter for their customers.

const MINUTE = 60_000;

/** What tests and the README refer to. */
export const customerOrderSeed = {
  prescriptionOrder: 'ord-ad-1002',
  readyPickup: 'ord-ad-0995',
  readyPickupPin: '4821',
  riderDelivery: 'ord-ad-0996',
  riderPin: '7364',
  pickupAtCounter: 'hqp-ad-1',
  pickupAtCounterPin: '3190',
};

function iso(ms: number): string {
  return new Date(ms).toISOString();
}

function seedOrders(db: Db, now: number) {
  const org = organisations.aminasDuka.id;
  const cynthia = personas.consumer;
  db.prepare(
    `UPDATE kiosk_orders SET customer_pin = printf('%04d', abs(random()) % 10000),
       rider_pin = printf('%04d', abs(random()) % 10000) WHERE customer_pin IS NULL`,
  ).run();
  db.prepare(
    `UPDATE kiosk_orders SET prescription_status = 'pending', prescription_urls = ?,
       prescription_note = ?, dest_area = 'Mirema', dest_lat = -1.2163, dest_lng = 36.8921,
       commission_percent = 5 WHERE id = ?`,
  ).run(
    JSON.stringify(['https://picsum.photos/seed/tawindo-rx/600/800']),
    'For my mother, the clinic stamp is on the back.',
    customerOrderSeed.prescriptionOrder,
  );
  const insert = db.prepare(
    `INSERT INTO kiosk_orders (id, org_id, consumer_user_id, consumer_name, consumer_phone, status,
       delivery_method, items, total, delivery_address, created_at, dest_area, customer_pin,
       rider_pin, agent_user_id, agent_code, rider_eta_minutes, commission_percent)
     VALUES (?, ?, ?, ?, ?, 'ready', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  );
  insert.run(
    customerOrderSeed.readyPickup,
    org,
    cynthia.userId,
    cynthia.fullName,
    cynthia.phone,
    'pickup',
    JSON.stringify([{ qty: 2, itemName: 'Bread 400g' }]),
    130,
    null,
    iso(now - 50 * MINUTE),
    null,
    customerOrderSeed.readyPickupPin,
    null,
    null,
    null,
    null,
    0,
  );
  insert.run(
    customerOrderSeed.riderDelivery,
    org,
    cynthia.userId,
    cynthia.fullName,
    cynthia.phone,
    'delivery',
    JSON.stringify([{ qty: 1, itemName: 'Gas refill 6kg' }]),
    1260,
    'Kilimani, Argwings Kodhek Rd, Apt 3B',
    iso(now - 70 * MINUTE),
    'Kilimani',
    '1187',
    customerOrderSeed.riderPin,
    personas.groundAgent.userId,
    'AG-204',
    6,
    5,
  );
}

function seedPickups(db: Db, now: number) {
  const insert = db.prepare(
    `INSERT INTO kiosk_hq_pickups (id, org_id, status, customer_name, customer_phone, items, pickup_pin, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
  );
  insert.run(
    customerOrderSeed.pickupAtCounter,
    organisations.aminasDuka.id,
    'at_kiosk',
    personas.consumer.fullName,
    personas.consumer.phone,
    JSON.stringify([{ qty: 1, name: 'Solar lamp' }]),
    customerOrderSeed.pickupAtCounterPin,
    iso(now - 3 * 60 * MINUTE),
  );
  insert.run(
    'hqp-ad-2',
    organisations.aminasDuka.id,
    'in_transit',
    'Peter Kamau',
    '+254733111222',
    JSON.stringify([{ qty: 2, name: 'Kitenge dress' }]),
    '6402',
    iso(now - 30 * MINUTE),
  );
}

export const kioskCustomerOrdersScenario: SeedScenario = {
  name: 'kiosk-customer-orders',
  description:
    "Amina's customer orders with hand-over PINs: a prescription to check, a ready pickup, a ready delivery a rider has taken; partner order parcels at and on their way to her counter.",
  seed({ db, now }) {
    seedOrders(db, now);
    seedPickups(db, now);
  },
};
