import type { ReactNode } from 'react';
import { Spinner } from '../widgets/spinner';
import { PhoneFrame } from './phone-frame';
import { AvailableUpdateSheet, RequiredUpdateView } from './update-views';
import { useAppUpdate } from './use-app-update';

/**
 * The top of the application: a required update replaces everything; otherwise the session's
 * chosen view, with the available-update sheet over it when there is one.
 */
export function AppRoot({
  installedVersion,
  children,
}: {
  installedVersion: string;
  children: ReactNode;
}) {
  const update = useAppUpdate(installedVersion);
  if (update.required && update.check) {
    return (
      <RequiredUpdateView
        check={update.check}
        onUpdate={update.openStore}
        onContinue={update.continueAnyway}
      />
    );
  }
  return (
    <>
      {children}
      {update.available && update.check ? (
        <AvailableUpdateSheet
          check={update.check}
          onUpdate={update.openStore}
          onDismiss={update.dismiss}
        />
      ) : null}
    </>
  );
}

/** The phone frame with a spinner, while the session or a role view loads. */
export function LoadingScreen() {
  return (
    <PhoneFrame>
      <div className="tw-loading">
        <Spinner size="large" />
      </div>
    </PhoneFrame>
  );
}
