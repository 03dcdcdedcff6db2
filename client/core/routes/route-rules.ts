import {
  everyNth,
  fitZoomWithin,
  haversineKm,
  project,
  thinRoute,
  type LatLng,
} from '../maps/map-geometry';

// The rules of the route sheet: the stop order, the heading and distance texts, the route
// request, the road line thinning and the map's fit. The sheet draws what these say.

/** One place on a route, as the caller gives it. */
export interface RouteStop {
  name: string;
  lat?: number | null;
  lng?: number | null;
  kind: 'pickup' | 'delivery';
  parcels?: number | null;
  trackingCodes?: readonly string[] | null;
}

export const ROUTE_MAP_WIDTH = 368;
export const ROUTE_MAP_HEIGHT = 330;
/** Room kept free round the fitted points, so pins are not cut by the frame. */
const FIT_MARGIN = 90;
export const MIN_MAP_ZOOM = 3;
export const MAX_MAP_ZOOM = 18;
export const MAX_ZOOM_ADJUSTMENT = 4;
/** The speed the straight-line estimate assumes, in km/h. */
const STRAIGHT_LINE_SPEED = 20;

export function stopPoint(stop: RouteStop): LatLng | null {
  if (stop.lat === null || stop.lat === undefined || stop.lng === null || stop.lng === undefined)
    return null;
  const lat = Number(stop.lat);
  const lng = Number(stop.lng);
  return Number.isFinite(lat) && Number.isFinite(lng) ? { lat, lng } : null;
}

/**
 * Nearest first: from the origin, always the closest remaining stop (the first on a tie);
 * without an origin the first pinned stop leads. Stops without a pin follow in their order.
 */
export function orderStops<S extends RouteStop>(stops: readonly S[], origin: LatLng | null): S[] {
  const pinned = stops.filter((s) => stopPoint(s) !== null);
  const unpinned = stops.filter((s) => stopPoint(s) === null);
  const ordered: S[] = [];
  let last = origin;
  const left = [...pinned];
  while (left.length > 0) {
    let best = 0;
    if (last) {
      let bestKm = Infinity;
      left.forEach((stop, index) => {
        const km = haversineKm(last!, stopPoint(stop)!);
        if (km < bestKm) {
          bestKm = km;
          best = index;
        }
      });
    }
    const [taken] = left.splice(best, 1);
    ordered.push(taken);
    last = stopPoint(taken);
  }
  return [...ordered, ...unpinned];
}

/** The initial great-circle bearing from `from` to `to`, 0–360 degrees. */
export function bearingDegrees(from: LatLng, to: LatLng): number {
  const rad = Math.PI / 180;
  const phi1 = from.lat * rad;
  const phi2 = to.lat * rad;
  const dLng = (to.lng - from.lng) * rad;
  const y = Math.sin(dLng) * Math.cos(phi2);
  const x = Math.cos(phi1) * Math.sin(phi2) - Math.sin(phi1) * Math.cos(phi2) * Math.cos(dLng);
  const degrees = (Math.atan2(y, x) * 180) / Math.PI;
  return (degrees + 360) % 360;
}

const HEADINGS = ['N ↑', 'NE ↗', 'E →', 'SE ↘', 'S ↓', 'SW ↙', 'W ←', 'NW ↖'] as const;

export function headingText(bearing: number): string {
  return HEADINGS[((Math.round(bearing / 45) % 8) + 8) % 8];
}

/** "400 m" below 1 km, else "2.3 km". */
export function distanceText(km: number): string {
  return km < 1 ? `${Math.round(km * 1000)} m` : `${km.toFixed(1)} km`;
}

/** Minutes at the straight-line speed, at least 1. */
export function straightLineMinutes(km: number): number {
  return Math.max(1, Math.round((km / STRAIGHT_LINE_SPEED) * 60));
}

export interface RoadRoute {
  available?: boolean;
  distanceKm?: number;
  durationMin?: number;
  legs?: ReadonlyArray<{ distanceKm?: number; durationMin?: number }>;
  coordinates?: ReadonlyArray<readonly [number, number]>;
}

function plural(n: number, word: string): string {
  return `${n} ${word}${n === 1 ? '' : 's'}`;
}

/** The current stop's line: kind, parcels, then distance, heading and time when known. */
export function stopLine(stop: RouteStop, position: LatLng | null, road: RoadRoute | null): string {
  let line = stop.kind.charAt(0).toUpperCase() + stop.kind.slice(1);
  if (stop.parcels) line += ` · ${plural(stop.parcels, 'parcel')}`;
  const target = stopPoint(stop);
  if (!position || !target) return line;
  const heading = headingText(bearingDegrees(position, target));
  const leg = road?.legs?.[0];
  if (road && leg && leg.distanceKm !== undefined && leg.durationMin !== undefined) {
    return `${line} · ${distanceText(leg.distanceKm)} by road · head ${heading} · ~${leg.durationMin} min`;
  }
  const km = haversineKm(position, target);
  return `${line} · ${distanceText(km)} · head ${heading} · ~${straightLineMinutes(km)} min`;
}

