import { organisations, personas } from '../personas';
import type { SeedScenario } from '../scenario';

/** The other hubs of the network; only Westlands has a demo operator. */
export const otherHubs = {
  karen: { id: 'org-karen-hub', name: 'Karen Parcel Hub', area: 'nb-karen' },
  kasarani: { id: 'org-kasarani-hub', name: 'Kasarani Parcel Hub', area: 'nb-kasarani' },
  southB: { id: 'org-south-b-hub', name: 'South B Parcel Hub', area: 'nb-south-b' },
} as const;

export const fleet = {
  van: { id: 'veh-kbz-412t', registration: 'KBZ 412T', type: 'van' },
  truck: { id: 'veh-kcd-908m', registration: 'KCD 908M', type: 'truck' },
  pickup: { id: 'veh-kdg-221a', registration: 'KDG 221A', type: 'pickup' },
} as const;

export const lanes = {
  toKaren: { id: 'route-wl-karen', name: 'Westlands–Karen', from: 'westlands', to: 'karen' },
  toKasarani: {
    id: 'route-wl-kasarani',
    name: 'Westlands–Kasarani',
    from: 'westlands',
    to: 'kasarani',
  },
  toSouthB: { id: 'route-wl-south-b', name: 'Westlands–South B', from: 'westlands', to: 'southB' },
  kasaraniIn: {
    id: 'route-kasarani-wl',
    name: 'Kasarani–Westlands',
    from: 'kasarani',
    to: 'westlands',
  },
} as const;

/** Field agents on duty at Westlands for the last mile (David goes on duty in his own app). */
export const riders = [
  {
    userId: 'user-rider-kevin',
    phone: '+254700000031',
    fullName: 'Kevin Mutai',
    referralCode: 'KEVIN031',
    code: 'AG-031',
  },
  {
    userId: 'user-rider-lucy',
    phone: '+254700000032',
    fullName: 'Lucy Wambui',
    referralCode: 'LUCYW032',
    code: 'AG-032',
  },
] as const;

/** Tracking codes (and drop-off PINs) the README and the tests refer to. */
export const hubParcels = {
  /** Carried in by David; the hub accepts them against these PINs. */
  incoming: [
    { code: 'TW-INC101', pin: '4821' },
    { code: 'TW-INC102', pin: '1379' },
  ],
  /** On the truck from Kasarani, on its manifest for Westlands. */
  onTruck: ['TW-FLT201', 'TW-FLT202', 'TW-FLT203', 'TW-FLT204'],
  /** At Westlands, waiting for the Karen lane. */
  forKaren: ['TW-OUT301', 'TW-OUT302', 'TW-OUT303'],
  forKasarani: 'TW-OUT304',
  lastMile: ['TW-LMD401', 'TW-LMD402'],
  held: 'TW-HLD501',
} as const;

const HOUR = 60 * 60 * 1000;
const WESTLANDS = organisations.westlandsHub.id;

