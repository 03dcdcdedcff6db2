import { useEffect, useState } from 'react';
import type { LatLng } from '../maps/map-geometry';
import { SearchBox } from '../widgets/search-box';
import { Spinner } from '../widgets/spinner';
import { useNearbyKiosks } from './parcels-api';

export const KIOSK_SEARCH_DEBOUNCE_MS = 300;

/** The typed text, taken once the typing has paused. */
export function useDebounced(text: string, ms: number): string {
  const [settled, setSettled] = useState(text);
  useEffect(() => {
    const timer = setTimeout(() => setSettled(text), ms);
    return () => clearTimeout(timer);
  }, [text, ms]);
  return settled;
}

/** Kiosks around a centre, searchable by name; one may be chosen. */
export function KioskChooser({
  centre,
  value,
  onChange,
  emptyText,
}: {
  /** Null while the centre is still being found. */
  centre: LatLng | null;
  value: string;
  /** The chosen kiosk's id, with its name for callers that show it later. */
  onChange: (kioskId: string, name: string) => void;
  emptyText: string;
}) {
  const [search, setSearch] = useState('');
  const q = useDebounced(search.trim(), KIOSK_SEARCH_DEBOUNCE_MS);
  const kiosks = useNearbyKiosks(centre, q);
  const rows = kiosks.data ?? [];
  return (
    <div className="tw-kiosk-chooser">
      <SearchBox value={search} onChange={setSearch} placeholder="Search kiosks by name…" />
      {centre === null || kiosks.isPending ? (
        <Spinner label="Finding kiosks" />
      ) : rows.length === 0 ? (
        <p className="tw-parcel-note">{q ? 'No kiosk matches that search.' : emptyText}</p>
      ) : (
        <ul className="tw-kiosk-list">
          {rows.map((kiosk) => (
            <li key={kiosk.id}>
              <button
                type="button"
                className={kiosk.id === value ? 'tw-kiosk is-chosen' : 'tw-kiosk'}
                aria-pressed={kiosk.id === value}
                onClick={() => onChange(kiosk.id, kiosk.name)}
              >
                <span>{kiosk.name}</span>
                <span className="tw-small">{`${kiosk.distanceKm} km`}</span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
