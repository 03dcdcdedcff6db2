import { useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef, useState } from 'react';
import { useApiClient } from '../core/api/api-context';
import { errorMessage } from '../core/api/api-error';
import { GPS_HINT } from '../core/maps/gps-map-picker';
import { roundPoint, type LatLng } from '../core/maps/map-geometry';
import { MapSpotPicker } from '../core/maps/map-spot-picker';
import { Button } from '../core/widgets/button';
import { EmptyText } from '../core/widgets/empty-text';
import { SearchBox } from '../core/widgets/search-box';
import { Sheet } from '../core/widgets/sheet';
import { Spinner } from '../core/widgets/spinner';
import {
  consumerKeys,
  patchLocation,
  resolvePlace,
  useNeighborhoods,
  useSaveLocation,
  type ConsumerProfile,
} from './consumer-api';
import {
  FIRST_FIX_TIMEOUT_MS,
  clearPendingLocation,
  currentPosition,
  hasGeolocation,
  locationPatch,
  markLocationAsked,
  pendingFromFix,
  placeName,
  readPendingLocation,
  wasLocationAsked,
  writePendingLocation,
} from './location-rules';

/**
 * Home asks the device for one position the first time it shows, when nothing is pending and
 * it has not asked before; the answer waits in the store for the profile.
 */
export function useFirstRunPosition(onStored: () => void) {
  const api = useApiClient();
  const asked = useRef(false);
  useEffect(() => {
    if (asked.current) return;
    asked.current = true;
    if (readPendingLocation() || wasLocationAsked() || !hasGeolocation()) return;
    markLocationAsked();
    void currentPosition(FIRST_FIX_TIMEOUT_MS).then(async (position) => {
      if (!position) return;
      const resolved = await resolvePlace(api, position.lat, position.lng).catch(() => null);
      writePendingLocation(pendingFromFix(position, resolved));
      onStored();
    });
  }, [api, onStored]);
}

/**
 * Whenever the profile (re)loads while a position is pending, it fills in a profile that has no
 * place yet; either way the pending record then goes. Once per display.
 */
export function usePendingLocationCopy(profile: ConsumerProfile | undefined, tick: number) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const done = useRef(false);
  useEffect(() => {
    if (done.current || !profile) return;
    const pending = readPendingLocation();
    if (!pending) return;
    done.current = true;
    const patch = locationPatch(profile, pending);
    clearPendingLocation();
    if (!patch) return;
    patchLocation(api, patch)
      .then(() => queryClient.invalidateQueries({ queryKey: consumerKeys.profile }))
      // The customer can still set the place by hand.
      .catch(() => {});
  }, [api, queryClient, profile, tick]);
}

export function LocationChip({
  profile,
  onOpen,
}: {
  profile: ConsumerProfile | undefined;
  onOpen: () => void;
}) {
  const name = placeName(profile) ?? 'Set location';
  return (
    <button type="button" className="consumer-location-chip" onClick={onOpen}>
      <span className="tw-small">Your location</span>
      <span className="consumer-location-name">
        {name} <span aria-hidden="true">▾</span>
      </span>
    </button>
  );
}

type Fix =
  { state: 'idle' | 'waiting' | 'none' | 'failed' } | { state: 'fixed'; lat: number; lng: number };

export function LocationSheet({
  profile,
  onClose,
}: {
  profile: ConsumerProfile | undefined;
  onClose: () => void;
}) {
  const areas = useNeighborhoods();
  const save = useSaveLocation({ onSuccess: onClose });
  const [filter, setFilter] = useState('');
  const [fix, setFix] = useState<Fix>({ state: 'idle' });
  // The pin starts on the fix; the customer may move it before saving.
  const [pin, setPin] = useState<LatLng | null>(null);
  const needle = filter.trim().toLowerCase();
  const listed = (areas.data ?? []).filter((a) => a.label.toLowerCase().includes(needle));
  const current = profile?.neighborhood?.id;

  const locate = async () => {
    if (!hasGeolocation()) {
      setFix({ state: 'none' });
      return;
    }
    setFix({ state: 'waiting' });
    const position = await currentPosition(FIRST_FIX_TIMEOUT_MS, true);
    setFix(position ? { state: 'fixed', ...position } : { state: 'failed' });
    setPin(position);
  };

  return (
    <Sheet title="Set your location" onClose={onClose}>
      <div className="consumer-location-sheet">
        <button
          type="button"
          className="consumer-gps"
          onClick={() => void locate()}
          disabled={fix.state === 'waiting'}
        >
          <strong>
            {fix.state === 'waiting' ? 'Getting your GPS…' : 'Use my current location'}
          </strong>
          <span className="tw-small">Drop a precise GPS pin</span>
        </button>
        {fix.state === 'none' ? (
          <p className="consumer-note">GPS not available on this device</p>
        ) : null}
        {fix.state === 'failed' ? (
          <p className="consumer-note">Could not get your GPS location</p>
        ) : null}
        {fix.state === 'fixed' ? (
          <div className="consumer-fix">
            <MapSpotPicker
              pin={pin}
              onChange={setPin}
              centre={{ lat: fix.lat, lng: fix.lng }}
              hint={GPS_HINT}
              label="Your location on the map"
            />
            <Button
              busy={save.isPending}
              busyText="Saving…"
              disabled={!pin}
              onClick={() => pin && save.mutate(roundPoint(pin))}
            >
              This is my location
            </Button>
          </div>
        ) : null}
        {save.error ? (
          <p className="consumer-error" role="alert">
            {errorMessage(save.error)}
          </p>
        ) : null}
        <p className="consumer-caption">or pick an area</p>
        <SearchBox value={filter} onChange={setFilter} placeholder="Search area…" />
        {areas.isPending ? (
          <Spinner />
        ) : listed.length === 0 ? (
          <EmptyText>No areas found.</EmptyText>
        ) : (
          <ul className="consumer-area-list">
            {listed.map((area) => (
              <li key={area.id}>
                <button
                  type="button"
                  className={area.id === current ? 'consumer-area is-current' : 'consumer-area'}
                  aria-current={area.id === current ? 'true' : undefined}
                  disabled={save.isPending}
                  onClick={() => save.mutate({ neighborhoodId: area.id })}
                >
                  {area.label}
                  {area.id === current ? <span aria-hidden="true"> ✓</span> : null}
                </button>
              </li>
            ))}
          </ul>
        )}
      </div>
    </Sheet>
  );
}
