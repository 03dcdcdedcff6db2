import type { ReactNode } from 'react';
import { Icon, type IconName } from './icon';
import '../../assets/widgets.css';

/** The line shown in place of an empty list. */
export function EmptyText({ icon, children }: { icon?: IconName; children: ReactNode }) {
  return (
    <div className="tw-empty">
      {icon ? <Icon name={icon} decorative className="tw-empty-icon" /> : null}
      <p>{children}</p>
    </div>
  );
}
