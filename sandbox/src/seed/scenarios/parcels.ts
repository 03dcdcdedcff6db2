import { organisations, personas } from '../personas';
import type { SeedScenario } from '../scenario';

/** Tracking codes the README and the browser tests refer to. */
export const seededParcels = {
  delivered: 'TW-DLV001',
  inTransit: 'TW-TRN002',
  outForDelivery: 'TW-OFD003',
  awaitingPickup: 'TW-AWP004',
  flagged: 'TW-FLG005',
  toCynthia: 'TW-RCV006',
} as const;

const HOUR = 60 * 60 * 1000;

export const parcelsScenario: SeedScenario = {
  name: 'parcels',
  description:
    'Parcel speeds (economy, standard, express) and sizes; Cynthia has sent parcels in every state (delivered, on its way, out for delivery with a rider, waiting for the agent, flagged) and one is on its way to her.',
  seed({ db, now }) {
    const tier = db.prepare(
      'INSERT INTO parcel_service_tiers (id, code, name, price_factor, base_minutes, minutes_per_km, position) VALUES (?, ?, ?, ?, ?, ?, ?)',
    );
    tier.run('tier-economy', 'economy', 'Economy', 0.8, 1440, 10, 0);
    tier.run('tier-standard', 'standard', 'Standard', 1, 360, 6, 1);
    tier.run('tier-express', 'express', 'Express', 1.6, 30, 3, 2);
    const size = db.prepare(
      'INSERT INTO parcel_service_types (code, name, base_price, max_weight_kg, position) VALUES (?, ?, ?, ?, ?)',
    );
    size.run('envelope', 'Envelope', 150, 1, 0);
    size.run('small', 'Small box', 250, 5, 1);
    size.run('medium', 'Medium box', 400, 15, 2);
    size.run('large', 'Large box', 650, 50, 3);

    const cynthia = personas.consumer;
    const parcel = db.prepare(
      `INSERT INTO parcels (id, tracking_code, sender_user_id, sender_name, sender_phone, receiver_name, receiver_phone,
         origin_neighborhood_id, dest_neighborhood_id, origin_mode, origin_address, dest_mode, dest_address, dest_kiosk_id,
         tier_id, size, weight, condition, description, base, condition_surcharge, price, eta_minutes,
         status, payment_status, payment_phone, mpesa_receipt, pickup_pin, flagged, awaiting_rider, live_tracking,
         rider_name, rider_code, rider_phone, rider_vehicle, eta_at, delivered_at, paid_at, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'paid', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    const handover = db.prepare(
      'INSERT INTO parcel_handovers (parcel_id, label, area, town, at) VALUES (?, ?, ?, ?, ?)',
    );
    type Seed = {
      code: string;
      from?: { user: string | null; name: string; phone: string };
      to: { name: string; phone: string };
      origin: string;
      dest: string;
      status: string;
      ageHours: number;
      flagged?: boolean;
      awaitingRider?: boolean;
      rider?: boolean;
      delivered?: boolean;
      kiosk?: string;
      handovers: Array<[string, string, number]>;
    };
    const seeds: Seed[] = [
      {
        code: seededParcels.delivered,
        to: { name: 'Peter Kamau', phone: '+254711000111' },
        origin: 'nb-kilimani',
        dest: 'nb-westlands',
        status: 'delivered',
        ageHours: 72,
        delivered: true,
        handovers: [
          ['Collected by agent', 'Kilimani', 70],
          ['Delivered to Peter Kamau', 'Westlands', 60],
        ],
      },
      {
        code: seededParcels.inTransit,
        to: { name: 'Mary Achieng', phone: '+254722000222' },
        origin: 'nb-kilimani',
        dest: 'nb-kasarani',
        status: 'at_hub',
        ageHours: 20,
        handovers: [
          ['Collected by agent', 'Kilimani', 18],
          ['Checked in at Westlands Parcel Hub', 'Westlands', 12],
        ],
      },
      {
        code: seededParcels.outForDelivery,
        to: { name: 'John Otieno', phone: '+254733000333' },
        origin: 'nb-kilimani',
        dest: 'nb-south-b',
        status: 'out_for_delivery',
        ageHours: 6,
        rider: true,
        handovers: [
          ['Collected by agent', 'Kilimani', 5],
          ['Handed to the delivery rider', 'Nairobi CBD', 1],
        ],
      },
      {
        code: seededParcels.awaitingPickup,
        to: { name: 'Grace Wanjiru', phone: '+254744000444' },
        origin: 'nb-kilimani',
        dest: 'nb-karen',
        status: 'awaiting_pickup',
        ageHours: 1,
        awaitingRider: true,
        handovers: [['Booked and paid', 'Kilimani', 1]],
      },
      {
        code: seededParcels.flagged,
        to: { name: 'Samuel Mutua', phone: '+254755000555' },
        origin: 'nb-kilimani',
        dest: 'nb-parklands',
        status: 'in_transit',
        ageHours: 40,
        flagged: true,
        handovers: [['Collected by agent', 'Kilimani', 38]],
      },
      {
        code: seededParcels.toCynthia,
        from: { user: null, name: 'Hassan Ali', phone: personas.twoRoles.phone },
        to: { name: cynthia.fullName, phone: cynthia.phone },
        origin: 'nb-parklands',
        dest: 'nb-kilimani',
        status: 'ready_for_collection',
        ageHours: 10,
        kiosk: organisations.aminasDuka.id,
        handovers: [['Ready at Amina’s Duka', 'Kilimani', 2]],
      },
    ];
    seeds.forEach((s, index) => {
      const id = `parcel-seed-${index + 1}`;
      const from = s.from ?? { user: cynthia.userId, name: cynthia.fullName, phone: cynthia.phone };
      const created = now - s.ageHours * HOUR;
      parcel.run(
        id,
        s.code,
        from.user,
        from.name,
        from.phone,
        s.to.name,
        s.to.phone,
        s.origin,
        s.dest,
        'agent_pickup',
        'Blue gate, Argwings Kodhek Road',
        s.kiosk ? 'kiosk_pickup' : 'agent_delivery',
        s.kiosk ? null : 'House 12, near the church',
        s.kiosk ?? null,
        'tier-standard',
        'small',
        2,
        'none',
        'Brown sealed box',
        420,
        0,
        420,
        540,
        s.status,
        from.phone,
        `SEED${index + 1}`,
        String(4000 + index * 111),
        s.flagged ? 1 : 0,
        s.awaitingRider ? 1 : 0,
        s.rider ? 1 : 0,
        s.rider ? 'David Kiprop' : null,
        s.rider ? 'AG-204' : null,
        s.rider ? personas.groundAgent.phone : null,
        s.rider ? 'motorbike' : null,
        s.delivered ? null : now + 3 * HOUR,
        s.delivered ? now - 60 * HOUR : null,
        created,
        created,
      );
      for (const [label, area, hoursAgo] of s.handovers)
        handover.run(id, label, area, 'Nairobi', now - hoursAgo * HOUR);
    });
  },
};
