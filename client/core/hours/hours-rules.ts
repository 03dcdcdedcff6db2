/** One day of a week of opening hours, as the platform sends it. */
export interface DayHours {
  weekday: number;
  day?: string | null;
  closed?: boolean | null;
  opens?: string | null;
  closes?: string | null;
  allDay?: boolean | null;
  overnight?: boolean | null;
}

/** A week of opening hours: the counter's own, or the `hours` member of an outlet record. */
export interface WeekHours {
  days?: DayHours[] | null;
  openNow?: boolean | null;
  hoursLine?: string | null;
  source?: string | null;
}

/** One day as the editor holds it. */
export interface WorkingDay {
  weekday: number;
  day: string;
  closed: boolean;
  opens: string;
  closes: string;
}

export const WEEKDAY_NAMES = [
  'Sunday',
  'Monday',
  'Tuesday',
  'Wednesday',
  'Thursday',
  'Friday',
  'Saturday',
] as const;

/** Weekday numbers (0 is Sunday) in the order a shop reads its week: Monday first. */
export const WEEK_ORDER: readonly number[] = [1, 2, 3, 4, 5, 6, 0];

export const DEFAULT_OPENS = '08:00';
export const DEFAULT_CLOSES = '18:00';

export const LEGACY_NOTE =
  'This outlet has one set of hours for every day. It has not set a day-by-day week yet.';

/** "Closed", "Open 24 hours", or the times with " (next day)" when it closes after midnight. */
export function dayLine(day: DayHours): string {
  if (day.closed) return 'Closed';
  if (day.allDay) return 'Open 24 hours';
  return `${day.opens ?? ''} – ${day.closes ?? ''}${day.overnight ? ' (next day)' : ''}`;
}

/** The badge's text, or nothing when the platform cannot tell whether the outlet is open. */
export function openNowText(week: WeekHours | null | undefined): string | null {
  if (!week || week.openNow === null || week.openNow === undefined || !week.hoursLine) return null;
  return `${week.openNow ? '🟢' : '🔴'} ${week.hoursLine}`;
}

export function weekdayName(weekday: number): string {
  return WEEKDAY_NAMES[weekday] ?? '';
}

/**
 * The seven days the editor works on. Each day is taken from the answer's entry for that
 * weekday (not its position, so a missing day does not shift the later ones); a day the answer
 * lacks is closed on Sunday and open 08:00–18:00 otherwise.
 */
export function workingWeek(days: readonly DayHours[] | null | undefined): WorkingDay[] {
  const byWeekday = new Map<number, DayHours>();
  (days ?? []).forEach((entry, index) => {
    // An entry without a weekday can only be placed by where it stands.
    const weekday = Number.isInteger(entry.weekday) ? entry.weekday : index;
    if (weekday >= 0 && weekday <= 6 && !byWeekday.has(weekday)) byWeekday.set(weekday, entry);
  });
  return WEEKDAY_NAMES.map((_, weekday) => {
    const entry = byWeekday.get(weekday);
    return {
      weekday,
      day: entry?.day ?? '',
      closed: entry ? Boolean(entry.closed) : weekday === 0,
      opens: entry?.opens || DEFAULT_OPENS,
      closes: entry?.closes || DEFAULT_CLOSES,
    };
  });
}

/** A note under an open day's times: the same time twice, or a close before the open. */
export function timesNote(day: Pick<WorkingDay, 'opens' | 'closes'>): string | null {
  if (day.opens === day.closes) return 'Open 24 hours.';
  if (day.closes < day.opens) return 'Runs past midnight into the next day.';
  return null;
}

export type SavedDay =
  { weekday: number; closed: true } | { weekday: number; opens: string; closes: string };

/** The `days` of the save: seven entries in weekday order. */
export function daysToSave(week: readonly WorkingDay[]): SavedDay[] {
  return [...week]
    .sort((a, b) => a.weekday - b.weekday)
    .map((day) =>
      day.closed
        ? { weekday: day.weekday, closed: true as const }
        : { weekday: day.weekday, opens: day.opens, closes: day.closes },
    );
}

/** Copies the first open day's times (Sunday first) to every open day. */
export function copyFirstOpenTimes(week: readonly WorkingDay[]): WorkingDay[] {
  const first = week.find((day) => !day.closed);
  if (!first) return [...week];
  return week.map((day) =>
    day.closed ? day : { ...day, opens: first.opens, closes: first.closes },
  );
}
