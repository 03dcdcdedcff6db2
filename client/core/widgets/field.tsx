import { createContext, useContext, useId, type ReactNode } from 'react';
import '../../assets/widgets.css';

const FieldIdContext = createContext<string | undefined>(undefined);

/** The id a control inside a `Field` takes, so the label names it. */
export function useFieldId(): string | undefined {
  return useContext(FieldIdContext);
}

export interface FieldProps {
  label: ReactNode;
  /** An action beside the label, such as a "Forgot PIN?" link. */
  action?: ReactNode;
  /** A line under the control. */
  hint?: ReactNode;
  children: ReactNode;
  className?: string;
}

/** A label above a control. */
export function Field({ label, action, hint, children, className }: FieldProps) {
  const id = useId();
  return (
    <div className={['tw-field', className ?? ''].filter(Boolean).join(' ')}>
      <div className="tw-field-head">
        <label htmlFor={id} className="tw-field-label">
          {label}
        </label>
        {action ? <span className="tw-field-action">{action}</span> : null}
      </div>
      <FieldIdContext.Provider value={id}>{children}</FieldIdContext.Provider>
      {hint ? <p className="tw-field-hint">{hint}</p> : null}
    </div>
  );
}
