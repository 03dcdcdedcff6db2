import { useState } from 'react';
import { errorMessage } from '../api/api-error';
import { useSession } from '../session/session-context';
import { Button } from '../widgets/button';
import { Field } from '../widgets/field';
import { Sheet } from '../widgets/sheet';
import { closeAccount, freezeAccount } from './settings-api';
import { DigitsInput, ErrorLine } from './settings-parts';

export type AccountAction = 'freeze' | 'delete';

const TEXTS = {
  freeze: {
    title: 'Freeze account',
    text: 'This signs you out and freezes your account until support reactivates it. Enter your PIN to confirm.',
    button: 'Freeze my account',
  },
  delete: {
    title: 'Delete account',
    text: 'This permanently closes your account. Enter your PIN to confirm.',
    button: 'Delete my account',
  },
} as const;

/** Freezing or closing the account, confirmed with the PIN; success signs out. */
export function AccountSheet({ action, onClose }: { action: AccountAction; onClose: () => void }) {
  const { client, logout } = useSession();
  const [pin, setPin] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const texts = TEXTS[action];

  const confirm = async () => {
    const typed = pin;
    // The PIN is handed to the request and not kept after it, whatever its answer.
    setPin('');
    setBusy(true);
    setError('');
    try {
      if (action === 'freeze') await freezeAccount(client, typed);
      else await closeAccount(client, typed);
    } catch (failure) {
      setError(errorMessage(failure));
      setBusy(false);
      return;
    }
    await logout();
  };

  return (
    <Sheet title={texts.title} onClose={onClose}>
      <form
        className="settings-form"
        onSubmit={(event) => {
          event.preventDefault();
          if (pin.length >= 4 && !busy) void confirm();
        }}
      >
        <p>{texts.text}</p>
        <Field label="Account PIN">
          <DigitsInput placeholder="••••" value={pin} onChange={setPin} />
        </Field>
        <ErrorLine message={error} />
        <Button
          type="submit"
          className="tw-button-warning"
          busy={busy}
          busyText="Working…"
          disabled={pin.length < 4}
        >
          {texts.button}
        </Button>
      </form>
    </Sheet>
  );
}
