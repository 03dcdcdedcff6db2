import { personas } from '../personas';
import type { SeedScenario } from '../scenario';

/** Fixed ids the README and the browser tests refer to. */
export const seededPayments = {
  cynthiaCard: 'pay-cynthia-card',
  aminaCard: 'pay-amina-card',
} as const;

export const paymentsScenario: SeedScenario = {
  name: 'payments',
  description:
    'Saved cards for Cynthia (a Visa that pays, a Mastercard that is declined) and Amina (a Visa), a card payment waiting for each, and a few of Cynthia’s favourites.',
  seed({ db, now }) {
    const method = db.prepare(
      `INSERT INTO payment_methods (id, user_id, type, is_default, brand, last4, expiry_month, expiry_year, phone, behaviour, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    const cynthia = personas.consumer.userId;
    const amina = personas.kioskOwner.userId;
    method.run(
      'pm-cynthia-visa',
      cynthia,
      'card',
      1,
      'Visa',
      '4242',
      4,
      2029,
      null,
      'approve',
      now - 3,
    );
    method.run(
      'pm-cynthia-mc',
      cynthia,
      'card',
      0,
      'Mastercard',
      '0002',
      11,
      2028,
      null,
      'decline',
      now - 2,
    );
    method.run(
      'pm-cynthia-mpesa',
      cynthia,
      'mpesa',
      0,
      null,
      null,
      null,
      null,
      '+254700000003',
      'approve',
      now - 1,
    );
    method.run('pm-amina-visa', amina, 'card', 1, 'Visa', '1881', 8, 2030, null, 'approve', now);
    const payment = db.prepare(
      "INSERT INTO card_payments (id, user_id, amount, description, status, created_at) VALUES (?, ?, ?, ?, 'awaiting_payment', ?)",
    );
    payment.run(seededPayments.cynthiaCard, cynthia, 1500, 'Order at Amina’s Duka', now);
    payment.run(seededPayments.aminaCard, amina, 12400, 'Partner stock order', now);
    const favourite = db.prepare(
      'INSERT INTO favourites (user_id, kind, item_id, status_id, created_at) VALUES (?, ?, ?, ?, ?)',
    );
    favourite.run(cynthia, 'outlet', 'org-sarit-outlet', null, now - 2);
    favourite.run(cynthia, 'product', 'prod-unga-2kg', null, now - 1);
  },
};
