import { describe, expect, it } from 'vitest';
import {
  distanceAway,
  fittingZoom,
  haversineKm,
  positionAge,
  routePoints,
  shownZoom,
  thinRoute,
  warehouseTotal,
} from './tracking-rules';

describe('route thinning', () => {
  it.each([
    // k = 2: indices 0, 2, …, 248 and the last one, 249.
    [250, 126, 2],
    // k = 8: every 8th and the last.
    [1000, 126, 8],
    [100, 100, 1],
    [1, 1, 1],
  ])('%d points keep %d (every %d-th and the last)', (count, kept, k) => {
    const points = Array.from({ length: count }, (_, i) => i);
    const thinned = thinRoute(points);
    expect(thinned).toHaveLength(kept);
    expect(thinned[1] ?? 0).toBe(count > 1 ? k : 0);
    expect(thinned[thinned.length - 1]).toBe(count - 1);
  });
});

describe('live map zoom', () => {
  const here = { lat: -1.2606, lng: 36.803 };
  it('fits points in one spot at 17, and the adjustment stops at 18', () => {
    expect(fittingZoom([here, here, here])).toBe(17);
    expect(shownZoom(fittingZoom([here]), 4)).toBe(18);
    expect(shownZoom(3, -4)).toBe(3);
  });

  it('zooms out until a cross-town trip fits the view', () => {
    const zoom = fittingZoom([here, { lat: -1.289, lng: 36.784 }]);
    expect(zoom).toBeLessThan(17);
    expect(zoom).toBeGreaterThanOrEqual(12);
  });
});

describe('rider texts', () => {
  it.each([
    [12, '12s ago'],
    [59, '59s ago'],
    [150, '3 min ago'],
    [3 * 3600, '3 h ago'],
    [47 * 3600, '47 h ago'],
    [3 * 86400, '3 days ago'],
  ])('a position %d s old reads "%s"', (seconds, text) => {
    expect(positionAge(seconds)).toBe(text);
  });

  it('gives the metre form under 1 km and rounds the route points', () => {
    expect(distanceAway(0.45)).toBe('450 m away');
    expect(distanceAway(2.345)).toBe('2.3 km away');
    const km = haversineKm({ lat: 0, lng: 0 }, { lat: 0, lng: 1 });
    expect(km).toBeCloseTo(111.19, 1);
    expect(routePoints({ lat: -1.26412, lng: 36.80049 }, { lat: -1.289, lng: 36.784 })).toBe(
      '-1.264,36.8|-1.289,36.784',
    );
  });
});

describe('warehouse total', () => {
  it('adds goods and every fee, absent fees counting 0', () => {
    expect(
      warehouseTotal({
        items: [
          { qty: 2, price: '150' },
          { qty: 1, price: 400 },
        ],
        deliveryFee: 120,
        handlingFee: null,
        transactionFee: '15',
      }),
    ).toBe(835);
    expect(warehouseTotal({})).toBe(0);
  });
});
