import { useEffect, useRef, useState } from 'react';
import { useApiClient } from '../core/api/api-context';
import { hasGeolocation } from '../core/maps/device-position';
import { shouldSendPosition, type SentPosition } from './agent-rules';

export const TRACKING_CHECK_MS = 90_000;

/**
 * Reports the agent's position while `enabled` (a delivering agent on duty) and the platform
 * says tracking is active: a low-accuracy watch, thinned by the send rule. Failures are quiet;
 * the next check or position tries again.
 */
export function usePositionReporter(enabled: boolean): void {
  const api = useApiClient();
  const [active, setActive] = useState(false);

  useEffect(() => {
    if (!enabled) {
      setActive(false);
      return;
    }
    let live = true;
    const check = () => {
      api
        .get<{ active?: boolean }>('/agent/tracking-status')
        .then((answer) => {
          if (live) setActive(answer?.active === true);
        })
        // The last answer stands.
        .catch(() => {});
    };
    check();
    const timer = window.setInterval(check, TRACKING_CHECK_MS);
    return () => {
      live = false;
      window.clearInterval(timer);
    };
  }, [api, enabled]);

  const last = useRef<SentPosition | null>(null);
  const watching = enabled && active;
  useEffect(() => {
    if (!watching || !hasGeolocation()) return;
    const geolocation = navigator.geolocation;
    const watch = geolocation.watchPosition(
      (position) => {
        const point = { lat: position.coords.latitude, lng: position.coords.longitude };
        const now = Date.now();
        if (!shouldSendPosition(last.current, point, now)) return;
        last.current = { point, at: now };
        api.post('/agent/position', point).catch(() => {});
      },
      () => {},
      { enableHighAccuracy: false, maximumAge: 30_000 },
    );
    return () => {
      geolocation.clearWatch(watch);
      last.current = null;
    };
  }, [api, watching]);
}
