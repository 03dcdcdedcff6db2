import { useState } from 'react';
import { errorMessage } from '../api/api-error';
import { useSubmissionKey } from '../api/submission-key';
import { formatDate, formatDateTime } from '../formats/date-time';
import { formatMoney, toAmount } from '../formats/money';
import { FormError } from '../session/form-parts';
import { useSession } from '../session/session-context';
import { Button } from '../widgets/button';
import { Card } from '../widgets/card';
import { EmptyText } from '../widgets/empty-text';
import { Field } from '../widgets/field';
import { NumberInput } from '../widgets/number-input';
import { Sheet } from '../widgets/sheet';
import { TextInput } from '../widgets/text-input';
import {
  cashOutReady,
  payoutOutcome,
  payoutOutcomeTexts,
  payoutStatusText,
  signedWalletAmount,
  walletTypeLabel,
  type PayoutOutcome,
} from './payout-rules';
import { typedPin } from './pin-sheet';
import {
  useCashOut,
  usePayouts,
  useStaffWallet,
  useWalletTransactions,
  type Payout,
  type WalletTransaction,
} from './staff-wallet-api';
import './wallet.css';

const SHOWN_ACTIVITY = 3;

export interface CashOutWalletProps {
  /** Shows the balance and activity only: no cash-out and no payout history. */
  readOnly?: boolean;
}

/** A staff member's money wallet (counter, field agent, parcel hub) with M-Pesa cash-out. */
export function CashOutWallet({ readOnly = false }: CashOutWalletProps) {
  const wallet = useStaffWallet();
  const transactions = useWalletTransactions();
  const payouts = usePayouts(!readOnly);
  const [cashingOut, setCashingOut] = useState(false);
  const [allActivity, setAllActivity] = useState(false);

  const available = wallet.data ? toAmount(wallet.data.available) : null;
  const locked = toAmount(wallet.data?.locked);
  const activity = transactions.data?.data ?? [];
  const payoutRows = payouts.data?.data ?? [];

  return (
    <div className="tw-wallet">
      <Card className="tw-wallet-card">
        <span className="tw-wallet-label">
          {readOnly ? 'Wallet balance' : 'Available to withdraw'}
        </span>
        <strong className="tw-wallet-balance">
          {available === null ? '—' : formatMoney(available)}
        </strong>
        {locked > 0 ? <span className="tw-wallet-muted">{formatMoney(locked)} locked</span> : null}
        {readOnly ? null : (
          <Button icon="wallet" disabled={!available} onClick={() => setCashingOut(true)}>
            Cash out to M-Pesa
          </Button>
        )}
      </Card>

      <section className="tw-wallet-section" aria-label="Wallet activity">
        <div className="tw-wallet-section-head">
          <h3>Wallet activity</h3>
          {activity.length > SHOWN_ACTIVITY ? (
            <button type="button" className="tw-link" onClick={() => setAllActivity(true)}>
              View all
            </button>
          ) : null}
        </div>
        {activity.length === 0 ? (
          transactions.isPending ? null : (
            <EmptyText icon="wallet">No wallet activity yet.</EmptyText>
          )
        ) : (
          <ActivityList rows={activity.slice(0, SHOWN_ACTIVITY)} />
        )}
      </section>

      {!readOnly && payoutRows.length > 0 ? (
        <section className="tw-wallet-section" aria-label="Payout history">
          <h3>Payout history</h3>
          <ul className="tw-wallet-rows">
            {payoutRows.map((payout) => (
              <PayoutRow key={payout.id} payout={payout} />
            ))}
          </ul>
        </section>
      ) : null}

      <Sheet open={allActivity} title="Wallet activity" onClose={() => setAllActivity(false)}>
        <ActivityList rows={activity} />
      </Sheet>
      {cashingOut && available !== null ? (
        <CashOutSheet available={available} onClose={() => setCashingOut(false)} />
      ) : null}
    </div>
  );
}

