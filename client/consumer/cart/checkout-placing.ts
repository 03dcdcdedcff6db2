import type { ApiClient } from '../../core/api/api-client';
import { errorMessage } from '../../core/api/api-error';
import { isDefiniteRefusal } from '../../core/payments/payments-api';
import type {
  CartGroups,
  CartLine,
  EffectiveLine,
  HqMode,
  PaymentChoice,
  Provider,
} from './cart-rules';

export const CHECKOUT_FAILED = 'Checkout failed';

/** What an order asks to be paid, as the platform answers it. */
export interface OrderPayment {
  id?: string;
  mode: 'stk' | 'paybill' | 'card' | 'settled' | string;
  amount?: number | string;
  phone?: string | null;
  simulated?: boolean;
  paybill?: string;
  account?: string;
  note?: string | null;
  paymentId?: string | null;
  checkoutUrl?: string | null;
}

export type OrderKind = 'hq' | 'kiosk';

/** One order of a checkout, ready to post. */
export interface PlannedOrder {
  /** "hq", "intl:{company}" or "kiosk:{outlet}": stable while the cart keeps that group. */
  groupId: string;
  kind: OrderKind;
  /** The outlet's name for an outlet order; a warehouse order is labelled by its code. */
  name: string;
  body: Record<string, unknown>;
  lineKeys: string[];
}

export interface PlacedOrder {
  groupId: string;
  id: string;
  kind: OrderKind;
  label: string;
  payment: OrderPayment | null;
  lineKeys: string[];
}

export interface FailedGroup {
  groupId: string;
  name: string;
  message: string;
  /** False when the platform's answer was lost: the order may exist, and a retry replays it. */
  definite: boolean;
}

export interface CheckoutResult {
  labels: string[];
  payments: OrderPayment[];
  orders: Array<{ id: string; kind: OrderKind }>;
  paidInPoints: boolean;
  deliver: boolean;
  /** A copy of the placed lines, put back by "Close — keep these in my cart". */
  lines: CartLine[];
  /** The number typed for the mobile-money prompt, used again by "Send the prompt again". */
  phone: string;
  /** Groups not placed in this checkout; their lines stayed in the cart. */
  notPlaced: Array<{ name: string; message: string; definite: boolean }>;
}

export const ORDER_PATHS: Record<OrderKind, string> = {
  hq: '/consumer/hq-orders',
  kiosk: '/orders',
};

/**
 * One Idempotency-Key per order group. A group keeps its key until the platform gives a
 * definite answer (placed, or refused for good), so pressing Checkout again after a lost
 * answer replays that order instead of placing it twice. The key belongs to the request's
 * contents: once the shopper changes the group (its lines, address or payment), the kept key
 * could only be refused as used for a different request, so the group gets a new one.
 */
export class GroupKeys {
  private readonly keys = new Map<string, { key: string; contents: string }>();

  constructor(private readonly newKey: () => string = () => globalThis.crypto.randomUUID()) {}

  keyFor(groupId: string, contents: string): string {
    const kept = this.keys.get(groupId);
    if (kept && kept.contents === contents) return kept.key;
    const key = this.newKey();
    this.keys.set(groupId, { key, contents });
    return key;
  }

  settle(groupId: string): void {
    this.keys.delete(groupId);
  }

  pending(): string[] {
    return [...this.keys.keys()];
  }
}

export interface PlaceOutcome {
  placed: PlacedOrder[];
  failed: FailedGroup | null;
}

type Poster = Pick<ApiClient, 'post'>;

/**
 * Places the orders strictly one after another, stopping at the first failure so nothing after
 * it is placed out of turn. Orders placed before the failure stay placed.
 */
export async function placeOrders(
  api: Poster,
  orders: readonly PlannedOrder[],
  keys: GroupKeys,
): Promise<PlaceOutcome> {
  const placed: PlacedOrder[] = [];
  for (const order of orders) {
    const key = keys.keyFor(order.groupId, JSON.stringify(order.body));
    try {
      const answer = await api.post<{
        id: string;
        code?: string;
        kiosk?: { name?: string } | null;
        payment?: OrderPayment | null;
      }>(ORDER_PATHS[order.kind], order.body, { 'Idempotency-Key': key });
      keys.settle(order.groupId);
      placed.push({
        groupId: order.groupId,
        id: answer.id,
        kind: order.kind,
        label: order.kind === 'hq' ? (answer.code ?? order.name) : answer.kiosk?.name || order.name,
        payment: answer.payment ?? null,
        lineKeys: order.lineKeys,
      });
    } catch (error) {
      const definite = isDefiniteRefusal(error);
      if (definite) keys.settle(order.groupId);
      return {
        placed,
        failed: {
          groupId: order.groupId,
          name: order.name,
          message: errorMessage(error, CHECKOUT_FAILED),
          definite,
        },
      };
    }
  }
  return { placed, failed: null };
}

// ---- building the order bodies ----

export interface CheckoutForm {
  deliver: boolean;
  zone: string;
  address: string;
  pin: { lat: number; lng: number } | null;
  retailerId: string | null;
  hqMode: HqMode;
  provider: Provider;
  /** Card for outlet-only baskets paid by card. */
  outletCard: boolean;
  phone: string;
  choice: PaymentChoice;
  payingInPoints: boolean;
  installment: { firstPayment: number } | null;
  deliveryGroupId: string | null;
  outOfRange: ReadonlySet<string>;
  longHaulAccepted: ReadonlySet<string>;
  documents: Readonly<Record<string, string[]>>;
  documentNote: string;
}

