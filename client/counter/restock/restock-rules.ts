import { toAmount, type Amount } from '../../core/formats/money';
import { formatShortDay } from '../../core/formats/date-time';

export type PayMode = 'stk' | 'paybill' | 'card';

export interface Quote {
  total: Amount;
  deliveryFee?: Amount;
  transactionFeePercents?: { mpesa?: Amount; card?: Amount } | null;
  freeDelivery?: {
    qualifies?: boolean;
    supplierName?: string | null;
    minOrder?: Amount;
    gap?: Amount;
  } | null;
}

export interface DeliveryWindow {
  slotId: string;
  date: string;
  startMinute: number;
  endMinute: number;
  warehouseName?: string | null;
  discountPercent?: Amount;
}

export function round2(value: number): number {
  return Math.round((value + Number.EPSILON) * 100) / 100;
}

const num = (amount: Amount): number => {
  const n = toAmount(amount);
  return Number.isFinite(n) ? n : 0;
};

/** A typed amount; anything that is not a positive number counts as nothing. */
export function typedAmount(text: string): number {
  const n = Number(text.trim().replace(/,/g, ''));
  return text.trim() !== '' && Number.isFinite(n) && n > 0 ? n : 0;
}

/** The delivery fee once a dispatch run's discount is taken off (free delivery stays free). */
export function deliveryFeeWith(quote: Quote, window: DeliveryWindow | null): number {
  const fee = num(quote.deliveryFee);
  if (!window || quote.freeDelivery?.qualifies) return fee;
  return round2(fee * (1 - num(window.discountPercent) / 100));
}

/**
 * T: the quote's total with the chosen run's discount off its delivery fee, or the cart total
 * while there is no quote. The platform prices a run the same way.
 */
export function orderBase(quote: Quote | null, cartTotal: number, window: DeliveryWindow | null) {
  if (!quote) return round2(cartTotal);
  return round2(num(quote.total) - num(quote.deliveryFee) + deliveryFeeWith(quote, window));
}

export interface PaymentInputs {
  /** T */
  total: number;
  quote: Quote | null;
  payMode: PayMode;
  walletOn: boolean;
  walletTyped: string;
  walletAvailable: number;
  /** An owner whose credit record says `available`. */
  creditAllowed: boolean;
  creditOn: boolean;
  creditTyped: string;
  canBorrow: number;
}

export interface PaymentFigures {
  /** Wallet part */
  wallet: number;
  /** Credit part */
  credit: number;
  /** Fee percentage */
  percent: number;
  /** Transaction fee */
  fee: number;
  /** Grand total */
  grand: number;
  /** What mobile money or card pays */
  remainder: number;
}

/**
 * How an order is paid. The transaction fee is charged on the part paid by mobile money or
 * card only: taking it on the whole total would charge the wallet and credit parts a fee no
 * provider asked for.
 */
export function restockPayment(i: PaymentInputs): PaymentFigures {
  const T = Math.max(0, i.total);
  const wallet = i.walletOn
    ? Math.max(0, Math.min(typedAmount(i.walletTyped), Math.max(0, i.walletAvailable), T))
    : 0;
  const credit =
    i.creditAllowed && i.creditOn
      ? Math.max(0, Math.min(typedAmount(i.creditTyped), Math.max(0, i.canBorrow), T - wallet))
      : 0;
  const percents = i.quote?.transactionFeePercents;
  const percent = i.quote ? num(i.payMode === 'card' ? percents?.card : percents?.mpesa) : 0;
  const rest = round2(T - wallet - credit);
  const fee = rest > 0 ? round2((rest * percent) / 100) : 0;
  const grand = round2(T + fee);
  const remainder = Math.max(0, round2(grand - wallet - credit));
  return { wallet, credit, percent, fee, grand, remainder };
}

/** What turning a part on pre-fills when its field is empty. */
export function walletPrefill(total: number, available: number): string {
  return String(round2(Math.max(0, Math.min(available, total))));
}

export function creditPrefill(total: number, wallet: number, canBorrow: number): string {
  return String(round2(Math.max(0, Math.min(canBorrow, total - wallet))));
}

export interface OrderBody {
  payMode: PayMode;
  dispatchSlotId?: string;
  dispatchSlotDate?: string;
  mpesaPhone?: string;
  payWith?: 'credit' | 'wallet' | 'split';
  walletAmount?: number;
  creditAmount?: number;
  pin?: string;
}

