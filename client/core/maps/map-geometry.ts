// Web Mercator maths of the map spot picker: world pixels at a zoom level, the view's edges
// and the tiles that cover it. Leaflet draws the map; these say what it must draw.

export interface LatLng {
  lat: number;
  lng: number;
}

export interface WorldPoint {
  x: number;
  y: number;
}

export const TILE_SIZE = 256;
export const VIEW_WIDTH = 368;
export const VIEW_HEIGHT = 240;
export const START_ZOOM = 15;
export const MIN_ZOOM = 3;
export const MAX_ZOOM = 18;
/** A press that moves more than this many pixels (|dx| + |dy|) pans the map instead of tapping. */
export const DRAG_THRESHOLD_PX = 6;

/** Where a map is centred when nothing better is known (central Nairobi). */
export const DEFAULT_CENTRE: LatLng = { lat: -1.286389, lng: 36.817223 };

export function worldSize(zoom: number): number {
  return 2 ** zoom * TILE_SIZE;
}

export function project({ lat, lng }: LatLng, zoom: number): WorldPoint {
  const w = worldSize(zoom);
  const phi = (lat * Math.PI) / 180;
  return {
    x: ((lng + 180) / 360) * w,
    y: ((1 - Math.log(Math.tan(phi) + 1 / Math.cos(phi)) / Math.PI) / 2) * w,
  };
}

export function unproject({ x, y }: WorldPoint, zoom: number): LatLng {
  const w = worldSize(zoom);
  return {
    lat: (180 / Math.PI) * Math.atan(Math.sinh(Math.PI - (2 * Math.PI * y) / w)),
    lng: (x / w) * 360 - 180,
  };
}

/** The world pixel of the view's top-left corner when `centre` is in the middle. */
export function viewEdges(centre: LatLng, zoom: number): { left: number; top: number } {
  const p = project(centre, zoom);
  return { left: p.x - VIEW_WIDTH / 2, top: p.y - VIEW_HEIGHT / 2 };
}

export interface TileAddress {
  z: number;
  x: number;
  y: number;
}

/**
 * The tiles that cover a view: rows outside the world are skipped, columns wrap around it.
 * Each tile is listed once even when a narrow world shows a column twice.
 */
export function visibleTiles(
  edges: { left: number; top: number },
  zoom: number,
  width = VIEW_WIDTH,
  height = VIEW_HEIGHT,
): TileAddress[] {
  const count = 2 ** zoom;
  const tiles: TileAddress[] = [];
  const seen = new Set<string>();
  for (let row = Math.floor(edges.top / TILE_SIZE); row * TILE_SIZE < edges.top + height; row++) {
    if (row < 0 || row >= count) continue;
    for (
      let column = Math.floor(edges.left / TILE_SIZE);
      column * TILE_SIZE < edges.left + width;
      column++
    ) {
      const x = ((column % count) + count) % count;
      const key = `${x}/${row}`;
      if (seen.has(key)) continue;
      seen.add(key);
      tiles.push({ z: zoom, x, y: row });
    }
  }
  return tiles;
}

/** Whether a press that moved by (dx, dy) is a drag rather than a tap. */
export function isDrag(dx: number, dy: number): boolean {
  return Math.abs(dx) + Math.abs(dy) > DRAG_THRESHOLD_PX;
}

export function clampZoom(zoom: number): number {
  return Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom));
}

/** A coordinate as the platform takes it: rounded to 6 decimals (about 10 cm). */
export function roundCoordinate(value: number): number {
  return Math.round(value * 1e6) / 1e6;
}

export function roundPoint(point: LatLng): LatLng {
  return { lat: roundCoordinate(point.lat), lng: roundCoordinate(point.lng) };
}

/** The line under a map with a pin. */
export function pinText(pin: LatLng): string {
  return `Pin set (${pin.lat.toFixed(4)}, ${pin.lng.toFixed(4)})`;
}

/** Fills a tile address template such as "https://tile.openstreetmap.org/{z}/{x}/{y}.png". */
export function tileUrl(template: string, tile: TileAddress): string {
  return template
    .replace('{z}', String(tile.z))
    .replace('{x}', String(tile.x))
    .replace('{y}', String(tile.y));
}

const EARTH_RADIUS_KM = 6371;

/** Great-circle distance in km (haversine, earth radius 6371 km). */
export function haversineKm(a: LatLng, b: LatLng): number {
  const rad = Math.PI / 180;
  const dLat = (b.lat - a.lat) * rad;
  const dLng = (b.lng - a.lng) * rad;
  const h =
    Math.sin(dLat / 2) ** 2 +
    Math.cos(a.lat * rad) * Math.cos(b.lat * rad) * Math.sin(dLng / 2) ** 2;
  return 2 * EARTH_RADIUS_KM * Math.asin(Math.min(1, Math.sqrt(h)));
}

/** Every k-th point and the last one, so a long line keeps its ends. */
export function everyNth<T>(points: readonly T[], k: number): T[] {
  const kept = points.filter((_, index) => index % k === 0);
  if (points.length > 0 && (points.length - 1) % k !== 0) kept.push(points[points.length - 1]);
  return kept;
}

/** Road points kept for drawing: every k-th (k = max(1, ⌊n ÷ 120⌋)) and the last. */
export function thinRoute<T>(points: readonly T[]): T[] {
  if (points.length < 2) return [...points];
  return everyNth(points, Math.max(1, Math.floor(points.length / 120)));
}

/**
 * The highest zoom from 17 down to 3 at which the points span at most `width` × `height`
 * pixels; 16 when none does (or there are no points).
 */
export function fitZoomWithin(points: readonly LatLng[], width: number, height: number): number {
  if (points.length === 0) return 16;
  for (let zoom = 17; zoom >= 3; zoom -= 1) {
    const projected = points.map((p) => project(p, zoom));
    const xs = projected.map((p) => p.x);
    const ys = projected.map((p) => p.y);
    if (Math.max(...xs) - Math.min(...xs) <= width && Math.max(...ys) - Math.min(...ys) <= height) {
      return zoom;
    }
  }
  return 16;
}
