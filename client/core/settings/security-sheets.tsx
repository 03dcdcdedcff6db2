import { useState } from 'react';
import { errorMessage } from '../api/api-error';
import { useSession } from '../session/session-context';
import { Button } from '../widgets/button';
import { Field } from '../widgets/field';
import { Sheet } from '../widgets/sheet';
import { TextInput } from '../widgets/text-input';
import { changePin, type Message } from './settings-api';
import { DigitsInput, ErrorLine, SuccessLine } from './settings-parts';

// The sheets that change the PIN or the phone number with a code sent by SMS. They are mounted
// only while open, so closing one drops its steps and everything typed into it.

interface SheetProps {
  onClose: () => void;
  /** After success, with the platform's message. */
  onDone: (message: string | undefined) => void;
}

/** The first step of both sheets: ask for a code; `sent` holds the platform's message once sent. */
function useCodeRequest(path: string) {
  const { client } = useSession();
  const [sent, setSent] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');

  const send = async () => {
    setBusy(true);
    setError('');
    try {
      const answer = await client.post<Message>(path);
      setSent(answer?.message ?? '');
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setBusy(false);
    }
  };

  return { client, sent, busy, setBusy, error, setError, send };
}

/** "Change account PIN": a code to the registered phone, then the code and the new PIN. */
export function PinSheet({ onClose, onDone }: SheetProps) {
  const { client, sent, busy, setBusy, error, setError, send } =
    useCodeRequest('/me/pin/request-otp');
  const [code, setCode] = useState('');
  const [pin, setPin] = useState('');

  const save = async () => {
    const newPin = pin;
    // The PIN lives in the field until this request takes it, and not a moment after.
    setPin('');
    setBusy(true);
    setError('');
    try {
      const answer = await changePin(client, code, newPin);
      onDone(answer?.message);
    } catch (failure) {
      setError(errorMessage(failure));
      setBusy(false);
    }
  };

  return (
    <Sheet title="Change account PIN" onClose={onClose}>
      {sent === null ? (
        <>
          <p>We&apos;ll send a verification code to your registered phone.</p>
          <ErrorLine message={error} />
          <Button busy={busy} busyText="Sending…" onClick={() => void send()}>
            Send code
          </Button>
        </>
      ) : (
        <form
          className="settings-form"
          onSubmit={(event) => {
            event.preventDefault();
            if (code.length >= 4 && pin.length >= 4 && !busy) void save();
          }}
        >
          <SuccessLine message={sent} />
          <Field label="Verification code">
            <DigitsInput visible placeholder="6-digit code" value={code} onChange={setCode} />
          </Field>
          <Field label="New PIN (4–6 digits)">
            <DigitsInput placeholder="••••" value={pin} onChange={setPin} />
          </Field>
          <ErrorLine message={error} />
          <Button
            type="submit"
            busy={busy}
            busyText="Saving…"
            disabled={code.length < 4 || pin.length < 4}
          >
            Save PIN
          </Button>
        </form>
      )}
    </Sheet>
  );
}

const DIAL_CODE = '+254';

/** "Change phone number": a code to the current number, then the code and the new number. */
export function PhoneSheet({ onClose, onDone }: SheetProps) {
  const { client, sent, busy, setBusy, error, setError, send } =
    useCodeRequest('/me/phone/request-otp');
  const [code, setCode] = useState('');
  const [phone, setPhone] = useState(DIAL_CODE);

  const save = async () => {
    setBusy(true);
    setError('');
    try {
      const answer = await client.put<Message>('/me/phone', { otp: code, newPhone: phone });
      onDone(answer?.message);
    } catch (failure) {
      setError(errorMessage(failure));
      setBusy(false);
    }
  };

  const ready = code.length >= 4 && phone.length >= 10;
  return (
    <Sheet title="Change phone number" onClose={onClose}>
      {sent === null ? (
        <>
          <p>
            To confirm it&apos;s you, we&apos;ll send a code to your <em>current</em> number.
          </p>
          <ErrorLine message={error} />
          <Button busy={busy} busyText="Sending…" onClick={() => void send()}>
            Send code to current number
          </Button>
        </>
      ) : (
        <form
          className="settings-form"
          onSubmit={(event) => {
            event.preventDefault();
            if (ready && !busy) void save();
          }}
        >
          <SuccessLine message={sent} />
          <Field label="Verification code">
            <DigitsInput visible placeholder="6-digit code" value={code} onChange={setCode} />
          </Field>
          <Field label="New phone number">
            <TextInput
              type="tel"
              autoComplete="tel"
              placeholder="+2547…"
              value={phone}
              onChange={(event) => setPhone(event.target.value)}
            />
          </Field>
          <ErrorLine message={error} />
          <Button type="submit" busy={busy} busyText="Saving…" disabled={!ready}>
            Update number
          </Button>
        </form>
      )}
    </Sheet>
  );
}
