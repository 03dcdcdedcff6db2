import { organisations } from '../personas';
import type { SeedScenario } from '../scenario';

// What Amina's services view starts from beyond Home's counts: the trades open to a duka (one
// controlled and not licensed), photos and tags on a service, a closure next week, a note on a
// booking and a no-show with its penalty. Hassan's shop has not applied yet.

const HOUR = 60 * 60 * 1000;
const DAY = 24 * HOUR;

// [id, name, icon, requires licence, licence name]
const TRADES: Array<[string, string, string, boolean, string | null]> = [
  ['sc-phone-repair', 'Phone repair', '📱', false, null],
  ['sc-gas-delivery', 'Gas refills and delivery', '🔥', false, null],
  ['sc-barbering', 'Barbering', '💈', false, null],
  ['sc-tailoring', 'Tailoring', '🧵', false, null],
  ['sc-eye-testing', 'Eye testing', '👓', true, 'optometrist licence'],
];

export const serviceIds = {
  screenRepair: 'svc-ad-screen',
  closure: 'closure-ad-stocktake',
  noShow: 'bk-ad-5',
};

export const kioskServicesScenario: SeedScenario = {
  name: 'kiosk-services',
  description:
    "the trades, Amina's service photos and tags, a closure, a customer's note and a no-show",
  seed({ db, now }) {
    const iso = (ms: number) => new Date(ms).toISOString();
    const trade = db.prepare(
      `INSERT INTO service_categories (id, name, icon, requires_license, license_name, position)
       VALUES (?, ?, ?, ?, ?, ?)`,
    );
    TRADES.forEach(([id, name, icon, licensed, licence], i) =>
      trade.run(id, name, icon, licensed ? 1 : 0, licence, i),
    );
    const org = organisations.aminasDuka.id;
    db.prepare('UPDATE kiosk_services SET category_id = ?, tags = ? WHERE id = ?').run(
      'sc-phone-repair',
      JSON.stringify(['cracked screen', 'phone fix']),
      serviceIds.screenRepair,
    );
    db.prepare('UPDATE kiosk_services SET category_id = ? WHERE id = ?').run(
      'sc-gas-delivery',
      'svc-ad-gas',
    );
    db.prepare("UPDATE kiosk_bookings SET customer_note = ? WHERE id = 'bk-ad-3'").run(
      'The back glass is cracked too — can you look at both?',
    );
    const start = Math.floor((now + 6 * DAY) / HOUR) * HOUR;
    db.prepare(
      'INSERT INTO kiosk_service_closures (id, org_id, starts_at, ends_at, reason) VALUES (?, ?, ?, ?, ?)',
    ).run(serviceIds.closure, org, iso(start), iso(start + 4 * HOUR), 'Stock take');
    db.prepare(
      `INSERT INTO kiosk_bookings (id, org_id, service_id, code, starts_at, ends_at, status,
         customer_name, customer_phone, deposit_amount, balance_due, penalty_amount)
       VALUES (?, ?, ?, ?, ?, ?, 'no_show', ?, ?, ?, ?, ?)`,
    ).run(
      serviceIds.noShow,
      org,
      serviceIds.screenRepair,
      'BK-6N1W',
      iso(now - 30 * HOUR),
      iso(now - 29 * HOUR),
      'Peter Kamau',
      '+254733111222',
      450,
      1050,
      225,
    );
  },
};
