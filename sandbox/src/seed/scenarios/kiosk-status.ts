import type { SeedScenario } from '../scenario';
import { tillProducts } from './kiosk-shop';

// Amina's milk post is hers: tie it to the product on her shelf so her Status list names it.
export const kioskStatusScenario: SeedScenario = {
  name: 'kiosk-status',
  description: "ties Amina's milk status post to the milk on her shelf",
  seed({ db }) {
    db.prepare("UPDATE status_posts SET local_product_id = ? WHERE id = 'sp-ad-milk'").run(
      tillProducts.milk,
    );
  },
};
