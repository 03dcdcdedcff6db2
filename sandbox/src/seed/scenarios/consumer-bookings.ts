import type { Db } from '../../db/database';
import { personas } from '../personas';
import type { SeedScenario } from '../scenario';
import { consumerItems } from './consumer-home';
import { dealsShop } from './consumer-deals';
import { statusPicture } from './status-pictures';

// Experiences with ticket classes (one sold out), stays with room types, causes with reports,
// and Cynthia's tickets, stay and two donations (the two causes her profile counts). The
// pictures are drawn now; nothing is downloaded.

const DAY = 24 * 60 * 60 * 1000;

export const bookingIds = {
  safari: consumerItems.safari,
  jazz: 'ci-event-jazz-night',
  cooking: 'ci-event-cooking-class',
  /** Every class sold. */
  soldOut: 'ev-sold-out-gala',
  cottage: consumerItems.cottage,
  loft: 'ci-hotel-westlands-loft',
  girlsInTech: 'cause-girls-in-tech',
  classroom: 'cause-light-a-classroom',
  waterTank: 'cause-kibera-water-tank',
  noTarget: 'cause-street-library',
};

const picture = (db: Db, name: string, title: string, emoji: string, colour: string) => {
  db.prepare(
    'INSERT OR REPLACE INTO status_media (name, content_type, bytes) VALUES (?, ?, ?)',
  ).run(name, 'image/svg+xml', statusPicture(title, emoji, colour));
  return `/v1/media/status/${name}`;
};

interface SeedEvent {
  id: string;
  name: string;
  type: string;
  venue: string;
  address: string;
  nb: string;
  lat: number;
  lng: number;
  inDays: number;
  hour: number;
  hours: number;
  emoji: string;
  colour: string;
  classes: Array<[string, number, number, number, number | null]>;
  extra?: Record<string, unknown>;
}

const EVENTS: SeedEvent[] = [
  {
    id: bookingIds.safari,
    name: 'Nairobi Safari Walk',
    type: 'et-outdoors',
    venue: 'Safari Walk Gate',
    address: 'Langata Road',
    nb: 'nb-karen',
    lat: -1.3433,
    lng: 36.7767,
    inDays: 3,
    hour: 7,
    hours: 2.5,
    emoji: '🦒',
    colour: '#c27c0e',
    // [name, price, capacity, sold, points]
    classes: [
      ['Adult', 1500, 40, 22, null],
      ['Child', 800, 20, 16, 1600],
    ],
    extra: {
      featured: 1,
      rating: 4.7,
      discount_percent: 10,
      cause_id: 'cause-girls-in-tech',
      cause_amount: 50,
      points_awarded: 30,
      installments_enabled: 1,
      installment_min_first_percent: 30,
      group_buy_enabled: 1,
      group_buy_max_members: 4,
      free_cancellation_days: 2,
      refund_fee: 100,
      refund_processing_days: '3-5 business days',
      ticket_transfer_allowed: 1,
      cancellation_policy: 'Full refund, or move your ticket to the next walk.',
    },
  },
  {
    id: bookingIds.jazz,
    name: 'Jazz Night at the Alliance',
    type: 'et-music',
    venue: 'Alliance Française',
    address: 'Loita Street',
    nb: 'nb-cbd',
    lat: -1.2841,
    lng: 36.8155,
    inDays: 5,
    hour: 20,
    hours: 3,
    emoji: '🎷',
    colour: '#6c3483',
    classes: [
      ['Regular', 1000, 120, 60, null],
      ['VIP', 3000, 10, 5, null],
    ],
    extra: { rating: 4.5 },
  },
  {
    id: bookingIds.cooking,
    name: 'Swahili Cooking Class',
    type: 'et-food',
    venue: 'Mama Oliech Kitchen',
    address: 'Marcus Garvey Road',
    nb: 'nb-kilimani',
    lat: -1.2925,
    lng: 36.7835,
    inDays: 8,
    hour: 10,
    hours: 1.5,
    emoji: '👩‍🍳',
    colour: '#b9770e',
    classes: [['Seat at the stove', 2500, 12, 2, null]],
  },
  {
    id: bookingIds.soldOut,
    name: 'New Year Rooftop Gala',
    type: 'et-music',
    venue: 'Sky Terrace',
    address: 'Westlands Road',
    nb: 'nb-westlands',
    lat: -1.2676,
    lng: 36.8108,
    inDays: 15,
    hour: 21,
    hours: 5,
    emoji: '🎆',
    colour: '#1b2631',
    classes: [['Entry', 5000, 80, 80, null]],
  },
];

