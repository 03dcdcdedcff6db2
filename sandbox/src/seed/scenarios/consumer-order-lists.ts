import type { Db } from '../../db/database';
import { bookLongHaulParcel } from '../../routes/long-haul';
import { organisations, personas } from '../personas';
import type { SeedScenario } from '../scenario';

// Cynthia's side of the outlet orders the counters already hold (paid, same ids), a long-haul
// order travelling through the parcel network, and two warehouse orders: one being prepared,
// one with a rider.

const HOUR = 60 * 60 * 1000;

export const consumerOrderLists = {
  preparing: 'hqo-cyn-1',
  withRider: 'hqo-cyn-2',
  /** Mandazi from Karen, too far for its riders: its parcel waits at the Westlands hub. */
  longHaul: 'ord-kb-0421',
  longHaulParcel: 'TW-LHL601',
} as const;

/** The bakery's counter has the order ready, so its parcel is booked; the outlet-order mirror
 * below picks the counter's record up like any other. */
function seedLongHaulCounterOrder(db: Db, now: number) {
  const cynthia = personas.consumer;
  db.prepare(
    `INSERT INTO kiosk_orders (id, org_id, consumer_user_id, consumer_name, consumer_phone, status,
       delivery_method, items, total, delivery_address, created_at, dest_area)
     VALUES (?, 'org-karen-bakery', ?, ?, ?, 'ready', 'delivery', ?, 720, ?, ?, 'Westlands')`,
  ).run(
    consumerOrderLists.longHaul,
    cynthia.userId,
    cynthia.fullName,
    cynthia.phone,
    JSON.stringify([{ qty: 3, itemName: 'Mandazi dozen' }]),
    'Westlands Square, 3rd floor reception',
    new Date(now - 5 * HOUR).toISOString(),
  );
}

function seedLongHaulParcel(db: Db, now: number) {
  db.prepare(
    `UPDATE consumer_orders SET long_haul = 1, delivery_fee = 650, total = total + 650,
       dest_neighborhood_id = 'nb-westlands' WHERE id = ?`,
  ).run(consumerOrderLists.longHaul);
  bookLongHaulParcel(db, consumerOrderLists.longHaul, now - 3 * HOUR);
  // It has since reached the Westlands hub, which can send it out with a rider for the last mile.
  const { delivery_parcel_id: parcelId } = db
    .prepare('SELECT delivery_parcel_id FROM consumer_orders WHERE id = ?')
    .get(consumerOrderLists.longHaul) as { delivery_parcel_id: string };
  db.prepare(
    "UPDATE parcels SET tracking_code = ?, status = 'awaiting_dispatch', node_id = ? WHERE id = ?",
  ).run(consumerOrderLists.longHaulParcel, organisations.westlandsHub.id, parcelId);
  db.prepare(
    'INSERT INTO parcel_handovers (parcel_id, label, area, town, at) VALUES (?, ?, ?, ?, ?)',
  ).run(parcelId, 'Checked in at Westlands Parcel Hub', 'Westlands', 'Nairobi', now - HOUR);
}

function seedOutletOrders(db: Db) {
  const rows = db
    .prepare(
      'SELECT id, org_id, status, delivery_method, items, total, delivery_address, created_at FROM kiosk_orders WHERE consumer_user_id = ?',
    )
    .all(personas.consumer.userId) as Array<{
    id: string;
    org_id: string;
    delivery_method: string;
    items: string;
    total: number;
    delivery_address: string | null;
    created_at: string;
  }>;
  const insert = db.prepare(
    `INSERT INTO consumer_orders (id, code, user_id, kind, org_id, status, items, items_total, total,
       delivery_method, delivery_address, created_at)
     VALUES (?, ?, ?, 'kiosk', ?, 'paid', ?, ?, ?, ?, ?, ?)`,
  );
  for (const row of rows) {
    const lines = JSON.parse(row.items) as Array<{ qty: number; itemName: string }>;
    const units = lines.reduce((n, l) => n + l.qty, 0) || 1;
    const items = lines.map((l, i) => ({
      id: `${row.id}-${i}`,
      name: l.itemName,
      qty: l.qty,
      unitPrice: Math.round(row.total / units),
      source: 'local',
    }));
    insert.run(
      row.id,
      `TW-${row.id.replace(/^ord-/, '').toUpperCase()}`,
      personas.consumer.userId,
      row.org_id,
      JSON.stringify(items),
      row.total,
      row.total,
      row.delivery_method,
      row.delivery_address,
      Date.parse(row.created_at),
    );
  }
}

function seedWarehouseOrders(db: Db, now: number) {
  const insert = db.prepare(
    `INSERT INTO consumer_orders (id, code, user_id, kind, org_id, status, items, items_total,
       delivery_fee, transaction_fee, total, delivery_method, dest_neighborhood_id, delivery_address,
       dest_lat, dest_lng, hq_progress, created_at, collection_pin)
     VALUES (?, ?, ?, 'hq', ?, 'paid', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  );
  const flour = {
    id: 'hq-1',
    name: 'Jogoo Maize Flour 2kg',
    qty: 2,
    unitPrice: 210,
    source: 'catalogue',
  };
  const kettle = {
    id: 'hq-2',
    name: 'Electric kettle 1.7L',
    qty: 1,
    unitPrice: 2400,
    source: 'catalogue',
  };
  insert.run(
    consumerOrderLists.preparing,
    'HQ-7Q2K',
    personas.consumer.userId,
    null,
    JSON.stringify([flour]),
    420,
    150,
    6,
    576,
    'delivery',
    'nb-kilimani',
    'Argwings Kodhek Rd, Apt 4B',
    -1.2905,
    36.7849,
    null,
    now - 2 * HOUR,
    '4821',
  );
  insert.run(
    consumerOrderLists.withRider,
    'HQ-3M8D',
    personas.consumer.userId,
    organisations.aminasDuka.id,
    JSON.stringify([kettle]),
    2400,
    0,
    36,
    2436,
    'pickup',
    null,
    null,
    null,
    null,
    'dispatched',
    now - 26 * HOUR,
    '7306',
  );
  // David carries the kettle to the outlet.
  db.prepare('UPDATE consumer_orders SET agent_user_id = ? WHERE id = ?').run(
    personas.groundAgent.userId,
    consumerOrderLists.withRider,
  );
}

export const consumerOrderListsScenario: SeedScenario = {
  name: 'consumer-order-lists',
  description:
    "Cynthia's outlet orders at the counters, a long-haul one travelling as a parcel, and two warehouse orders on their way.",
  seed({ db, now }) {
    seedLongHaulCounterOrder(db, now);
    seedOutletOrders(db);
    seedLongHaulParcel(db, now);
    seedWarehouseOrders(db, now);
  },
};
