import { useCallback, useEffect, useRef, useState } from 'react';
import { devicePosition, hasGeolocation } from './device-position';
import type { LatLng } from './map-geometry';
import { MapSpotPicker } from './map-spot-picker';

export const GPS_HINT =
  'Check the PIN is on the right spot — tap the map to move it. Drag to look around.';
export const GPS_FIX_TIMEOUT_MS = 10_000;

/** Where the pin came from: the user, a GPS fix, or the area's centre when GPS failed. */
export type PinSource = 'user' | 'gps' | 'fallback' | null;

export function gpsStatusText(locating: boolean, source: PinSource): string {
  if (locating) return 'Getting your GPS fix…';
  if (source === 'gps') return 'PIN dropped at your GPS location';
  if (source === 'fallback') return 'GPS unavailable — PIN dropped on your area';
  return 'Check the PIN below';
}

export interface GpsMapPickerProps {
  pin: LatLng | null;
  onChange: (pin: LatLng | null) => void;
  /** The chosen area's centre (or another best guess). */
  centre: LatLng;
  hint?: string;
  label?: string;
}

function same(a: LatLng | null, b: LatLng | null): boolean {
  return a === b || (!!a && !!b && a.lat === b.lat && a.lng === b.lng);
}

/**
 * The map spot picker that starts from the device's GPS: without a pin it asks for one fix and,
 * when there is none, drops the pin on the given centre and keeps it there as the centre moves
 * until the user places it.
 */
export function GpsMapPicker({ pin, onChange, centre, hint = GPS_HINT, label }: GpsMapPickerProps) {
  const [source, setSource] = useState<PinSource>(pin ? 'user' : null);
  const [locating, setLocating] = useState(false);
  // The pin as last seen or set here, to tell our own changes from those made outside.
  const current = useRef<LatLng | null>(pin);
  const centreRef = useRef(centre);
  const report = useRef(onChange);
  const alive = useRef(true);

  useEffect(() => {
    report.current = onChange;
    centreRef.current = centre;
  });

  const place = useCallback((next: LatLng | null, from: PinSource) => {
    current.current = next;
    setSource(from);
    report.current(next);
  }, []);

  const locate = useCallback(
    async (always: boolean) => {
      if (!hasGeolocation()) {
        if (!current.current) place({ ...centreRef.current }, 'fallback');
        return;
      }
      setLocating(true);
      const fix = await devicePosition(GPS_FIX_TIMEOUT_MS, true);
      if (!alive.current) return;
      setLocating(false);
      if (fix && (always || !current.current)) place(fix, 'gps');
      else if (!fix && !current.current) place({ ...centreRef.current }, 'fallback');
    },
    [place],
  );

  useEffect(() => {
    alive.current = true;
    if (!current.current) void locate(false);
    return () => {
      alive.current = false;
    };
  }, [locate]);

  // A pin changed by the caller (not one of ours coming back) is the user's.
  const seen = useRef(pin);
  useEffect(() => {
    if (same(pin, seen.current)) return;
    seen.current = pin;
    if (same(pin, current.current)) return;
    current.current = pin;
    setSource('user');
  }, [pin]);

  // While the pin only stands in for the area, it follows the area.
  const { lat, lng } = centre;
  useEffect(() => {
    if (source !== 'fallback') return;
    if (same(current.current, { lat, lng })) return;
    place({ lat, lng }, 'fallback');
  }, [source, lat, lng, place]);

  return (
    <div className="tw-map-gps">
      <p className="tw-map-status" role="status">
        {gpsStatusText(locating, source)}
      </p>
      {!locating && source !== 'gps' ? (
        <button type="button" className="tw-map-clear" onClick={() => void locate(true)}>
          Use my GPS
        </button>
      ) : null}
      <MapSpotPicker
        pin={pin}
        onChange={(next) => place(next, 'user')}
        centre={centre}
        hint={hint}
        label={label}
      />
    </div>
  );
}
