import type { TextareaHTMLAttributes } from 'react';
import { useFieldId } from '../core/widgets/field';

/** A multi-line text input named by the label of the `Field` around it. */
export function FieldTextArea({ className, ...rest }: TextareaHTMLAttributes<HTMLTextAreaElement>) {
  const id = useFieldId();
  return (
    <textarea
      id={id}
      className={['tw-input', className ?? ''].filter(Boolean).join(' ')}
      {...rest}
    />
  );
}
