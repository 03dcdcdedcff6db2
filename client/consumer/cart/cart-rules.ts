import type { OutletCategory } from '../../core/formats/outlet-label';
import type { ProductCard } from '../../core/notifications/product-card';

export type LineSource = 'hq' | 'local';

export interface AddOnOf {
  kind: 'product' | 'event' | 'stay';
  id: string;
  name: string;
}

export interface PointsOffer {
  points: number;
  expiresAt?: string | null;
}

/** One product (or one variant of it) in the cart. */
export interface CartLine {
  /** The outlet product id for a local line, the inventory id for an hq line. */
  id: string;
  source: LineSource;
  variantId?: string | null;
  variantLabel?: string | null;
  name: string;
  /** KES per unit. */
  price: number;
  /** The price without an add-on discount. */
  listPrice?: number | null;
  imageUrl?: string | null;
  qty: number;
  moq?: number | null;
  /** Absent: not yet known (checkout looks it up). */
  buyerRequirementIds?: string[];
  pointsOffer?: PointsOffer | null;
  installmentsEnabled?: boolean;
  installmentMinFirstPercent?: number | null;
  installmentDays?: number | null;
  kioskId?: string;
  kioskName?: string;
  outletCategory?: OutletCategory | string | number | null;
  intlCompanyId?: string | null;
  intlFeePerUnit?: number | null;
  addOnOf?: AddOnOf | null;
}

/** The cart: line key → line, in the order lines were first added. */
export type Cart = ReadonlyMap<string, CartLine>;

export interface EffectiveLine extends CartLine {
  key: string;
}

/**
 * The cart line of a product sent in a chat. Its price and outlet were chosen by the sender, so
 * the line leaves out what checkout looks up (`buyerRequirementIds`): checkout then reads the
 * product's record and takes the platform's price, and the order is charged at it in any case.
 */
export function lineFromProductCard(card: ProductCard): Omit<CartLine, 'qty'> {
  return {
    id: card.productId,
    source: 'local',
    name: card.name,
    price: card.price,
    imageUrl: card.imageUrl,
    kioskId: card.kioskId,
    kioskName: card.kioskName,
    outletCategory: card.outletCategory,
  };
}

export function lineKey(line: Pick<CartLine, 'id' | 'variantId'>): string {
  return line.variantId ? `${line.id}::${line.variantId}` : line.id;
}

/** The least quantity a line may have: its minimum order quantity when above 1. */
export function minimumOf(line: Pick<CartLine, 'moq'>): number {
  return typeof line.moq === 'number' && line.moq > 1 ? line.moq : 1;
}

export function addLine(cart: Cart, line: Omit<CartLine, 'qty'> & { qty?: number }, n = 1): Cart {
  const key = lineKey(line);
  const existing = cart.get(key);
  const qty = Math.max((existing?.qty ?? 0) + n, minimumOf(line));
  const next = new Map(cart);
  next.set(key, { ...(existing ?? line), ...line, qty } as CartLine);
  return next;
}

/** Below the minimum removes the line; a key not in the cart changes nothing. */
export function setLineQty(cart: Cart, key: string, qty: number): Cart {
  const line = cart.get(key);
  if (!line) return cart;
  const next = new Map(cart);
  if (qty < minimumOf(line)) next.delete(key);
  else next.set(key, { ...line, qty: Math.floor(qty) });
  return next;
}

export function removeLine(cart: Cart, key: string): Cart {
  if (!cart.has(key)) return cart;
  const next = new Map(cart);
  next.delete(key);
  return next;
}

export function annotateLine(cart: Cart, key: string, fields: Partial<CartLine>): Cart {
  const line = cart.get(key);
  if (!line) return cart;
  const next = new Map(cart);
  next.set(key, { ...line, ...fields });
  return next;
}

/**
 * The lines as they are charged: an add-on of a product no longer in the cart is charged at
 * its list price and stands alone.
 */
