import { organisations, personas } from '../personas';
import type { SeedScenario } from '../scenario';

// Amina's licences (one confirmed, the liquor licence with the team, a fire certificate only if
// it applies), the obligations for controlled goods she has not accepted yet, promo tokens to
// redeem, wholesalers of the campaign products and an agent's visit waiting for her answer.

const DAY = 86_400_000;

export const standingIds = {
  tradeLicence: 'lic-aminas-trade',
  liquorLicence: 'lic-aminas-liquor',
  token: 'DHB1-OIL2-X7K9',
  secondToken: 'USF4-SOAP-2M8Q',
  visit: 'visit-aminas-dhahabu',
};

export const SLA_VERSION = '2026.1';

export const counterStandingScenario: SeedScenario = {
  name: 'counter-standing',
  description:
    "Licences, obligations, promo tokens, wholesalers and an agent's visit around Amina's Duka",
  seed({ db, now }) {
    const day = (offset: number) => new Date(now + offset * DAY).toISOString().slice(0, 10);
    const iso = (offset: number) => new Date(now + offset).toISOString();
    const type = db.prepare(
      `INSERT INTO license_types (id, name, issuing_authority, legal_basis, description, has_expiry, scope)
       VALUES (?, ?, ?, ?, ?, ?, ?)`,
    );
    type.run(
      'lt-trade',
      'Single business permit',
      'Nairobi City County',
      'County Trade Licensing Act',
      'The permit every shop trading in the county needs.',
      1,
      'business',
    );
    type.run(
      'lt-liquor',
      'Liquor licence',
      'Nairobi City County Liquor Board',
      'Alcoholic Drinks Control Act',
      'Needed to sell beers, wines and spirits.',
      1,
      'business',
    );
    type.run(
      'lt-fire',
      'Fire safety certificate',
      'Nairobi City County Fire Department',
      null,
      'For shops that store gas cylinders.',
      1,
      'business',
    );
    const checklist = db.prepare(
      'INSERT INTO kiosk_license_checklist (org_id, license_type_id, requirement, note, position) VALUES (?, ?, ?, ?, ?)',
    );
    const amina = organisations.aminasDuka.id;
    checklist.run(amina, 'lt-trade', 'mandatory', null, 0);
    checklist.run(
      amina,
      'lt-liquor',
      'mandatory',
      'Your beers stay hidden until this is confirmed.',
      1,
    );
    checklist.run(amina, 'lt-fire', 'conditional', 'if you keep gas cylinders for sale', 2);
    const license = db.prepare(
      `INSERT INTO kiosk_licenses (id, org_id, license_type_id, status, license_number, holder_name,
         issuing_office, valid_from, valid_to, verification_method, images, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    license.run(
      standingIds.tradeLicence,
      amina,
      'lt-trade',
      'verified',
      'SBP-2026-118842',
      "Amina's Duka",
      'Nairobi City County',
      day(-120),
      day(245),
      'county e-permit register',
      '[]',
      iso(-120 * DAY),
    );
    license.run(
      standingIds.liquorLicence,
      amina,
      'lt-liquor',
      'pending',
      'NCLB/0931/26',
      'Amina Wanjiru',
      'Nairobi City County Liquor Board',
      day(-3),
      day(362),
      null,
      '[]',
      iso(-3 * DAY),
    );

    db.prepare(
      'INSERT INTO compliance_sla_versions (version, title, summary, sections, published_at) VALUES (?, ?, ?, ?, ?)',
    ).run(
      SLA_VERSION,
      'Obligations for controlled goods',
      'How you sell goods that the law controls.',
      JSON.stringify([
        {
          title: 'Who you sell to',
          items: ['Check the ID of anyone who looks under 25.', 'Never sell to anyone under 18.'],
        },
        { title: 'Records', items: ['Keep your licences current and on display.'] },
      ]),
      iso(-30 * DAY),
    );

    const token = db.prepare(
      'INSERT INTO promo_tokens (code, campaign_product_id, units, points_pool, cashback) VALUES (?, ?, ?, ?, ?)',
    );
    token.run(standingIds.token, 'cp-dhahabu-1l', 12, 60, 120);
    token.run(standingIds.secondToken, 'cp-usafi-powder', 12, 48, 90);

    const wholesaler = db.prepare(
      'INSERT INTO wholesalers (id, name, neighborhood_id, contact_phone, lat, lng) VALUES (?, ?, ?, ?, ?, ?)',
    );
    const carries = db.prepare(
      'INSERT INTO wholesaler_products (wholesaler_id, campaign_product_id) VALUES (?, ?)',
    );
    const hoods = db
      .prepare('SELECT id FROM neighborhoods ORDER BY position LIMIT 2')
      .all() as Array<{ id: string }>;
    wholesaler.run(
      'ws-gikomba',
      'Gikomba Wholesale Traders',
      hoods[0]?.id ?? null,
      '+254722100200',
      -1.2841,
      36.8366,
    );
    wholesaler.run(
      'ws-westlands',
      'Westlands Cash & Carry',
      hoods[1]?.id ?? null,
      null,
      -1.2676,
      36.8108,
    );
    for (const product of ['cp-dhahabu-1l', 'cp-dhahabu-3l', 'cp-usafi-bar'])
      carries.run('ws-gikomba', product);
    carries.run('ws-westlands', 'cp-dhahabu-1l');

    db.prepare(
      'INSERT INTO campaign_visits (id, campaign_id, org_id, agent_user_id, agent_code, started_at) VALUES (?, ?, ?, ?, ?, ?)',
    ).run(
      standingIds.visit,
      'cmp-dhahabu-oil',
      amina,
      personas.groundAgent.userId,
      'AG-0042',
      iso(-2 * 3_600_000),
    );
  },
};
