import { formatMoney, toAmount } from '../formats/money';
import { idCheckComplete, type IdCheckValue, type IdRequirement } from '../identity/id-check';
import { roundCoordinate, type LatLng } from '../maps/map-geometry';
import type {
  ParcelBooking,
  ParcelPackage,
  ParcelQuote,
  PaymentStatusAnswer,
  ServiceTier,
  ServiceType,
} from './parcels-api';

export type OriginMode = 'agent_pickup' | 'kiosk_dropoff';
export type DestMode = 'agent_delivery' | 'kiosk_pickup';

export interface ParcelFormValues {
  originNeighborhoodId: string;
  destNeighborhoodId: string;
  serviceTierId: string;
  size: string;
  weight: string;
  condition: string;
  senderName: string;
  senderPhone: string;
  receiverName: string;
  receiverPhone: string;
  description: string;
  legal: boolean;
  batteries: boolean;
  originMode: OriginMode;
  originAddress: string;
  originKioskId: string;
  destMode: DestMode;
  destAddress: string;
  destKioskId: string;
}

/** Everything the form holds besides the quote and the booking. */
export interface ParcelDraft {
  values: ParcelFormValues;
  originPin: LatLng | null;
  destPin: LatLng | null;
  photoUrl: string | null;
}

/** How the form is used: the consumer's own parcels, or staff booking for a walk-in sender. */
export interface FormMode {
  collectSender: boolean;
  fixedOrigin: { id: string; label: string } | null;
}

export function isStaffMode(mode: FormMode): boolean {
  return mode.collectSender || mode.fixedOrigin !== null;
}

export const DEFAULT_SIZES = ['envelope', 'small', 'medium', 'large'] as const;

export const CONDITIONS: ReadonlyArray<{ value: string; label: string }> = [
  { value: 'none', label: 'Standard' },
  { value: 'fragile', label: 'fragile' },
  { value: 'perishable', label: 'perishable' },
  { value: 'foodstuff', label: 'foodstuff' },
  { value: 'pharmaceutical', label: 'pharmaceutical' },
  { value: 'livestock', label: 'livestock' },
  { value: 'biohazard', label: 'biohazard' },
];

export function startValues(fixedOrigin: FormMode['fixedOrigin'] = null): ParcelFormValues {
  return {
    originNeighborhoodId: fixedOrigin?.id ?? '',
    destNeighborhoodId: '',
    serviceTierId: '',
    size: 'small',
    weight: '1',
    condition: 'none',
    senderName: '',
    senderPhone: '+254',
    receiverName: '',
    receiverPhone: '+254',
    description: '',
    legal: false,
    batteries: false,
    originMode: 'agent_pickup',
    originAddress: '',
    originKioskId: '',
    destMode: 'agent_delivery',
    destAddress: '',
    destKioskId: '',
  };
}

/** Changing any of these drops the current quote. */
export const PRICING_FIELDS: ReadonlySet<keyof ParcelFormValues> = new Set([
  'originNeighborhoodId',
  'originMode',
  'originKioskId',
  'serviceTierId',
  'size',
  'weight',
  'condition',
  'destNeighborhoodId',
  'destMode',
  'destKioskId',
]);

/** The tier picked at start: the one coded "standard", else the first. */
export function startTier(tiers: readonly ServiceTier[]): string {
  return (tiers.find((t) => t.code === 'standard') ?? tiers[0])?.id ?? '';
}

/** The size codes on offer: the service's (those of the four known), else the four. */
export function sizeCodes(types: readonly ServiceType[] | null | undefined): string[] {
  if (!types) return [...DEFAULT_SIZES];
  const known = new Set<string>(DEFAULT_SIZES);
  return types.map((t) => t.code).filter((code) => known.has(code));
}

export function tierLabel(tier: ServiceTier): string {
  if (tier.code === 'economy') return 'Cheapest';
  if (tier.code === 'express') return 'Fastest';
  return tier.name;
}

