import { useState } from 'react';
import { FormError } from '../session/form-parts';
import { ApiError, errorMessage } from '../api/api-error';
import { Button } from '../widgets/button';
import { Field } from '../widgets/field';
import { Sheet } from '../widgets/sheet';
import { TextInput } from '../widgets/text-input';
import './wallet.css';

export const PIN_MIN_DIGITS = 4;
export const PIN_MAX_DIGITS = 6;

/** What the PIN field keeps of a keystroke: digits only, at most six. */
export function typedPin(text: string): string {
  return text.replace(/\D/g, '').slice(0, PIN_MAX_DIGITS);
}

/** The platform's own words for a refusal; anything that is not an answer reads as a wrong PIN. */
export function pinFailureText(error: unknown, fallback = 'Incorrect PIN'): string {
  return error instanceof ApiError ? errorMessage(error, fallback) : fallback;
}

export interface PinSheetProps {
  open: boolean;
  /** "Enter your PIN" unless given. */
  title?: string;
  /** A line saying what the PIN confirms. */
  message?: string;
  onClose: () => void;
  /**
   * Runs the guarded request with the PIN, which travels in that request so the platform checks
   * it there; a throw keeps the sheet open with the failure. The PIN is held only by the field.
   */
  onConfirm: (pin: string) => Promise<void>;
  /** "Confirm" and "Verifying…" unless given. */
  confirmLabel?: string;
  busyLabel?: string;
  /** The text of a failure that carries no message of the platform's; "Incorrect PIN" unless given. */
  failureFallback?: string;
}

/** The account PIN asked before every points spend, card change and cash-out. */
export function PinSheet({
  open,
  title,
  message,
  onClose,
  onConfirm,
  confirmLabel = 'Confirm',
  busyLabel = 'Verifying…',
  failureFallback,
}: PinSheetProps) {
  const [pin, setPin] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);

  const close = () => {
    setPin('');
    setError('');
    onClose();
  };

  const confirm = async () => {
    if (busy || pin.length < PIN_MIN_DIGITS) return;
    setBusy(true);
    setError('');
    try {
      await onConfirm(pin);
      setPin('');
    } catch (failure) {
      setError(pinFailureText(failure, failureFallback));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Sheet open={open} title={title ?? 'Enter your PIN'} onClose={close} className="tw-pin-sheet">
      <form
        className="tw-pin-form"
        onSubmit={(event) => {
          event.preventDefault();
          void confirm();
        }}
      >
        {message ? <p className="tw-pin-message">{message}</p> : null}
        <Field label="Account PIN">
          <TextInput
            type="password"
            inputMode="numeric"
            autoComplete="off"
            placeholder="••••"
            maxLength={PIN_MAX_DIGITS}
            autoFocus
            value={pin}
            onChange={(event) => setPin(typedPin(event.target.value))}
          />
        </Field>
        <FormError message={error} className="tw-wallet-error" />
        <Button
          type="submit"
          disabled={pin.length < PIN_MIN_DIGITS}
          busy={busy}
          busyText={busyLabel}
        >
          {confirmLabel}
        </Button>
      </form>
    </Sheet>
  );
}
