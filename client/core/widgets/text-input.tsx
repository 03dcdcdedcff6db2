import { forwardRef, type InputHTMLAttributes } from 'react';
import { useFieldId } from './field';
import '../../assets/widgets.css';

/** A plain one-line text input; inside a `Field` it is named by the field's label. */
export const TextInput = forwardRef<HTMLInputElement, InputHTMLAttributes<HTMLInputElement>>(
  function TextInput({ className, id, ...rest }, ref) {
    const fieldId = useFieldId();
    return (
      <input
        ref={ref}
        id={id ?? fieldId}
        className={['tw-input', className ?? ''].filter(Boolean).join(' ')}
        {...rest}
      />
    );
  },
);
