/** A headquarters (warehouse) order as the orders list gives it. */
export interface HqOrder {
  id: string;
  status: string;
  deliveryType?: string | null;
  deliveryPin?: string | null;
  at?: string | null;
  items?: Array<{ qty: number; name: string }> | null;
}

const COUNTED = new Set(['processing', 'dispatched', 'delivered', 'completed']);

/** The "🛒 Orders" count: warehouse orders an agent delivers that are under way or done. */
export function ordersCount(orders: readonly HqOrder[]): number {
  return orders.filter((o) => o.deliveryType === 'agent_delivery' && COUNTED.has(o.status)).length;
}
