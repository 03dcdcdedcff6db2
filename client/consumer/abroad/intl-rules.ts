import { formatNumber, toAmount } from '../../core/formats/money';
import { isInternationalPhone } from '../../core/formats/phone';
import { roundCoordinate, type LatLng } from '../../core/maps/map-geometry';
import { isWebAddress } from '../../core/startup/open-outside';
import type { IntlInvoice, IntlRequest, IntlRequestType, SendAbroadQuote } from './intl-api';

/** What a request's status means to the customer, by the kind of request. */
const HOMEWARD_STATUS: Readonly<Record<string, string>> = {
  requested: 'Requested',
  parcel_received: 'Received at partner warehouse',
  invoiced: 'Invoice ready — settle it to proceed',
  paid: 'Paid — partner processing',
  order_placed: 'Order placed with the seller',
  processing: 'Order received & being processed',
  dispatched_to_country: 'Dispatched to your country',
  at_customs: "At your country's customs",
  at_local_warehouse: 'At the local warehouse — out for delivery soon',
  delivered: 'Delivered 🎉',
  cancelled: 'Cancelled',
};

const ABROAD_STATUS: Readonly<Record<string, string>> = {
  requested: 'Booked — local delivery to the processing centre underway',
  parcel_received: 'At the processing centre — being examined, invoice on its way',
  invoiced: 'Invoice ready — settle it and your parcel ships',
  paid: 'Paid — preparing international dispatch',
  dispatched_to_country: 'Dispatched to the destination country',
  at_customs: 'At destination customs',
  delivered: 'Delivered to your recipient 🎉',
  cancelled: 'Cancelled',
};

/** The status text of a request; a status the table does not know is shown as it is. */
export function requestStatusText(type: IntlRequestType, status: string): string {
  const table = type === 'send_abroad' ? ABROAD_STATUS : HOMEWARD_STATUS;
  return table[status] ?? status;
}

export function kindLabel(type: IntlRequestType): string {
  if (type === 'buy_for_me') return 'Buy for me';
  if (type === 'send_abroad') return 'Send abroad';
  return 'Send to me';
}

/** "+", a non-zero digit and 6 to 14 more digits. */
export function isAbroadPhone(text: string): boolean {
  return isInternationalPhone(text);
}

/** At least one character, "@", at least one, a dot and at least one more. */
export function isEmail(text: string): boolean {
  return /^.+@.+\..+$/.test(text);
}

/**
 * The recipient phone after choosing a country: the country's code goes in when the field is
 * empty or holds nothing but another country's code; a typed number stays.
 */
export function phoneForCountry(
  phone: string,
  phoneCode: string,
  knownCodes: readonly string[],
): string {
  const typed = phone.trim();
  if (typed === '' || knownCodes.includes(typed)) return phoneCode;
  return phone;
}

export interface DeliverTo {
  areaId: string;
  address: string;
}

export function buyReady(v: DeliverTo & { platformId: string; productUrl: string }): boolean {
  return (
    v.platformId !== '' &&
    isWebAddress(v.productUrl.trim()) &&
    v.areaId !== '' &&
    v.address.trim() !== ''
  );
}

export interface SendToMeValues extends DeliverTo {
  senderName: string;
  senderEmail: string;
  senderPhone: string;
  countryId: string;
  warehouseId: string;
}

export function sendReady(v: SendToMeValues): boolean {
  return (
    v.senderName.trim() !== '' &&
    (v.senderEmail.trim() !== '' || v.senderPhone.trim() !== '') &&
    v.countryId !== '' &&
    v.areaId !== '' &&
    v.address.trim() !== ''
  );
}

/** The send-to-me body: e-mail and phone only when filled, the warehouse only when chosen. */
export function sendBody(v: SendToMeValues): Record<string, unknown> {
  const body: Record<string, unknown> = {
    senderName: v.senderName.trim(),
    countryId: v.countryId,
    destNeighborhoodId: v.areaId,
    deliveryAddress: v.address.trim(),
  };
  if (v.senderEmail.trim()) body.senderEmail = v.senderEmail.trim();
  if (v.senderPhone.trim()) body.senderPhone = v.senderPhone.trim();
  if (v.warehouseId) body.intlWarehouseId = v.warehouseId;
  return body;
}

export type DropoffMode = 'agent_pickup' | 'kiosk_dropoff';

export interface SendAbroadValues {
  countryId: string;
  recipientName: string;
  recipientPhone: string;
  recipientEmail: string;
  recipientAddress: string;
  contents: string;
  areaId: string;
  pickupAddress: string;
  mode: DropoffMode;
  kioskId: string;
  size: string;
  weight: string;
  condition: string;
  tierId: string;
  legal: boolean;
  batteries: boolean;
}

export function startAbroadValues(): SendAbroadValues {
  return {
    countryId: '',
    recipientName: '',
    recipientPhone: '',
    recipientEmail: '',
    recipientAddress: '',
    contents: '',
    areaId: '',
    pickupAddress: '',
    mode: 'agent_pickup',
    kioskId: '',
    size: 'small',
    weight: '1',
    condition: 'none',
    tierId: '',
    legal: false,
    batteries: false,
  };
}

