import type { ApiClient } from '../../core/api/api-client';
import type { Amount } from '../../core/formats/money';
import type { DealPayment } from '../shop/deal-rules';
import { idSegment } from '../shop/shop-api';
import type { TicketClass, TicketTheme } from './booking-rules';

export interface Place {
  name?: string | null;
  town?: { name?: string | null } | null;
}

export interface Experience {
  id: string;
  name: string;
  type?: { id?: string; name?: string | null } | null;
  featured?: boolean;
  rating?: number | null;
  duration?: string | null;
  venue?: string | null;
  venueAddress?: string | null;
  neighborhood?: Place | null;
  lat?: number | null;
  lng?: number | null;
  startDate?: string | null;
  endDate?: string | null;
  organizer?: string | null;
  description?: string | null;
  image?: string | null;
  images?: string[] | null;
  discountPercent?: number | null;
  ticketClasses?: TicketClass[] | null;
  cause?: { id: string; name: string } | null;
  causeAmount?: Amount;
  pointsAwarded?: number | null;
  installmentsEnabled?: boolean;
  installmentMinFirstPercent?: number | null;
  groupBuyEnabled?: boolean;
  groupBuyMaxMembers?: number | null;
  freeCancellationDays?: number | null;
  refundFee?: Amount;
  refundProcessingDays?: string | null;
  ticketTransferAllowed?: boolean;
  cancellationPolicy?: string | null;
}

export interface EventBooking {
  id: string;
  status: string;
  /** Set by the platform when the money went back. */
  refunded?: boolean;
  event?: { id?: string; name?: string; venue?: string | null; startDate?: string | null } | null;
  tickets?: Array<{ name?: string | null; qty: number; guestNames?: string[] | null }> | null;
  /** The extras collected at the venue. */
  addOns?: Array<{ addOnId: string; name: string; qty: number }> | null;
  total?: Amount;
  qrSvg?: string | null;
  ticketTheme?: Partial<TicketTheme> | null;
  payment?: DealPayment | null;
}

export interface RoomType {
  id: string;
  name: string;
  pricePerNight: Amount;
  capacity?: number | null;
  images?: string[] | null;
  pointsOffer?: { points: number; expiresAt?: string | null } | null;
}

export interface Stay {
  id: string;
  name: string;
  type?: { name?: string | null } | null;
  rating?: number | null;
  reviewsCount?: number | null;
  starRating?: number | null;
  neighborhood?: Place | null;
  address?: string | null;
  lat?: number | null;
  lng?: number | null;
  checkInTime?: string | null;
  checkOutTime?: string | null;
  description?: string | null;
  image?: string | null;
  images?: string[] | null;
  discountPercent?: number | null;
  amenities?: string[] | null;
  attractions?: Array<{ name: string; distanceKm: number }> | null;
  minNights?: number | null;
  maxNights?: number | null;
  roomTypes?: RoomType[] | null;
  cause?: { id: string; name: string } | null;
  causeAmount?: Amount;
  pointsAwarded?: number | null;
  freeCancellationHours?: number | null;
  cancellationPolicy?: string | null;
}

export interface HotelBooking {
  id: string;
  hotel?: { id?: string; name?: string } | null;
  checkIn?: string | null;
  checkOut?: string | null;
  status: string;
  refunded?: boolean;
  totalAmount?: Amount;
  payment?: DealPayment | null;
}

export interface Service {
  id: string;
  kioskId?: string;
  name: string;
  description?: string | null;
  durationMinutes?: number | null;
  category?: { name?: string | null; icon?: string | null } | null;
  tags?: string[] | null;
  imageUrl?: string | null;
  bookable?: boolean;
  outlet?: { id?: string; name?: string | null; distanceKm?: number | null } | null;
}

export interface ServiceDays {
  outlet?: { name?: string | null } | null;
  hours?: string | null;
  days: Array<{
    date: string;
    day?: string;
    hours: string;
    slots: Array<{ startsAt: string; endsAt: string; time: string }>;
  }>;
}

export interface ServiceQuote {
  depositPercent: number;
  deposit: Amount;
  creditApplied: Amount;
  bookingFee: Amount;
  payable: Amount;
  balanceDue: Amount;
  credit?: { available: Amount; code: string; bookingId: string } | null;
}

export interface ServiceBooking {
  id: string;
  serviceName: string;
  kiosk?: { name?: string | null } | null;
  startsAt: string;
  endsAt: string;
  code: string;
  status: string;
  depositAmount?: Amount;
  payable?: Amount;
  balanceDue?: Amount;
  cancelReason?: string | null;
  creditAmount?: Amount;
  creditUsed?: Amount;
  cancellationFee?: Amount;
  holdMinutes?: number;
  payment?: (DealPayment & { checkoutUrl?: string | null }) | null;
}

export const bookingKeys = {
  events: ['events'] as const,
  eventTypes: ['events', 'types'] as const,
  eventBookings: ['consumer', 'event-bookings'] as const,
  hotels: ['hotels'] as const,
  hotelBookings: ['consumer', 'hotel-bookings'] as const,
  points: ['consumer', 'points'] as const,
  serviceBookings: ['consumer', 'bookings'] as const,
  services: ['services'] as const,
};

/** A list answer: the array itself or its `data`. */
export function rowsOf<T>(answer: unknown): T[] {
  if (Array.isArray(answer)) return answer as T[];
  const data = (answer as { data?: unknown } | null)?.data;
  return Array.isArray(data) ? (data as T[]) : [];
}

export function fetchEvent(api: ApiClient, id: string): Promise<Experience> {
  return api.get<Experience>(`/events/${idSegment(id)}`);
}

export function fetchStay(api: ApiClient, id: string): Promise<Stay> {
  return api.get<Stay>(`/hotels/${idSegment(id)}`);
}

export function fetchService(api: ApiClient, id: string): Promise<Service> {
  return api.get<Service>(`/services/${idSegment(id)}`);
}

export async function eventBookings(api: ApiClient): Promise<EventBooking[]> {
  return rowsOf<EventBooking>(await api.list('/consumer/event-bookings', { page: 1, limit: 30 }));
}

export async function hotelBookings(api: ApiClient): Promise<HotelBooking[]> {
  return rowsOf<HotelBooking>(await api.list('/consumer/hotel-bookings', { page: 1, limit: 30 }));
}