function addOnFields(line: EffectiveLine, kind: 'hq' | 'kiosk') {
  if (!line.addOnOf) return {};
  if (line.addOnOf.kind === 'event') return { addOnOfEventId: line.addOnOf.id };
  if (line.addOnOf.kind === 'stay') return { addOnOfHotelId: line.addOnOf.id };
  return kind === 'hq'
    ? { addOnOfInventoryId: line.addOnOf.id }
    : { addOnOfLocalProductId: line.addOnOf.id };
}

export function hqItem(line: EffectiveLine) {
  return {
    inventoryId: line.id,
    ...(line.variantId ? { variantId: line.variantId } : {}),
    qty: line.qty,
    ...addOnFields(line, 'hq'),
  };
}

export function outletItem(line: EffectiveLine) {
  return {
    localProductId: line.id,
    ...(line.variantId ? { variantId: line.variantId } : {}),
    qty: line.qty,
    ...addOnFields(line, 'kiosk'),
  };
}

/** The id form of quotes and delivery groups. */
export function idItem(line: EffectiveLine) {
  return { id: line.id, ...(line.variantId ? { variantId: line.variantId } : {}), qty: line.qty };
}

/** The orders of a checkout, in the order they are placed: domestic, international, outlets. */
export function planOrders(groups: CartGroups, form: CheckoutForm): PlannedOrder[] {
  const phone = form.phone.trim();
  const hasHq = groups.hqLines.length > 0;
  const common = {
    paymentMethod: form.hqMode === 'card' ? 'card' : 'mpesa',
    payMode: form.hqMode,
    ...(form.hqMode === 'stk' ? { provider: form.provider } : {}),
    ...(form.hqMode === 'stk' && phone ? { mpesaPhone: phone } : {}),
    ...(form.installment ? { installment: true, firstPayment: form.installment.firstPayment } : {}),
  };
  const hqOrder = (
    lines: EffectiveLine[],
    international: boolean,
    groupId: string,
  ): PlannedOrder => {
    const pointsAllowed = !international && groups.international.length === 0;
    const fulfilment =
      form.deliver || international
        ? {
            deliveryType: 'agent_delivery',
            destNeighborhoodId: form.zone,
            deliveryAddress: form.address.trim(),
            ...(form.deliveryGroupId && !international
              ? { deliveryGroupId: form.deliveryGroupId }
              : {}),
            ...(form.pin ? { deliveryLat: form.pin.lat, deliveryLng: form.pin.lng } : {}),
          }
        : { deliveryType: 'kiosk_pickup', kioskId: form.retailerId };
    const points =
      pointsAllowed && form.choice.payWith !== 'mpesa'
        ? {
            payWith: form.choice.payWith,
            ...(form.choice.pointsUsed ? { pointsUsed: form.choice.pointsUsed } : {}),
          }
        : {};
    return {
      groupId,
      kind: 'hq',
      name: international ? 'International order' : 'Tawindo order',
      body: { items: lines.map(hqItem), ...fulfilment, ...points, ...common },
      lineKeys: lines.map((l) => l.key),
    };
  };
  const orders: PlannedOrder[] = [];
  if (groups.domestic.length > 0) orders.push(hqOrder(groups.domestic, false, 'hq'));
  for (const g of groups.international) orders.push(hqOrder(g.lines, true, `intl:${g.companyId}`));
  for (const g of groups.outlets) {
    const inRange = !form.outOfRange.has(g.kioskId);
    const docs = form.documents[g.kioskId] ?? [];
    const note = form.documentNote.trim();
    orders.push({
      groupId: `kiosk:${g.kioskId}`,
      kind: 'kiosk',
      name: g.name,
      lineKeys: g.lines.map((l) => l.key),
      body: {
        kioskId: g.kioskId,
        items: g.lines.map(outletItem),
        deliveryMethod: form.deliver ? 'delivery' : 'pickup',
        paymentMethod: !hasHq && form.outletCard ? 'card' : 'mpesa',
        ...(form.payingInPoints ? { payWith: 'points' } : {}),
        ...(form.deliver
          ? {
              destNeighborhoodId: form.zone,
              deliveryAddress: form.address.trim(),
              ...(form.pin ? { destLat: form.pin.lat, destLng: form.pin.lng } : {}),
            }
          : {}),
        provider: form.provider,
        ...(phone ? { mpesaPhone: phone } : {}),
        ...(form.deliver && form.deliveryGroupId && inRange
          ? { deliveryGroupId: form.deliveryGroupId }
          : {}),
        ...(form.deliver && form.longHaulAccepted.has(g.kioskId) ? { longHaulAccepted: true } : {}),
        ...(form.installment
          ? { installment: true, firstPayment: form.installment.firstPayment }
          : {}),
        ...(docs.length > 0
          ? { buyerDocumentUrls: docs, ...(note ? { buyerDocumentNote: note } : {}) }
          : {}),
      },
    });
  }
  return orders;
}
