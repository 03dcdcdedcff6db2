import { Sheet } from '../widgets/sheet';
import { dayLine, LEGACY_NOTE, weekdayName, type WeekHours } from './hours-rules';
import './hours.css';

/** The outlet's week, one row a day, closed days dimmed. */
export function WeekSheet({
  name,
  week,
  onClose,
}: {
  name: string;
  week: WeekHours;
  onClose: () => void;
}) {
  const days = week.days ?? [];
  return (
    <Sheet title={`${name} · opening hours`} onClose={onClose}>
      <ul className="hours-week">
        {days.map((day) => (
          <li
            key={day.weekday}
            className={day.closed ? 'hours-week-row hours-week-closed' : 'hours-week-row'}
          >
            <span>{day.day || weekdayName(day.weekday)}</span>
            <span>{dayLine(day)}</span>
          </li>
        ))}
      </ul>
      {week.source === 'legacy' ? <p className="hours-note">{LEGACY_NOTE}</p> : null}
    </Sheet>
  );
}
