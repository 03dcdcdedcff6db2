import type { ReactNode } from 'react';
import { CountBadge } from './count-badge';

export interface Choice<V extends string> {
  value: V;
  label: string;
  /** How many things wait behind this choice; nothing is shown at zero. */
  count?: number;
}

export interface ChoiceRowProps<V extends string> {
  choices: readonly Choice<V>[];
  value: V;
  onChange: (value: V) => void;
  /** The group's name for assistive technology. */
  label?: string;
  /** The id of a visible element that names the group, in place of `label`. */
  labelledBy?: string;
  /** The row's look: each screen keeps its own. */
  className: string;
  choiceClassName: string;
  /** `text`: the count as a word after the label; `badge`: the red count badge. */
  countAs?: 'text' | 'badge';
  /** Shown inside the group before the buttons (a field label drawn above them). */
  lead?: ReactNode;
}

/** A row of buttons of which the pressed one is the current choice. */
export function ChoiceRow<V extends string>({
  choices,
  value,
  onChange,
  label,
  labelledBy,
  className,
  choiceClassName,
  countAs = 'text',
  lead,
}: ChoiceRowProps<V>) {
  return (
    <div
      className={className}
      role="group"
      aria-label={labelledBy ? undefined : label}
      aria-labelledby={labelledBy}
    >
      {lead}
      {choices.map((choice) => (
        <button
          key={choice.value}
          type="button"
          className={choiceClassName}
          aria-pressed={value === choice.value}
          onClick={() => onChange(choice.value)}
        >
          {choice.label}
          {countAs === 'badge' ? (
            <CountBadge count={choice.count} />
          ) : choice.count ? (
            ` ${choice.count}`
          ) : null}
        </button>
      ))}
    </div>
  );
}
