import { agentCode, insertDealOrder } from '../../routes/outlet-orders';
import { organisations, personas } from '../personas';
import type { SeedScenario } from '../scenario';
import { saritOutlet } from './outlet-console';

// A deal delivery on its way to Cynthia with David riding it, placed on the map so the
// tracking sheet shows the live map; her other Sarit orders get map points too.

const SARIT = { lat: -1.2606, lng: 36.803 };
const KILIMANI = { lat: -1.289, lng: 36.784 };

export const consumerOrders = {
  onTheWay: 'dor-cynthia-on-the-way',
  onTheWayPin: '5820',
  start: { lat: -1.2641, lng: 36.8004 },
} as const;

export const consumerOrdersScenario: SeedScenario = {
  name: 'consumer-orders',
  description: 'A deal delivery riding to Cynthia with David, with map points and a rider position',
  seed({ db, now }) {
    const cynthia = personas.consumer;
    const david = personas.groundAgent;
    db.transaction(() => {
      insertDealOrder(db, {
        id: consumerOrders.onTheWay,
        orgId: organisations.saritOutlet.id,
        dealId: saritOutlet.deals.breakfast,
        consumerUserId: cynthia.userId,
        consumerName: cynthia.fullName,
        consumerPhone: cynthia.phone,
        destArea: 'Kilimani',
        deliveryAddress: 'Argwings Kodhek Rd, Rose Court, flat 4B',
        deliveryFee: 150,
        status: 'dispatched',
        createdAt: new Date(now - 40 * 60_000).toISOString(),
      });
      db.prepare(
        'UPDATE deal_orders SET agent_user_id = ?, agent_code = ?, delivery_pin = ? WHERE id = ?',
      ).run(
        david.userId,
        agentCode(david.referralCode),
        consumerOrders.onTheWayPin,
        consumerOrders.onTheWay,
      );
      db.prepare(
        `UPDATE deal_orders SET origin_lat = ?, origin_lng = ?, dest_lat = ?, dest_lng = ?
         WHERE org_id = ? AND consumer_user_id = ?`,
      ).run(
        SARIT.lat,
        SARIT.lng,
        KILIMANI.lat,
        KILIMANI.lng,
        organisations.saritOutlet.id,
        cynthia.userId,
      );
      db.prepare('INSERT INTO delivery_positions (order_id, lat, lng, at) VALUES (?, ?, ?, ?)').run(
        consumerOrders.onTheWay,
        consumerOrders.start.lat,
        consumerOrders.start.lng,
        new Date(now - 2 * 60_000).toISOString(),
      );
    })();
  },
};