export function effectiveLines(cart: Cart): EffectiveLine[] {
  const ids = new Set([...cart.values()].map((l) => l.id));
  return [...cart.entries()].map(([key, line]) => {
    if (line.addOnOf?.kind === 'product' && !ids.has(line.addOnOf.id)) {
      return {
        ...line,
        key,
        price: typeof line.listPrice === 'number' ? line.listPrice : line.price,
        addOnOf: null,
      };
    }
    return { ...line, key };
  });
}

const money = (n: number) => Math.round(n * 100) / 100;

export interface CartSummary {
  count: number;
  total: number;
  saved: number;
  installmentEligible: boolean;
  installmentTerms: { percent: number; days: number } | null;
}

export function summarise(lines: readonly CartLine[]): CartSummary {
  let count = 0;
  let total = 0;
  let saved = 0;
  for (const l of lines) {
    count += l.qty;
    total += l.price * l.qty;
    const list = typeof l.listPrice === 'number' ? l.listPrice : l.price;
    saved += Math.max(0, list - l.price) * l.qty;
  }
  total = money(total);
  const installmentEligible = lines.length > 0 && lines.every((l) => l.installmentsEnabled);
  let installmentTerms: CartSummary['installmentTerms'] = null;
  if (installmentEligible) {
    const weighted = lines.reduce(
      (sum, l) => sum + l.price * l.qty * (l.installmentMinFirstPercent ?? 30),
      0,
    );
    const percent = total === 0 ? 30 : Math.round((weighted / total) * 100) / 100;
    const days = Math.min(...lines.map((l) => l.installmentDays ?? 30));
    installmentTerms = { percent, days };
  }
  return { count, total, saved: money(saved), installmentEligible, installmentTerms };
}

// ---- groups ----

export interface OutletGroup {
  kioskId: string;
  name: string;
  outletCategory: CartLine['outletCategory'];
  lines: EffectiveLine[];
}

export interface CartGroups {
  domestic: EffectiveLine[];
  international: Array<{ companyId: string; lines: EffectiveLine[] }>;
  outlets: OutletGroup[];
  hqLines: EffectiveLine[];
  orderCount: number;
}

export function groupLines(lines: readonly EffectiveLine[]): CartGroups {
  const domestic: EffectiveLine[] = [];
  const international = new Map<string, EffectiveLine[]>();
  const outlets = new Map<string, OutletGroup>();
  for (const line of lines) {
    if (line.source === 'hq') {
      if (line.intlCompanyId) {
        const list = international.get(line.intlCompanyId) ?? [];
        list.push(line);
        international.set(line.intlCompanyId, list);
      } else domestic.push(line);
    } else {
      const kioskId = line.kioskId ?? '';
      let group = outlets.get(kioskId);
      if (!group) {
        group = {
          kioskId,
          name: line.kioskName || 'Retailer',
          outletCategory: line.outletCategory,
          lines: [],
        };
        outlets.set(kioskId, group);
      }
      group.lines.push(line);
    }
  }
  const intl = [...international.entries()].map(([companyId, l]) => ({ companyId, lines: l }));
  return {
    domestic,
    international: intl,
    outlets: [...outlets.values()],
    hqLines: lines.filter((l) => l.source === 'hq'),
    orderCount: (domestic.length > 0 ? 1 : 0) + intl.length + outlets.size,
  };
}

export const goodsOf = (lines: readonly CartLine[]) =>
  money(lines.reduce((sum, l) => sum + l.price * l.qty, 0));

// ---- fees and totals ----

export interface FeeRates {
  mpesa: number;
  airtel: number;
  card: number;
  points: number;
}

export const NO_FEES: FeeRates = { mpesa: 0, airtel: 0, card: 0, points: 0 };

/** A fee on `amount` at `rate` percent, to the cent. */
export function feeOn(amount: number, rate: number): number {
  return Math.round(amount * rate) / 100;
}

export type PayWith = 'mpesa' | 'card' | 'points' | 'split';
export type Provider = 'mpesa' | 'airtel';
export type HqMode = 'stk' | 'paybill' | 'card';
export type OutletPay = 'mpesa' | 'airtel' | 'card';

export interface PaymentChoice {
  payWith: PayWith;
  provider: Provider;
  pointsUsed?: number;
  cash: number;
}

export interface HqQuote {
  deliveryFee: number;
  intlDeliveryFee?: number | null;
}