const TYPES: Array<[string, string]> = [
  ['et-music', 'Music'],
  ['et-outdoors', 'Outdoors'],
  ['et-food', 'Food'],
];

interface SeedHotel {
  id: string;
  name: string;
  type: string;
  nb: string;
  address: string;
  lat: number;
  lng: number;
  stars: number;
  emoji: string;
  colour: string;
  rooms: Array<[string, number, number, number, number | null]>;
  extra?: Record<string, unknown>;
}

const HOTELS: SeedHotel[] = [
  {
    id: bookingIds.cottage,
    name: 'Karen Garden Cottage',
    type: 'Cottage',
    nb: 'nb-karen',
    address: 'Karen Road, off Ngong Road',
    lat: -1.3197,
    lng: 36.7073,
    stars: 3,
    emoji: '🏡',
    colour: '#1e8449',
    // [name, price per night, sleeps, rooms, points per night]
    rooms: [
      ['Garden room', 6500, 2, 3, null],
      ['Family cottage', 12000, 5, 1, null],
    ],
    extra: {
      rating: 4.6,
      reviews_count: 38,
      min_nights: 1,
      max_nights: 14,
      amenities: JSON.stringify(['Wi-Fi', 'Breakfast', 'Parking', 'Garden']),
      attractions: JSON.stringify([
        { name: 'Giraffe Centre', distanceKm: 3.2 },
        { name: 'Karen Blixen Museum', distanceKm: 1.8 },
        { name: 'Hub Karen', distanceKm: 2.4 },
        { name: 'Ngong Hills', distanceKm: 17 },
      ]),
      cause_id: 'cause-light-a-classroom',
      cause_amount: 200,
      points_awarded: 120,
      free_cancellation_hours: 48,
      cancellation_policy: 'Cancel 48 hours ahead for a full refund.',
      check_in_time: '14:00',
      check_out_time: '10:00',
    },
  },
  {
    id: bookingIds.loft,
    name: 'Westlands City Loft',
    type: 'Apartment',
    nb: 'nb-westlands',
    address: 'Woodvale Grove',
    lat: -1.2649,
    lng: 36.8037,
    stars: 4,
    emoji: '🏙️',
    colour: '#2471a3',
    rooms: [['Studio loft', 8200, 2, 2, 18000]],
    extra: {
      rating: 4.3,
      reviews_count: 112,
      min_nights: 2,
      check_in_time: '15:00',
      check_out_time: '11:00',
    },
  },
];

interface SeedCause {
  id: string;
  name: string;
  emoji: string;
  colour: string;
  category: string;
  nb: string;
  beneficiary: string;
  target: number | null;
  raised: number;
  min: number | null;
  pps: number | null;
  link: string | null;
  description: string;
}

