import type { ReactNode } from 'react';
import { Icon, type IconName } from './icon';
import '../../assets/widgets.css';

export interface StatTileProps {
  label: ReactNode;
  value: ReactNode;
  icon?: IconName;
  /** A smaller line under the value. */
  note?: ReactNode;
  tone?: 'plain' | 'good' | 'warn' | 'bad';
}

/** One figure with its label, for dashboards and summaries. */
export function StatTile({ label, value, icon, note, tone = 'plain' }: StatTileProps) {
  return (
    <div className={`tw-stat tw-stat-${tone}`}>
      <div className="tw-stat-label">
        {icon ? <Icon name={icon} decorative /> : null}
        <span>{label}</span>
      </div>
      <div className="tw-stat-value">{value}</div>
      {note ? <div className="tw-stat-note">{note}</div> : null}
    </div>
  );
}
