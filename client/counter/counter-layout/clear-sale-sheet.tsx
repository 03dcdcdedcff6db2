import { useEffect, useRef, type RefObject } from 'react';
import { formatMoney } from '../../core/formats/money';
import { Button } from '../../core/widgets/button';
import { Sheet } from '../../core/widgets/sheet';
import { plural } from '../till-texts';

export interface ClearSaleSheetProps {
  units: number;
  total: number;
  onClear: () => void;
  onKeep: () => void;
  returnFocus: RefObject<HTMLElement | null>;
}

/**
 * Escape clears the sale, but a stray Escape must not empty a full cart: it asks first. Enter
 * clears (the button has focus), Escape again keeps the sale.
 */
export function ClearSaleSheet({
  units,
  total,
  onClear,
  onKeep,
  returnFocus,
}: ClearSaleSheetProps) {
  const clearButton = useRef<HTMLButtonElement>(null);
  useEffect(() => clearButton.current?.focus(), []);
  return (
    <Sheet title="Clear this sale?" onClose={onKeep} returnFocus={returnFocus}>
      <p>{`${plural(units, 'item')} · ${formatMoney(total)} come off the till.`}</p>
      <div className="tw-counter-finished-actions">
        <Button variant="ghost" onClick={onKeep}>
          Keep the sale
        </Button>
        <Button ref={clearButton} variant="danger" onClick={onClear}>
          Clear the sale
        </Button>
      </div>
    </Sheet>
  );
}
