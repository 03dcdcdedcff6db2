import { forwardRef, type InputHTMLAttributes } from 'react';
import { TextInput } from './text-input';

/** What the number is, which sets the keyboard, the step and the lowest value. */
export type NumberKind = 'money' | 'difference' | 'count' | 'weight' | 'whole';

const KINDS: Record<NumberKind, InputHTMLAttributes<HTMLInputElement>> = {
  // Shillings may carry cents; never below zero.
  money: { inputMode: 'decimal', min: '0', step: 'any' },
  // A price difference, up or down.
  difference: { inputMode: 'decimal', step: 'any' },
  // Units on a shelf.
  count: { inputMode: 'numeric', min: '0', step: '1' },
  // Kilograms per unit; the platform's smallest is one gram.
  weight: { inputMode: 'decimal', min: '0.001', step: '0.001' },
  // Any whole number; the caller gives the bounds.
  whole: { inputMode: 'numeric', step: '1' },
};

export interface NumberInputProps extends Omit<
  InputHTMLAttributes<HTMLInputElement>,
  'type' | 'value' | 'onChange'
> {
  kind: NumberKind;
  value: string;
  /** The text as typed; the form reads it into a number when it checks or sends. */
  onText: (text: string) => void;
}

/** A number input with the keyboard, step and floor that suit what is typed. */
export const NumberInput = forwardRef<HTMLInputElement, NumberInputProps>(function NumberInput(
  { kind, onText, ...rest },
  ref,
) {
  return (
    <TextInput
      ref={ref}
      type="number"
      {...KINDS[kind]}
      {...rest}
      onChange={(e) => onText(e.target.value)}
    />
  );
});
