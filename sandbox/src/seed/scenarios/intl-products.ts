import type { SeedScenario } from '../scenario';
import { dealsShop } from './consumer-deals';

/** The products shipped from abroad, the partner that carries them and its fee per unit. */
export const intlProducts = {
  lantern: { id: dealsShop.lantern, partnerId: 'ip-silkroad', feePerUnit: 350 },
} as const;

export const intlProductsScenario: SeedScenario = {
  name: 'intl-products',
  description:
    'The solar lantern of the Deals tab ships from China with Silk Road Freight (KES 350 a unit), so a basket with it places an international order.',
  seed({ db }) {
    const ship = db.prepare(
      'UPDATE hq_products SET intl_partner_id = ?, intl_fee_per_unit = ? WHERE id = ?',
    );
    for (const p of Object.values(intlProducts)) ship.run(p.partnerId, p.feePerUnit, p.id);
  },
};
