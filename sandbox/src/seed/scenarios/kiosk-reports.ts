import { organisations } from '../personas';
import type { SeedScenario } from '../scenario';

// Amina's debts book (one debt part repaid, one cleared) and her parcel earnings.

const DAY = 24 * 60 * 60 * 1000;

export const reportsSeed = {
  partlyPaidDebt: 'debt-ad-wanjiku',
  partlyPaidPrincipal: 1000,
  partlyPaidBalance: 600,
};

export const kioskReportsScenario: SeedScenario = {
  name: 'kiosk-reports',
  description:
    "Amina's debts book (Mama Wanjiku owes 600 of 1,000, Otieno has cleared his) and parcel earnings paid and pending.",
  seed({ db, now }) {
    const org = organisations.aminasDuka.id;
    const iso = (ms: number) => new Date(ms).toISOString();
    const debt = db.prepare(
      `INSERT INTO kiosk_debts (id, org_id, sale_id, customer_phone, customer_name, amount, balance, created_at)
       VALUES (?, ?, NULL, ?, ?, ?, ?, ?)`,
    );
    debt.run(
      reportsSeed.partlyPaidDebt,
      org,
      '+254711222333',
      'Mama Wanjiku',
      reportsSeed.partlyPaidPrincipal,
      reportsSeed.partlyPaidBalance,
      iso(now - 9 * DAY),
    );
    debt.run('debt-ad-otieno', org, null, 'Otieno', 450, 0, iso(now - 20 * DAY));
    db.prepare(
      `INSERT INTO kiosk_debt_payments (id, debt_id, amount, method, at) VALUES (?, ?, ?, 'cash', ?)`,
    ).run('dpay-ad-1', reportsSeed.partlyPaidDebt, 400, iso(now - 4 * DAY));
    const earning = db.prepare(
      `INSERT INTO kiosk_parcel_earnings (id, org_id, tracking_code, role, amount, paid, at)
       VALUES (?, ?, ?, ?, ?, ?, ?)`,
    );
    earning.run('pe-ad-1', org, 'TW-PX4821', 'drop-off', 60, 1, iso(now - 5 * DAY));
    earning.run('pe-ad-2', org, 'TW-PX5510', 'pickup point', 45, 1, iso(now - 3 * DAY));
    earning.run('pe-ad-3', org, 'TW-PX6023', 'drop-off', 60, 0, iso(now - DAY));
  },
};
