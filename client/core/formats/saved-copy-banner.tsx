import { toDate, type DateInput } from './date-time';
import './formats.css';

const SAME_DAY = new Intl.DateTimeFormat('en-KE', { hour: '2-digit', minute: '2-digit' });
const OTHER_DAY = new Intl.DateTimeFormat('en-KE', {
  day: 'numeric',
  month: 'short',
  hour: '2-digit',
  minute: '2-digit',
});

/** When a saved copy was taken: "14:05" today, else "12 Mar, 14:05". */
export function savedCopyTime(savedAt: DateInput, now = new Date()): string {
  const date = toDate(savedAt);
  if (!date) return '';
  const today = date.toDateString() === now.toDateString();
  return (today ? SAME_DAY : OTHER_DAY).format(date);
}

export interface SavedCopyBannerProps {
  /** When the shown copy was taken. */
  savedAt: DateInput;
  onRetry?: () => void;
}

/** Heads a view that shows data kept for offline use. */
export function SavedCopyBanner({ savedAt, onRetry }: SavedCopyBannerProps) {
  return (
    <div className="saved-copy-banner" role="status">
      <span>
        Offline — showing your saved copy from {savedCopyTime(savedAt)}. It updates itself when you
        are back online.
      </span>
      {onRetry && (
        <button type="button" className="button plain" onClick={onRetry}>
          Retry
        </button>
      )}
    </div>
  );
}
