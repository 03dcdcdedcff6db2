import { useCallback, useEffect, useRef, useState } from 'react';
import { useApiClient } from '../api/api-context';
import { openOutside } from './open-outside';
import { onResume } from './resume';
import {
  isRecheckDue,
  isUpdateAvailable,
  isUpdateRequired,
  readSnoozedVersion,
  snoozeVersion,
  type AppVersionCheck,
} from './update-rules';

export interface AppUpdate {
  required: boolean;
  available: boolean;
  check: AppVersionCheck | null;
  dismiss: () => void;
  continueAnyway: () => void;
  openStore: () => void;
}

/**
 * Asks the platform whether this version must or may be updated: once when the application is
 * shown, and again on a resume once the last successful answer is an hour old. An empty version
 * (the host could not tell) means no check at all.
 */
export function useAppUpdate(installedVersion: string): AppUpdate {
  const api = useApiClient();
  const [check, setCheck] = useState<AppVersionCheck | null>(null);
  const [continued, setContinued] = useState(false);
  const [snoozed, setSnoozed] = useState<string | null>(() => readSnoozedVersion());
  const lastSuccessAt = useRef<number | null>(null);

  const runCheck = useCallback(async () => {
    if (!installedVersion) return;
    try {
      const answer = await api.get<AppVersionCheck>('/app-version', {
        platform: 'desktop',
        version: installedVersion,
      });
      setCheck(answer);
      setContinued(false);
      lastSuccessAt.current = Date.now();
    } catch {
      // An unanswered check changes nothing; the next resume tries again.
    }
  }, [api, installedVersion]);

  useEffect(() => {
    void runCheck();
    return onResume(() => {
      if (isRecheckDue(lastSuccessAt.current)) void runCheck();
    });
  }, [runCheck]);

  const dismiss = useCallback(() => {
    if (!check?.latestVersion) return;
    snoozeVersion(check.latestVersion);
    setSnoozed(check.latestVersion);
  }, [check]);

  const openStore = useCallback(() => {
    if (check?.storeUrl) openOutside(check.storeUrl);
  }, [check]);

  return {
    required: isUpdateRequired(check, continued),
    available: isUpdateAvailable(check, snoozed),
    check,
    dismiss,
    continueAnyway: useCallback(() => setContinued(true), []),
    openStore,
  };
}
