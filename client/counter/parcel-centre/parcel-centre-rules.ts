import { dayLine, WEEK_ORDER, weekdayName, type WeekHours } from '../../core/hours/hours-rules';

/** The application's hours line: "Mon 08:00 – 18:00 · Tue …", or "Closed all week". */
export function openDaysLine(week: WeekHours | null | undefined): string {
  if (!week) return '';
  const open = WEEK_ORDER.flatMap((weekday) =>
    (week.days ?? []).filter((day) => day.weekday === weekday && !day.closed),
  );
  if (open.length === 0) return 'Closed all week';
  return open.map((day) => `${weekdayName(day.weekday).slice(0, 3)} ${dayLine(day)}`).join(' · ');
}