/** The quote button's text, and whether it may be pressed. */
export function quoteButton(
  values: ParcelFormValues,
  mode: FormMode,
): { label: string; enabled: boolean } {
  const blocked = (label: string) => ({ label, enabled: false });
  if (!values.originNeighborhoodId || !values.destNeighborhoodId)
    return blocked('Pick where it goes from & to');
  if (values.originNeighborhoodId === values.destNeighborhoodId)
    return blocked('From and To must differ');
  if (!isStaffMode(mode) && values.originMode === 'kiosk_dropoff' && !values.originKioskId)
    return blocked('Pick the drop-off kiosk');
  if (!values.serviceTierId) return blocked('Pick a speed');
  if (!(Number(values.weight) > 0)) return blocked('Enter the weight');
  return { label: 'Get quote', enabled: true };
}

export function packagesOf(values: ParcelFormValues): ParcelPackage[] {
  return [
    { serviceTypeCode: values.size, weight: Number(values.weight), condition: values.condition },
  ];
}

export function quoteBody(values: ParcelFormValues) {
  return {
    weight: Number(values.weight),
    serviceTierId: values.serviceTierId,
    originNeighborhoodId: values.originNeighborhoodId,
    destNeighborhoodId: values.destNeighborhoodId,
    packages: packagesOf(values),
  };
}

/** A phone worth looking up: "+", a non-zero digit and 8 to 14 more digits. */
export function isLookupPhone(phone: string): boolean {
  return /^\+[1-9]\d{8,14}$/.test(phone.trim());
}

function digitCount(text: string): number {
  return text.replace(/\D/g, '').length;
}

/** Who the sender is, as far as booking needs to know. */
export interface IdentityGate {
  /** The consumer's own identity status (consumer mode). */
  consumerStatus?: string | null;
  /** The walk-in sender's party-identity answer and what was typed (staff mode). */
  party?: IdRequirement | null;
  partyValue?: IdCheckValue;
}

export function identityHolds(mode: FormMode, gate: IdentityGate): boolean {
  if (!isStaffMode(mode)) return !!gate.consumerStatus && gate.consumerStatus !== 'not_submitted';
  // Without a walk-in sender there is nobody to check.
  if (!mode.collectSender) return true;
  return idCheckComplete(gate.party, gate.partyValue ?? { idNumber: '', idName: '' });
}

export function destinationComplete(values: ParcelFormValues): boolean {
  return values.destMode === 'kiosk_pickup'
    ? values.destKioskId !== ''
    : values.destAddress.trim() !== '';
}

/** Whether "Pay & book" may be pressed once there is a quote. */
export function bookingReady(draft: ParcelDraft, mode: FormMode, gate: IdentityGate): boolean {
  const v = draft.values;
  if (v.receiverName.trim() === '' || v.receiverPhone.length < 10) return false;
  if (v.description.trim() === '' && !draft.photoUrl) return false;
  if (!v.legal) return false;
  if (mode.collectSender && (v.senderName.trim() === '' || digitCount(v.senderPhone) < 10))
    return false;
  if (!destinationComplete(v)) return false;
  return identityHolds(mode, gate);
}

/** The lines under the booking button saying what is missing. */
export function bookingHints(draft: ParcelDraft): string[] {
  const v = draft.values;
  const hints: string[] = [];
  if (v.description.trim() === '' && !draft.photoUrl)
    hints.push('Add a description or a photo of the parcel to continue.');
  if (!destinationComplete(v)) {
    hints.push(
      v.destMode === 'kiosk_pickup'
        ? 'Pick the kiosk where the recipient collects.'
        : "Add the recipient's address / directions to continue.",
    );
  }
  return hints;
}

export function bookButtonLabel(quote: ParcelQuote, mode: FormMode): string {
  const price = formatMoney(quote.price);
  return mode.collectSender ? `Book — prompt sender · ${price}` : `Pay & book · ${price}`;
}

