import L from 'leaflet';
import 'leaflet/dist/leaflet.css';
import { useEffect, useRef } from 'react';
import { MAP_TILE_URL } from '../config';
import {
  DRAG_THRESHOLD_PX,
  MAX_ZOOM,
  MIN_ZOOM,
  START_ZOOM,
  TILE_SIZE,
  pinText,
  type LatLng,
} from './map-geometry';
import './maps.css';

export const SPOT_HINT = 'Tap the map to drop a PIN on the exact location. Drag to move around.';
export const MAP_CREDIT = '© OpenStreetMap contributors';

// Leaflet starts a drag once a press has moved by this much (|dx| + |dy|); anything less is a
// tap. Set on the shared prototype so every map of the client behaves alike.
// (Leaflet's typings leave the option out, though it is documented.)
(
  L.Draggable.prototype as unknown as { options: { clickTolerance: number } }
).options.clickTolerance = DRAG_THRESHOLD_PX + 1;

const PIN_ICON = L.divIcon({
  className: 'tw-map-pin',
  html:
    '<svg viewBox="0 0 28 40" width="28" height="40" aria-hidden="true">' +
    '<path d="M14 39C14 39 2 23.5 2 14a12 12 0 0 1 24 0c0 9.5-12 25-12 25z"/>' +
    '<circle cx="14" cy="14" r="4.5"/></svg>',
  iconSize: [28, 40],
  // The tip of the pin sits on the point.
  iconAnchor: [14, 39],
});

export interface MapSpotPickerProps {
  /** The dropped pin, or null. */
  pin: LatLng | null;
  /** Called with the new pin after a tap, or null after "Clear pin". */
  onChange: (pin: LatLng | null) => void;
  /** Where the map looks while there is no pin. */
  centre: LatLng;
  hint?: string;
  /** The map's accessible name. */
  label?: string;
}

function same(a: LatLng | null, b: LatLng | null): boolean {
  return a === b || (!!a && !!b && a.lat === b.lat && a.lng === b.lng);
}

/**
 * OpenStreetMap tiles in a 368 × 240 view (narrower when its container is) on which one tap
 * drops a pin. The view follows the pin, else the centre, until the user drags it.
 */
export function MapSpotPicker({
  pin,
  onChange,
  centre,
  hint = SPOT_HINT,
  label = 'Map',
}: MapSpotPickerProps) {
  const holder = useRef<HTMLDivElement>(null);
  const map = useRef<L.Map | null>(null);
  const marker = useRef<L.Marker | null>(null);
  const dragged = useRef(false);
  const report = useRef(onChange);
  const shown = useRef<LatLng>(pin ?? centre);

  useEffect(() => {
    report.current = onChange;
  }, [onChange]);

  useEffect(() => {
    const element = holder.current;
    if (!element) return;
    const view = L.map(element, {
      center: [shown.current.lat, shown.current.lng],
      zoom: START_ZOOM,
      minZoom: MIN_ZOOM,
      maxZoom: MAX_ZOOM,
      attributionControl: false,
      // Zoom is the "+" and "−" buttons only; a double click would be two taps.
      doubleClickZoom: false,
      scrollWheelZoom: false,
      boxZoom: false,
      touchZoom: false,
      inertia: false,
    });
    L.tileLayer(MAP_TILE_URL, { tileSize: TILE_SIZE, minZoom: MIN_ZOOM, maxZoom: MAX_ZOOM }).addTo(
      view,
    );
    view.on('dragstart', () => {
      dragged.current = true;
    });
    view.on('click', (event: L.LeafletMouseEvent) => {
      // A tap on a copy of the world beside the first still names a real longitude.
      const point = event.latlng.wrap();
      report.current({ lat: point.lat, lng: point.lng });
    });
    map.current = view;
    // The map measures its box once; a sheet that grows or a window resize changes it.
    const resize =
      typeof ResizeObserver === 'function' ? new ResizeObserver(() => view.invalidateSize()) : null;
    resize?.observe(element);
    return () => {
      resize?.disconnect();
      view.remove();
      map.current = null;
      marker.current = null;
    };
  }, []);

  const pinLat = pin?.lat;
  const pinLng = pin?.lng;
  useEffect(() => {
    const view = map.current;
    if (!view) return;
    const point =
      pinLat !== undefined && pinLng !== undefined ? { lat: pinLat, lng: pinLng } : null;
    if (point) {
      if (marker.current) marker.current.setLatLng(point);
      else
        marker.current = L.marker(point, {
          icon: PIN_ICON,
          interactive: false,
          keyboard: false,
        }).addTo(view);
    } else if (marker.current) {
      marker.current.remove();
      marker.current = null;
    }
    if (dragged.current) return;
    const target = point ?? { lat: centre.lat, lng: centre.lng };
    if (same(target, shown.current)) return;
    shown.current = target;
    view.setView([target.lat, target.lng], view.getZoom(), { animate: false });
  }, [pinLat, pinLng, centre.lat, centre.lng]);

  return (
    <div className="tw-map">
      <div ref={holder} className="tw-map-view" role="application" aria-label={label} />
      {pin ? (
        <div className="tw-map-pin-line">
          <span>{pinText(pin)}</span>
          <button type="button" className="tw-map-clear" onClick={() => onChange(null)}>
            Clear pin
          </button>
        </div>
      ) : (
        <p className="tw-map-hint">{hint}</p>
      )}
      <p className="tw-map-credit">{MAP_CREDIT}</p>
    </div>
  );
}