export interface CombinedQuote {
  consolidated: boolean;
  consolidatedTotal: number;
  separateTotal: number;
  savings: number;
  etaWindowMinutes: number;
  sources: Array<{ kind: string; kioskId?: string; fee: number }>;
}

export interface TotalsInput {
  lines: readonly EffectiveLine[];
  groups: CartGroups;
  deliver: boolean;
  hqQuote: HqQuote | null;
  /** Outlet id → its fee; a missing one counts 0 (checkout stays shut until it arrives). */
  outletFees: Readonly<Record<string, number>>;
  combined: CombinedQuote | null;
  rates: FeeRates;
  choice: PaymentChoice;
  hqMode: HqMode;
  provider: Provider;
  outletPay: OutletPay;
  installment: boolean;
}

export interface Totals {
  fe: number;
  intl: number;
  outletFees: number;
  combinedOn: boolean;
  delivery: number;
  hqDelivery: number;
  grand: number;
  nonGoods: number;
  hqOrder: number;
  hqAmount: number;
  pointsPrice: number | null;
  pointsBlocked: boolean;
  pointsBasket: boolean;
  payingInPoints: boolean;
  pointsPart: number;
  outletFee: number;
  transaction: number;
  transactionLabel: string;
  exact: number;
  total: number;
  rounding: number;
  pickerTotal: number;
  buttonAmount: number;
}

const METHOD_NAMES: Record<string, string> = {
  card: 'Card',
  airtel: 'Airtel Money',
  mpesa: 'M-Pesa',
};

export function computeTotals(input: TotalsInput): Totals {
  const { lines, groups, deliver, hqQuote, combined, rates, choice } = input;
  const goods = goodsOf(lines);
  const hasHq = groups.hqLines.length > 0;
  const fe = hqQuote?.deliveryFee ?? 0;
  const intl = hqQuote
    ? (hqQuote.intlDeliveryFee ?? 0)
    : money(groups.hqLines.reduce((sum, l) => sum + (l.intlFeePerUnit ?? 0) * l.qty, 0));
  const outletFees = money(
    groups.outlets.reduce((sum, g) => sum + (input.outletFees[g.kioskId] ?? 0), 0),
  );
  const combinedOn = deliver && combined?.consolidated === true;
  const hqShare = combinedOn ? (combined!.sources.find((s) => s.kind === 'hq')?.fee ?? 0) : fe;
  const extra = combinedOn ? Math.max(0, fe - hqShare) : 0;
  const delivery = combinedOn ? combined!.consolidatedTotal + extra : fe + outletFees;
  const hqDelivery =
    combinedOn && combined!.separateTotal > 0
      ? (combined!.consolidatedTotal * hqShare) / combined!.separateTotal
      : fe;
  const grand = money(goods + (deliver ? delivery : 0) + intl);
  const nonGoods = Math.round(grand - goods);
  const hqOrder = money(goodsOf(groups.hqLines) + (deliver && hasHq ? hqDelivery : 0) + intl);
  const hqAmount = hasHq ? hqOrder : 0;

  const offers = lines.map((l) => l.pointsOffer?.points ?? null);
  const pointsPrice =
    lines.length > 0 && offers.every((p) => p !== null)
      ? lines.reduce((sum, l) => sum + (l.pointsOffer!.points ?? 0) * l.qty, 0)
      : null;
  const pointsBlocked = pointsPrice === null && offers.some((p) => p !== null);
  const pointsBasket =
    pointsPrice !== null &&
    pointsPrice > 0 &&
    groups.international.length === 0 &&
    !input.installment;
  const payingInPoints = pointsBasket && choice.payWith === 'points';

  const hqMethod = input.hqMode === 'card' ? 'card' : input.provider;
  const r1 = rates[hqMethod];
  const rp = rates.points;
  const pointsPart =
    choice.payWith === 'points'
      ? hqAmount
      : choice.payWith === 'split'
        ? Math.max(0, hqAmount - choice.cash)
        : 0;
  const outletMethod = hasHq ? input.provider : input.outletPay;
  const r2 = rates[outletMethod];
  const outletAmount = groups.outlets.reduce(
    (sum, g) => sum + goodsOf(g.lines) + (deliver ? (input.outletFees[g.kioskId] ?? 0) : 0),
    0,
  );
  const outletFee = feeOn(outletAmount, r2);
  const transaction = payingInPoints
    ? 0
    : money(Math.round(pointsPart * rp + (hqAmount - pointsPart) * r1) / 100 + outletFee);
  let transactionLabel: string;
  if (hqAmount === 0 && outletFee > 0) transactionLabel = METHOD_NAMES[outletMethod];
  else if (choice.payWith === 'points') transactionLabel = 'Points';
  else {
    transactionLabel = (choice.payWith === 'split' ? 'Points + ' : '') + METHOD_NAMES[hqMethod];
  }
  const exact = money(grand + transaction);
  const total = Math.round(exact);
  const rounding = money(total - exact);
  const pickerTotal =
    hasHq && !pointsBasket
      ? hqOrder
      : Math.round(grand + Math.round(hqAmount * r1) / 100 + outletFee);
  let buttonAmount: number;
  if (payingInPoints) buttonAmount = nonGoods;
  else if (choice.payWith === 'mpesa') buttonAmount = Math.round(exact);
  else {
    buttonAmount = Math.round(
      grand - (hqOrder - choice.cash) + (choice.payWith === 'split' ? transaction : 0),
    );
  }
  return {
    fe,
    intl,
    outletFees,
    combinedOn,
    delivery,
    hqDelivery,
    grand,
    nonGoods,
    hqOrder,
    hqAmount,
    pointsPrice,
    pointsBlocked,
    pointsBasket,
    payingInPoints,
    pointsPart,
    outletFee,
    transaction,
    transactionLabel,
    exact,
    total,
    rounding,
    pickerTotal,
    buttonAmount,
  };
}

