import { useEffect, useState } from 'react';
import { devicePosition } from '../../core/maps/device-position';

/** Where nearby lists look from when the device gives no position: central Nairobi. */
export const FALLBACK_POSITION = { lat: -1.2921, lng: 36.8219 };

/** One position request with a 4000 ms time-out; the fallback when refused or unavailable. */
export function useShopPosition(): { lat: number; lng: number } | null {
  const [position, setPosition] = useState<{ lat: number; lng: number } | null>(null);
  useEffect(() => {
    let alive = true;
    void devicePosition(4000)
      .catch(() => null)
      .then((p) => {
        if (alive) setPosition(p ?? FALLBACK_POSITION);
      });
    return () => {
      alive = false;
    };
  }, []);
  return position;
}
