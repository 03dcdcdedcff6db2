// What each order card shows at each status: the step bar, the hand-over PIN box, the rider line
// and the tracking button.

export type Steps = ReadonlyArray<readonly [status: string, caption: string]>;

export const OUTLET_STEPS: Steps = [
  ['pending', 'Waiting for the outlet'],
  ['processing', 'Being prepared'],
  ['ready', 'Packed & ready'],
  ['dispatched', 'On its way'],
  ['completed', 'Delivered'],
];

const WAREHOUSE_CAPTIONS: Record<string, string> = {
  placed: 'Placed — waiting for payment',
  processing: 'Paid — being prepared',
  dispatched: 'With a rider',
  at_kiosk: 'At the outlet — ready to collect',
  completed: 'Delivered',
};

export function warehouseSteps(pickup: boolean): Steps {
  const statuses = pickup
    ? ['placed', 'processing', 'dispatched', 'at_kiosk', 'completed']
    : ['placed', 'processing', 'dispatched', 'completed'];
  return statuses.map((s) => [s, WAREHOUSE_CAPTIONS[s]] as const);
}

/** The step a status stands on, or -1 when it is not a step (no bar is shown then). */
export function stepIndex(steps: Steps, status: string): number {
  // A delivered warehouse order stands on the last step.
  const on = status === 'delivered' ? 'completed' : status;
  return steps.findIndex(([s]) => s === on);
}

export interface OutletOrderLike {
  status: string;
  feePaymentStatus?: string | null;
  deliveryMethod?: string | null;
  deliveryPin?: string | null;
  longHaul?: boolean | null;
  agent?: unknown;
}

/** "not placed", "awaiting payment" or the status with its underscores as spaces. */
export function outletStatusWord(order: OutletOrderLike): string {
  if (order.status === 'pending' && order.feePaymentStatus === 'failed') return 'not placed';
  if (order.status === 'pending' && order.feePaymentStatus === 'pending') return 'awaiting payment';
  return order.status.replace(/_/g, ' ');
}

export const DELIVERY_PIN_CAPTION =
  'Delivery PIN — give it to the rider only when your order is in your hands';
const PICKUP_PIN_CAPTION = 'Pickup PIN — read it out at the counter when you collect';
const COLLECTION_PIN_CAPTION = 'Collection PIN — read it out at the counter when you collect';

/** The outlet order's PIN box caption, or null when no PIN is shown (never on a long haul). */
export function outletPinCaption(order: OutletOrderLike): string | null {
  if (!['ready', 'dispatched'].includes(order.status) || !order.deliveryPin || order.longHaul)
    return null;
  return order.deliveryMethod === 'pickup' ? PICKUP_PIN_CAPTION : DELIVERY_PIN_CAPTION;
}

export function warehousePinCaption(order: {
  status: string;
  deliveryPin?: string | null;
  deliveryType?: string | null;
}): string | null {
  if (['delivered', 'completed', 'cancelled'].includes(order.status) || !order.deliveryPin)
    return null;
  return order.deliveryType === 'kiosk_pickup' ? COLLECTION_PIN_CAPTION : DELIVERY_PIN_CAPTION;
}

export type TrackButton = 'live' | 'where' | null;

export function outletTrackButton(order: OutletOrderLike): TrackButton {
  if (order.deliveryMethod !== 'delivery') return null;
  if (['pending', 'completed', 'declined', 'cancelled'].includes(order.status)) return null;
  const live =
    !order.longHaul &&
    ((order.status === 'ready' && !!order.agent) || order.status === 'dispatched');
  return live ? 'live' : 'where';
}

export function warehouseTrackButton(order: { status: string; agent?: unknown }): TrackButton {
  if (['placed', 'delivered', 'completed', 'cancelled'].includes(order.status)) return null;
  return order.status === 'dispatched' && !!order.agent ? 'live' : 'where';
}

export const TRACK_LABEL: Record<'live' | 'where', string> = {
  live: '🗺️ Track your rider live',
  where: '📍 Where is my order?',
};
