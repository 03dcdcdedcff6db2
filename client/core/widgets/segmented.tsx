import type { ReactNode } from 'react';
import { Icon, type IconName } from './icon';

export interface SegmentOption<V extends string> {
  value: V;
  label: ReactNode;
  icon?: IconName;
}

export interface SegmentedProps<V extends string> {
  options: readonly SegmentOption<V>[];
  value: V;
  onChange: (value: V) => void;
  /** The group's name for screen readers. */
  label?: string;
  /** `tab`: the segments switch what is shown below; `radio`: they choose a value. */
  role?: 'tab' | 'radio';
  className?: string;
}

/** A row of buttons of which one is on: view switches and short either-or choices. */
export function Segmented<V extends string>({
  options,
  value,
  onChange,
  label,
  role = 'tab',
  className,
}: SegmentedProps<V>) {
  return (
    <div
      className={['tw-segmented', className].filter(Boolean).join(' ')}
      role={role === 'tab' ? 'tablist' : 'radiogroup'}
      aria-label={label}
    >
      {options.map((option) => {
        const on = option.value === value;
        return (
          <button
            key={option.value}
            type="button"
            role={role}
            {...(role === 'tab' ? { 'aria-selected': on } : { 'aria-checked': on })}
            className={on ? 'is-active' : undefined}
            onClick={() => onChange(option.value)}
          >
            {option.icon ? <Icon name={option.icon} decorative /> : null}
            {option.label}
          </button>
        );
      })}
    </div>
  );
}
