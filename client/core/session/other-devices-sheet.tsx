import { Button } from '../widgets/button';
import { Sheet } from '../widgets/sheet';
import { useSession } from './session-context';
import { useAction } from './use-action';
import '../../assets/session.css';

const SIGN_OUT_FAILED = 'Could not sign them out — try again from Settings › Signed-in devices.';

/** After a sign-in: the account also holds sessions on other devices. */
export function OtherDevicesSheet({ count }: { count: number }) {
  const { dismissOtherDevices, signOutOtherDevices } = useSession();
  const { busy, error, setError, run } = useAction();
  const one = count === 1;

  const signOut = () =>
    run('sign-out', async () => {
      try {
        await signOutOtherDevices();
      } catch {
        // This sheet has its own wording for every failure.
        setError(SIGN_OUT_FAILED);
      }
    });

  return (
    <Sheet title="Signed in elsewhere" onClose={dismissOtherDevices}>
      <p>
        Your account is signed in on{' '}
        <strong>{one ? '1 other device' : `${count} other devices`}</strong>.{' '}
        {one
          ? 'If that is your own — an old phone, a browser — you can leave it be.'
          : 'If they are your own — an old phone, a browser — you can leave them be.'}
      </p>
      {error ? (
        <p className="form-error" role="alert">
          {error}
        </p>
      ) : null}
      <div className="sheet-actions">
        <Button
          className="tw-button-warning"
          busy={busy !== null}
          busyText="Signing out…"
          onClick={() => void signOut()}
        >
          {one ? 'Sign out of that device' : 'Sign out of those devices'}
        </Button>
        <Button variant="ghost" disabled={busy !== null} onClick={dismissOtherDevices}>
          {one ? 'Leave it signed in' : 'Leave them signed in'}
        </Button>
      </div>
    </Sheet>
  );
}
