import { errorMessage } from '../../core/api/api-error';
import { formatDate } from '../../core/formats/date-time';
import { formatMoney, toAmount } from '../../core/formats/money';
import { Button } from '../../core/widgets/button';
import { Card } from '../../core/widgets/card';
import { useRepayCredit, useRestockCredit } from '../restock-api';
import { tiersText } from './restock-rules';
import './restock.css';

const num = (value: unknown) => {
  const n = toAmount(value as number);
  return Number.isFinite(n) ? n : 0;
};

/** The restock credit card of "Me": what is owed and repaying it, or what may be borrowed. */
export function RestockCreditCard() {
  const credit = useRestockCredit();
  const repay = useRepayCredit();
  const record = credit.data;
  if (!record) return null;
  const owed = num(record.outstanding);
  const firstDue = record.advances?.[0]?.dueAt;
  return (
    <Card className="rs-view">
      <strong>Restock credit</strong>
      {num(record.limit) > 0 ? <span>{formatMoney(record.limit)} limit</span> : null}
      {owed > 0 ? (
        <>
          <p className={record.overdue ? 'rs-note rs-bad' : 'rs-note'}>
            {formatMoney(owed)} owed{record.overdue ? ' — overdue' : ''}
          </p>
          <p>{formatMoney(record.payoffNow)} clears it today, interest included.</p>
          {firstDue ? (
            <p className="tw-small">
              Due {formatDate(firstDue)} · {tiersText(record.tiers)}
            </p>
          ) : null}
          <p className="tw-small">
            Your sales on Tawindo go towards this automatically. Repaying sooner costs less
            interest.
          </p>
          {repay.error ? (
            <p className="rs-error" role="alert">
              {errorMessage(repay.error, 'Could not repay just now')}
            </p>
          ) : null}
          <Button busy={repay.isPending} busyText="Repaying…" onClick={() => repay.mutate()}>
            Repay from my balance now
          </Button>
        </>
      ) : (
        <p>
          {record.available
            ? `You can restock on credit up to ${formatMoney(record.canBorrow)}. Repay within ${record.maxDays ?? 0} days — ${tiersText(record.tiers)}.`
            : record.reasons?.[0] || 'Restock credit is not available for this shop yet.'}
        </p>
      )}
    </Card>
  );
}