const CAUSES: SeedCause[] = [
  {
    id: bookingIds.girlsInTech,
    name: 'Girls in Tech',
    emoji: '👩‍💻',
    colour: '#8e44ad',
    category: 'Education',
    nb: 'nb-kilimani',
    beneficiary: 'Kilimani Girls Code Club',
    target: 250000,
    raised: 96000,
    min: 100,
    pps: 0.1,
    link: 'https://example.org/girls-code-club',
    description:
      'Laptops and weekend coding lessons for girls in Kilimani secondary schools. Every KES 25,000 puts one more laptop in the club.',
  },
  {
    id: bookingIds.classroom,
    name: 'Light a Classroom',
    emoji: '💡',
    colour: '#d4ac0d',
    category: 'Energy',
    nb: 'nb-kileleshwa',
    beneficiary: 'Kileleshwa Primary School',
    target: 120000,
    raised: 131500,
    min: 50,
    pps: 0.05,
    link: 'https://example.org/light-a-classroom',
    description: 'Solar lamps so pupils can do their homework after dark.',
  },
  {
    id: bookingIds.waterTank,
    name: 'Kibera Water Tank',
    emoji: '💧',
    colour: '#2e86c1',
    category: 'Water',
    nb: 'nb-cbd',
    beneficiary: 'Olympic Estate Residents Group',
    target: 400000,
    raised: 58000,
    min: 200,
    pps: 0.1,
    link: null,
    description: 'A 10,000-litre tank and gutters for the estate’s clinic.',
  },
  {
    id: bookingIds.noTarget,
    name: 'Street Library',
    emoji: '📚',
    colour: '#117864',
    category: 'Education',
    nb: 'nb-parklands',
    beneficiary: 'Parklands Reading Circle',
    target: null,
    raised: 12400,
    min: null,
    pps: null,
    link: 'javascript:alert(1)',
    description: 'Book boxes at matatu stages; take one, leave one.',
  },
];

interface SeedExtra {
  id: string;
  parent: ['event' | 'hotel', string];
  /** A delivered extra is this catalogue product; the rest are collected. */
  productId?: string;
  name?: string;
  price?: number;
  listPrice?: number;
  moq?: number;
  note?: string;
  emoji?: string;
}

/** Extras of the safari walk and the cottage; the delivered socks come from the catalogue. */
export const BOOKING_EXTRAS: SeedExtra[] = [
  {
    id: 'ba-safari-lunch',
    parent: ['event', bookingIds.safari],
    name: 'Packed lunch',
    price: 650,
    listPrice: 800,
    note: 'Handed out at the gate',
    emoji: '🥪',
  },
  {
    id: 'ba-safari-binoculars',
    parent: ['event', bookingIds.safari],
    name: 'Binoculars for the day',
    price: 300,
    emoji: '🔭',
  },
  { id: 'ba-safari-socks', parent: ['event', bookingIds.safari], productId: dealsShop.socks },
  {
    id: 'ba-cottage-breakfast',
    parent: ['hotel', bookingIds.cottage],
    name: 'Breakfast hamper',
    price: 1200,
    note: 'Waiting in your room on the first morning',
    emoji: '🧺',
  },
  { id: 'ba-cottage-socks', parent: ['hotel', bookingIds.cottage], productId: dealsShop.socks },
];

