import { useQueryClient, type QueryKey } from '@tanstack/react-query';
import { useState } from 'react';
import { useApiClient } from '../api/api-context';
import { errorMessage } from '../api/api-error';
import { invalidateKeys, useCachedGet } from '../api/query';
import { Button } from '../widgets/button';
import { saveHours } from './hours-api';
import {
  copyFirstOpenTimes,
  daysToSave,
  timesNote,
  weekdayName,
  workingWeek,
  type WeekHours,
  type WorkingDay,
} from './hours-rules';
import '../settings/settings.css';
import './hours.css';

export const HOURS_INTRO =
  'The days you trade, and until when. Customers see whether you are open right now, and parcel drop-offs are timed around it.';
export const NO_OPEN_DAY =
  'Mark at least one day open — a week with no open day is not opening hours.';

export interface OpeningHoursEditorProps {
  path: string;
  cacheKey: QueryKey;
  intro?: string;
}

/** The week editor: a toggle and two times a day, saved as seven entries in weekday order. */
export function OpeningHoursEditor({ path, cacheKey, intro }: OpeningHoursEditorProps) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const read = useCachedGet<WeekHours>(cacheKey, path);
  // Built once from the first answer, so a refetch never overwrites what the user is editing.
  const [edited, setEdited] = useState<WorkingDay[] | null>(null);
  const week = edited ?? workingWeek(read.data?.days);
  const [saving, setSaving] = useState(false);
  const [saved, setSaved] = useState(false);
  const [error, setError] = useState('');

  const change = (next: WorkingDay[]) => {
    setEdited(next);
    setSaved(false);
  };
  const update = (weekday: number, patch: Partial<WorkingDay>) =>
    change(week.map((day) => (day.weekday === weekday ? { ...day, ...patch } : day)));

  const firstOpen = week.find((day) => !day.closed);

  const save = async () => {
    setSaving(true);
    setError('');
    try {
      await saveHours(api, path, daysToSave(week));
      setSaved(true);
      // Keep what is on screen: it is what was saved.
      setEdited(week);
      await invalidateKeys(queryClient, [cacheKey]);
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setSaving(false);
    }
  };

  return (
    <div className="hours-editor">
      <p className="hours-note">{intro ?? HOURS_INTRO}</p>
      <ul className="hours-days">
        {week.map((day) => {
          const name = day.day || weekdayName(day.weekday);
          const note = day.closed ? null : timesNote(day);
          return (
            <li key={day.weekday} className="hours-day">
              <div className="hours-day-head">
                <span className="hours-day-name">{name}</span>
                <button
                  type="button"
                  className={day.closed ? 'hours-toggle' : 'hours-toggle hours-toggle-open'}
                  aria-pressed={!day.closed}
                  aria-label={`${name}: ${day.closed ? 'Closed' : 'Open'}`}
                  onClick={() => update(day.weekday, { closed: !day.closed })}
                >
                  {day.closed ? 'Closed' : 'Open'}
                </button>
              </div>
              {day.closed ? null : (
                <div className="hours-times">
                  <input
                    type="time"
                    className="tw-input"
                    aria-label={`${name} opens`}
                    value={day.opens}
                    onChange={(event) => update(day.weekday, { opens: event.target.value })}
                  />
                  <span>to</span>
                  <input
                    type="time"
                    className="tw-input"
                    aria-label={`${name} closes`}
                    value={day.closes}
                    onChange={(event) => update(day.weekday, { closes: event.target.value })}
                  />
                </div>
              )}
              {note ? <p className="hours-day-note">{note}</p> : null}
            </li>
          );
        })}
      </ul>
      {firstOpen ? (
        <button
          type="button"
          className="hours-link"
          onClick={() => change(copyFirstOpenTimes(week))}
        >
          {`Use ${firstOpen.opens} – ${firstOpen.closes} on every open day`}
        </button>
      ) : (
        <p className="hours-warning" role="alert">
          {NO_OPEN_DAY}
        </p>
      )}
      {error ? (
        <p className="settings-error" role="alert">
          {error}
        </p>
      ) : null}
      {saved ? (
        <p className="settings-success" role="status">
          Saved.
        </p>
      ) : null}
      <Button busy={saving} busyText="Saving…" disabled={!firstOpen} onClick={() => void save()}>
        Save opening hours
      </Button>
    </div>
  );
}
