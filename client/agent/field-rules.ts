// The rules of the agent's campaign, vehicle, team and network work: pay texts, the visit
// clock, reading a scanned shop code, vehicle names, when a sign-up may be sent, the state of
// a stock poll and which products a proposal sends.

export type Bucket = 'active' | 'upcoming' | 'completed' | 'expired';

export const BUCKETS: ReadonlyArray<{ value: Bucket; label: string }> = [
  { value: 'active', label: 'Active' },
  { value: 'upcoming', label: 'Upcoming' },
  { value: 'completed', label: 'Done' },
  { value: 'expired', label: 'Expired' },
];

export const OUTCOMES = [
  { value: 'order_placed', label: 'Order placed', icon: '📝' },
  { value: 'bought_van_sale', label: 'Bought — van sale', icon: '💵' },
  { value: 'interested', label: 'Interested / will consider', icon: '👍' },
  { value: 'already_stocked', label: 'Already stocked', icon: '📦' },
  { value: 'revisit_required', label: 'Revisit required', icon: '🔁' },
  { value: 'follow_up_required', label: 'Follow-up required', icon: '📞' },
  { value: 'declined', label: 'Declined', icon: '✋' },
  { value: 'not_interested', label: 'Not interested', icon: '👎' },
  { value: 'retailer_unavailable', label: 'Retailer unavailable', icon: '🚪' },
  { value: 'other', label: 'Something else', icon: '💬' },
] as const;

export type Outcome = (typeof OUTCOMES)[number]['value'];

export function outcomeLabel(value: string | null | undefined): string {
  return OUTCOMES.find((o) => o.value === value)?.label ?? '';
}

export function verificationLabel(value: string | null | undefined): string {
  switch (value) {
    case 'verified':
    case 'low_confidence':
      return 'Counted';
    case 'unverified':
      return 'No location';
    case 'rejected':
      return 'Not counted';
    case 'disputed':
      return 'Queried';
    default:
      return 'Being checked';
  }
}

/** "Nothing active." and the like; "finished" for the completed bucket. */
export function emptyBucketText(bucket: Bucket): string {
  return `Nothing ${bucket === 'completed' ? 'finished' : bucket}.`;
}

export interface Compensation {
  fixed?: number | string | null;
  perVisit?: number | string | null;
  perKm?: number | string | null;
  targetBonus?: number | string | null;
}

/** "{fixed} for the task + {perVisit} a shop + …", or "Not priced". */
export function paySummary(
  pay: Compensation | null | undefined,
  money: (amount: number | string) => string,
): string {
  const parts: string[] = [];
  const add = (amount: number | string | null | undefined, text: string) => {
    if (amount !== null && amount !== undefined && amount !== '')
      parts.push(`${money(amount)} ${text}`);
  };
  add(pay?.fixed, 'for the task');
  add(pay?.perVisit, 'a shop');
  add(pay?.perKm, 'a km');
  add(pay?.targetBonus, 'on target');
  return parts.length > 0 ? parts.join(' + ') : 'Not priced';
}