// ---- the payment-method picker's points ----

export interface PointsState {
  kesPerPoint: number;
  needed: number;
  enough: boolean;
  splitMax: number;
}

export function pointsState(
  balance: number,
  kesValue: number,
  total: number,
  pointsPrice: number | null,
): PointsState {
  const k = balance > 0 ? kesValue / balance : 0;
  const needed = pointsPrice ?? (k > 0 ? Math.ceil(total / k) : Infinity);
  const enough = balance >= needed && (total > 0 || pointsPrice !== null);
  const splitMax = k > 0 ? Math.min(balance, Math.ceil(total / k)) : 0;
  return { kesPerPoint: k, needed, enough, splitMax };
}

export function cashFor(payWith: PayWith, total: number, points: number, k: number): number {
  if (payWith === 'points') return 0;
  if (payWith === 'split') return Math.max(0, Math.round(total - points * k));
  return total;
}

// ---- instalments ----

/** The least first payment: the terms' percent of the total, rounded up, never above it. */
export function minimumDeposit(total: number, percent: number): number {
  // Worked in hundredths first so 1000 × 33.3 % is 333, not 333.00000000000006 rounded up.
  return Math.min(total, Math.ceil(Math.round(total * percent) / 100));
}

export function firstPayment(typed: string, deposit: number): number {
  const n = Math.round(Number(typed));
  return Math.max(deposit, Number.isFinite(n) ? n : 0);
}

// ---- enabling checkout ----

export interface EnableInput {
  hasLines: boolean;
  documentsMissing: boolean;
  internationalWithPickup: boolean;
  unacceptedOutOfRange: boolean;
  deliver: boolean;
  zone: string;
  address: string;
  hasHq: boolean;
  retailerFound: boolean;
  instalmentValid: boolean;
  /** Every delivery fee the total depends on has arrived. */
  quotesReady: boolean;
}

export function checkoutEnabled(i: EnableInput): boolean {
  if (!i.hasLines || i.documentsMissing || i.internationalWithPickup) return false;
  if (!i.instalmentValid) return false;
  if (i.deliver) {
    return !i.unacceptedOutOfRange && i.zone !== '' && i.address.trim() !== '' && i.quotesReady;
  }
  return !i.hasHq || i.retailerFound;
}
