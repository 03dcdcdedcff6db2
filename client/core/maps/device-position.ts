import type { LatLng } from './map-geometry';

export function hasGeolocation(): boolean {
  return typeof navigator !== 'undefined' && !!navigator.geolocation;
}

/** One position from the device, or null when refused, timed out or not offered. */
export function devicePosition(timeout: number, highAccuracy = false): Promise<LatLng | null> {
  if (!hasGeolocation()) return Promise.resolve(null);
  return new Promise((resolve) => {
    navigator.geolocation.getCurrentPosition(
      (position) => resolve({ lat: position.coords.latitude, lng: position.coords.longitude }),
      () => resolve(null),
      { enableHighAccuracy: highAccuracy, timeout, maximumAge: 0 },
    );
  });
}
