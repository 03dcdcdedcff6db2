import { useState } from 'react';
import { errorMessage } from '../core/api/api-error';
import { useSubmissionKey } from '../core/api/submission-key';
import { formatDate, formatDateTime } from '../core/formats/date-time';
import { formatMoney } from '../core/formats/money';
import { entryTypeLabel, signedEntryAmount } from '../core/wallet/wallet-entries';
import { Button } from '../core/widgets/button';
import { Card } from '../core/widgets/card';
import { Field } from '../core/widgets/field';
import { Icon } from '../core/widgets/icon';
import { Spinner } from '../core/widgets/spinner';
import { useCashout, useOutletWallet } from './outlet-api';
import { payoutAllowed, settlementLabel, typedNumber } from './outlet-rules';
import { FormError } from '../core/session/form-parts';
import { NumberInput } from '../core/widgets/number-input';

/** The branch's earnings, where they settle, payout requests and every movement. */
export function OutletWalletTab() {
  const wallet = useOutletWallet();
  const cashout = useCashout();
  const submission = useSubmissionKey();
  const [amount, setAmount] = useState('');
  const [error, setError] = useState('');
  const [requested, setRequested] = useState(false);

  if (wallet.isPending) return <Spinner />;
  const data = wallet.data;
  const balance = data?.balance ?? 0;
  const cashouts = data?.cashouts ?? [];
  const transactions = data?.transactions ?? [];

  const request = () => {
    setError('');
    setRequested(false);
    const body = { amount: typedNumber(amount) };
    cashout.mutate(
      { ...body, key: submission.for(body) },
      {
        onSuccess: () => {
          submission.done();
          setRequested(true);
          setAmount('');
        },
        onError: (failure) => setError(errorMessage(failure)),
      },
    );
  };

  return (
    <div className="outlet-tab">
      <Card className="outlet-balance">
        <span className="outlet-figure-label">Available to withdraw</span>
        <strong className="outlet-figure-value">{formatMoney(balance)}</strong>
        <p className="outlet-muted">
          {data?.settlement
            ? `Payouts settle to ${settlementLabel(data.settlement)}`
            : 'No settlement account yet — your partner admin needs to set one before payouts can be approved.'}
        </p>
      </Card>
      <div className="outlet-form">
        <Field label="Amount (KES)">
          <NumberInput kind="money" placeholder="e.g. 5000" value={amount} onText={setAmount} />
        </Field>
        <FormError message={error} className="outlet-error" />
        {requested ? (
          <p className="outlet-success" role="status">
            Payout requested <Icon name="check" decorative /> — your partner approves it and the
            money settles to the account above.
          </p>
        ) : null}
        <Button
          busy={cashout.isPending}
          busyText="Requesting…"
          disabled={!payoutAllowed(amount, balance)}
          onClick={request}
        >
          Request payout
        </Button>
      </div>
      {cashouts.length > 0 ? (
        <section className="outlet-section" aria-label="Payout requests">
          <h2 className="outlet-heading">Payout requests</h2>
          <ul className="outlet-list">
            {cashouts.map((c) => {
              const paid = c.status === 'paid';
              return (
                <li key={c.id} className="outlet-line">
                  <div>
                    <p className="outlet-strong">{formatMoney(c.amount)}</p>
                    <p className="outlet-muted">
                      {paid && c.paidTo ? `Paid → ${c.paidTo}` : formatDate(c.requestedAt)}
                    </p>
                  </div>
                  <span className={paid ? 'outlet-paid' : 'outlet-waiting'}>
                    <Icon name={paid ? 'check' : 'pending'} decorative />{' '}
                    {paid ? 'Paid' : 'Awaiting approval'}
                  </span>
                </li>
              );
            })}
          </ul>
        </section>
      ) : null}
      <section className="outlet-section" aria-label="All transactions">
        <h2 className="outlet-heading">All transactions</h2>
        {transactions.length === 0 ? (
          <p className="outlet-muted">No transactions yet.</p>
        ) : (
          <ul className="outlet-list">
            {transactions.map((t) => (
              <li key={t.id} className="outlet-line">
                <div>
                  <p className="outlet-strong">{entryTypeLabel(t.type)}</p>
                  <p className="outlet-muted">{formatDateTime(t.at)}</p>
                </div>
                <div className="outlet-amount">
                  <p className="outlet-strong">{signedEntryAmount(t)}</p>
                  <p className="outlet-muted">bal {formatMoney(t.balanceAfter)}</p>
                </div>
              </li>
            ))}
          </ul>
        )}
      </section>
    </div>
  );
}
