import { useState, type RefObject } from 'react';
import { formatMoney } from '../../core/formats/money';
import { Button } from '../../core/widgets/button';
import { Sheet } from '../../core/widgets/sheet';
import type { Receipt } from '../printing/receipt';
import type { SaleOutcome } from '../sale-engine-store';
import { toNumber } from '../till-book';
import { oversoldUnits } from './counter-receipt';

export interface FinishedSaleSheetProps {
  outcome: SaleOutcome;
  receipt: Receipt;
  canOpenDrawer: boolean;
  onPrint: () => Promise<unknown>;
  onOpenDrawer: () => Promise<unknown>;
  onNewSale: () => void;
  /** Where focus goes when the sheet closes (the next sale starts at the search box). */
  returnFocus?: RefObject<HTMLElement | null>;
}

/** What the cashier sees after Charge: the total, the change, and the paper and drawer. */
export function FinishedSaleSheet({
  outcome,
  receipt,
  canOpenDrawer,
  onPrint,
  onOpenDrawer,
  onNewSale,
  returnFocus,
}: FinishedSaleSheetProps) {
  const [printing, setPrinting] = useState(false);
  const queued = outcome.kind === 'queued';
  const discount = toNumber(outcome.result?.discountTotal);
  const points = toNumber(outcome.result?.pointsAwarded);
  const oversold = oversoldUnits(outcome);
  const change = receipt.change ?? 0;

  const print = async () => {
    setPrinting(true);
    try {
      await onPrint();
    } finally {
      setPrinting(false);
    }
  };

  return (
    <Sheet
      title={queued ? 'Saved offline' : 'Sale recorded'}
      onClose={onNewSale}
      returnFocus={returnFocus}
      className="tw-counter-finished"
    >
      <p className="tw-counter-finished-total">{formatMoney(receipt.total)}</p>
      {change > 0 ? (
        <p className="tw-counter-finished-change">Change {formatMoney(change)}</p>
      ) : null}
      {queued ? (
        <p>
          Queued on this machine. It posts itself when the line is back, and the points and
          redemptions issue then.
        </p>
      ) : (
        <>
          {discount > 0 ? <p>−{formatMoney(discount)} deals &amp; redemptions applied</p> : null}
          {points > 0 ? <p>+{points} points awarded</p> : null}
        </>
      )}
      {oversold > 0 ? (
        <p role="status" className="tw-counter-warning">
          {oversold} unit{oversold === 1 ? '' : 's'} more than the shelf had. The sale stands —
          count that line.
        </p>
      ) : null}
      <div className="tw-counter-finished-actions">
        <Button
          variant="ghost"
          icon="printer"
          busy={printing}
          busyText="Sending…"
          onClick={() => void print()}
        >
          Print receipt
        </Button>
        {canOpenDrawer ? (
          <Button variant="ghost" icon="cash" onClick={() => void onOpenDrawer()}>
            Open drawer
          </Button>
        ) : null}
        <Button onClick={onNewSale}>New sale</Button>
      </div>
    </Sheet>
  );
}
