import { organisations, personas } from '../personas';
import type { SeedScenario } from '../scenario';

// Amina's Duka is paid out daily to its M-Pesa till and may cash out (its verification was
// approved); Hassan's Corner Shop has set no payout method and was declined once.

export const counterPayouts = {
  aminaTill: '5203092',
  hassanNote: 'The ID number did not match the name on the account',
};

export const counterPayoutsScenario: SeedScenario = {
  name: 'counter-payouts',
  description:
    "Payout methods and cashout verifications: Amina's Duka paid daily to its till and approved; Hassan's Corner Shop declined",
  seed({ db, now }) {
    const at = new Date(now - 30 * 86_400_000).toISOString();
    db.prepare('UPDATE kiosk_settings SET outlet_category = ? WHERE org_id = ?').run(
      'General shop (duka)',
      organisations.aminasDuka.id,
    );
    db.prepare(
      `INSERT INTO kiosk_payout_settings (org_id, frequency, method, details, updated_by, updated_at)
       VALUES (?, 'daily', 'mpesa_till', ?, ?, ?)`,
    ).run(
      organisations.aminasDuka.id,
      JSON.stringify({ tillNumber: counterPayouts.aminaTill }),
      personas.kioskOwner.userId,
      at,
    );
    const verification = db.prepare(
      `INSERT INTO kiosk_cashout_verifications (org_id, status, note, id_number, submitted_by, submitted_at, reviewed_at)
       VALUES (?, ?, ?, ?, ?, ?, ?)`,
    );
    verification.run(
      organisations.aminasDuka.id,
      'approved',
      null,
      '23456789',
      personas.kioskOwner.userId,
      at,
      at,
    );
    verification.run(
      organisations.hassansShop.id,
      'declined',
      counterPayouts.hassanNote,
      '11223344',
      personas.twoRoles.userId,
      at,
      at,
    );
  },
};