function ActivityList({ rows }: { rows: WalletTransaction[] }) {
  return (
    <ul className="tw-wallet-rows">
      {rows.map((row) => {
        const amount = toAmount(row.amount);
        return (
          <li key={row.id} className="tw-wallet-row">
            <span className="tw-wallet-row-main">
              <span>{walletTypeLabel(row.type)}</span>
              <span className="tw-wallet-muted">
                {formatDateTime(row.at)} · bal {formatMoney(row.balanceAfter)}
              </span>
            </span>
            <strong className={amount < 0 ? 'tw-wallet-out' : 'tw-wallet-in'}>
              {signedWalletAmount(amount)}
            </strong>
          </li>
        );
      })}
    </ul>
  );
}

function PayoutRow({ payout }: { payout: Payout }) {
  const status = payoutStatusText(payout.status);
  return (
    <li className="tw-wallet-row">
      <span className="tw-wallet-row-main">
        <strong>{formatMoney(payout.amount)}</strong>
        <span className="tw-wallet-muted">
          {formatDate(payout.at)} · {(payout.method ?? '').toUpperCase()}
        </span>
        {status.failed && payout.reason ? (
          <span className="tw-wallet-muted">{payout.reason}</span>
        ) : null}
      </span>
      <span className={status.failed ? 'tw-wallet-status tw-wallet-failed' : 'tw-wallet-status'}>
        {status.text}
      </span>
    </li>
  );
}

interface Outcome {
  kind: PayoutOutcome;
  amount: number;
  phone: string;
  externalRef?: string | null;
  reason?: string | null;
}

function CashOutSheet({ available, onClose }: { available: number; onClose: () => void }) {
  const { profile } = useSession();
  const cashOut = useCashOut();
  const submission = useSubmissionKey();
  const [amount, setAmount] = useState('');
  const [phone, setPhone] = useState(() => profile?.phone || '+254');
  const [pin, setPin] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [outcome, setOutcome] = useState<Outcome | null>(null);

  const value = Number(amount);
  const ready = cashOutReady({ amount: value, available, phone, pin });

  const send = async () => {
    if (!ready || busy) return;
    setBusy(true);
    setError('');
    // The key follows what is asked for, never the PIN: a retry with the PIN corrected is the
    // same cash-out.
    const asked = { amount: value, phone: phone.trim() };
    try {
      const answer = await cashOut({ ...asked, pin, key: submission.for(asked) });
      submission.done();
      setPin('');
      setOutcome({
        kind: payoutOutcome(answer),
        amount: value,
        phone: asked.phone,
        externalRef: answer.externalRef,
        reason: answer.reason,
      });
    } catch (failure) {
      setError(errorMessage(failure, 'Cash-out failed'));
    } finally {
      setBusy(false);
    }
  };

  const close = () => {
    setPin('');
    onClose();
  };

  if (outcome) {
    const texts = payoutOutcomeTexts(outcome.kind, formatMoney(outcome.amount), outcome.phone);
    const showRef = outcome.kind === 'failed' || outcome.kind === 'unconfirmed';
    return (
      <Sheet title={texts.title} onClose={close}>
        <div className="tw-wallet-outcome" role="status">
          <p>{texts.text}</p>
          {outcome.kind === 'failed' && outcome.reason ? (
            <p className="tw-wallet-failed">{outcome.reason}</p>
          ) : null}
          {showRef && outcome.externalRef ? (
            <p className="tw-wallet-muted">{outcome.externalRef}</p>
          ) : null}
          <Button onClick={close}>Done</Button>
        </div>
      </Sheet>
    );
  }

  return (
    <Sheet title="Cash out" onClose={close}>
      <form
        className="tw-wallet-form"
        onSubmit={(event) => {
          event.preventDefault();
          void send();
        }}
      >
        <Field label={`Amount (max ${formatMoney(available)})`}>
          <NumberInput kind="money" placeholder="e.g. 1000" value={amount} onText={setAmount} />
        </Field>
        <Field label="M-Pesa number">
          <TextInput type="tel" value={phone} onChange={(event) => setPhone(event.target.value)} />
        </Field>
        <Field label="Account PIN">
          <TextInput
            type="password"
            inputMode="numeric"
            autoComplete="off"
            placeholder="••••"
            value={pin}
            onChange={(event) => setPin(typedPin(event.target.value))}
          />
        </Field>
        <FormError message={error} className="tw-wallet-error" />
        <Button type="submit" disabled={!ready} busy={busy} busyText="Requesting…">
          Withdraw {value > 0 ? formatMoney(value) : ''}
        </Button>
      </form>
    </Sheet>
  );
}
