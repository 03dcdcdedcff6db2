import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useApiClient } from '../api/api-context';
import { errorMessage } from '../api/api-error';
import { Button } from '../widgets/button';
import { Sheet } from '../widgets/sheet';
import { Spinner } from '../widgets/spinner';
import { settingsKeys, useMyDevices, type DeviceRecord, type Message } from './settings-api';
import { ErrorLine, SuccessLine } from './settings-parts';
import { biometricName, lastActiveAge, signOutOthersLabel } from './settings-rules';

function userAgent(): string {
  return typeof navigator === 'undefined' ? '' : navigator.userAgent;
}

/** The devices signed in to this account, with signing out one or all the others. */
export function DevicesSection() {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const { data, isPending, error: readError } = useMyDevices();
  const [signingOut, setSigningOut] = useState<DeviceRecord | null>(null);
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<string | undefined>();
  const [error, setError] = useState('');
  const devices = data?.devices ?? [];
  const others = devices.filter((device) => !device.current).length;

  const readAgain = () => queryClient.invalidateQueries({ queryKey: settingsKeys.devices });

  const signOutOthers = async () => {
    setBusy(true);
    setError('');
    setMessage(undefined);
    try {
      const answer = await api.signOutOtherDevices<Message>();
      setMessage(answer?.message);
      await readAgain();
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setBusy(false);
    }
  };

  return (
    <div className="settings-devices">
      <h3 className="settings-subheading">Signed-in devices</h3>
      {isPending ? (
        <Spinner size="small" />
      ) : devices.length === 0 && !readError ? (
        <p className="settings-note">Only this device is signed in.</p>
      ) : (
        <ul className="settings-device-list">
          {devices.map((device) => (
            <li key={device.id} className="settings-device">
              <div className="settings-row-text">
                <span className="settings-row-title">
                  {device.label}
                  {device.current ? <span className="settings-tag">This device</span> : null}
                </span>
                <span className="settings-row-hint">
                  {device.current
                    ? 'Active now'
                    : `Last active ${lastActiveAge(device.lastSeenAt)}`}
                  {device.biometric ? ' · biometric sign-in on' : ''}
                </span>
              </div>
              {device.current ? null : (
                <button
                  type="button"
                  className="tw-link"
                  aria-label={`Sign out ${device.label}`}
                  onClick={() => {
                    setError('');
                    setSigningOut(device);
                  }}
                >
                  Sign out
                </button>
              )}
            </li>
          ))}
        </ul>
      )}
      {others > 0 ? (
        <Button
          variant="ghost"
          busy={busy}
          busyText="Signing out…"
          onClick={() => void signOutOthers()}
        >
          {signOutOthersLabel(others)}
        </Button>
      ) : null}
      <SuccessLine message={message} />
      <ErrorLine message={error || (readError ? errorMessage(readError) : '')} />
      {signingOut ? (
        <SignOutDeviceSheet
          device={signingOut}
          onClose={() => setSigningOut(null)}
          onDone={(text) => {
            setMessage(text);
            setSigningOut(null);
            void readAgain();
          }}
          onError={setError}
        />
      ) : null}
    </div>
  );
}

function SignOutDeviceSheet({
  device,
  onClose,
  onDone,
  onError,
}: {
  device: DeviceRecord;
  onClose: () => void;
  onDone: (message: string | undefined) => void;
  onError: (message: string) => void;
}) {
  const api = useApiClient();
  const [busy, setBusy] = useState(false);

  const confirm = async () => {
    setBusy(true);
    try {
      const answer = await api.signOutDevice<Message>(device.id);
      onDone(answer?.message);
    } catch (failure) {
      // Failures show under the list, where the sheet leaves the user.
      onError(errorMessage(failure));
      onClose();
    }
  };

  return (
    <Sheet title="Sign out this device?" onClose={onClose}>
      <p>
        <strong>{device.label}</strong> will be signed out. If it was set up for{' '}
        {biometricName(userAgent())}, that is switched off too, and new chat messages stop being
        encrypted for it — messages it already received stay readable on it.
      </p>
      <div className="settings-actions">
        <Button
          className="tw-button-warning"
          busy={busy}
          busyText="Signing out…"
          onClick={() => void confirm()}
        >
          Sign out
        </Button>
        <Button variant="ghost" disabled={busy} onClick={onClose}>
          Keep it signed in
        </Button>
      </div>
    </Sheet>
  );
}
