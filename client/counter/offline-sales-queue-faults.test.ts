// @vitest-environment node
import { personas } from '../../sandbox/src/seed/personas';
import { tillProducts } from '../../sandbox/src/seed/scenarios/kiosk-shop';
import { ApiClient } from '../core/api/api-client';
import { OfflineSalesQueue, type QueuedSale } from './offline-sales-queue';
import type { SaleRequest } from './sale-engine';
import { faultyFetch, seededRandom, startFaultSandbox } from '../test/faulty-network';
import { MemoryStore } from '../test/memory-store';

// Many sales rung up offline, then posted through a connection that fails at random points.
// Whatever happens on the way, each sale ends recorded exactly once on the platform or held
// with the platform's reason, and the platform records them in the order they were rung up.

const env = startFaultSandbox();

interface RecordedSale {
  idempotency_key: string;
  created_at: string;
  sequence: number;
}

function recordedSales(): RecordedSale[] {
  return env
    .sandbox()
    .db.prepare('SELECT idempotency_key, created_at, sequence FROM kiosk_sales ORDER BY sequence')
    .all() as RecordedSale[];
}

function unitsOnShelf(productId: string): number {
  return (
    env.sandbox().db.prepare('SELECT stock FROM local_products WHERE id = ?').get(productId) as {
      stock: number;
    }
  ).stock;
}

function soldUnits(productId: string): number {
  return (
    env
      .sandbox()
      .db.prepare(
        'SELECT COALESCE(SUM(qty), 0) AS n FROM kiosk_sale_items WHERE local_product_id = ?',
      )
      .get(productId) as { n: number }
  ).n;
}

describe.each([1, 2, 3, 4, 5])(
  'offline sales synced through a failing connection (seed %i)',
  (seed) => {
    it('records every sale exactly once or holds it with its reason, in the order rung up', async () => {
      const next = seededRandom(seed);
      const api = new ApiClient(env.base());
      const login = await api.login<{ tokens: { accessToken: string; refreshToken: string } }>({
        phone: personas.kioskOwner.phone,
        pin: personas.kioskOwner.pin,
      });
      api.setTokens(login.tokens);

      const state = { online: false };
      const queue = new OfflineSalesQueue({
        store: new MemoryStore(),
        isOnline: () => state.online,
      });
      const sugarBefore = unitsOnShelf(tillProducts.sugar);
      const start = Date.now() - 60 * 60 * 1000;
      let rung = 0;
      const ringUp = (): Promise<QueuedSale> => {
        rung += 1;
        // Every seventh sale sells a product taken off sale meanwhile: the platform refuses it.
        const product = rung % 7 === 0 ? tillProducts.offSale : tillProducts.sugar;
        const sale: SaleRequest = {
          items: [{ source: 'local', localProductId: product, qty: 1 + (rung % 3) }],
          paymentMethod: rung % 5 === 0 ? 'mpesa' : 'cash',
        };
        return queue.enqueue(sale, new Date(start + rung * 1000));
      };

      const rungUp: Array<Promise<QueuedSale>> = [];
      for (let i = 0; i < 30; i += 1) rungUp.push(ringUp());

      let posts = 0;
      globalThis.fetch = faultyFetch(env.realFetch, {
        matches: (method, url) => method === 'POST' && url.endsWith('/kiosk/sales'),
        next,
        onRequest: () => {
          posts += 1;
          // Now and then a sale is rung up while a sync is posting.
          if (posts % 9 === 0 && rungUp.length < 40) rungUp.push(ringUp());
        },
      });

      state.online = true;
      for (let round = 0; round < 500 && queue.getSnapshot().queue.length > 0; round += 1) {
        await queue.sync(api);
      }

      const all = await Promise.all(rungUp);
      const { queue: left, held } = queue.getSnapshot();
      expect(left).toEqual([]);

      const recorded = recordedSales();
      const recordedKeys = recorded.map((r) => r.idempotency_key);
      const heldKeys = held.map((h) => h.key);
      const allKeys = all.map((s) => s.key);

      // None lost, none twice, none both recorded and held.
      expect(new Set(recordedKeys).size).toBe(recordedKeys.length);
      expect([...recordedKeys, ...heldKeys].sort()).toEqual([...allKeys].sort());

      // Exactly the sales the platform refuses are held, with its reason.
      const refused = all.filter((s) => s.body.items[0].localProductId === tillProducts.offSale);
      expect(heldKeys).toEqual(refused.map((s) => s.key));
      for (const sale of held) expect(sale.reason).toBe('Paraffin 1L is no longer on sale.');
      expect(recorded.every((r) => !r.idempotency_key || allKeys.includes(r.idempotency_key))).toBe(
        true,
      );

      // Posted in the order rung up.
      const order = recorded.map((r) => allKeys.indexOf(r.idempotency_key));
      expect(order).toEqual([...order].sort((a, b) => a - b));
      expect(recorded.map((r) => r.created_at)).toEqual(
        all.filter((s) => recordedKeys.includes(s.key)).map((s) => s.at),
      );

      // The shelf lost exactly the units of the recorded sales.
      const sugarSold = all
        .filter(
          (s) =>
            recordedKeys.includes(s.key) && s.body.items[0].localProductId === tillProducts.sugar,
        )
        .reduce((sum, s) => sum + s.body.items[0].qty, 0);
      expect(soldUnits(tillProducts.sugar)).toBe(sugarSold);
      expect(unitsOnShelf(tillProducts.sugar)).toBe(Math.max(0, sugarBefore - sugarSold));
      expect(posts).toBeGreaterThan(all.length);
    });
  },
);
