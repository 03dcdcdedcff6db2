import type { SaleEngine } from './sale-engine-store';
import type { TillLine } from './till-book';

/** One product of the sale as a till's line draws it: the line, its quantity, its units left. */
export interface SaleLineProps {
  line: TillLine;
  qty: number;
  available: number;
  engine: SaleEngine;
}

/** "−", the quantity and "+" of one product in the sale; "+" stops at the units in stock. */
export function TillStepper({
  line,
  qty,
  available,
  engine,
  className,
  grouped = false,
}: SaleLineProps & {
  /** Each till's own look. */
  className: string;
  /** Names the pair as one group (for a row that carries no name of its own). */
  grouped?: boolean;
}) {
  const name = line.name || 'Item';
  return (
    <div
      className={className}
      role={grouped ? 'group' : undefined}
      aria-label={grouped ? name : undefined}
    >
      <button type="button" aria-label={`One less ${name}`} onClick={() => engine.remove(line.key)}>
        −
      </button>
      <span aria-label="Quantity">{qty}</span>
      <button
        type="button"
        aria-label={`One more ${name}`}
        disabled={qty >= available}
        onClick={() => engine.add(line.key)}
      >
        +
      </button>
    </div>
  );
}
