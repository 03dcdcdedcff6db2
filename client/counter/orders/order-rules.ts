import { formatMoney, toAmount, type Amount } from '../../core/formats/money';

export interface CustomerOrder {
  id: string;
  status: string;
  deliveryMethod?: string | null;
  consumer?: { fullName?: string | null; phone?: string | null } | null;
  items?: Array<{ qty?: Amount; itemName?: string | null }> | null;
  total?: Amount;
  destNeighborhood?: { name?: string | null } | null;
  deliveryAddress?: string | null;
  destLat?: number | null;
  destLng?: number | null;
  agent?: { code?: string | null; user?: { fullName?: string | null } | null } | null;
  riderEtaMinutes?: number | null;
  settlement?: {
    prepaid?: boolean;
    net?: Amount;
    goods?: Amount;
    commission?: Amount;
    commissionPercent?: Amount;
  } | null;
  prescriptionStatus?: string | null;
  prescriptionUrls?: string[] | null;
  prescriptionNote?: string | null;
  prescriptionReviewedBy?: { fullName?: string | null } | null;
  prescriptionRejectionReason?: string | null;
}

const num = (amount: Amount) => {
  const n = toAmount(amount);
  return Number.isFinite(n) ? n : 0;
};

export const isDelivery = (order: CustomerOrder) => order.deliveryMethod === 'delivery';

export function itemsLine(items: CustomerOrder['items']): string {
  return (items ?? []).map((i) => `${String(i.qty ?? 0)}× ${i.itemName ?? ''}`).join(', ');
}

/** Where a delivery goes: neighbourhood and address, and whether the customer pinned it. */
export function destinationLine(order: CustomerOrder): string | null {
  if (!isDelivery(order)) return null;
  const place = [order.destNeighborhood?.name, order.deliveryAddress].filter(Boolean).join(' — ');
  const pinned = order.destLat != null && order.destLng != null ? ' · GPS pinned' : '';
  return place || pinned ? `${place}${pinned}` : null;
}

export function settlementLine(order: CustomerOrder): string | null {
  const s = order.settlement;
  if (!s?.prepaid || order.status === 'declined' || order.status === 'cancelled') return null;
  const head =
    num(s.commission) > 0
      ? `Paid in full · you receive ${formatMoney(s.net)} (your prices in full — the customer paid ${formatMoney(s.goods)} with the ${num(s.commissionPercent)}% platform markup ${formatMoney(s.commission)} on top)`
      : `Paid in full · you receive ${formatMoney(s.net)} for the goods`;
  return order.status === 'completed' ? head : `${head}, credited when the order completes`;
}

export type PrescriptionState = 'confirmed' | 'rejected' | 'pending' | null;

/** Any status other than confirmed or refused counts as still to check. */
export function prescriptionState(order: CustomerOrder): PrescriptionState {
  const status = order.prescriptionStatus;
  if (status === null || status === undefined || status === '') return null;
  if (status === 'confirmed' || status === 'rejected') return status;
  return 'pending';
}

/** Accepting is offered only when there is no prescription or the counter confirmed it. */
export function canAccept(order: CustomerOrder): boolean {
  const state = prescriptionState(order);
  return order.status === 'pending' && (state === null || state === 'confirmed');
}

export type PinStep = 'handover' | 'complete-delivery' | 'complete-pickup';

/** Which PIN a ready order asks for: the rider's once a rider has the run, else the customer's. */
export function pinStepOf(order: CustomerOrder): PinStep | null {
  if (order.status !== 'ready') return null;
  if (isDelivery(order) && order.agent) return 'handover';
  return isDelivery(order) ? 'complete-delivery' : 'complete-pickup';
}

export function riderName(order: CustomerOrder, fallback = 'Rider'): string {
  return `${order.agent?.user?.fullName || fallback} (${order.agent?.code ?? ''})`;
}

/** What a ready delivery says about its rider. */
export function riderLine(order: CustomerOrder): string | null {
  if (order.status !== 'ready' || !isDelivery(order)) return null;
  if (!order.agent) {
    return "Waiting for a rider to take this run — you'll be notified the moment one is assigned.";
  }
  const eta =
    typeof order.riderEtaMinutes === 'number' ? ` — about ${order.riderEtaMinutes} min out` : '';
  return `${riderName(order)} is on the way${eta}.`;
}

export const PIN_TEXTS: Record<PinStep, { button: string; instruction: string; confirm: string }> =
  {
    handover: {
      button: 'Rider here? Enter their PIN',
      instruction:
        'Ask the rider for the 4-digit pickup PIN shown in their app — entering it hands the order over.',
      confirm: '🤝 Hand over',
    },
    'complete-delivery': {
      button: "Self-delivered — enter customer's PIN",
      instruction: "Delivering it yourself? Enter the CUSTOMER's 4-digit delivery PIN at the door.",
      confirm: '✅ Complete',
    },
    'complete-pickup': {
      button: 'Customer here? Enter their PIN',
      instruction: "Enter the CUSTOMER's 4-digit pickup PIN to complete the sale.",
      confirm: '✅ Complete',
    },
  };

/** What a PIN field keeps of a keystroke: digits only, at most four. */
export function typedPin4(text: string): string {
  return text.replace(/\D/g, '').slice(0, 4);
}

export function phoneDigits(text: string): number {
  return text.replace(/\D/g, '').length;
}

export interface ClaimableReward {
  beneficiaryId?: string;
  rewardId: string;
  title?: string | null;
  name?: string | null;
  phone?: string | null;
  hasAccount?: boolean;
  benefitPoints?: number | null;
  benefitProduct?: string | null;
  benefitProductQty?: number | null;
  restrictionNote?: string | null;
}

export function benefitText(reward: ClaimableReward): string {
  const parts: string[] = [];
  if ((reward.benefitPoints ?? 0) > 0) parts.push(`${reward.benefitPoints} pts`);
  if (reward.benefitProduct && (reward.benefitProductQty ?? 0) > 0) {
    parts.push(`${reward.benefitProductQty}× ${reward.benefitProduct}`);
  }
  return parts.join(' + ');
}
