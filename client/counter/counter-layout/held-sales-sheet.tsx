import { useState } from 'react';
import { formatDateTime } from '../../core/formats/date-time';
import { Button } from '../../core/widgets/button';
import { Sheet } from '../../core/widgets/sheet';
import type { HeldSale } from '../offline-sales-queue';

/** Moving a held sale back to the queue is a write to this machine's store, which can be full. */
export const STORE_REFUSED_RETRY =
  'This sale could not be moved back to the queue — this machine’s storage is full. It stays here; free some space and try again.';

export interface HeldSalesSheetProps {
  held: HeldSale[];
  /** Rejects when the store refuses the move. */
  onRetry: (key: string) => Promise<void>;
  onDiscard: (key: string) => void;
  onClose: () => void;
}

/** Offline sales the platform refused: kept until a person tries again or discards them. */
export function HeldSalesSheet({ held, onRetry, onDiscard, onClose }: HeldSalesSheetProps) {
  const [refused, setRefused] = useState<string | null>(null);
  const retry = (key: string) => {
    setRefused(null);
    onRetry(key).catch(() => setRefused(key));
  };
  return (
    <Sheet title="Sales that need attention" onClose={onClose} className="tw-counter-held">
      <p>
        These were rung up offline and the platform would not accept them. They are kept rather than
        dropped — somebody took the money. Fix what it names and try again, or discard it if you
        have recorded it another way.
      </p>
      <ul className="tw-counter-held-list">
        {held.map((sale) => (
          <li key={sale.key} aria-label={`Sale of ${formatDateTime(sale.at)}`}>
            <strong>{formatDateTime(sale.at)}</strong>
            <span className="tw-counter-held-reason">{sale.reason}</span>
            {refused === sale.key ? (
              <p className="tw-counter-error" role="alert">
                {STORE_REFUSED_RETRY}
              </p>
            ) : null}
            <div className="tw-counter-held-actions">
              <Button variant="primary" onClick={() => retry(sale.key)}>
                Try again
              </Button>
              <Button variant="danger" onClick={() => onDiscard(sale.key)}>
                Discard
              </Button>
            </div>
          </li>
        ))}
      </ul>
    </Sheet>
  );
}
