import {
  isDrag,
  pinText,
  project,
  roundCoordinate,
  tileUrl,
  unproject,
  viewEdges,
  visibleTiles,
} from './map-geometry';

describe('Web Mercator projection', () => {
  it.each([
    // The world's middle is the middle of the one zoom-0 tile.
    [{ lat: 0, lng: 0 }, 0, { x: 128, y: 128 }],
    [{ lat: 0, lng: -180 }, 0, { x: 0, y: 128 }],
    [{ lat: 0, lng: 0 }, 1, { x: 256, y: 256 }],
    [{ lat: 0, lng: 90 }, 2, { x: 768, y: 512 }],
    // Web Mercator's edge latitude maps to the top of the world.
    [{ lat: 85.0511287798, lng: 180 }, 0, { x: 256, y: 0 }],
    // Central Nairobi at zoom 15, the map's first zoom.
    [{ lat: -1.286389, lng: 36.817223 }, 15, { x: 5052207.48, y: 4224281.55 }],
  ])('%o at zoom %i → %o', (point, zoom, expected) => {
    const p = project(point, zoom);
    expect(p.x).toBeCloseTo(expected.x, 0);
    expect(p.y).toBeCloseTo(expected.y, 0);
  });

  it.each([
    { lat: -1.286389, lng: 36.817223 },
    { lat: 60.1699, lng: -24.9384 },
    { lat: -33.9, lng: 151.2 },
  ])('unprojects %o back to itself', (point) => {
    for (const zoom of [3, 15, 18]) {
      const back = unproject(project(point, zoom), zoom);
      expect(back.lat).toBeCloseTo(point.lat, 9);
      expect(back.lng).toBeCloseTo(point.lng, 9);
    }
  });
});

describe('tiles of a 368 × 240 view', () => {
  it('covers the view from the tile under its top-left corner', () => {
    // Left 100, top 10: columns 0 and 1 (0..511 covers 100..468), row 0 only (10..250).
    expect(visibleTiles({ left: 100, top: 10 }, 5)).toEqual([
      { z: 5, x: 0, y: 0 },
      { z: 5, x: 1, y: 0 },
    ]);
    // An edge exactly on a tile boundary does not pull in the next tile.
    expect(visibleTiles({ left: 256, top: 256 }, 5, 256, 256)).toEqual([{ z: 5, x: 1, y: 1 }]);
  });

  it('skips rows outside the world and wraps columns at zoom 3', () => {
    // Top-left beyond the north-west corner of the 8 × 8 world.
    const tiles = visibleTiles({ left: -300, top: -200 }, 3);
    expect(tiles.every((t) => t.y >= 0 && t.y <= 7)).toBe(true);
    expect(tiles).toEqual([
      { z: 3, x: 6, y: 0 },
      { z: 3, x: 7, y: 0 },
      { z: 3, x: 0, y: 0 },
    ]);
    // The bottom edge of the world.
    expect(visibleTiles({ left: 2000, top: 1900 }, 3).map((t) => [t.x, t.y])).toEqual([
      [7, 7],
      [0, 7],
      [1, 7],
    ]);
  });

  it('centres the view on its centre', () => {
    const edges = viewEdges({ lat: 0, lng: 0 }, 3);
    expect(edges).toEqual({ left: 1024 - 184, top: 1024 - 120 });
  });
});

describe('tap or drag', () => {
  it.each([
    [5, 0, false],
    [3, -3, false],
    [6, 0, false],
    [7, 0, true],
    [-4, 3, true],
  ])('a press moved by (%i, %i) is a drag: %s', (dx, dy, drag) => {
    expect(isDrag(dx, dy)).toBe(drag);
  });
});

describe('coordinates and texts', () => {
  it.each([
    [-1.28638949, -1.286389],
    [36.8172235, 36.817224],
    [36.81722349, 36.817223],
    [0.0000004, 0],
  ])('rounds %d to %d', (value, rounded) => {
    expect(roundCoordinate(value)).toBe(rounded);
  });

  it('writes the pin with 4 decimals and fills tile addresses', () => {
    expect(pinText({ lat: -1.286389, lng: 36.81725 })).toBe('Pin set (-1.2864, 36.8173)');
    expect(tileUrl('http://t/{z}/{x}/{y}.png', { z: 15, x: 19850, y: 16473 })).toBe(
      'http://t/15/19850/16473.png',
    );
  });
});
