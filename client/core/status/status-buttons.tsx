import type { ReactNode } from 'react';
import { clipLength } from '../formats/relative-time';
import { Icon } from '../widgets/icon';
import './status.css';

export interface StatusRingButtonProps {
  onPress: () => void;
  label?: string;
  size?: 'small' | 'medium';
}

/** A round "play" button with the status ring; a press does not reach the card beneath. */
export function StatusRingButton({
  onPress,
  label = 'Status',
  size = 'small',
}: StatusRingButtonProps) {
  return (
    <button
      type="button"
      className={`status-ring-button is-${size}`}
      aria-label={`${label} — tap to watch`}
      title="Status"
      onClick={(event) => {
        event.stopPropagation();
        event.preventDefault();
        onPress();
      }}
    >
      <span className="status-ring">
        <Icon name="play" decorative />
      </span>
    </button>
  );
}

/** A square thumbnail with the status ring. */
export function StatusTile({
  onPress,
  label = 'Status',
  children,
}: {
  onPress: () => void;
  label?: string;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      className="status-tile-button"
      aria-label={`${label} — tap to watch`}
      title="Status"
      onClick={(event) => {
        event.stopPropagation();
        onPress();
      }}
    >
      <span className="status-ring is-square">{children}</span>
    </button>
  );
}

/** "▶ 0:12" on a clip, or "▶ Clip" when its length is not known. */
export function ClipBadge({ durationMs }: { durationMs?: number | null }) {
  return (
    <span className="status-clip-badge">
      <Icon name="play" decorative />
      {clipLength(durationMs) ?? 'Clip'}
    </span>
  );
}
