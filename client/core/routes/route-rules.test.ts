import { describe, expect, it } from 'vitest';
import {
  bearingDegrees,
  directionsUrl,
  distanceText,
  headingText,
  orderStops,
  routeMapLayout,
  routePointsText,
  shownZoom,
  staticMapUrl,
  stopLine,
  thinRoute,
  type RouteStop,
} from './route-rules';

const ORIGIN = { lat: -1.3, lng: 36.8 };
/** A point `km` kilometres due north of the origin (1° of latitude ≈ 111.195 km). */
const north = (km: number) => ({ lat: ORIGIN.lat + km / 111.195, lng: ORIGIN.lng });
const east = (km: number) => ({ lat: ORIGIN.lat, lng: ORIGIN.lng + km / 111.195 });
const stop = (name: string, p: { lat: number; lng: number } | null): RouteStop => ({
  name,
  kind: 'delivery',
  lat: p?.lat ?? null,
  lng: p?.lng ?? null,
});

describe('stop order', () => {
  it('goes nearest first, then nearest to the last stop taken, with unpinned stops last', () => {
    const stops = [
      stop('no pin', null),
      stop('1 km N', north(1)),
      stop('5 km N', north(5)),
      stop('2 km E', east(2)),
    ];
    // From 1 km north, 2 km east is ≈2.2 km away and 5 km north is 4 km away.
    expect(orderStops(stops, ORIGIN).map((s) => s.name)).toEqual([
      '1 km N',
      '2 km E',
      '5 km N',
      'no pin',
    ]);
  });

  it('starts from the first pinned stop without an origin', () => {
    const stops = [stop('far', north(9)), stop('a', north(1)), stop('b', north(8))];
    expect(orderStops(stops, null).map((s) => s.name)).toEqual(['far', 'b', 'a']);
  });

  it('takes the first of two equally near stops', () => {
    const stops = [stop('first', north(1)), stop('second', north(1))];
    expect(orderStops(stops, ORIGIN).map((s) => s.name)).toEqual(['first', 'second']);
  });
});

describe('heading', () => {
  it.each([
    [0, 'N ↑'],
    [22.4, 'N ↑'],
    [22.6, 'NE ↗'],
    [90, 'E →'],
    [135, 'SE ↘'],
    [180, 'S ↓'],
    [225, 'SW ↙'],
    [270, 'W ←'],
    [315, 'NW ↖'],
    // Rounds up to 8 sectors, which is north again.
    [350, 'N ↑'],
  ])('%s° reads %s', (bearing, text) => {
    expect(headingText(bearing)).toBe(text);
  });

  it('measures the bearing from the agent to the stop', () => {
    expect(bearingDegrees(ORIGIN, north(3))).toBeCloseTo(0, 3);
    expect(bearingDegrees(ORIGIN, east(3))).toBeCloseTo(90, 1);
    expect(bearingDegrees(north(3), ORIGIN)).toBeCloseTo(180, 3);
  });
});

describe('distance and time line', () => {
  it.each([
    [0.4, 'Delivery · 400 m · head N ↑ · ~1 min'],
    [10, 'Delivery · 10.0 km · head N ↑ · ~30 min'],
  ])('a stop %s km away in a straight line', (km, line) => {
    expect(stopLine(stop('x', north(km)), ORIGIN, null)).toBe(line);
  });

  it('uses the first leg of a road route and counts parcels', () => {
    const s: RouteStop = { ...stop('x', east(3)), kind: 'pickup', parcels: 2 };
    const road = { available: true, legs: [{ distanceKm: 4.26, durationMin: 14 }] };
    expect(stopLine(s, ORIGIN, road)).toBe(
      'Pickup · 2 parcels · 4.3 km by road · head E → · ~14 min',
    );
  });

  it('shows only the kind without a position or a pin', () => {
    expect(stopLine(stop('x', null), ORIGIN, null)).toBe('Delivery');
    expect(stopLine({ ...stop('x', north(1)), parcels: 1 }, null, null)).toBe(
      'Delivery · 1 parcel',
    );
  });

  it.each([
    [0.9994, '999 m'],
    [1, '1.0 km'],
    [12.345, '12.3 km'],
  ])('%s km reads %s', (km, text) => {
    expect(distanceText(km)).toBe(text);
  });
});

