import type { Db } from '../../db/database';
import { organisations, personas } from '../personas';
import type { SeedScenario } from '../scenario';

// Cynthia's rewards and plans: a catalogue stocked at two counters (one reward sold out), a
// few points movements, and Ruvasi plans at every stage — one paid by a group with Hassan.

const DAY = 24 * 60 * 60 * 1000;

/** Ids and figures tests refer to. */
export const consumerRewards = {
  catalog: {
    tote: 'rcat-tote-bag',
    airtime: 'rcat-airtime-100',
    flask: 'rcat-flask',
    speaker: 'rcat-speaker',
  },
  /** The active group plan: 12,000 of which 4,000 is paid; minimum next payment 500. */
  phonePlan: { id: 'plan-phone', code: 'RV-7K2M9', total: 12_000, paid: 4_000, minNext: 500 },
  donePlan: 'plan-fridge',
  cancelledPlan: 'plan-sofa',
} as const;

function seedCatalog(db: Db) {
  const item = db.prepare(
    'INSERT INTO redemption_catalog (id, name, category, image_url, points_cost, stock) VALUES (?, ?, ?, NULL, ?, ?)',
  );
  const c = consumerRewards.catalog;
  item.run(c.airtime, 'KES 100 airtime', 'Airtime', 200, null);
  item.run(c.tote, 'Tawindo tote bag', 'Merchandise', 400, 25);
  item.run(c.flask, 'Steel flask', 'Home', 900, 0);
  item.run(c.speaker, 'Bluetooth speaker', 'Electronics', 3_000, 4);
  const stock = db.prepare('INSERT INTO redemption_catalog_stock (item_id, org_id) VALUES (?, ?)');
  for (const id of [c.airtime, c.tote, c.flask, c.speaker]) {
    stock.run(id, organisations.aminasDuka.id);
  }
  stock.run(c.tote, organisations.hassansShop.id);
}

// The movements cancel out, so each balance stays what the other scenarios give.
function seedPoints(db: Db, now: number) {
  const move = db.prepare(
    'INSERT INTO points_ledger (id, user_id, delta, kind, org_id, reference_id, created_at) VALUES (?, ?, ?, ?, NULL, ?, ?)',
  );
  const cynthia = personas.consumer.userId;
  const hassan = personas.twoRoles.userId;
  move.run(
    'pts-cyn-share-in',
    cynthia,
    150,
    'share_in',
    hassan,
    new Date(now - 3 * DAY).toISOString(),
  );
  move.run(
    'pts-has-share-out',
    hassan,
    -150,
    'share_out',
    cynthia,
    new Date(now - 3 * DAY).toISOString(),
  );
  move.run(
    'pts-cyn-share-out',
    cynthia,
    -150,
    'share_out',
    hassan,
    new Date(now - 2 * DAY).toISOString(),
  );
  move.run(
    'pts-has-share-in',
    hassan,
    150,
    'share_in',
    cynthia,
    new Date(now - 2 * DAY).toISOString(),
  );
}

function seedPlans(db: Db, now: number) {
  const plan = db.prepare(
    `INSERT INTO installment_plans (id, reference_code, label, booker_id, total, min_next_amount, status, is_group, due_at, refund_amount, refund_fee, created_at)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
  );
  const pay = db.prepare(
    'INSERT INTO installment_payments (id, plan_id, user_id, amount, status, at) VALUES (?, ?, ?, ?, ?, ?)',
  );
  const cynthia = personas.consumer.userId;
  const hassan = personas.twoRoles.userId;
  const iso = (ms: number) => new Date(ms).toISOString();
  const p = consumerRewards.phonePlan;
  plan.run(
    p.id,
    p.code,
    'Samsung A15 phone',
    cynthia,
    p.total,
    p.minNext,
    'active',
    1,
    iso(now + 12 * DAY),
    null,
    null,
    iso(now - 20 * DAY),
  );
  db.prepare('INSERT INTO installment_members (plan_id, user_id, added_at) VALUES (?, ?, ?)').run(
    p.id,
    hassan,
    iso(now - 19 * DAY),
  );
  pay.run('ipy-phone-1', p.id, cynthia, 2_000, 'completed', iso(now - 20 * DAY));
  pay.run('ipy-phone-2', p.id, hassan, 1_000, 'completed', iso(now - 10 * DAY));
  pay.run('ipy-phone-3', p.id, cynthia, 1_000, 'completed', iso(now - 4 * DAY));
  pay.run('ipy-phone-4', p.id, cynthia, 500, 'failed', iso(now - 2 * DAY));

  plan.run(
    consumerRewards.donePlan,
    'RV-3F8Q1',
    'Mini fridge',
    cynthia,
    18_500,
    0,
    'completed',
    0,
    iso(now - 5 * DAY),
    null,
    null,
    iso(now - 60 * DAY),
  );
  pay.run(
    'ipy-fridge-1',
    consumerRewards.donePlan,
    cynthia,
    18_500,
    'completed',
    iso(now - 6 * DAY),
  );

  plan.run(
    consumerRewards.cancelledPlan,
    'RV-9D4T6',
    'Two-seater sofa',
    cynthia,
    24_000,
    0,
    'defaulted',
    0,
    iso(now - 30 * DAY),
    2_940,
    60,
    iso(now - 90 * DAY),
  );
  pay.run(
    'ipy-sofa-1',
    consumerRewards.cancelledPlan,
    cynthia,
    3_000,
    'completed',
    iso(now - 80 * DAY),
  );
}

export const consumerRewardsScenario: SeedScenario = {
  name: 'consumer-rewards',
  description: "Cynthia's rewards catalogue, points movements and Ruvasi plans (one with Hassan)",
  seed({ db, now }) {
    db.transaction(() => {
      seedCatalog(db);
      seedPoints(db, now);
      seedPlans(db, now);
    })();
  },
};
