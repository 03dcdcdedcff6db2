import { openNowText, type WeekHours } from './hours-rules';
import './hours.css';

/** "🟢 Open · closes 18:00": hidden when the platform cannot tell; a button when it opens more. */
export function OpenNowBadge({
  week,
  onPress,
}: {
  week: WeekHours | null | undefined;
  onPress?: () => void;
}) {
  const text = openNowText(week);
  if (!text) return null;
  const tone = week?.openNow ? 'hours-badge-open' : 'hours-badge-closed';
  if (onPress) {
    return (
      <button type="button" className={`hours-badge ${tone}`} onClick={onPress}>
        {text}
      </button>
    );
  }
  return <span className={`hours-badge ${tone}`}>{text}</span>;
}
