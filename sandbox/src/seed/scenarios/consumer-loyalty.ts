import type { Db } from '../../db/database';
import { personas } from '../personas';
import type { SeedScenario } from '../scenario';
import { saritOutlet } from './outlet-console';

// Cynthia's loyalty extras: tokens to claim (one already claimed), a referred friend, partner
// points from the coffee house, the welcome pack to take in the app, and a phone book with
// people on Tawindo and one who is not.

const DAY = 24 * 60 * 60 * 1000;

/** Codes and ids tests refer to. */
export const consumerLoyalty = {
  /** Unclaimed: cashback KES 40, so 40 points. */
  freshToken: { code: 'TW-7KQ2-M9XD', product: 'Jogoo Maize Flour 2kg', points: 40 },
  spareToken: 'TW-3HNB-P4TR',
  claimedToken: 'TW-Q8ZC-1LVA',
  contacts: { hassan: 'ctc-cyn-hassan', notOnTawindo: 'ctc-cyn-wanjiku' },
  partnerPoints: 350,
} as const;

function seedTokens(db: Db, now: number) {
  const token = db.prepare(
    'INSERT INTO manufacturer_tokens (code, product_name, cashback_kes, claimed_by, claimed_at, points) VALUES (?, ?, ?, ?, ?, ?)',
  );
  const t = consumerLoyalty;
  token.run(t.freshToken.code, t.freshToken.product, 40, null, null, null);
  token.run(t.spareToken, 'Kabras Sugar 1kg', 30, null, null, null);
  const at = new Date(now - 6 * DAY).toISOString();
  token.run(t.claimedToken, 'Menengai Bar Soap 800g', 50, personas.consumer.userId, at, 50);
  const move = db.prepare(
    'INSERT INTO points_ledger (id, user_id, delta, kind, org_id, reference_id, created_at) VALUES (?, ?, ?, ?, NULL, ?, ?)',
  );
  move.run('pts-cyn-token', personas.consumer.userId, 50, 'token_claim', t.claimedToken, at);
}

function seedRewards(db: Db) {
  db.prepare(
    `UPDATE partner_rewards SET description = ?, restriction_note = ?, redeem_in_app = ? WHERE id = ?`,
  ).run(
    'One filter coffee and 20 points every week you visit.',
    'One per week, at the counter only.',
    0,
    saritOutlet.rewards.coffee,
  );
  db.prepare(
    `UPDATE partner_rewards SET description = ?, restriction_note = ?, redeem_in_app = ? WHERE id = ?`,
  ).run('100 points to welcome you to the coffee house.', null, 1, saritOutlet.rewards.welcome);
  db.prepare(
    'INSERT INTO partner_points (user_id, partner_id, partner_name, balance) VALUES (?, ?, ?, ?)',
  ).run(
    personas.consumer.userId,
    saritOutlet.partner.id,
    saritOutlet.partner.name,
    consumerLoyalty.partnerPoints,
  );
}

// David joined with Cynthia's code.
function seedReferral(db: Db, now: number) {
  db.prepare('UPDATE users SET referred_by = ? WHERE id = ?').run(
    personas.consumer.userId,
    personas.groundAgent.userId,
  );
  const at = new Date(now - 20 * DAY).toISOString();
  const move = db.prepare(
    'INSERT INTO points_ledger (id, user_id, delta, kind, org_id, reference_id, created_at) VALUES (?, ?, ?, ?, NULL, ?, ?)',
  );
  move.run(
    'pts-cyn-referral',
    personas.consumer.userId,
    100,
    'referral',
    personas.groundAgent.userId,
    at,
  );
}

function seedContacts(db: Db, now: number) {
  const contact = db.prepare(
    'INSERT INTO contacts (id, owner_id, name, phone, created_at) VALUES (?, ?, ?, ?, ?)',
  );
  const at = new Date(now - 30 * DAY).toISOString();
  const c = consumerLoyalty.contacts;
  contact.run(c.hassan, personas.consumer.userId, 'Hassan (shop)', personas.twoRoles.phone, at);
  contact.run(c.notOnTawindo, personas.consumer.userId, 'Wanjiku', '+254799000111', at);
  contact.run('ctc-cyn-david', personas.consumer.userId, 'David', personas.groundAgent.phone, at);
}

export const consumerLoyaltyScenario: SeedScenario = {
  name: 'consumer-loyalty',
  description:
    'Manufacturer tokens to claim, partner points and an in-app reward, and a phone book for Cynthia.',
  seed({ db, now }) {
    seedTokens(db, now);
    seedRewards(db);
    seedContacts(db, now);
    seedReferral(db, now);
  },
};
