import type { ApiClient } from '../api/api-client';
import { ApiError } from '../api/api-error';
import { useCachedGet } from '../api/query';
import type { CardDetails } from './card-rules';

export interface SavedPaymentMethod {
  id: string;
  type: string;
  isDefault?: boolean;
  maskedDetails?: {
    brand?: string | null;
    last4?: string;
    expiryMonth?: number;
    expiryYear?: number;
  };
}

export interface ChargeAnswer {
  status: string;
  card?: { brand?: string | null; last4?: string | null };
  simulated?: boolean;
}

export const paymentMethodKeys = { all: ['me', 'payment-methods'] as const };

export function useSavedCards(enabled = true) {
  return useCachedGet<SavedPaymentMethod[]>(paymentMethodKeys.all, '/me/payment-methods', enabled);
}

export type ChargeBody =
  { paymentMethodId: string; pin: string } | { card: CardDetails; saveCard: boolean };

/** Sent as a plain request, never through the mutation cache, which would keep the card. */
export function chargeCard(api: ApiClient, paymentId: string, body: ChargeBody, key: string) {
  return api.post<ChargeAnswer>(`/payments/${encodeURIComponent(paymentId)}/card`, body, {
    'Idempotency-Key': key,
  });
}

/** The statuses of a charge that is still waiting for the bank (3-D confirmation and the like). */
export const WAITING_CHARGE_STATUSES: ReadonlySet<string> = new Set([
  'pending',
  'processing',
  'requires_action',
  'awaiting_confirmation',
]);

export type ChargeOutcome = 'completed' | 'waiting' | 'declined' | 'unknown';

/**
 * What an answer means. A status outside the known ones is not taken for success: it might
 * be a refusal the client has not heard of.
 */
export function chargeOutcome(answer: ChargeAnswer | null | undefined): ChargeOutcome {
  const status = answer?.status;
  if (status === 'completed') return 'completed';
  if (status === 'failed') return 'declined';
  if (typeof status === 'string' && WAITING_CHARGE_STATUSES.has(status)) return 'waiting';
  return 'unknown';
}

/**
 * Whether a failed request is the platform's definite refusal. Anything else (no answer, a
 * server fault, a request still being worked on) may have charged the card, so the next try
 * repeats the same Idempotency-Key.
 */
export function isDefiniteRefusal(error: unknown): boolean {
  return (
    error instanceof ApiError &&
    error.status >= 400 &&
    error.status < 500 &&
    error.status !== 408 &&
    error.status !== 409 &&
    error.status !== 429
  );
}

/**
 * One Idempotency-Key per payment attempt: kept across retries until a definite answer, and
 * replaced only when what is charged (the card or the amount) changes.
 */
export class AttemptKeys {
  private current: { key: string; what: string } | null = null;

  constructor(private readonly newKey: () => string = () => crypto.randomUUID()) {}

  keyFor(what: string): string {
    if (!this.current || this.current.what !== what) {
      this.current = { key: this.newKey(), what };
    }
    return this.current.key;
  }

  /** A definite answer ends the attempt; the next charge is a new one. */
  settle(): void {
    this.current = null;
  }
}
