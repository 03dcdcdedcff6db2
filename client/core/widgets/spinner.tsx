import '../../assets/widgets.css';

/** The whole percentage a fraction shows, kept within 0 to 100. */
export function progressPercent(fraction: number): number {
  if (!Number.isFinite(fraction)) return 0;
  return Math.min(100, Math.max(0, Math.round(fraction * 100)));
}

export interface SpinnerProps {
  /** A fraction 0..1 when the progress is known; without it a spinner turns. */
  value?: number | null;
  label?: string;
  size?: 'small' | 'medium' | 'large';
}

/** A spinner, or a ring with the percentage once the progress is known. */
export function Spinner({ value, label = 'Loading', size = 'medium' }: SpinnerProps) {
  if (value === undefined || value === null) {
    return <span className={`tw-spinner tw-spinner-${size}`} role="status" aria-label={label} />;
  }
  const percent = progressPercent(value);
  const radius = 15.9155; // a circumference of 100 makes the dash lengths percentages
  return (
    <span
      className={`tw-ring tw-ring-${size}`}
      role="progressbar"
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={percent}
    >
      <svg viewBox="0 0 36 36" aria-hidden="true">
        <circle className="tw-ring-track" cx="18" cy="18" r={radius} />
        <circle
          className="tw-ring-fill"
          cx="18"
          cy="18"
          r={radius}
          strokeDasharray={`${percent} ${100 - percent}`}
          strokeDashoffset="25"
        />
      </svg>
      <span className="tw-ring-text">{percent}%</span>
    </span>
  );
}
