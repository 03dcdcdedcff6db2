import { organisations, personas } from '../personas';
import type { SeedScenario } from '../scenario';
import { seededParcels } from './parcels';

// Amina's Duka is an approved parcel centre with two parcels waiting for their recipients;
// Hassan's Corner Shop has not applied.

export const parcelCentreIds = {
  waiting: 'TW-KSK101',
  waitingPin: '4826',
  second: 'TW-KSK102',
  secondPin: '1397',
};

export const parcelCentreScenario: SeedScenario = {
  name: 'parcel-centre',
  description: "Amina's Duka as a parcel centre with parcels waiting at its counter",
  seed({ db, now }) {
    db.prepare(
      'INSERT INTO parcel_centre_agreement_versions (version, title, summary, sections, published_at) VALUES (?, ?, ?, ?, ?)',
    ).run(
      '2026.1',
      'Parcel Logistics Centre agreement',
      'How your outlet receives, keeps and hands over parcels for Tawindo Parcels.',
      JSON.stringify([
        {
          title: 'Keeping parcels',
          items: ['Keep parcels out of sight and dry.', 'Never open a parcel.'],
        },
        {
          title: 'Handing over',
          items: ['Hand a parcel over only with its pickup PIN and the ID asked for.'],
        },
        {
          title: 'Commission',
          items: ['You earn a commission on every parcel sent or collected at your counter.'],
        },
      ]),
      new Date(now - 60 * 86_400_000).toISOString(),
    );
    db.prepare(
      `INSERT INTO kiosk_parcel_centres (org_id, status, id_number, agreement_version, images, applied_by, applied_at)
       VALUES (?, 'approved', ?, '2026.1', ?, ?, ?)`,
    ).run(
      organisations.aminasDuka.id,
      '23456789',
      JSON.stringify([
        '/v1/media/status/storefront-close.jpg',
        '/v1/media/status/storefront-building.jpg',
      ]),
      personas.kioskOwner.userId,
      new Date(now - 40 * 86_400_000).toISOString(),
    );
    // Copies of a seeded parcel, arrived at Amina's counter.
    const template = db
      .prepare('SELECT * FROM parcels WHERE tracking_code = ?')
      .get(seededParcels.delivered) as Record<string, unknown> | undefined;
    if (!template) return;
    const arrivals: Array<[string, string, string, string]> = [
      [parcelCentreIds.waiting, parcelCentreIds.waitingPin, 'Peter Mwangi', '+254711222333'],
      [parcelCentreIds.second, parcelCentreIds.secondPin, 'Mary Wambui', '+254722987654'],
    ];
    for (const [code, pin, name, phone] of arrivals) {
      const row: Record<string, unknown> = {
        ...template,
        id: `parcel-${code.toLowerCase()}`,
        tracking_code: code,
        quote_id: null,
        // Walk-in senders, so no customer's own list shows these.
        sender_user_id: null,
        sender_name: 'Joyce Akinyi',
        sender_phone: '+254700555111',
        receiver_name: name,
        receiver_phone: phone,
        dest_mode: 'kiosk_pickup',
        dest_kiosk_id: organisations.aminasDuka.id,
        dest_address: null,
        status: 'at_kiosk',
        pickup_pin: pin,
        delivered_at: null,
        created_at: now - 26 * 3_600_000,
      };
      const columns = Object.keys(row);
      db.prepare(
        `INSERT INTO parcels (${columns.join(', ')}) VALUES (${columns.map(() => '?').join(', ')})`,
      ).run(...columns.map((c) => row[c] as never));
    }
  },
};