export const consumerBookingsScenario: SeedScenario = {
  name: 'consumer-bookings',
  description:
    "experiences, stays and causes with drawn pictures, extras of the safari walk and the cottage; Cynthia's ticket, stay, appointment and two donations",
  seed({ db, now }) {
    const iso = (ms: number) => new Date(ms).toISOString();
    const midnight = Math.floor(now / DAY) * DAY;
    const type = db.prepare('INSERT INTO event_types (id, name, position) VALUES (?, ?, ?)');
    TYPES.forEach(([id, name], i) => type.run(id, name, i));

    const cause = db.prepare(
      `INSERT INTO causes (id, name, image, description, category, neighborhood_id, beneficiary,
         beneficiary_contact, beneficiary_link, target_amount, raised, min_contribution,
         points_per_shilling, start_date, end_date, position)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    CAUSES.forEach((c, i) =>
      cause.run(
        c.id,
        c.name,
        i === 3 ? c.emoji : picture(db, `cause-${c.id}.svg`, c.name, c.emoji, c.colour),
        c.description,
        c.category,
        c.nb,
        c.beneficiary,
        '+254711000' + String(100 + i),
        c.link,
        c.target,
        c.raised,
        c.min,
        c.pps,
        iso(midnight - 40 * DAY),
        i === 2 ? null : iso(midnight + (60 + i * 30) * DAY),
        i,
      ),
    );
    const report = db.prepare(
      'INSERT INTO cause_reports (id, cause_id, period, summary, position) VALUES (?, ?, ?, ?, ?)',
    );
    report.run(
      'cr-git-1',
      bookingIds.girlsInTech,
      'October',
      'Four laptops bought; 32 girls enrolled.',
      0,
    );
    report.run(
      'cr-lac-1',
      bookingIds.classroom,
      'Term 3',
      'All 14 classrooms now have solar lamps.',
      0,
    );

    const event = db.prepare(
      `INSERT INTO events (id, name, type_id, venue, venue_address, neighborhood_id, lat, lng,
         start_date, end_date, organizer, description, image, images, duration, position)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    const ticketClass = db.prepare(
      `INSERT INTO event_ticket_classes (id, event_id, name, description, price, capacity, sold,
         points_price, points_expires_at, position) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    EVENTS.forEach((e, i) => {
      const start = midnight + e.inDays * DAY + (e.hour - 3) * 60 * 60 * 1000;
      const pic = picture(db, `event-${e.id}.svg`, e.name, e.emoji, e.colour);
      event.run(
        e.id,
        e.name,
        e.type,
        e.venue,
        e.address,
        e.nb,
        e.lat,
        e.lng,
        iso(start),
        iso(start + e.hours * 60 * 60 * 1000),
        `${e.venue} team`,
        `${e.name} — an evening out in Nairobi, booked on Tawindo.`,
        e.emoji,
        JSON.stringify([pic]),
        e.hours >= 1 ? `${e.hours} hours` : `${e.hours * 60} min`,
        i,
      );
      e.classes.forEach(([name, price, capacity, sold, points], j) =>
        ticketClass.run(
          `tc-${e.id}-${j}`,
          e.id,
          name,
          null,
          price,
          capacity,
          sold,
          points,
          points ? iso(midnight + 30 * DAY) : null,
          j,
        ),
      );
      for (const [column, value] of Object.entries(e.extra ?? {})) {
        db.prepare(`UPDATE events SET ${column} = ? WHERE id = ?`).run(value as never, e.id);
      }
    });

    const hotel = db.prepare(
      `INSERT INTO hotels (id, name, type_name, star_rating, neighborhood_id, town, address, lat, lng,
         description, image, images, position) VALUES (?, ?, ?, ?, ?, 'Nairobi', ?, ?, ?, ?, ?, ?, ?)`,
    );
    const room = db.prepare(
      `INSERT INTO hotel_room_types (id, hotel_id, name, price_per_night, capacity, rooms, images,
         points_price, points_expires_at, position) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    HOTELS.forEach((h, i) => {
      const pic = picture(db, `hotel-${h.id}.svg`, h.name, h.emoji, h.colour);
      hotel.run(
        h.id,
        h.name,
        h.type,
        h.stars,
        h.nb,
        h.address,
        h.lat,
        h.lng,
        `${h.name}: a quiet place to stay, booked on Tawindo.`,
        h.emoji,
        JSON.stringify([pic]),
        i,
      );
      h.rooms.forEach(([name, price, sleeps, count, points], j) => {
        const roomPic = picture(db, `room-${h.id}-${j}.svg`, name, '🛏️', h.colour);
        room.run(
          `rt-${h.id}-${j}`,
          h.id,
          name,
          price,
          sleeps,
          count,
          JSON.stringify([roomPic]),
          points,
          points ? iso(midnight + 30 * DAY) : null,
          j,
        );
      });
      for (const [column, value] of Object.entries(h.extra ?? {})) {
        db.prepare(`UPDATE hotels SET ${column} = ? WHERE id = ?`).run(value as never, h.id);
      }
    });

    // Extras: collected at the venue (paid with the booking) or delivered through the cart.
    const extra = db.prepare(
      `INSERT INTO booking_add_ons (id, parent_kind, parent_id, fulfilment, product_id, name, price,
         list_price, moq, note, image_url, position) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    BOOKING_EXTRAS.forEach((x, i) =>
      extra.run(
        x.id,
        x.parent[0],
        x.parent[1],
        x.productId ? 'delivered' : 'collect_at_venue',
        x.productId ?? null,
        x.name ?? null,
        x.price ?? null,
        x.listPrice ?? null,
        x.moq ?? null,
        x.note ?? null,
        x.emoji ? picture(db, `extra-${x.id}.svg`, x.name ?? '', x.emoji, '#0e7490') : null,
        i,
      ),
    );

    // The barber found by search takes bookings: its services carry the search items' ids.
    const kinyozi = 'org-kinyozi-fresh';
    db.prepare(
      `INSERT OR IGNORE INTO kiosk_services_settings (org_id, enabled, capacity, buffer_minutes, lead_minutes)
       VALUES (?, 1, 2, 5, 30)`,
    ).run(kinyozi);
    const service = db.prepare(
      `INSERT INTO kiosk_services (id, org_id, name, description, duration_minutes, price,
         deposit_percent, category_id, position) VALUES (?, ?, ?, ?, ?, ?, 30, 'sc-barbering', ?)`,
    );
    service.run(
      consumerItems.haircut,
      kinyozi,
      'Haircut & Shave',
      'A fresh cut and a hot-towel shave.',
      45,
      400,
      0,
    );
    service.run(
      'ci-service-braids',
      kinyozi,
      'Box Braids',
      'Medium box braids, hair included.',
      240,
      3500,
      1,
    );

    // Cynthia's own: a confirmed ticket, a stay, two active donations and her held appointment.
    const cynthia = personas.consumer.userId;
    db.prepare(
      `INSERT INTO event_bookings (id, user_id, event_id, tickets, total, pay_with, provider, mode,
         phone, amount, status, created_at)
       VALUES (?, ?, ?, ?, ?, 'mpesa', 'mpesa', 'stk', ?, ?, 'confirmed', ?)`,
    ).run(
      'eb-cynthia-jazz',
      cynthia,
      bookingIds.jazz,
      JSON.stringify([
        {
          classId: `tc-${bookingIds.jazz}-0`,
          name: 'Regular',
          qty: 2,
          guestNames: ['Cynthia', 'Wanjiru'],
        },
      ]),
      2000,
      personas.consumer.phone,
      2000,
      iso(now - 2 * DAY),
    );
    db.prepare(
      `INSERT INTO hotel_bookings (id, user_id, hotel_id, check_in, check_out, guests, rooms,
         total_amount, pay_with, provider, mode, phone, amount, status, created_at)
       VALUES (?, ?, ?, ?, ?, 2, ?, ?, 'mpesa', 'mpesa', 'stk', ?, ?, 'confirmed', ?)`,
    ).run(
      'hb-cynthia-karen',
      cynthia,
      bookingIds.cottage,
      iso(midnight + 20 * DAY),
      iso(midnight + 22 * DAY),
      JSON.stringify([{ roomTypeId: `rt-${bookingIds.cottage}-0`, qty: 1 }]),
      13000,
      personas.consumer.phone,
      13000,
      iso(now - DAY),
    );
    const donation = db.prepare(
      `INSERT INTO cause_subscriptions (id, user_id, cause_id, frequency, amount, pay_with, provider,
         mode, phone, cash, status, created_at)
       VALUES (?, ?, ?, ?, ?, 'mpesa', 'mpesa', 'stk', ?, ?, 'active', ?)`,
    );
    donation.run(
      'cs-cynthia-1',
      cynthia,
      bookingIds.girlsInTech,
      'monthly',
      500,
      personas.consumer.phone,
      500,
      iso(now - 30 * DAY),
    );
    donation.run(
      'cs-cynthia-2',
      cynthia,
      bookingIds.classroom,
      'one_time',
      1000,
      personas.consumer.phone,
      1000,
      iso(now - 10 * DAY),
    );
    db.prepare(
      "UPDATE kiosk_bookings SET user_id = ?, payable = deposit_amount WHERE id = 'bk-ad-1'",
    ).run(cynthia);
  },
};