describe('route request points', () => {
  it('rounds the agent to 3 decimals and lists pinned stops from the current one', () => {
    const ordered = [
      stop('done', { lat: -1.1, lng: 36.1 }),
      stop('now', { lat: -1.2, lng: 36.2 }),
      stop('no pin', null),
      stop('later', { lat: -1.3, lng: 36.3 }),
    ];
    expect(routePointsText({ lat: -1.28649, lng: 36.81721 }, ordered, 1)).toBe(
      '-1.286,36.817|-1.2,36.2|-1.3,36.3',
    );
  });

  it('asks nothing with fewer than two points', () => {
    expect(routePointsText(null, [stop('a', north(1))], 0)).toBeNull();
    expect(routePointsText(ORIGIN, [stop('a', null)], 0)).toBeNull();
  });
});

describe('road line thinning', () => {
  it.each([
    [1, 1],
    [120, 120],
    // k = 2: the even indexes (0..238) and the last point.
    [240, 121],
    [241, 121],
    [1000, 126],
  ])('%s points keep %s', (count, kept) => {
    const points = Array.from({ length: count }, (_, i) => i);
    const thinned = thinRoute(points);
    expect(thinned).toHaveLength(kept);
    expect(thinned[thinned.length - 1]).toBe(count - 1);
  });
});

describe('map zoom', () => {
  it.each([
    // The adjustment itself stops at 4 steps.
    [10, 9, 14],
    [10, -9, 6],
    [16, 4, 18],
    [4, -4, 3],
  ])('fit %s with adjustment %s shows %s', (fit, adjustment, zoom) => {
    expect(shownZoom(fit, adjustment)).toBe(zoom);
  });

  it('fits the points inside the frame', () => {
    const points = [ORIGIN, north(3), east(2)];
    const layout = routeMapLayout(points, 0);
    for (const p of points) {
      const at = layout.place(p);
      expect(at.x).toBeGreaterThanOrEqual(45);
      expect(at.x).toBeLessThanOrEqual(368 - 45);
      expect(at.y).toBeGreaterThanOrEqual(45);
      expect(at.y).toBeLessThanOrEqual(330 - 45);
    }
    expect(routeMapLayout(points, 1).zoom).toBe(layout.zoom + 1);
  });
});

describe('outside addresses', () => {
  it('marks the current stop red, the others orange, the agent blue and draws the line', () => {
    const url = new URL(
      staticMapUrl({
        key: 'k1',
        stops: [stop('a', { lat: -1.1, lng: 36.1 }), stop('b', { lat: -1.2, lng: 36.2 })],
        current: 1,
        position: { lat: -1, lng: 36 },
        road: null,
      }),
    );
    expect(url.searchParams.get('size')).toBe('368x330');
    expect(url.searchParams.get('scale')).toBe('2');
    expect(url.searchParams.getAll('markers')).toEqual([
      'color:orange|label:1|-1.1,36.1',
      'color:red|label:2|-1.2,36.2',
      'color:blue|-1,36',
    ]);
    expect(url.searchParams.get('path')).toBe('color:0x06b6d4|weight:3|-1,36|-1.2,36.2');
    expect(url.searchParams.get('key')).toBe('k1');
  });

  it('hands one stop to the directions service', () => {
    const url = new URL(directionsUrl({ lat: -1.2, lng: 36.8 }));
    expect(Object.fromEntries(url.searchParams)).toEqual({
      api: '1',
      destination: '-1.2,36.8',
      travelmode: 'driving',
    });
  });
});
