import type { ReactNode } from 'react';
import { useFieldId } from './field';

/** A drop-down that a surrounding `Field` names. */
export function FieldSelect({
  value,
  onChange,
  children,
}: {
  value: string;
  onChange: (value: string) => void;
  children: ReactNode;
}) {
  return (
    <select
      id={useFieldId()}
      className="tw-input"
      value={value}
      onChange={(e) => onChange(e.target.value)}
    >
      {children}
    </select>
  );
}
