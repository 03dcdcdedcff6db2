import { useCallback, useEffect, useRef, useState } from 'react';
import type { VisitFix } from './offline-visits-queue';

export const START_FIX_MS = 12_000;
export const END_FIX_MS = 8_000;

/**
 * One fresh high-accuracy position (no cached one), or null when the device gives none within
 * `timeout` milliseconds.
 */
export function takeFix(timeout: number): Promise<VisitFix | null> {
  const geo = typeof navigator !== 'undefined' ? navigator.geolocation : undefined;
  if (!geo) return Promise.resolve(null);
  return new Promise((resolve) => {
    let settled = false;
    const done = (fix: VisitFix | null) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      resolve(fix);
    };
    // The platform's own time-out is not always kept; this one is.
    const timer = setTimeout(() => done(null), timeout + 500);
    try {
      geo.getCurrentPosition(
        (position) => {
          const { latitude, longitude, accuracy } = position.coords;
          const fix: VisitFix = { lat: latitude, lng: longitude };
          if (Number.isFinite(accuracy)) fix.accuracyM = Math.round(accuracy);
          done(fix);
        },
        () => done(null),
        { enableHighAccuracy: true, timeout, maximumAge: 0 },
      );
    } catch {
      done(null);
    }
  });
}

export type FixState = { state: 'locating' } | { state: 'ok'; fix: VisitFix } | { state: 'none' };

/** A fix taken when the view opens, and again on `retake`. */
export function useFix(timeout: number) {
  const [fix, setFix] = useState<FixState>({ state: 'locating' });
  const alive = useRef(true);
  const retake = useCallback(() => {
    setFix({ state: 'locating' });
    void takeFix(timeout).then((taken) => {
      if (alive.current) setFix(taken ? { state: 'ok', fix: taken } : { state: 'none' });
    });
  }, [timeout]);
  useEffect(() => {
    alive.current = true;
    retake();
    return () => {
      alive.current = false;
    };
  }, [retake]);
  return { fix, retake };
}

/** What a visit started here tells the platform about the device. */
export function visitDevice(): { platform: string; ua: string } {
  const ua = typeof navigator !== 'undefined' ? navigator.userAgent : '';
  return { platform: 'desktop', ua: ua.slice(0, 120) };
}