export const parcelHubsScenario: SeedScenario = {
  name: 'parcel-hubs',
  description:
    'The parcel network: Westlands and three other hubs, fleet lanes and vehicles, David as an on-duty field agent; Westlands has two parcels coming in with David, a truck load from Kasarani, parcels waiting for the Karen and Kasarani lanes, two for the last mile and one held.',
  seed({ db, now }) {
    const org = db.prepare("INSERT INTO organisations (id, kind, name) VALUES (?, 'hub', ?)");
    const node = db.prepare('INSERT INTO parcel_nodes (org_id, neighborhood_id) VALUES (?, ?)');
    node.run(WESTLANDS, 'nb-westlands');
    for (const hub of Object.values(otherHubs)) {
      org.run(hub.id, hub.name);
      node.run(hub.id, hub.area);
    }
    const nodeIds: Record<string, string> = {
      westlands: WESTLANDS,
      ...Object.fromEntries(Object.entries(otherHubs).map(([key, hub]) => [key, hub.id])),
    };
    // Riders on duty for the last mile; they have no sign-in of their own.
    const createdAt = new Date(now).toISOString();
    for (const rider of riders) {
      db.prepare(
        `INSERT INTO users (id, phone, full_name, pin_hash, referral_code, created_at)
         VALUES (?, ?, ?, 'no-sign-in', ?, ?)`,
      ).run(rider.userId, rider.phone, rider.fullName, rider.referralCode, createdAt);
      db.prepare(
        `INSERT INTO user_roles (id, user_id, role, activated, is_default, position, created_at)
         VALUES (?, ?, 'ground_agent', 1, 1, 0, ?)`,
      ).run(`role-${rider.userId}`, rider.userId, createdAt);
      db.prepare(
        `INSERT INTO agent_profiles (user_id, code, functions, is_on_duty, region_name, max_weight_kg)
         VALUES (?, ?, '["delivery"]', 1, 'Nairobi West', 25)`,
      ).run(rider.userId, rider.code);
    }
    const vehicle = db.prepare(
      'INSERT INTO fleet_vehicles (id, registration, type) VALUES (?, ?, ?)',
    );
    for (const v of Object.values(fleet)) vehicle.run(v.id, v.registration, v.type);
    const route = db.prepare(
      'INSERT INTO fleet_routes (id, name, from_node_id, dest_node_id) VALUES (?, ?, ?, ?)',
    );
    for (const lane of Object.values(lanes))
      route.run(lane.id, lane.name, nodeIds[lane.from], nodeIds[lane.to]);

    const parcel = db.prepare(
      `INSERT INTO parcels (id, tracking_code, sender_name, sender_phone, receiver_name, receiver_phone,
         origin_neighborhood_id, dest_neighborhood_id, origin_mode, origin_address, dest_mode, dest_address,
         tier_id, size, weight, condition, description, base, condition_surcharge, price, eta_minutes,
         status, payment_status, payment_phone, mpesa_receipt, pickup_pin, paid_at, created_at,
         node_id, carrier_agent_id, fleet_vehicle_id, dropoff_node_id, dropoff_pin, route_id,
         hold_reason, hold_notes, held_from_status)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'agent_pickup', 'Shop 4, Sarit Centre', 'agent_delivery', ?,
         'tier-standard', 'small', ?, 'none', 'Sealed carton', 380, 0, 380, 480,
         ?, 'paid', ?, ?, '0000', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    const handover = db.prepare(
      'INSERT INTO parcel_handovers (parcel_id, label, area, town, at) VALUES (?, ?, ?, ?, ?)',
    );
    const earning = db.prepare(
      "INSERT INTO node_earnings (node_id, parcel_id, kind, amount, at) VALUES (?, ?, 'custody', 30, ?)",
    );
    type Seed = {
      code: string;
      receiver: string;
      origin: string;
      dest: string;
      weight: number;
      status: string;
      atNode?: boolean;
      agent?: boolean;
      truck?: boolean;
      pin?: string;
      route?: string;
      hold?: string;
      handovers: Array<[string, string, number]>;
    };
    const seeds: Seed[] = [
      ...hubParcels.incoming.map((p, i): Seed => ({
        code: p.code,
        receiver: ['Alice Njoroge', 'Tom Barasa'][i],
        origin: 'nb-kilimani',
        dest: ['nb-karen', 'nb-parklands'][i],
        weight: [1.5, 3][i],
        status: 'in_transit',
        agent: true,
        pin: p.pin,
        handovers: [['Collected by agent', 'Kilimani', 1]],
      })),
      ...hubParcels.onTruck.map((code, i): Seed => ({
        code,
        receiver: ['Ruth Chebet', 'Kevin Omondi', 'Nancy Wairimu', 'Paul Kiptoo'][i],
        origin: 'nb-kasarani',
        dest: ['nb-westlands', 'nb-parklands', 'nb-lavington', 'nb-westlands'][i],
        weight: [2, 0.5, 4.2, 1][i],
        status: 'in_transit',
        truck: true,
        route: lanes.kasaraniIn.id,
        handovers: [['Loaded onto the Kasarani–Westlands fleet', 'Kasarani', 3]],
      })),
      ...hubParcels.forKaren.map((code, i): Seed => ({
        code,
        receiver: ['Janet Mumbi', 'Brian Kibet', 'Sarah Atieno'][i],
        origin: 'nb-parklands',
        dest: 'nb-karen',
        weight: [1, 2.5, 6][i],
        status: 'at_node',
        atNode: true,
        route: lanes.toKaren.id,
        handovers: [['Checked in at Westlands Parcel Hub', 'Westlands', 4]],
      })),
      {
        code: hubParcels.forKasarani,
        receiver: 'Moses Kariuki',
        origin: 'nb-lavington',
        dest: 'nb-kasarani',
        weight: 2,
        status: 'at_node',
        atNode: true,
        route: lanes.toKasarani.id,
        handovers: [['Checked in at Westlands Parcel Hub', 'Westlands', 5]],
      },
      ...hubParcels.lastMile.map((code, i): Seed => ({
        code,
        receiver: ['Lilian Awino', 'George Maina'][i],
        origin: 'nb-karen',
        dest: ['nb-parklands', 'nb-westlands'][i],
        weight: [0.8, 3.5][i],
        status: 'awaiting_dispatch',
        atNode: true,
        handovers: [['Checked in at Westlands Parcel Hub', 'Westlands', 2]],
      })),
      {
        code: hubParcels.held,
        receiver: 'Faith Nduta',
        origin: 'nb-kileleshwa',
        dest: 'nb-karen',
        weight: 1.2,
        status: 'held',
        atNode: true,
        route: lanes.toKaren.id,
        hold: 'security_check',
        handovers: [['Checked in at Westlands Parcel Hub', 'Westlands', 6]],
      },
    ];
    seeds.forEach((s, index) => {
      const id = `parcel-hub-${index + 1}`;
      const created = now - 24 * HOUR;
      parcel.run(
        id,
        s.code,
        'Walk-in sender',
        '+254720100200',
        s.receiver,
        `+2547221000${String(index).padStart(2, '0')}`,
        s.origin,
        s.dest,
        'Estate gate, ask for the recipient',
        s.weight,
        s.status,
        '+254720100200',
        `HUB${index + 1}`,
        created,
        created,
        s.atNode ? WESTLANDS : null,
        s.agent ? personas.groundAgent.userId : null,
        s.truck ? fleet.truck.id : null,
        s.agent || s.truck ? WESTLANDS : null,
        s.pin ?? null,
        s.route ?? null,
        s.hold ?? null,
        s.hold ? 'Sender asked to open it at the counter' : null,
        s.hold ? 'at_node' : null,
      );
      for (const [label, area, hoursAgo] of s.handovers)
        handover.run(id, label, area, 'Nairobi', now - hoursAgo * HOUR);
      if (s.atNode) earning.run(WESTLANDS, id, now - 4 * HOUR);
    });
  },
};
