// @vitest-environment node
import { personas } from '../../../sandbox/src/seed/personas';
import { ApiClient } from '../../core/api/api-client';
import {
  faultyFetch,
  seededRandom,
  startFaultSandbox,
  type FaultOdds,
} from '../../test/faulty-network';
import { GroupKeys, placeOrders, type PlannedOrder } from './checkout-placing';

// Checkouts of several groups through a connection that drops requests and answers at random.
// Pressing Checkout again after each failure, every group ends placed exactly once (its
// stock held once, one payment) or clearly refused; nothing is charged twice.

// Checkout posts fail more often than the queues' (a shopper retries by hand).
const CHECKOUT_FAULT_ODDS: FaultOdds = [
  ['drop-request', 0.2],
  ['error-before', 0.3],
  ['drop-answer', 0.5],
  ['error-after', 0.6],
];

const env = startFaultSandbox();

const delivery = {
  destNeighborhoodId: 'nb-kilimani',
  deliveryAddress: 'Rose Court 4B',
  provider: 'mpesa',
};

function planned(refusing: boolean): PlannedOrder[] {
  return [
    {
      groupId: 'hq',
      kind: 'hq',
      name: 'Tawindo order',
      lineKeys: ['ci-product-cooking-oil'],
      body: {
        items: [{ inventoryId: 'ci-product-cooking-oil', qty: 2 }],
        deliveryType: 'agent_delivery',
        paymentMethod: 'mpesa',
        payMode: 'stk',
        ...delivery,
      },
    },
    {
      groupId: 'kiosk:org-mama-oliech',
      kind: 'kiosk',
      name: 'Mama Oliech Kitchen',
      lineKeys: ['ci-pilau-plate'],
      body: {
        kioskId: 'org-mama-oliech',
        items: [{ localProductId: 'ci-pilau-plate', qty: 3 }],
        deliveryMethod: 'delivery',
        paymentMethod: 'mpesa',
        ...delivery,
      },
    },
    {
      groupId: 'kiosk:org-uzima-chemist',
      kind: 'kiosk',
      name: 'Uzima Chemist',
      lineKeys: ['ci-vitamin-c'],
      body: {
        kioskId: 'org-uzima-chemist',
        // More than the shelf holds in half the runs: refused for good.
        items: [{ localProductId: 'ci-vitamin-c', qty: refusing ? 9 : 1 }],
        deliveryMethod: 'delivery',
        paymentMethod: 'mpesa',
        ...delivery,
      },
    },
  ];
}

const stock = (id: string) =>
  (
    env.sandbox().db.prepare('SELECT stock FROM catalogue_items WHERE id = ?').get(id) as {
      stock: number;
    }
  ).stock;

describe.each([1, 2, 3, 4, 5, 6])('checkout through a failing connection (seed %i)', (seed) => {
  it('places each group exactly once or leaves it clearly refused', async () => {
    const refusing = seed % 2 === 0;
    const api = new ApiClient(env.base());
    const login = await api.login<{ tokens: { accessToken: string; refreshToken: string } }>({
      phone: personas.consumer.phone,
      pin: personas.consumer.pin,
    });
    api.setTokens(login.tokens);
    // The demo customer's own orders are there before the test places any.
    const existing = new Set(
      (
        env.sandbox().db.prepare('SELECT id FROM consumer_orders').all() as Array<{ id: string }>
      ).map((o) => o.id),
    );
    const before = {
      oil: stock('ci-product-cooking-oil'),
      pilau: stock('ci-pilau-plate'),
      vitamin: stock('ci-vitamin-c'),
    };
    globalThis.fetch = faultyFetch(env.realFetch, {
      matches: (method, url) => method === 'POST' && /\/(orders|consumer\/hq-orders)$/.test(url),
      next: seededRandom(seed),
      odds: CHECKOUT_FAULT_ODDS,
      statusBefore: 503,
    });

    const keys = new GroupKeys();
    let remaining = planned(refusing);
    const placed = new Map<string, string>();
    const refused = new Set<string>();
    // The shopper presses Checkout again after every failure, as long as something is left.
    for (let round = 0; round < 200 && remaining.length > 0; round += 1) {
      const outcome = await placeOrders(api, remaining, keys);
      for (const p of outcome.placed) {
        expect(placed.has(p.groupId)).toBe(false);
        placed.set(p.groupId, p.id);
      }
      if (outcome.failed?.definite) refused.add(outcome.failed.groupId);
      remaining = remaining.filter((o) => !placed.has(o.groupId) && !refused.has(o.groupId));
    }
    expect(remaining).toEqual([]);
    expect(keys.pending()).toEqual([]);

    const orders = env
      .sandbox()
      .db.prepare('SELECT id, kind, org_id, items FROM consumer_orders ORDER BY created_at')
      .all()
      .filter((o) => !existing.has((o as { id: string }).id)) as Array<{
      id: string;
      kind: string;
      org_id: string | null;
    }>;
    const payments = env
      .sandbox()
      .db.prepare('SELECT COUNT(*) AS n FROM consumer_order_payments')
      .get() as {
      n: number;
    };
    expect(orders.map((o) => o.id).sort()).toEqual([...placed.values()].sort());
    expect(payments.n).toBe(orders.length);
    expect(refused.size).toBe(refusing ? 1 : 0);
    expect([...placed.keys()].sort()).toEqual(
      ['hq', 'kiosk:org-mama-oliech', ...(refusing ? [] : ['kiosk:org-uzima-chemist'])].sort(),
    );
    // Stock held exactly once per placed order.
    expect(stock('ci-product-cooking-oil')).toBe(before.oil - 2);
    expect(stock('ci-pilau-plate')).toBe(before.pilau - 3);
    expect(stock('ci-vitamin-c')).toBe(before.vitamin - (refusing ? 0 : 1));
  });
});

describe('a group changed after a lost answer', () => {
  it('replays an unchanged retry and gives changed lines a key of their own', async () => {
    const api = new ApiClient(env.base());
    const login = await api.login<{ tokens: { accessToken: string; refreshToken: string } }>({
      phone: personas.consumer.phone,
      pin: personas.consumer.pin,
    });
    api.setTokens(login.tokens);
    const sent: string[] = [];
    let loseNext = true;
    globalThis.fetch = async (input, init) => {
      const response = await env.realFetch(input, init);
      if (init?.method === 'POST' && String(input).endsWith('/orders')) {
        sent.push(new Headers(init.headers).get('Idempotency-Key') ?? '');
        if (loseNext) {
          loseNext = false;
          throw new TypeError('Failed to fetch');
        }
      }
      return response;
    };
    const keys = new GroupKeys();
    const [, pilau] = planned(false);
    const withQty = (qty: number): PlannedOrder[] => [
      { ...pilau, body: { ...pilau.body, items: [{ localProductId: 'ci-pilau-plate', qty }] } },
    ];
    const pilauStock = stock('ci-pilau-plate');

    const lost = await placeOrders(api, withQty(3), keys);
    expect(lost.failed?.definite).toBe(false);
    // The shopper takes one plate off before trying again: a new request, not a 422.
    const changed = await placeOrders(api, withQty(2), keys);
    expect(changed.failed).toBeNull();
    expect(sent[1]).not.toBe(sent[0]);

    // The same lost-then-unchanged road replays the first order.
    loseNext = true;
    await placeOrders(api, withQty(1), keys);
    const again = await placeOrders(api, withQty(1), keys);
    expect(again.failed).toBeNull();
    expect(sent[3]).toBe(sent[2]);
    expect(stock('ci-pilau-plate')).toBe(pilauStock - 3 - 2 - 1);
  });
});
