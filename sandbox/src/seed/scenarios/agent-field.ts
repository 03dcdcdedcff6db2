import { organisations, personas } from '../personas';
import type { SeedScenario } from '../scenario';
import { seededParcels } from './parcels';

const HOUR = 60 * 60 * 1000;
const DAY = 24 * HOUR;

/** Ids and codes the README and the tests refer to. */
export const agentField = {
  activeTask: 'ctk-dhahabu-kilimani',
  upcomingTask: 'ctk-usafi-westlands',
  doneTask: 'ctk-school-cbd',
  shopCode: 'TW-AMINA1',
  shopUsername: 'aminasduka',
  shopPin: '482913',
  activeTaskProducts: { oil1l: 'ctp-dhb-1l', oil3l: 'ctp-dhb-3l' },
  approvedWholesaler: 'whs-pima',
  openPoll: 'poll-pima-oil',
} as const;

const CATEGORY_DUKA = 1;
const CATEGORY_SUPERMARKET = 2;

export const agentFieldScenario: SeedScenario = {
  name: 'agent-field',
  description:
    'David (field agent) also sells and leads: campaign tasks (one active in Kilimani with shops, priced van stock and a shop PIN, one upcoming, one done), a verified motorbike and a pending car, parcel earnings and field commissions, a team of three, two retailers and two distributors he signed up, and three stock polls.',
  seed({ db, now }) {
    const david = personas.groundAgent.userId;
    db.prepare(
      `UPDATE agent_profiles SET functions = '["delivery","sales","lead"]' WHERE user_id = ?`,
    ).run(david);

    // Campaign tasks on the campaigns of the counter's promotions.
    const task = db.prepare(
      `INSERT INTO campaign_tasks (id, agent_user_id, campaign_id, town_name, zone_ids, starts_at, ends_at, grace_ms,
         target_retailer_count, pay_fixed, pay_per_visit, pay_per_km, pay_target_bonus, can_sell, supplier_name,
         briefing, require_photo, require_retailer_pin, require_retailer_confirmation, verification_level)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    task.run(
      agentField.activeTask,
      david,
      'cmp-dhahabu-oil',
      'Nairobi',
      JSON.stringify(['nb-kilimani', 'nb-kileleshwa']),
      now - 2 * DAY,
      now + 5 * DAY,
      3 * DAY,
      4,
      null,
      150,
      null,
      1000,
      1,
      'Pima Distributors',
      'Lead with the 3L tin: kitchens buy it for the festive season. Leave a shelf talker at every shop.',
      1,
      1,
      0,
      'standard',
    );
    task.run(
      agentField.upcomingTask,
      david,
      'cmp-usafi-soap',
      'Nairobi',
      JSON.stringify(['nb-westlands']),
      now + 3 * DAY,
      now + 10 * DAY,
      0,
      10,
      2000,
      null,
      20,
      null,
      0,
      null,
      null,
      0,
      0,
      1,
      'standard',
    );
    task.run(
      agentField.doneTask,
      david,
      'cmp-back-to-school',
      'Nairobi',
      '[]',
      now - 10 * DAY,
      now - 3 * DAY,
      0,
      1,
      500,
      null,
      null,
      null,
      0,
      null,
      null,
      0,
      0,
      0,
      'standard',
    );
    const product = db.prepare(
      'INSERT INTO campaign_task_products (id, task_id, campaign_product_id, unit_price, position) VALUES (?, ?, ?, ?, ?)',
    );
    product.run(
      agentField.activeTaskProducts.oil1l,
      agentField.activeTask,
      'cp-dhahabu-1l',
      320,
      0,
    );
    product.run(
      agentField.activeTaskProducts.oil3l,
      agentField.activeTask,
      'cp-dhahabu-3l',
      890,
      1,
    );
    product.run('ctp-usafi-bar', agentField.upcomingTask, 'cp-usafi-bar', null, 0);

    const shop = db.prepare(
      `INSERT INTO campaign_task_shops (task_id, org_id, code, username, outlet_category_id, neighborhood_id, position)
       VALUES (?, ?, ?, ?, ?, ?, ?)`,
    );
    shop.run(
      agentField.activeTask,
      organisations.aminasDuka.id,
      agentField.shopCode,
      agentField.shopUsername,
      CATEGORY_DUKA,
      'nb-kilimani',
      0,
    );
    shop.run(
      agentField.activeTask,
      organisations.hassansShop.id,
      'TW-HASSAN2',
      'hassanscorner',
      CATEGORY_DUKA,
      'nb-kilimani',
      1,
    );
    shop.run(
      agentField.activeTask,
      organisations.irenesShop.id,
      'TW-IRENE3',
      'irenesmart',
      CATEGORY_SUPERMARKET,
      'nb-kileleshwa',
      2,
    );
    shop.run(
      agentField.doneTask,
      organisations.irenesShop.id,
      'TW-IRENE3',
      'irenesmart',
      CATEGORY_SUPERMARKET,
      'nb-cbd',
      0,
    );
    db.prepare('INSERT INTO campaign_shop_pins (task_id, org_id, pin) VALUES (?, ?, ?)').run(
      agentField.activeTask,
      organisations.aminasDuka.id,
      agentField.shopPin,
    );
    const visit = db.prepare(
      `INSERT INTO field_visits (id, task_id, agent_user_id, client_key, kiosk_org_id, status, verification,
         started_at, ended_at, outcome, start_fix, end_fix, recorded_at)
       VALUES (?, ?, ?, ?, ?, 'completed', ?, ?, ?, ?, ?, ?, ?)`,
    );
    const fix = JSON.stringify({ lat: -1.2921, lng: 36.7861, accuracyM: 12 });
    visit.run(
      'vis-hassan-1',
      agentField.activeTask,
      david,
      'seed-visit-1',
      organisations.hassansShop.id,
      'pending_review',
      new Date(now - DAY).toISOString(),
      new Date(now - DAY + 20 * 60_000).toISOString(),
      'interested',
      fix,
      fix,
      now - DAY,
    );
    visit.run(
      'vis-irene-school',
      agentField.doneTask,
      david,
      'seed-visit-2',
      organisations.irenesShop.id,
      'verified',
      new Date(now - 8 * DAY).toISOString(),
      new Date(now - 8 * DAY + 15 * 60_000).toISOString(),
      'order_placed',
      fix,
      fix,
      now - 8 * DAY,
    );

    // Vehicles: the catalogue, his approved motorbike (out on it) and a car Operations is checking.
    const type = db.prepare(
      `INSERT INTO vehicle_types (id, name, silhouette, max_weight_kg, requires_registration, requires_logbook, position)
       VALUES (?, ?, ?, ?, ?, ?, ?)`,
    );
    type.run('vt-bicycle', 'Bicycle', '🚲', 15, 0, 0, 0);
    type.run('vt-motorcycle', 'Motorcycle', '🏍️', 40, 1, 1, 1);
    type.run('vt-tuktuk', 'Tuk-tuk', '🛺', 150, 1, 1, 2);
    type.run('vt-car', 'Car', '🚗', 250, 1, 1, 3);
    type.run('vt-pickup', 'Pick-up', '🛻', 800, 1, 1, 4);
    const brand = db.prepare('INSERT INTO vehicle_brands (id, name) VALUES (?, ?)');
    for (const [id, name] of [
      ['vb-tvs', 'TVS'],
      ['vb-bajaj', 'Bajaj'],
      ['vb-honda', 'Honda'],
      ['vb-toyota', 'Toyota'],
      ['vb-yamaha', 'Yamaha'],
    ])
      brand.run(id, name);
    const model = db.prepare(
      'INSERT INTO vehicle_models (id, label, brand_id, vehicle_type_id) VALUES (?, ?, ?, ?)',
    );
    for (const row of [
      ['vm-tvs-star', 'Star HLX 125', 'vb-tvs', 'vt-motorcycle'],
      ['vm-bajaj-boxer', 'Boxer BM150', 'vb-bajaj', 'vt-motorcycle'],
      ['vm-bajaj-re', 'RE', 'vb-bajaj', 'vt-tuktuk'],
      ['vm-honda-ace', 'Ace CB125', 'vb-honda', 'vt-motorcycle'],
      ['vm-toyota-probox', 'Probox', 'vb-toyota', 'vt-car'],
      ['vm-toyota-hilux', 'Hilux', 'vb-toyota', 'vt-pickup'],
      ['vm-yamaha-any', 'Crux', 'vb-yamaha', null],
    ])
      model.run(...row);
    const vehicle = db.prepare(
      `INSERT INTO agent_vehicles (id, user_id, vehicle_type_id, brand_id, model_id, color, registration, status,
         is_active, vehicle_images, plate_image_url, logbook_images, registered_owner_name, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '["/media/seed/vehicle.jpg"]', '/media/seed/plate.jpg', '["/media/seed/logbook.jpg"]', 'David Kiprop', ?)`,
    );
    vehicle.run(
      'veh-david-tvs',
      david,
      'vt-motorcycle',
      'vb-tvs',
      'vm-tvs-star',
      'Red',
      'KMFA 123B',
      'verified',
      1,
      now - 60 * DAY,
    );
    vehicle.run(
      'veh-david-probox',
      david,
      'vt-car',
      'vb-toyota',
      'vm-toyota-probox',
      'White',
      'KCX 902L',
      'pending',
      0,
      now - HOUR,
    );
    db.prepare(
      "UPDATE agent_profiles SET vehicle_description = 'Red TVS Star HLX 125', vehicle_type_name = 'Motorcycle' WHERE user_id = ?",
    ).run(david);

    // Earnings: two parcel fees and the field team's commissions.
    const earning = db.prepare(
      'INSERT INTO agent_earnings (user_id, kind, reference_id, amount, at) VALUES (?, ?, ?, ?, ?)',
    );
    earning.run(david, 'pickup', seededParcels.awaitingPickup, 80, now - 2 * DAY);
    earning.run(david, 'delivery', seededParcels.awaitingPickup, 170, now - 2 * DAY + 3 * HOUR);
    const commission = db.prepare(
      'INSERT INTO agent_field_commissions (id, user_id, kind, amount, kiosk_name, product_name, at) VALUES (?, ?, ?, ?, ?, ?, ?)',
    );
    commission.run(
      'fc-1',
      david,
      'commission',
      120,
      "Amina's Duka",
      'Dhahabu Cooking Oil 1L',
      now - 3 * DAY,
    );
    commission.run(
      'fc-2',
      david,
      'commission',
      150,
      "Irene's Mini Mart",
      'Dhahabu Cooking Oil 3L',
      now - 2 * DAY,
    );
    commission.run(
      'fc-3',
      david,
      'lead',
      45,
      'Mama Njeri Shop',
      'Usafi Washing Powder 1kg',
      now - DAY,
    );

    const member = db.prepare(
      `INSERT INTO agent_team_members (id, lead_user_id, full_name, phone, region_id, code, functions, status,
         kiosks_onboarded, redemption_volume, my_override, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    member.run(
      'tm-faith',
      david,
      'Faith Wanjiru',
      '+254711000201',
      'region-nairobi',
      'AG-201',
      '["sales"]',
      'approved',
      6,
      14200,
      45,
      now - 40 * DAY,
    );
    member.run(
      'tm-kevin',
      david,
      'Kevin Ochieng',
      '+254711000202',
      'region-nairobi',
      'AG-202',
      '["delivery","lead"]',
      'approved',
      2,
      3100,
      0,
      now - 20 * DAY,
    );
    member.run(
      'tm-grace',
      david,
      'Grace Atieno',
      '+254711000203',
      'region-kiambu',
      'AG-203',
      '["delivery","sales"]',
      'pending',
      0,
      0,
      0,
      now - DAY,
    );

    // Retailers and distributors he signed up.
    const onboarding = db.prepare(
      `INSERT INTO agent_onboardings (id, agent_user_id, org_id, kiosk_name, owner_name, owner_phone, kiosk_phone,
         outlet_category_id, neighborhood_id, lat, lng, status, fee_status, rejection_reason, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    db.prepare(
      "INSERT INTO organisations (id, kind, name) VALUES ('org-njeri-shop', 'kiosk', 'Mama Njeri Shop')",
    ).run();
    db.prepare(
      "INSERT INTO organisations (id, kind, name) VALUES ('org-baraka-stores', 'kiosk', 'Baraka Stores')",
    ).run();
    onboarding.run(
      'onb-njeri',
      david,
      'org-njeri-shop',
      'Mama Njeri Shop',
      'Njeri Kamau',
      '+254722000301',
      '+254722000302',
      CATEGORY_DUKA,
      'nb-kilimani',
      -1.2912,
      36.7835,
      'approved',
      'paid',
      null,
      now - 30 * DAY,
    );
    onboarding.run(
      'onb-baraka',
      david,
      'org-baraka-stores',
      'Baraka Stores',
      'Baraka Mutua',
      '+254722000303',
      '+254722000304',
      CATEGORY_DUKA,
      'nb-south-b',
      -1.3101,
      36.8361,
      'rejected',
      null,
      'The building photo shows a different shop front.',
      now - 5 * DAY,
    );
    const wholesaler = db.prepare(
      `INSERT INTO agent_wholesalers (id, agent_user_id, name, neighborhood_id, contact_phone, lat, lng, approval_status, rejection_reason, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    wholesaler.run(
      agentField.approvedWholesaler,
      david,
      'Pima Distributors',
      'nb-kilimani',
      '+254733000401',
      -1.2899,
      36.7851,
      'approved',
      null,
      now - 20 * DAY,
    );
    wholesaler.run(
      'whs-gikomba',
      david,
      'Gikomba Wholesale',
      'nb-cbd',
      '+254733000402',
      null,
      null,
      'pending',
      null,
      now - 2 * DAY,
    );
    const stocked = db.prepare(
      'INSERT INTO agent_wholesaler_products (wholesaler_id, campaign_product_id, status) VALUES (?, ?, ?)',
    );
    stocked.run(agentField.approvedWholesaler, 'cp-dhahabu-1l', 'approved');
    stocked.run(agentField.approvedWholesaler, 'cp-dhahabu-3l', 'pending');

    const poll = db.prepare(
      `INSERT INTO campaign_polls (id, campaign_id, wholesaler_name, neighborhood_name, assigned_user_id, answer,
         answered_by_user_id, answered_at, remind_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    poll.run(
      agentField.openPoll,
      'cmp-dhahabu-oil',
      'Pima Distributors',
      'Kilimani',
      david,
      null,
      null,
      null,
      null,
    );
    poll.run(
      'poll-gikomba-soap',
      'cmp-usafi-soap',
      'Gikomba Wholesale',
      'Nairobi CBD',
      david,
      'no',
      david,
      now - 8 * DAY,
      now - DAY,
    );
    poll.run(
      'poll-pima-soap',
      'cmp-usafi-soap',
      'Pima Distributors',
      'Kilimani',
      david,
      'yes',
      david,
      now - 3 * DAY,
      null,
    );
  },
};
