import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import {
  DEFAULT_CENTRE,
  VIEW_HEIGHT,
  VIEW_WIDTH,
  tileUrl,
  unproject,
  viewEdges,
  visibleTiles,
  type LatLng,
} from './map-geometry';
import { MapSpotPicker } from './map-spot-picker';

const TEMPLATE = 'http://tiles.test/{z}/{x}/{y}.png';

// jsdom lays nothing out: give the map box the picker's size so Leaflet sees a real view.
beforeAll(() => {
  Object.defineProperty(HTMLElement.prototype, 'clientWidth', {
    configurable: true,
    get() {
      return (this as HTMLElement).classList.contains('tw-map-view') ? VIEW_WIDTH : 0;
    },
  });
  Object.defineProperty(HTMLElement.prototype, 'clientHeight', {
    configurable: true,
    get() {
      return (this as HTMLElement).classList.contains('tw-map-view') ? VIEW_HEIGHT : 0;
    },
  });
});
afterAll(() => {
  delete (HTMLElement.prototype as { clientWidth?: number }).clientWidth;
  delete (HTMLElement.prototype as { clientHeight?: number }).clientHeight;
});

function requestedTiles(): string[] {
  return [...document.querySelectorAll<HTMLImageElement>('.leaflet-tile-pane img')]
    .map((img) => img.getAttribute('src') ?? '')
    .sort();
}

function expectedTiles(centre: LatLng, zoom: number): string[] {
  return visibleTiles(viewEdges(centre, zoom), zoom)
    .map((tile) => tileUrl(TEMPLATE, tile))
    .sort();
}

function Harness({
  start = null,
  centre = DEFAULT_CENTRE,
}: {
  start?: LatLng | null;
  centre?: LatLng;
}) {
  const [pin, setPin] = useState<LatLng | null>(start);
  return <MapSpotPicker pin={pin} onChange={setPin} centre={centre} />;
}

function mapBox(): HTMLElement {
  return screen.getByRole('application', { name: 'Map' });
}

/** A press at (x, y) inside the view, moved by (dx, dy), then released. */
function press(x: number, y: number, dx: number, dy: number) {
  const box = mapBox();
  fireEvent.mouseDown(box, { clientX: x, clientY: y, button: 0, which: 1 });
  fireEvent.mouseMove(box, { clientX: x + dx, clientY: y + dy, button: 0, which: 1 });
  fireEvent.mouseUp(box, { clientX: x + dx, clientY: y + dy, button: 0, which: 1 });
  fireEvent.click(box, { clientX: x + dx, clientY: y + dy, button: 0, which: 1 });
}

describe('map spot picker', () => {
  it('asks for the tiles of its view at zoom 15 around the centre, and others at zoom 3', async () => {
    render(<Harness />);
    expect(requestedTiles()).toEqual(expectedTiles(DEFAULT_CENTRE, 15));
    expect(
      screen.getByText('Tap the map to drop a PIN on the exact location. Drag to move around.'),
    ).toBeInTheDocument();
    expect(screen.getByText('© OpenStreetMap contributors')).toBeInTheDocument();

    // Down to the lowest zoom: the buttons stop there, and only real rows are asked for.
    const out = screen.getByRole('button', { name: 'Zoom out' });
    for (let i = 0; i < 14; i++) await act(async () => fireEvent.click(out));
    const urls = requestedTiles().filter((url) => url.startsWith('http://tiles.test/3/'));
    expect(urls).toEqual(expectedTiles(DEFAULT_CENTRE, 3));
    expect(urls.every((url) => /\/3\/[0-7]\/[0-7]\.png$/.test(url))).toBe(true);
  });

  it('drops a pin where a tap lands, even after a 5-pixel wobble; 7 pixels pans instead', () => {
    render(<Harness />);
    const { left, top } = viewEdges(DEFAULT_CENTRE, 15);

    press(100, 50, 7, 0);
    expect(screen.queryByText(/^Pin set/)).not.toBeInTheDocument();

    const moved = viewEdges(unproject({ x: left - 7 + 184, y: top + 120 }, 15), 15);
    press(100, 50, 3, 2);
    const expected = unproject({ x: moved.left + 103, y: moved.top + 52 }, 15);
    expect(
      screen.getByText(`Pin set (${expected.lat.toFixed(4)}, ${expected.lng.toFixed(4)})`),
    ).toBeInTheDocument();

    fireEvent.click(screen.getByRole('button', { name: 'Clear pin' }));
    expect(screen.queryByText(/^Pin set/)).not.toBeInTheDocument();
  });

  it('centres on the pin it is given', () => {
    const pin = { lat: -4.0435, lng: 39.6682 };
    render(<Harness start={pin} />);
    expect(requestedTiles()).toEqual(expectedTiles(pin, 15));
    expect(screen.getByText('Pin set (-4.0435, 39.6682)')).toBeInTheDocument();
    // The pin's tip is on the point: the marker sits in the view's middle, lifted by its height.
    const marker = document.querySelector<HTMLElement>('.tw-map-pin');
    // (Without 3D transforms, as in this test's document, Leaflet places it by left and top.)
    expect([marker?.style.left, marker?.style.top]).toEqual(['184px', '120px']);
    expect([marker?.style.marginLeft, marker?.style.marginTop]).toEqual(['-14px', '-39px']);
  });
});