/** The booking request's body; coordinates are rounded to 6 decimals. */
export function bookingBody(
  draft: ParcelDraft,
  quote: ParcelQuote,
  mode: FormMode,
  gate: IdentityGate,
): Record<string, unknown> {
  const v = draft.values;
  const body: Record<string, unknown> = { quoteId: quote.quoteId };
  if (mode.collectSender) {
    body.senderName = v.senderName.trim();
    body.senderPhone = v.senderPhone.trim();
  }
  if (isStaffMode(mode) && gate.party && gate.party.needs !== 'nothing') {
    body.senderIdNumber = (gate.partyValue?.idNumber ?? '').trim();
    if (gate.party.needs === 'record') body.senderIdName = (gate.partyValue?.idName ?? '').trim();
  }
  body.receiverName = v.receiverName.trim();
  body.receiverPhone = v.receiverPhone.trim();
  if (!isStaffMode(mode)) {
    if (v.originMode === 'kiosk_dropoff') body.originKioskId = v.originKioskId;
    else {
      if (v.originAddress.trim() !== '') body.originAddress = v.originAddress.trim();
      if (draft.originPin) {
        body.originLat = roundCoordinate(draft.originPin.lat);
        body.originLng = roundCoordinate(draft.originPin.lng);
      }
    }
  }
  if (v.destMode === 'kiosk_pickup') body.destKioskId = v.destKioskId;
  else {
    body.destAddress = v.destAddress.trim();
    if (draft.destPin) {
      body.destLat = roundCoordinate(draft.destPin.lat);
      body.destLng = roundCoordinate(draft.destPin.lng);
    }
  }
  body.paymentMethod = 'mpesa';
  body.packages = packagesOf(v);
  if (v.description.trim() !== '') body.appearanceDescription = v.description.trim();
  if (draft.photoUrl) body.imageUrl = draft.photoUrl;
  body.legalityConfirmed = v.legal;
  body.containsBatteries = v.batteries;
  return body;
}

/** A booking after a payment-status answer; unchanged while the payment is pending. */
export function applyPaymentStatus(
  booking: ParcelBooking,
  answer: PaymentStatusAnswer,
): ParcelBooking {
  if (answer.paymentStatus === 'paid' && answer.booked === true) {
    const next: ParcelBooking = {
      ...booking,
      paymentStatus: 'paid',
      pickup: answer.pickup ?? null,
      atNode: answer.atNode ?? null,
      transfer: answer.transfer ?? null,
    };
    if (answer.etaMinutes !== undefined && answer.etaMinutes !== null)
      next.itinerary = { etaMinutes: answer.etaMinutes };
    return next;
  }
  if (answer.paymentStatus === 'failed') return { ...booking, paymentStatus: 'failed' };
  return booking;
}

/** What the waiting screen asks of the payer. */
export function paymentWaitText(booking: ParcelBooking): string {
  if (booking.paymentStatus === 'failed')
    return 'The prompt was declined or timed out. Send a fresh one — the booking completes once the money lands.';
  const payment = booking.payment;
  if (payment?.mode === 'paybill')
    return `Pay KES ${toAmount(payment.amount)} to paybill ${payment.paybill ?? ''}, account ${payment.account ?? ''}. The booking completes when the money lands.`;
  const to = payment?.phone ? ` to ${payment.phone}` : '';
  return `An M-Pesa prompt was sent${to}. Ask the sender to approve it — the booking completes the moment the money lands.`;
}

/**
 * The arrival estimate. Under an hour it is in minutes: rounding to hours would promise
 * "ETA ~0h" for a 20-minute trip.
 */
export function etaText(etaMinutes: number): string {
  if (etaMinutes < 60) return `ETA ~${Math.max(1, Math.round(etaMinutes))} min`;
  return `ETA ~${Math.round(etaMinutes / 60)}h`;
}

/** The booked screen's check-in line, when the parcel is already at a hub. */
export function checkInText(booking: ParcelBooking): string | null {
  if (!booking.atNode) return null;
  const toNode = booking.transfer?.toNode?.name;
  if (toNode)
    return `Checked in at ${booking.atNode.name} — a Tawindo rider will collect it for ${toNode} to continue its route. Hand it over against the pickup PIN above.`;
  return `Checked in at ${booking.atNode.name} — load it from the Dispatch tab when its route is ready.`;
}

/** A status code as words: "in_transit" → "In transit". */
export function statusWords(status: string): string {
  const words = status.replace(/_/g, ' ');
  return words.charAt(0).toUpperCase() + words.slice(1);
}
