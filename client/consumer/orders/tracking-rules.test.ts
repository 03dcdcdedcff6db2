import { describe, expect, it } from 'vitest';
import {
  distanceAway,
  fittingZoom,
  haversineKm,
  liveStaticMapUrl,
  networkHeadline,
  positionAge,
  stopsLines,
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

describe('static map of the map provider', () => {
  const rider = { lat: -1.29, lng: 36.8 };
  const outlet = { lat: -1.26, lng: 36.8 };
  const dest = { lat: -1.3, lng: 36.78 };

  it('pins P, D and the rider, and draws every third road point, latitude first', () => {
    const road = Array.from({ length: 7 }, (_, i) => [36.8 + i / 100, -1.26 - i / 100] as const);
    const url = new URL(liveStaticMapUrl({ key: 'k-1', rider, outlet, dest, road }));
    expect(url.origin + url.pathname).toBe('https://maps.googleapis.com/maps/api/staticmap');
    expect(url.searchParams.get('size')).toBe('368x300');
    expect(url.searchParams.get('scale')).toBe('2');
    expect(url.searchParams.getAll('markers')).toEqual([
      'color:orange|label:P|-1.26,36.8',
      'color:red|label:D|-1.3,36.78',
      'color:blue|-1.29,36.8',
    ]);
    expect(url.searchParams.get('path')).toBe(
      'color:0x06b6d4|weight:3|-1.26,36.8|-1.29,36.83|-1.32,36.86',
    );
    expect(url.searchParams.get('key')).toBe('k-1');
  });

  it('draws no path without a road, and leaves out missing pins', () => {
    const url = new URL(
      liveStaticMapUrl({ key: 'k', rider: null, outlet, dest: null, road: null }),
    );
    expect(url.searchParams.getAll('markers')).toEqual(['color:orange|label:P|-1.26,36.8']);
    expect(url.searchParams.has('path')).toBe(false);
  });
});

describe('an order in the delivery network', () => {
  const now = Date.parse('2026-12-16T10:00:00Z');
  it.each([
    ['awaiting, nothing handed over', { stage: 'awaiting' }, ['Being prepared']],
    ['moving, no hand-over yet', { stage: 'network' }, ['On the move']],
    [
      'signed for at a hub, travelling as a parcel',
      {
        stage: 'network',
        lastHandover: {
          label: 'Sorted at Nakuru hub',
          area: 'Industrial Area',
          town: 'Nakuru',
          status: 'in_transit',
          at: '2026-12-16T09:40:00Z',
        },
        network: { trackingCode: 'TW-48213' },
      },
      [
        'Sorted at Nakuru hub',
        'Industrial Area, Nakuru',
        'In transit',
        'Last checked in 20 min ago',
        'Travelling as parcel TW-48213 — you can follow this code under Parcels → Track too.',
      ],
    ],
  ])('stops panel: %s', (_case, record, lines) => {
    expect(stopsLines(record, now)).toEqual(lines);
  });

  it('says where it was last seen in the headline', () => {
    expect(networkHeadline({ lastHandover: { area: 'Westlands', town: 'Nairobi' } })).toBe(
      '🚚 Moving through our delivery network · last seen in Westlands, Nairobi',
    );
    expect(networkHeadline({})).toBe('🚚 Moving through our delivery network');
  });
});
