import { personas } from '../personas';
import type { SeedScenario } from '../scenario';

const DAY = 24 * 60 * 60 * 1000;

/** The rules items may carry; other areas' items refer to these ids. */
export const buyerRequirementSeeds = [
  {
    id: 'req-age-18',
    name: 'Age check',
    badgeLabel: '18+',
    stage: 'handover',
    requiresUpload: false,
    minimumAge: 18,
  },
  {
    id: 'req-prescription',
    name: 'Prescription',
    badgeLabel: 'Rx',
    stage: 'checkout',
    requiresUpload: true,
    minimumAge: null,
  },
  {
    id: 'req-national-id',
    name: 'National ID',
    badgeLabel: 'ID shown',
    stage: 'handover',
    requiresUpload: false,
    minimumAge: null,
  },
  {
    id: 'req-licence',
    name: 'Trade licence',
    badgeLabel: 'Licence',
    stage: 'checkout',
    requiresUpload: true,
    minimumAge: null,
  },
] as const;

export const identityScenario: SeedScenario = {
  name: 'identity',
  description:
    'Buyer requirements; Cynthia is verified, Amina was asked for her ID and has not sent it, Brian was checked at a counter and waits for the fuller check.',
  seed({ db, now }) {
    const rule = db.prepare(
      'INSERT INTO buyer_requirements (id, name, badge_label, stage, requires_upload, minimum_age, position) VALUES (?, ?, ?, ?, ?, ?, ?)',
    );
    buyerRequirementSeeds.forEach((r, i) =>
      rule.run(r.id, r.name, r.badgeLabel, r.stage, r.requiresUpload ? 1 : 0, r.minimumAge, i),
    );
    const check = db.prepare(
      `INSERT INTO identity_checks (user_id, status, document_type, document_number, document_name,
         submitted_at, reviewed_at, counter_checked_at, requested_at, request_reason)
       VALUES (@user, @status, @type, @number, @name, @submitted, @reviewed, @counter, @requested, @reason)`,
    );
    const none = {
      type: null,
      number: null,
      name: null,
      submitted: null,
      reviewed: null,
      counter: null,
      requested: null,
      reason: null,
    };
    check.run({
      ...none,
      user: personas.consumer.userId,
      status: 'verified',
      type: 'national_id',
      number: '31234567',
      name: 'CYNTHIA WAMBUI MWANGI',
      submitted: now - 40 * DAY,
      reviewed: now - 39 * DAY,
    });
    check.run({
      ...none,
      user: personas.kioskOwner.userId,
      status: 'not_submitted',
      requested: now - 2 * DAY,
      reason: 'Counters that hand over parcels need a checked owner.',
    });
    check.run({
      ...none,
      user: personas.kioskStaff.userId,
      status: 'pending',
      type: 'national_id',
      number: '29876543',
      name: 'BRIAN OTIENO',
      submitted: now - DAY,
      counter: now - 3 * DAY,
    });
  },
};