/** Changing any of these drops the local-delivery quote; recipient fields and declarations do not. */
export const ABROAD_PRICING_FIELDS: ReadonlySet<keyof SendAbroadValues> = new Set([
  'countryId',
  'size',
  'weight',
  'condition',
  'areaId',
  'mode',
  'kioskId',
  'tierId',
]);

export function abroadQuoteReady(v: SendAbroadValues): boolean {
  return (
    v.countryId !== '' &&
    v.areaId !== '' &&
    v.tierId !== '' &&
    Number(v.weight) > 0 &&
    (v.mode === 'agent_pickup' || v.kioskId !== '')
  );
}

export function abroadQuoteBody(v: SendAbroadValues): Record<string, unknown> {
  const body: Record<string, unknown> = {
    countryId: v.countryId,
    originNeighborhoodId: v.areaId,
    serviceTierId: v.tierId,
    weight: Number(v.weight),
    serviceTypeCode: v.size,
  };
  if (v.condition !== 'none') body.condition = v.condition;
  return body;
}

export function abroadBookReady(v: SendAbroadValues): boolean {
  return (
    v.recipientName.trim() !== '' &&
    isAbroadPhone(v.recipientPhone.trim()) &&
    isEmail(v.recipientEmail.trim()) &&
    v.recipientAddress.trim() !== '' &&
    v.contents.trim() !== '' &&
    v.legal
  );
}

export function abroadBookBody(
  v: SendAbroadValues,
  quote: SendAbroadQuote,
  pin: LatLng | null,
  imageUrl: string | null,
): Record<string, unknown> {
  const body: Record<string, unknown> = {
    quoteId: quote.quoteId,
    partnerId: quote.partner.id,
    countryId: v.countryId,
    recipientName: v.recipientName.trim(),
    recipientPhone: v.recipientPhone.trim(),
    recipientEmail: v.recipientEmail.trim(),
    recipientAddress: v.recipientAddress.trim(),
    contentsDescription: v.contents.trim(),
    originNeighborhoodId: v.areaId,
    dropoffMode: v.mode,
    serviceTypeCode: v.size,
    weight: Number(v.weight),
    legalityConfirmed: v.legal,
    containsBatteries: v.batteries,
  };
  if (v.pickupAddress.trim()) body.originAddress = v.pickupAddress.trim();
  if (v.mode === 'agent_pickup' && pin) {
    body.originLat = roundCoordinate(pin.lat);
    body.originLng = roundCoordinate(pin.lng);
  }
  if (v.mode === 'kiosk_dropoff') body.dropoffKioskId = v.kioskId;
  if (v.condition !== 'none') body.condition = v.condition;
  if (imageUrl) body.imageUrl = imageUrl;
  return body;
}

/** The invoice's lines that are not zero, in order; the total and the rate follow them. */
export function breakdownLines(invoice: IntlInvoice): Array<{ label: string; amount: number }> {
  return [
    { label: 'Product total', amount: toAmount(invoice.productCost) },
    { label: 'International delivery', amount: toAmount(invoice.intlDeliveryCost) },
    { label: 'Local delivery', amount: toAmount(invoice.localDeliveryCost) },
    { label: 'Forex exchange surcharge', amount: toAmount(invoice.forexSurcharge) },
  ].filter((line) => line.amount !== 0 && Number.isFinite(line.amount));
}

export function rateLine(invoice: IntlInvoice): string {
  return `Converted at ${formatNumber(toAmount(invoice.fxRate))} KES/${invoice.currency ?? ''}`;
}

/** The line that says what a request is about, by its kind. */
export function requestSummary(request: IntlRequest): string {
  const country = request.country?.name ?? '';
  const partner = request.logisticsCompany?.name ?? '';
  if (request.type === 'buy_for_me')
    return `${request.shoppingPlatform?.name || 'Store'} · ${country} · ${partner}`;
  if (request.type === 'send_abroad')
    return `To ${request.recipientName ?? ''} · ${country} · ${partner}`;
  return `From ${request.senderName ?? ''} · ${country} · ${partner}`;
}

/** "Local leg: TW-… · drop-off at Amina's Duka" for a parcel sent abroad. */
export function localLegLine(request: IntlRequest): string | null {
  if (request.type !== 'send_abroad' || !request.localParcel) return null;
  const how =
    request.dropoffMode === 'kiosk_dropoff'
      ? `drop-off at ${request.dropoffKiosk?.name || 'kiosk'}`
      : 'agent pickup';
  return `Local leg: ${request.localParcel.trackingCode} · ${how}`;
}

/** "{partner}, {country}" under an invoice. */
export function invoiceHeadline(invoice: IntlInvoice): string {
  const r = invoice.request;
  if (!r) return '';
  return `${r.code} · ${kindLabel(r.type)} · ${r.logisticsCompany?.name ?? ''}, ${r.country?.name ?? ''}`;
}
