import { organisations, personas } from '../personas';
import type { SeedScenario } from '../scenario';
import { agentCodeOf } from '../../routes/agent-access';
import { hubParcels } from './parcel-hubs';
import { seededParcels } from './parcels';

const HOUR = 60 * 60 * 1000;
const DAY = 24 * HOUR;

/** Ids and PINs the README and the tests refer to. */
export const agentJobs = {
  shopRunOffered: 'shr-amina-offer',
  shopRunReady: 'shr-hassan-ready',
  shopRunReadyPin: '5521',
  shopRunDeliveryPin: '6402',
  hqOffered: 'hqd-to-customer',
  hqTaken: 'hqd-to-retailer',
  hqCustomerPin: '8817',
  supplierPin: '3390',
  agreementVersion: '2026-11',
} as const;

const AGREEMENT_SECTIONS = [
  {
    title: 'Carrying other people’s goods',
    items: [
      'Collect only against the PIN the sender, outlet or supplier gives you.',
      'Hand over only against the recipient’s PIN, and check ID when the app asks.',
      'Never open a parcel or leave it unattended.',
    ],
  },
  {
    title: 'Your position',
    items: [
      'While you are on duty the app shares your position with Tawindo and with the customers whose goods you carry.',
      'Going off duty stops it.',
    ],
  },
  {
    title: 'Pay',
    items: ['Each finished job is paid into your Tawindo wallet; cash out at any time.'],
  },
];

export const agentDutyScenario: SeedScenario = {
  name: 'agent-duty',
  description:
    'David (field agent) delivers, off duty until he goes on: a profile with a motorbike and a 25 kg trip limit, the agent agreement (accepted), his ID due in two days, an outlet run and a partner delivery offered, and one of each taken.',
  seed({ db, now }) {
    const david = personas.groundAgent;
    db.prepare(
      `INSERT INTO agent_profiles (user_id, code, status, functions, is_on_duty, region_name, rating, max_weight_kg,
         vehicle_type_name, vehicle_description, vehicle_registration, vehicle_silhouette, id_due_at)
       VALUES (?, ?, 'active', '["delivery"]', 0, 'Nairobi West', 4.7, 25, 'Motorbike', 'Red TVS Star', 'KMFA 123B', '🏍️', ?)`,
    ).run(david.userId, agentCodeOf(david.referralCode), now + 2 * DAY);
    // The parcel waiting for its agent has a GPS pin at the sender's gate.
    db.prepare('UPDATE parcels SET origin_lat = ?, origin_lng = ? WHERE tracking_code = ?').run(
      -1.2925,
      36.7871,
      seededParcels.awaitingPickup,
    );

    // The parcels David carries to Westlands are his accepted pickup legs, now hub drop-offs.
    for (const incoming of hubParcels.incoming) {
      db.prepare(
        `INSERT INTO parcel_legs (id, parcel_id, agent_id, type, status, node_id, created_at)
         SELECT ?, id, ?, 'pickup', 'accepted', NULL, ? FROM parcels WHERE tracking_code = ?`,
      ).run(`leg-${incoming.code}`, david.userId, now - 2 * HOUR, incoming.code);
    }

    const version = db.prepare(
      'INSERT INTO agent_agreement_versions (version, summary, sections, published_at) VALUES (?, ?, ?, ?)',
    );
    version.run(
      '2026-03',
      'How you carry goods for Tawindo customers.',
      JSON.stringify(AGREEMENT_SECTIONS.slice(0, 1)),
      now - 200 * DAY,
    );
    version.run(
      agentJobs.agreementVersion,
      'How you carry goods for Tawindo customers, share your position on duty and get paid.',
      JSON.stringify(AGREEMENT_SECTIONS),
      now - 20 * DAY,
    );
    db.prepare(
      'INSERT INTO agent_agreement_acceptances (user_id, version, accepted_at) VALUES (?, ?, ?)',
    ).run(david.userId, agentJobs.agreementVersion, now - 19 * DAY);

    const run = db.prepare(
      `INSERT INTO agent_shop_runs (id, kiosk_org_id, status, earning, items, consumer_name, consumer_phone,
         dest_neighborhood_id, delivery_address, dest_lat, dest_lng, agent_user_id, pickup_pin, delivery_pin, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    run.run(
      agentJobs.shopRunOffered,
      organisations.aminasDuka.id,
      'open',
      120,
      JSON.stringify([
        { qty: 2, itemName: 'Milk 500ml' },
        { qty: 1, itemName: 'Bread 400g' },
      ]),
      'Peter Kamau',
      '+254711000111',
      'nb-kilimani',
      'Rose Avenue, gate 12',
      -1.2921,
      36.7862,
      null,
      null,
      '4410',
      now - HOUR / 2,
    );
    run.run(
      agentJobs.shopRunReady,
      organisations.hassansShop.id,
      'ready',
      150,
      JSON.stringify([{ qty: 1, itemName: 'Cooking oil 1L' }]),
      'Mary Achieng',
      '+254722000222',
      'nb-westlands',
      'Mpaka Road, Aster flats 3',
      -1.2652,
      36.8061,
      david.userId,
      agentJobs.shopRunReadyPin,
      agentJobs.shopRunDeliveryPin,
      now - HOUR,
    );

    const hq = db.prepare(
      `INSERT INTO agent_hq_deliveries (id, delivery_type, status, earning, kiosk_org_id, customer_name, customer_phone,
         dest_neighborhood_id, delivery_address, delivery_lat, delivery_lng, agent_user_id, delivery_pin, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    hq.run(
      agentJobs.hqOffered,
      'agent_delivery',
      'open',
      260,
      null,
      'Grace Wanjiru',
      '+254744000444',
      'nb-karen',
      'Karen Road, house 7',
      -1.3197,
      36.7076,
      null,
      agentJobs.hqCustomerPin,
      now - 2 * HOUR,
    );
    hq.run(
      agentJobs.hqTaken,
      'kiosk_pickup',
      'accepted',
      300,
      organisations.irenesShop.id,
      null,
      null,
      'nb-south-b',
      null,
      null,
      null,
      david.userId,
      null,
      now - 3 * HOUR,
    );
    const item = db.prepare(
      `INSERT INTO agent_hq_delivery_items (id, delivery_id, qty, name, warehouse_name, warehouse_address,
         warehouse_lat, warehouse_lng, buyer_requirement_ids, position) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    const industrial = ['Tawindo Industrial Area warehouse', 'Enterprise Road', -1.3031, 36.8561];
    item.run(
      'hqi-1',
      agentJobs.hqOffered,
      1,
      'Tusker Lager 6-pack',
      ...industrial,
      '["req-age-18"]',
      0,
    );
    item.run('hqi-2', agentJobs.hqOffered, 2, 'Sugar 2kg', ...industrial, '[]', 1);
    item.run('hqi-3', agentJobs.hqTaken, 10, 'Maize flour 2kg', ...industrial, '[]', 0);
    item.run(
      'hqi-4',
      agentJobs.hqTaken,
      6,
      'Soap bar 800g',
      'Mombasa Road depot',
      'Mombasa Road, Syokimau',
      -1.3615,
      36.9178,
      '[]',
      1,
    );
    db.prepare(
      `INSERT INTO agent_supplier_orders (id, delivery_id, code, supplier_name, status, handover_pin)
       VALUES (?, ?, ?, ?, 'pending', ?)`,
    ).run('spo-1', agentJobs.hqTaken, 'SO-4471', 'Pwani Soaps Ltd', agentJobs.supplierPin);
  },
};
