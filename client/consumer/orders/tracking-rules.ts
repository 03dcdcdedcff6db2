import {
  fitZoomWithin,
  haversineKm,
  project,
  thinRoute,
  type LatLng,
} from '../../core/maps/map-geometry';
import { toAmount, type Amount } from '../../core/formats/money';
import { thirdOf } from '../../core/routes/route-rules';
import type { TrackingRecord } from './orders-api';

export const LIVE_MAP_WIDTH = 368;
export const LIVE_MAP_HEIGHT = 300;
const FIT_WIDTH = LIVE_MAP_WIDTH - 90;
const FIT_HEIGHT = LIVE_MAP_HEIGHT - 90;

/** The shown zoom: the fitting one plus the shopper's adjustment, within 3..18. */
export function shownZoom(fitting: number, adjustment: number): number {
  return Math.min(18, Math.max(3, fitting + adjustment));
}

/** "450 m away" under 1 km, else "2.3 km away". */
export function distanceAway(km: number): string {
  return km < 1 ? `${Math.round(km * 1000)} m away` : `${km.toFixed(1)} km away`;
}

/** How old a rider position is: "12s ago", "3 min ago", "5 h ago", "3 days ago". */
export function positionAge(seconds: number): string {
  const s = Math.max(0, seconds);
  if (s < 60) return `${Math.round(s)}s ago`;
  if (s < 3600) return `${Math.round(s / 60)} min ago`;
  if (s < 48 * 3600) return `${Math.round(s / 3600)} h ago`;
  return `${Math.round(s / 86400)} days ago`;
}

/** Where a long-haul order was last seen: "{area}, {town}", or empty. */
function lastSeen(record: TrackingRecord): string {
  const handover = record.lastHandover;
  return [handover?.area, handover?.town].filter(Boolean).join(', ');
}

/** The headline of an order travelling through the delivery network (stage "network"). */
export function networkHeadline(record: TrackingRecord): string {
  const seen = lastSeen(record);
  return `🚚 Moving through our delivery network${seen ? ` · last seen in ${seen}` : ''}`;
}

/** The stops panel's lines while the map is not live: the last hand-over and the parcel code. */
export function stopsLines(record: TrackingRecord, nowMs: number): string[] {
  const handover = record.lastHandover;
  const lines = [
    handover?.label || (record.stage === 'awaiting' ? 'Being prepared' : 'On the move'),
    lastSeen(record),
    // The platform's status word, readable: "in_transit" shows as "In transit".
    handover?.status
      ? handover.status.charAt(0).toUpperCase() + handover.status.slice(1).replace(/_/g, ' ')
      : '',
  ];
  const at = handover?.at ? Date.parse(handover.at) : NaN;
  if (Number.isFinite(at)) lines.push(`Last checked in ${positionAge((nowMs - at) / 1000)}`);
  const code = record.network?.trackingCode;
  if (code)
    lines.push(
      `Travelling as parcel ${code} — you can follow this code under Parcels → Track too.`,
    );
  return lines.filter(Boolean);
}

/** The route request's points: the rider rounded to 3 decimals, so small moves reuse the route. */
export function routePoints(rider: LatLng, target: LatLng): string {
  const r = (v: number) => Math.round(v * 1000) / 1000;
  return `${r(rider.lat)},${r(rider.lng)}|${target.lat},${target.lng}`;
}

/** A warehouse order's amount: Σ price × qty plus its delivery, handling and transaction fees. */
export function warehouseTotal(order: {
  items?: ReadonlyArray<{ qty: number; price: Amount }> | null;
  deliveryFee?: Amount;
  handlingFee?: Amount;
  transactionFee?: Amount;
}): number {
  const goods = (order.items ?? []).reduce((sum, i) => sum + toAmount(i.price) * i.qty, 0);
  return (
    goods +
    toAmount(order.deliveryFee) +
    toAmount(order.handlingFee) +
    toAmount(order.transactionFee)
  );
}

export const DEAL_STEPS = [
  ['paid', 'Paid'],
  ['accepted', 'Accepted'],
  ['ready', 'Ready'],
  ['dispatched', 'Picked up'],
  ['delivered', 'Delivered'],
] as const;

/** A deal order's status word: its first underscore as a space. */
export function dealStatusWord(status: string): string {
  return status.replace('_', ' ');
}

/** The numbers of a live view: the tiles and where each point lands in the 368 × 300 view. */
export function liveMapLayout(points: readonly LatLng[], adjustment: number) {
  const zoom = shownZoom(fittingZoom(points), adjustment);
  const projected = points.map((p) => project(p, zoom));
  const xs = projected.map((p) => p.x);
  const ys = projected.map((p) => p.y);
  const centre = {
    x: (Math.min(...xs) + Math.max(...xs)) / 2,
    y: (Math.min(...ys) + Math.max(...ys)) / 2,
  };
  const left = centre.x - LIVE_MAP_WIDTH / 2;
  const top = centre.y - LIVE_MAP_HEIGHT / 2;
  return {
    zoom,
    edges: { left, top },
    place: (p: LatLng) => {
      const w = project(p, zoom);
      return { x: w.x - left, y: w.y - top };
    },
  };
}

/** The highest zoom from 17 down to 3 at which the points fit 278 × 210 pixels; 16 when none does. */
export function fittingZoom(points: readonly LatLng[]): number {
  return fitZoomWithin(points, FIT_WIDTH, FIT_HEIGHT);
}

export { haversineKm, thinRoute };

/** The map provider's static image of a delivery: outlet P, destination D, the rider, the road. */
export function liveStaticMapUrl(input: {
  key: string;
  rider: LatLng | null;
  outlet: LatLng | null;
  dest: LatLng | null;
  road: ReadonlyArray<readonly [number, number]> | null;
}): string {
  const params = new URLSearchParams();
  params.set('size', `${LIVE_MAP_WIDTH}x${LIVE_MAP_HEIGHT}`);
  params.set('scale', '2');
  if (input.outlet)
    params.append('markers', `color:orange|label:P|${input.outlet.lat},${input.outlet.lng}`);
  if (input.dest) params.append('markers', `color:red|label:D|${input.dest.lat},${input.dest.lng}`);
  if (input.rider) params.append('markers', `color:blue|${input.rider.lat},${input.rider.lng}`);
  if (input.road && input.road.length >= 2) {
    const line = thirdOf(thinRoute(input.road));
    if (line.length >= 2)
      params.set(
        'path',
        `color:0x06b6d4|weight:3|${line.map(([lng, lat]) => `${lat},${lng}`).join('|')}`,
      );
  }
  params.set('key', input.key);
  return `https://maps.googleapis.com/maps/api/staticmap?${params.toString()}`;
}
