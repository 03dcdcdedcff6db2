import type { Db } from '../../db/database';
import { organisations, personas } from '../personas';
import type { SeedScenario } from '../scenario';
import { aminasHome } from './kiosk-home';

// Staff wallets with history: David the field agent, Esther at the hub and Amina's Duka, each
// with movements adding up to the balance and payouts in several states.

const HOUR = 60 * 60_000;
const DAY = 24 * HOUR;

type Move = [type: string, direction: 'credit' | 'debit', amount: number, daysAgo: number];

/** Balances tests refer to. */
export const staffWallets = {
  david: { ownerId: personas.groundAgent.userId, available: 6_400 },
  esther: { ownerId: personas.nodeOperator.userId, available: 2_150 },
  aminasDuka: { ownerId: organisations.aminasDuka.id, available: aminasHome.walletAvailable },
} as const;

const DAVID: Move[] = [
  ['delivery_fee', 'credit', 2_200, 9],
  ['parcel_commission', 'credit', 1_800, 7],
  ['cashout', 'debit', 1_000, 6],
  ['agent_promotion', 'credit', 1_500, 4],
  ['field_team_commission', 'credit', 900, 2],
  ['delivery_fee', 'credit', 1_300, 1],
  ['fee', 'debit', 300, 1],
];

const ESTHER: Move[] = [
  ['parcel_commission', 'credit', 1_600, 5],
  ['parcel_commission', 'credit', 850, 2],
  ['fee', 'debit', 300, 1],
];

const AMINA: Move[] = [
  ['token_cashback', 'credit', 4_200, 8],
  ['redemption_reimbursement', 'credit', 3_150.5, 5],
  ['hq_handling_fee', 'debit', 400, 4],
  ['parcel_commission', 'credit', 5_500, 2],
];

/** Writes the moves, the first standing on whatever the wallet held before them. */
function seedMoves(db: Db, now: number, ownerId: string, moves: Move[], available: number) {
  const net = moves.reduce((sum, [, d, amount]) => sum + (d === 'credit' ? amount : -amount), 0);
  let balance = available - net;
  const move = db.prepare(
    'INSERT INTO wallet_transactions (id, owner_id, type, direction, amount, balance_after, at, sequence) VALUES (?, ?, ?, ?, ?, ?, ?, (SELECT COALESCE(MAX(sequence), 0) + 1 FROM wallet_transactions))',
  );
  moves.forEach(([type, direction, amount, days], index) => {
    balance += direction === 'credit' ? amount : -amount;
    move.run(
      `wtx-${ownerId}-${index}`,
      ownerId,
      type,
      direction,
      amount,
      Math.round(balance * 100) / 100,
      new Date(now - days * DAY).toISOString(),
    );
  });
  db.prepare(
    `INSERT INTO wallets (owner_id, available) VALUES (?, ?)
     ON CONFLICT (owner_id) DO UPDATE SET available = excluded.available`,
  ).run(ownerId, available);
}

function seedPayouts(db: Db, now: number) {
  const payout = db.prepare(
    `INSERT INTO payouts (id, owner_id, requested_by, amount, method, phone, status, external_ref, reason, at, sequence)
     VALUES (?, ?, ?, ?, 'mpesa', ?, ?, ?, ?, ?, (SELECT COALESCE(MAX(sequence), 0) + 1 FROM payouts))`,
  );
  const david = personas.groundAgent;
  payout.run(
    'pyo-david-paid',
    david.userId,
    david.userId,
    1_000,
    david.phone,
    'completed',
    'MPX7Q2D9A1',
    null,
    new Date(now - 6 * DAY).toISOString(),
  );
  payout.run(
    'pyo-david-failed',
    david.userId,
    david.userId,
    500,
    david.phone,
    'failed',
    'MPX7Q2D9B4',
    'The M-Pesa number did not accept the payment.',
    new Date(now - 3 * DAY).toISOString(),
  );
  const amina = personas.kioskOwner;
  payout.run(
    'pyo-amina-paid',
    organisations.aminasDuka.id,
    amina.userId,
    3_000,
    amina.phone,
    'paid',
    'MPX5K1A8C3',
    null,
    new Date(now - 10 * DAY).toISOString(),
  );
}

export const staffWalletScenario: SeedScenario = {
  name: 'staff-wallet',
  description:
    "Staff wallets with movements and payouts: David (agent), Esther (hub) and Amina's Duka",
  seed({ db, now }) {
    db.transaction(() => {
      seedMoves(db, now, staffWallets.david.ownerId, DAVID, staffWallets.david.available);
      seedMoves(db, now, staffWallets.esther.ownerId, ESTHER, staffWallets.esther.available);
      seedMoves(db, now, staffWallets.aminasDuka.ownerId, AMINA, staffWallets.aminasDuka.available);
      seedPayouts(db, now);
    })();
  },
};
