import type { ComponentProps } from 'react';
import { PhoneInput } from '../formats/phone-input';
import { useFieldId } from '../widgets/field';
import { TextInput } from '../widgets/text-input';

/** A masked numeric PIN field, named by its `Field`. */
export function PinInput({
  value,
  onChange,
  ...rest
}: Omit<ComponentProps<typeof TextInput>, 'onChange' | 'value'> & {
  value: string;
  onChange: (value: string) => void;
}) {
  return (
    <TextInput
      type="password"
      inputMode="numeric"
      autoComplete="current-password"
      {...rest}
      value={value}
      onChange={(event) => onChange(event.target.value)}
    />
  );
}

/** The phone-number input, its number field named by the surrounding `Field`. */
export function FieldPhoneInput(props: Omit<ComponentProps<typeof PhoneInput>, 'id'>) {
  return <PhoneInput {...props} id={useFieldId()} />;
}

/** One line of error text under a form's fields; a view may give it its own look. */
export function FormError({
  message,
  className = 'form-error',
}: {
  message: string | null | undefined;
  className?: string;
}) {
  return message ? (
    <p className={className} role="alert">
      {message}
    </p>
  ) : null;
}
