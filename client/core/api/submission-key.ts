import { useMemo } from 'react';

/**
 * The Idempotency-Key of one submission. A request tried again unchanged after a failure keeps
 * its key, so a write whose answer was lost is replayed by the platform rather than applied a
 * second time; a changed request, or the next one after a success, gets a fresh key.
 */
export class SubmissionKey {
  private current: { fingerprint: string; key: string } | null = null;

  constructor(private readonly newKey: () => string = () => globalThis.crypto.randomUUID()) {}

  for(request: unknown): string {
    const fingerprint = JSON.stringify(request);
    if (this.current?.fingerprint !== fingerprint) {
      this.current = { fingerprint, key: this.newKey() };
    }
    return this.current.key;
  }

  /** The submission went through; the next one is a new submission. */
  done(): void {
    this.current = null;
  }
}

/** A `SubmissionKey` that lives as long as the form. */
export function useSubmissionKey(): SubmissionKey {
  return useMemo(() => new SubmissionKey(), []);
}
