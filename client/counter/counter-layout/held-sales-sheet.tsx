import { formatDateTime } from '../../core/formats/date-time';
import { Button } from '../../core/widgets/button';
import { Sheet } from '../../core/widgets/sheet';
import type { HeldSale } from '../offline-sales-queue';

export interface HeldSalesSheetProps {
  held: HeldSale[];
  onRetry: (key: string) => void;
  onDiscard: (key: string) => void;
  onClose: () => void;
}

/** Offline sales the platform refused: kept until a person tries again or discards them. */
export function HeldSalesSheet({ held, onRetry, onDiscard, onClose }: HeldSalesSheetProps) {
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
            <div className="tw-counter-held-actions">
              <Button variant="primary" onClick={() => onRetry(sale.key)}>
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
