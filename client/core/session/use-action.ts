import { useCallback, useRef, useState } from 'react';
import { errorMessage } from '../api/api-error';

/**
 * Runs a view's actions one at a time: marks which one is busy, clears the error first and
 * shows a failure by the shared message rule, else the view's fallback.
 */
export function useAction(fallback = 'Something went wrong') {
  const [busy, setBusy] = useState<string | null>(null);
  const [error, setError] = useState('');
  const running = useRef(false);

  const run = useCallback(
    async (name: string, action: () => Promise<void>): Promise<void> => {
      if (running.current) return;
      running.current = true;
      setBusy(name);
      setError('');
      try {
        await action();
      } catch (failure) {
        setError(errorMessage(failure, fallback));
      } finally {
        running.current = false;
        setBusy(null);
      }
    },
    [fallback],
  );

  return { busy, error, setError, run };
}
