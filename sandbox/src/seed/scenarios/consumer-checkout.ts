import { personas } from '../personas';
import type { SeedScenario } from '../scenario';

/** Fixed ids the README and the tests refer to. */
export const checkoutSeeds = {
  cynthiaHome: 'addr-cynthia-home',
  cynthiaWork: 'addr-cynthia-work',
  /** Sold at Karen Village Bakery, too far for its riders to reach Parklands. */
  farMandazi: 'ci-mandazi',
  /** The same mandazi at Greenspoon Grocers, which delivers to Parklands. */
  nearMandazi: 'ci-mandazi-gg',
  /** Priced in points as well as cash. */
  pointsItem: 'ci-product-maize-flour',
  /** Needs a prescription photographed at checkout. */
  prescriptionItem: 'ci-panadol',
} as const;

export const consumerCheckoutScenario: SeedScenario = {
  name: 'consumer-checkout',
  description:
    'Cynthia’s saved addresses (Home in Kilimani, Work in Westlands); maize flour priced in points, Panadol behind a prescription, the solar lamp and kitenge dress payable in bits, and mandazi at two bakeries so a far outlet has an alternative.',
  seed({ db, now }) {
    const cynthia = personas.consumer.userId;
    const address = db.prepare(
      `INSERT INTO consumer_addresses (id, user_id, label, address, neighborhood_id, lat, lng, is_default, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    address.run(
      checkoutSeeds.cynthiaHome,
      cynthia,
      'Home',
      'Argwings Kodhek Rd, Rose Court apt 4B',
      'nb-kilimani',
      -1.2912,
      36.7855,
      1,
      now - 2,
    );
    address.run(
      checkoutSeeds.cynthiaWork,
      cynthia,
      'Work',
      'Westlands Square, 3rd floor reception',
      'nb-westlands',
      null,
      null,
      0,
      now - 1,
    );
    db.prepare(
      'UPDATE catalogue_items SET points_price = 380, points_expires_at = ? WHERE id = ?',
    ).run(new Date(now + 30 * 24 * 3_600_000).toISOString(), checkoutSeeds.pointsItem);
    db.prepare('UPDATE catalogue_items SET buyer_requirement_ids = ? WHERE id = ?').run(
      JSON.stringify(['req-prescription']),
      checkoutSeeds.prescriptionItem,
    );
    db.prepare(
      "UPDATE catalogue_items SET installments_enabled = 1 WHERE id IN ('ci-product-solar-lamp', 'ci-kitenge-dress')",
    ).run();
    db.prepare(
      `INSERT INTO catalogue_items (id, kind, org_id, name, category, price, stock, position)
       SELECT ?, 'shop_item', 'org-greenspoon-grocers', name, category, 220, 40, position + 1
       FROM catalogue_items WHERE id = ?`,
    ).run(checkoutSeeds.nearMandazi, checkoutSeeds.farMandazi);
  },
};