export function wholeRouteLine(road: RoadRoute): string {
  return `Whole route: ${road.distanceKm} km by road · ~${road.durationMin} min`;
}

/**
 * The route request's points: the agent rounded to 3 decimals (so small moves reuse the
 * cached route), then each pinned stop from the current one on; null under two points.
 */
export function routePointsText(
  position: LatLng | null,
  ordered: readonly RouteStop[],
  current: number,
): string | null {
  const round = (v: number) => Math.round(v * 1000) / 1000;
  const points: string[] = [];
  if (position) points.push(`${round(position.lat)},${round(position.lng)}`);
  for (const stop of ordered.slice(current)) {
    const p = stopPoint(stop);
    if (p) points.push(`${p.lat},${p.lng}`);
  }
  return points.length >= 2 ? points.join('|') : null;
}

export function clampAdjustment(adjustment: number): number {
  return Math.min(MAX_ZOOM_ADJUSTMENT, Math.max(-MAX_ZOOM_ADJUSTMENT, adjustment));
}

export function shownZoom(fit: number, adjustment: number): number {
  return Math.min(MAX_MAP_ZOOM, Math.max(MIN_MAP_ZOOM, fit + clampAdjustment(adjustment)));
}

/** The zoom, the frame's top-left world pixel and where a point lands in the frame. */
export function routeMapLayout(points: readonly LatLng[], adjustment: number) {
  const zoom = shownZoom(fitZoom(points), adjustment);
  const projected = points.map((p) => project(p, zoom));
  const xs = projected.map((p) => p.x);
  const ys = projected.map((p) => p.y);
  const centre =
    projected.length > 0
      ? {
          x: (Math.min(...xs) + Math.max(...xs)) / 2,
          y: (Math.min(...ys) + Math.max(...ys)) / 2,
        }
      : { x: 0, y: 0 };
  const left = centre.x - ROUTE_MAP_WIDTH / 2;
  const top = centre.y - ROUTE_MAP_HEIGHT / 2;
  return {
    zoom,
    edges: { left, top },
    place: (p: LatLng) => {
      const w = project(p, zoom);
      return { x: w.x - left, y: w.y - top };
    },
  };
}

/** The static image of the map provider: a pin per stop, the agent, and the line. */
export function staticMapUrl(input: {
  key: string;
  stops: readonly RouteStop[];
  current: number;
  position: LatLng | null;
  road: ReadonlyArray<readonly [number, number]> | null;
}): string {
  const params = new URLSearchParams();
  params.set('size', `${ROUTE_MAP_WIDTH}x${ROUTE_MAP_HEIGHT}`);
  params.set('scale', '2');
  input.stops.forEach((stop, index) => {
    const p = stopPoint(stop);
    if (!p) return;
    const colour = index === input.current ? 'red' : 'orange';
    params.append('markers', `color:${colour}|label:${index + 1}|${p.lat},${p.lng}`);
  });
  if (input.position)
    params.append('markers', `color:blue|${input.position.lat},${input.position.lng}`);
  let line: string[];
  if (input.road && input.road.length >= 2) {
    line = thirdOf(thinRoute(input.road)).map(([lng, lat]) => `${lat},${lng}`);
  } else {
    const points = [
      input.position,
      ...input.stops.slice(input.current).map((s) => stopPoint(s)),
    ].filter((p): p is LatLng => p !== null);
    line = points.map((p) => `${p.lat},${p.lng}`);
  }
  if (line.length >= 2) params.set('path', `color:0x06b6d4|weight:3|${line.join('|')}`);
  params.set('key', input.key);
  return `https://maps.googleapis.com/maps/api/staticmap?${params.toString()}`;
}

/** The outside turn-by-turn service's address for one stop. */
export function directionsUrl(point: LatLng): string {
  const params = new URLSearchParams({
    api: '1',
    destination: `${point.lat},${point.lng}`,
    travelmode: 'driving',
  });
  return `https://www.google.com/maps/dir/?${params.toString()}`;
}

export function routeTitle(count: number): string {
  return count > 1 ? `🧭 Route · ${count} stops` : '🧭 Navigate';
}

/** A stop's line in the list: kind, parcels and a missing pin. */
export function stopListLine(stop: RouteStop): string {
  let line = stop.kind;
  if (stop.parcels) line += ` · ${plural(stop.parcels, 'parcel')}`;
  if (!stopPoint(stop)) line += ' · no GPS pin';
  return line;
}

/** Every third point plus the last: the static image takes a shorter line. */
export function thirdOf<T>(points: readonly T[]): T[] {
  return everyNth(points, 3);
}

/** The highest zoom from 17 down to 3 at which the points fit the frame less its margin; else 16. */
export function fitZoom(points: readonly LatLng[]): number {
  return fitZoomWithin(points, ROUTE_MAP_WIDTH - FIT_MARGIN, ROUTE_MAP_HEIGHT - FIT_MARGIN);
}

export { haversineKm, thinRoute };