export function restockOrderBody(
  figures: PaymentFigures,
  options: {
    payMode: PayMode;
    window: DeliveryWindow | null;
    mpesaPhone: string;
    pin: string;
    owner: boolean;
  },
): OrderBody {
  const body: OrderBody = { payMode: options.payMode };
  if (options.window) {
    body.dispatchSlotId = options.window.slotId;
    body.dispatchSlotDate = options.window.date;
  }
  const phone = options.mpesaPhone.trim();
  if (options.payMode === 'stk' && phone) body.mpesaPhone = phone;
  const { wallet: W, credit: C, grand: G } = figures;
  if (C > 0 && W === 0 && C >= G) {
    body.payWith = 'credit';
    body.pin = options.pin;
  } else if (W > 0 || C > 0) {
    body.payWith = W >= G ? 'wallet' : 'split';
    if (W > 0 && W < G) body.walletAmount = W;
    if (C > 0) body.creditAmount = C;
    if (options.owner) body.pin = options.pin;
  }
  return body;
}

/** Why "Place stock order" is off, or null when it may be pressed. */
export function placeBlocked(
  figures: PaymentFigures,
  state: { sending: boolean; walletOn: boolean; creditOn: boolean; owner: boolean; pin: string },
): boolean {
  if (state.sending) return true;
  if (state.walletOn && figures.wallet <= 0) return true;
  if (state.creditOn && figures.credit <= 0) return true;
  if (state.owner && (figures.wallet > 0 || figures.credit > 0) && state.pin.length < 4)
    return true;
  return false;
}

const hhmm = (minutes: number) =>
  `${String(Math.floor(minutes / 60)).padStart(2, '0')}:${String(minutes % 60).padStart(2, '0')}`;

/** "Wed 4 Mar 06:00–08:00": the date as a calendar day here, the times from the minutes. */
export function windowLabel(w: DeliveryWindow): string {
  return `${formatShortDay(w.date)} ${hhmm(w.startMinute)}–${hhmm(w.endMinute)}`;
}

export const CANCEL_WINDOW_MS = 2 * 60 * 1000;

/** Whole seconds left to cancel, rounded up; 0 once the window has passed. */
export function cancelSecondsLeft(placedAt: string | number | null | undefined, now: number) {
  const at = typeof placedAt === 'number' ? placedAt : Date.parse(placedAt ?? '');
  if (!Number.isFinite(at)) return 0;
  return Math.max(0, Math.ceil((at + CANCEL_WINDOW_MS - now) / 1000));
}

export const ORDER_STEPS = ['placed', 'processing', 'dispatched', 'delivered'] as const;

/** How many of the four steps are lit for a status. */
export function stepsLit(status: string): number {
  switch (status) {
    case 'placed':
      return 1;
    case 'processing':
      return 2;
    case 'dispatched':
      return 3;
    case 'at_kiosk':
    case 'delivered':
    case 'completed':
      return 4;
    default:
      return 0;
  }
}

export interface PartnerOrderAmounts {
  items?: Array<{ qty?: Amount; price?: Amount }> | null;
  deliveryFee?: Amount;
  handlingFee?: Amount;
  transactionFee?: Amount;
}

export function orderItemsTotal(order: PartnerOrderAmounts): number {
  return round2((order.items ?? []).reduce((s, i) => s + num(i.qty) * num(i.price), 0));
}

/** The one total of an order, the same in the list and in its sheet. */
export function partnerOrderTotal(order: PartnerOrderAmounts): number {
  return round2(
    orderItemsTotal(order) +
      num(order.deliveryFee) +
      num(order.handlingFee) +
      num(order.transactionFee),
  );
}

export function tiersText(tiers: Array<{ percent?: Amount; maxDays?: Amount }> | null | undefined) {
  return (tiers ?? [])
    .map((t) => `${num(t.percent)}% up to ${num(t.maxDays)} day${num(t.maxDays) === 1 ? '' : 's'}`)
    .join(', ');
}

/** Cart count and total, from the platform's lines. */
export function cartFigures(
  lines: Array<{ qty: number; price?: Amount; inventory?: { price?: Amount } | null }>,
) {
  let count = 0;
  let total = 0;
  for (const line of lines) {
    count += line.qty;
    total += num(line.price ?? line.inventory?.price) * line.qty;
  }
  return { count, total: round2(total) };
}