/** The time since the visit started as minutes, a colon and two-digit seconds. */
export function visitClock(startedAt: string, now: number): string {
  const started = Date.parse(startedAt);
  const seconds = Number.isNaN(started) ? 0 : Math.max(0, Math.floor((now - started) / 1000));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

/**
 * The shop code in a scanned text: the query and fragment are dropped first (a code link often
 * carries "?src=qr"), then the last non-empty piece between "/" is the code.
 */
export function scannedShopCode(text: string): string {
  const path = text.trim().split(/[?#]/)[0];
  const pieces = path.split('/').filter((piece) => piece.trim() !== '');
  return (pieces.at(-1) ?? '').trim();
}

/** The listed shop whose code or username is the scanned code, ignoring case. */
export function shopForCode<S extends { code?: string | null; username?: string | null }>(
  shops: readonly S[],
  code: string,
): S | undefined {
  const wanted = code.toLowerCase();
  if (wanted === '') return undefined;
  return shops.find(
    (shop) => shop.code?.toLowerCase() === wanted || shop.username?.toLowerCase() === wanted,
  );
}

/** The van sale's lines with a count above 0, and what they come to. */
export function vanSale(
  products: ReadonlyArray<{ id: string; unitPrice?: number | string | null }>,
  counts: Readonly<Record<string, number>>,
): { lines: Array<{ taskProductId: string; qty: number }>; total: number } {
  const lines: Array<{ taskProductId: string; qty: number }> = [];
  let total = 0;
  for (const product of products) {
    const qty = counts[product.id] ?? 0;
    if (product.unitPrice === null || product.unitPrice === undefined || qty <= 0) continue;
    lines.push({ taskProductId: product.id, qty });
    total += Number(product.unitPrice) * qty;
  }
  return { lines, total };
}

export interface VehicleLike {
  color?: string | null;
  brand?: { name?: string | null } | null;
  model?: { name?: string | null } | null;
  modelOther?: string | null;
  vehicleType?: { name?: string | null } | null;
}

/** Colour, make and model (else the typed model); the type's name when all are empty. */
export function vehicleName(vehicle: VehicleLike): string {
  const model = vehicle.model?.name?.trim() || vehicle.modelOther?.trim();
  const name = [vehicle.color?.trim(), vehicle.brand?.name?.trim(), model]
    .filter((part): part is string => !!part)
    .join(' ');
  return name || (vehicle.vehicleType?.name ?? '');
}

export interface VehicleDraft {
  type: { requiresRegistration?: boolean; requiresLogbook?: boolean } | null;
  vehicleImages: readonly string[];
  registration: string;
  plateImageUrl: string | null;
  logbookImages: readonly string[];
  registeredOwnerName: string;
}

export function vehicleReady(draft: VehicleDraft): boolean {
  if (!draft.type || draft.vehicleImages.length === 0) return false;
  if (draft.type.requiresRegistration) {
    if (draft.registration.trim().length < 4 || !draft.plateImageUrl) return false;
  }
  if (draft.type.requiresLogbook) {
    if (draft.logbookImages.length === 0 || draft.registeredOwnerName.trim().length < 2)
      return false;
  }
  return true;
}

/** A member's functions as listed: lead is left out. */
export function memberFunctions(functions: readonly string[] | null | undefined): string {
  return (functions ?? []).filter((f) => f !== 'lead').join(' + ');
}

export interface RetailerDraft {
  kioskName: string;
  ownerName: string;
  neighborhoodId: string | null;
  outletCategoryId: string | null;
  ownerPhone: string;
  kioskPhone: string;
  place: { lat: number; lng: number } | null;
  closeUp: string | null;
  building: string | null;
}

/** Whether a retailer sign-up may be sent, and the hint under the button when not. */
export function retailerReady(draft: RetailerDraft): { ready: boolean; hint: string } {
  const photos = [draft.closeUp, draft.building].filter(Boolean).length;
  let hint = '';
  if (!draft.place) hint = 'Capture GPS to continue.';
  else if (photos === 1) hint = 'Add the second photo — submit with both or neither.';
  const ready =
    draft.kioskName.trim() !== '' &&
    draft.ownerName.trim() !== '' &&
    !!draft.neighborhoodId &&
    !!draft.outletCategoryId &&
    draft.ownerPhone.trim().length >= 10 &&
    draft.kioskPhone.trim().length >= 10 &&
    !!draft.place &&
    photos !== 1;
  return { ready, hint };
}

export interface PollLike {
  answer?: 'yes' | 'no' | null;
  dueAgain?: boolean | null;
  remindAt?: string | null;
  lockedForMe?: boolean | null;
  assignedAgent?: { id?: string | null } | null;
  answeredByAgent?: {
    id?: string | null;
    code?: string | null;
    functions?: readonly string[] | null;
  } | null;
}

export function pollToAnswer(poll: PollLike): boolean {
  return !poll.answer || !!poll.dueAgain;
}

/** " (by lead {code})" when the agent's lead answered for the assigned agent. */
export function leadMark(poll: PollLike): string {
  const by = poll.answeredByAgent;
  if (!by || !by.functions?.includes('lead')) return '';
  if (!poll.assignedAgent?.id || by.id === poll.assignedAgent.id) return '';
  return ` (by lead ${by.code ?? ''})`;
}

/** Whether this agent may change a "no" answer. */
export function mayUpdatePoll(poll: PollLike, isLead: boolean): boolean {
  return !poll.lockedForMe || isLead;
}

/** The ticked products the distributor does not have yet: the only ones a proposal sends. */
export function proposedProducts(
  ticked: ReadonlySet<string> | readonly string[],
  has: ReadonlyArray<{ product?: { id?: string | null } | null }>,
): string[] {
  const owned = new Set(has.map((p) => p.product?.id).filter((id): id is string => !!id));
  return [...ticked].filter((id) => !owned.has(id));
}

/** "{n} visit(s)". */
export function visitsText(n: number): string {
  return `${n} visit${n === 1 ? '' : 's'}`;
}
