import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { personas, type Persona } from '../seed/personas';
import { dealsShop } from '../seed/scenarios/consumer-deals';
import { homeIds } from '../seed/scenarios/kiosk-home';
import { saritOutlet } from '../seed/scenarios/outlet-console';
import { startHarness, type Harness } from '../test/harness';
import { TEST_CARDS } from './payments';

let h: Harness;
beforeEach(async () => {
  h = await startHarness({ controls: true });
});
afterEach(() => h.close());

const count = (sql: string, id: string) =>
  (h.sandbox.services.db.prepare(sql).get(id) as { n: number }).n;
/** Rows written to the database since it opened, by anything. */
const writes = () =>
  (h.sandbox.services.db.prepare('SELECT total_changes() AS n').get() as { n: number }).n;

interface Kind {
  name: string;
  persona: Persona;
  /** Places a card-paid record and answers its id and card payment id. */
  place(token: string): Promise<{ id: string; paymentId: string }>;
  /** The reads the view polls while the card payment is open. */
  reads: (id: string) => string[];
  status(token: string, id: string): Promise<string>;
  paidStatus: string;
  /** How many times what the payment pays for was handed on (0 before, 1 after). */
  handedOn(id: string): number;
}

const kinds: Kind[] = [
  {
    name: 'deal delivery order',
    persona: personas.consumer,
    async place(token) {
      const placed = await h.call('POST', `/deals/${dealsShop.breakfastDeal}/order`, {
        token,
        headers: { 'Idempotency-Key': crypto.randomUUID() },
        body: { outletId: saritOutlet.orgId, destNeighborhoodId: 'nb-kilimani', payWith: 'card' },
      });
      return { id: placed.body.data.id, paymentId: placed.body.data.payment.paymentId };
    },
    reads: (id) => [`/consumer/deal-orders/${id}`, '/consumer/deal-orders'],
    status: async (token, id) =>
      (await h.call('GET', `/consumer/deal-orders/${id}`, { token })).body.data.status,
    paidStatus: 'paid',
    handedOn: (id) => count('SELECT COUNT(*) AS n FROM deal_orders WHERE id = ?', id),
  },
  {
    name: 'outlet order from checkout',
    persona: personas.consumer,
    async place(token) {
      const placed = await h.call('POST', '/orders', {
        token,
        headers: { 'Idempotency-Key': crypto.randomUUID() },
        body: {
          kioskId: 'org-mama-oliech',
          items: [{ localProductId: 'ci-pilau-plate', qty: 1 }],
          deliveryMethod: 'pickup',
          paymentMethod: 'card',
          destNeighborhoodId: 'nb-kilimani',
          deliveryAddress: 'Rose Court 4B',
        },
      });
      return { id: placed.body.data.id, paymentId: placed.body.data.payment.paymentId };
    },
    reads: (id) => [`/orders/${id}/payment-status`, `/orders/${id}/track`, '/orders'],
    status: async (token, id) =>
      (await h.call('GET', `/orders/${id}/payment-status`, { token })).body.data.status,
    paidStatus: 'paid',
    handedOn: (id) => count('SELECT COUNT(*) AS n FROM kiosk_orders WHERE id = ?', id),
  },
  {
    name: 'partner stock order',
    persona: personas.kioskOwner,
    async place(token) {
      await h.call('PUT', '/kiosk/hq-cart/items', {
        token,
        body: { inventoryId: homeIds.partnerSugar, qty: 1 },
      });
      const placed = await h.call('POST', '/kiosk/hq-orders', {
        token,
        headers: { 'Idempotency-Key': crypto.randomUUID() },
        body: { payMode: 'card' },
      });
      return { id: placed.body.data.id, paymentId: placed.body.data.payment.paymentId };
    },
    reads: (id) => [`/kiosk/hq-orders/${id}/payment-status`, '/kiosk/hq-orders'],
    status: async (token, id) => {
      const paid = (await h.call('GET', `/kiosk/hq-orders/${id}/payment-status`, { token })).body
        .data.paid as boolean;
      return paid ? 'paid' : 'waiting';
    },
    paidStatus: 'paid',
    handedOn: (id) =>
      count('SELECT COUNT(*) AS n FROM kiosk_hq_orders WHERE id = ? AND paid = 1', id),
  },
];

describe.each(kinds)('a card-paid $name', (kind) => {
  it('settles once when the charge lands, even when the charge is replayed', async () => {
    const token = (await h.login(kind.persona)).tokens.accessToken;
    const { id, paymentId } = await kind.place(token);
    expect(paymentId).toMatch(/^pay-/);
    expect(kind.handedOn(id)).toBe(0);
    const charge = () =>
      h.call('POST', `/payments/${paymentId}/card`, {
        token,
        headers: { 'Idempotency-Key': `charge-${id}` },
        body: { card: { pan: TEST_CARDS.approved, cvc: '123', expiryMonth: 12, expiryYear: 2040 } },
      });
    expect((await charge()).body.data.status).toBe('completed');
    expect(await kind.status(token, id)).toBe(kind.paidStatus);
    const again = await charge();
    expect(again.headers.get('idempotent-replayed')).toBe('true');
    expect(kind.handedOn(id)).toBe(1);
  });

  it('writes nothing when its reads are polled, even after the card payment completed', async () => {
    const token = (await h.login(kind.persona)).tokens.accessToken;
    const { id, paymentId } = await kind.place(token);
    // The card payment is marked paid behind the checkout's back: a read must not pick it up.
    h.sandbox.services.db
      .prepare("UPDATE card_payments SET status = 'completed' WHERE id = ?")
      .run(paymentId);
    const before = writes();
    for (const path of kind.reads(id)) {
      expect((await h.call('GET', path, { token })).status).toBe(200);
    }
    expect(writes()).toBe(before);
    expect(kind.handedOn(id)).toBe(0);
  });
});
