import { useState } from 'react';
import { errorMessage } from '../../core/api/api-error';
import { formatDateTime } from '../../core/formats/date-time';
import { formatMoney, toAmount } from '../../core/formats/money';
import { useAction } from '../../core/session/use-action';
import { Button } from '../../core/widgets/button';
import { Card } from '../../core/widgets/card';
import { EmptyText } from '../../core/widgets/empty-text';
import { Field } from '../../core/widgets/field';
import { Icon } from '../../core/widgets/icon';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { TextInput } from '../../core/widgets/text-input';
import {
  useAddMember,
  useCancelPlan,
  usePlanPayment,
  usePlans,
  useRemoveMember,
  type InstallmentPlan,
} from './points-api';
import { barPercent, daysToGo, payHint, planStatusLabel, quickAmount } from './wallet-rules';
import './wallet.css';
import { NumberInput } from '../../core/widgets/number-input';

function planTitle(plan: InstallmentPlan): string {
  return plan.referenceCode || `Your ${plan.label}`;
}

function Bar({ percent }: { percent: number }) {
  return (
    <div
      className="cw-bar"
      role="progressbar"
      aria-valuenow={percent}
      aria-valuemin={0}
      aria-valuemax={100}
    >
      <span style={{ width: `${barPercent(percent)}%` }} />
    </div>
  );
}

/** The Ruvasi list: every plan with its progress, refreshed every 15 s. */
export function InstallmentsView() {
  const plans = usePlans();
  const [openId, setOpenId] = useState<string | null>(null);
  if (plans.isPending) return <Spinner />;
  const list = plans.data ?? [];
  const open = list.find((plan) => plan.id === openId) ?? null;
  if (list.length === 0) {
    return (
      <EmptyText icon="calendar">
        Nothing on Ruvasi yet — when you book something and pay for it bit by bit, its progress
        shows up here.
      </EmptyText>
    );
  }
  return (
    <div className="cw-view">
      {list.map((plan) => {
        const outstanding = formatMoney(plan.outstanding);
        return (
          <Card key={plan.id} className="cw-plan">
            <button
              type="button"
              className="cw-row cw-row-button"
              onClick={() => setOpenId(plan.id)}
            >
              <span className="cw-row-main">
                <strong>
                  {plan.isGroup ? <Icon name="users" label="Group plan" /> : null} {planTitle(plan)}
                </strong>
                <span className="cw-muted">
                  {formatMoney(plan.paid)} of {formatMoney(plan.total)} paid
                </span>
                {plan.status === 'active' ? (
                  <span className="cw-muted">
                    {plan.overdue
                      ? `Deadline passed — pay ${outstanding} within the grace period to keep it.`
                      : `${outstanding} left · ${daysToGo(plan.daysLeft)}`}
                  </span>
                ) : null}
              </span>
              <span className="cw-tag">{planStatusLabel(plan.status)}</span>
            </button>
            <Bar percent={plan.percent} />
          </Card>
        );
      })}
      {open ? <PlanSheet plan={open} onClose={() => setOpenId(null)} /> : null}
    </div>
  );
}

function PlanSheet({ plan, onClose }: { plan: InstallmentPlan; onClose: () => void }) {
  const active = plan.status === 'active';
  const [confirmCancel, setConfirmCancel] = useState(false);
  return (
    <Sheet title={planTitle(plan)} onClose={onClose}>
      <div className="cw-view">
        <p>
          <strong className="cw-figure">{formatMoney(plan.paid)}</strong>{' '}
          <span className="cw-muted">of {formatMoney(plan.total)}</span>
        </p>
        <Bar percent={plan.percent} />
        <p>
          {active ? `${formatMoney(plan.outstanding)} still to pay` : planStatusLabel(plan.status)}
        </p>
        {active ? <p className="cw-muted">Due {formatDateTime(plan.dueAt)}</p> : null}
        <PlanNotice plan={plan} />
        {active ? <PayPanel plan={plan} /> : null}
        {plan.isGroup ? <Members plan={plan} /> : null}
        <Payments plan={plan} />
        {active && plan.isBooker ? (
          <Button variant="danger" onClick={() => setConfirmCancel(true)}>
            Cancel this order
          </Button>
        ) : null}
        <Button variant="ghost" onClick={onClose}>
          Close
        </Button>
      </div>
      {confirmCancel ? (
        <CancelSheet plan={plan} onKeep={() => setConfirmCancel(false)} onDone={onClose} />
      ) : null}
    </Sheet>
  );
}

function PlanNotice({ plan }: { plan: InstallmentPlan }) {
  if (plan.status === 'completed') {
    return <p>Fully paid — your {plan.label} is on its way through fulfilment.</p>;
  }
  if ((plan.status === 'cancelled' || plan.status === 'defaulted') && plan.refundAmount != null) {
    return (
      <p>
        {plan.status === 'defaulted' ? 'The deadline passed, so this order was cancelled. ' : ''}
        {formatMoney(plan.refundAmount)} was refunded to the number that paid —{' '}
        {formatMoney(plan.refundFee)} was withheld for the transaction fees charged to receive and
        to refund the money.
      </p>
    );
  }
  if (plan.status === 'active' && plan.overdue) {
    return (
      <p>
        The deadline has passed, but you are still inside the grace period. Clear{' '}
        {formatMoney(plan.outstanding)} now to keep this {plan.label} — after the grace it is
        cancelled and refunded less the transaction fees.
      </p>
    );
  }
  return null;
}

const QUICK = [
  ['25%', 0.25],
  ['50%', 0.5],
  ['Clear it', 1],
] as const;

function PayPanel({ plan }: { plan: InstallmentPlan }) {
  const pay = usePlanPayment();
  const [amount, setAmount] = useState('');
  const [error, setError] = useState('');
  const [prompted, setPrompted] = useState(false);
  const outstanding = toAmount(plan.outstanding);
  const minimum = toAmount(plan.minNextAmount);
  const value = Math.round(Number(amount));
  return (
    <form
      className="cw-view"
      onSubmit={(event) => {
        event.preventDefault();
        if (!(value > 0)) return;
        setError('');
        setPrompted(false);
        pay.mutate(
          { id: plan.id, amount: value },
          {
            onSuccess: () => {
              setAmount('');
              setPrompted(true);
            },
            onError: (failure) => setError(errorMessage(failure)),
          },
        );
      }}
    >
      <Field label={`Pay now${minimum > 0 ? ` (minimum ${formatMoney(minimum)})` : ''}`}>
        <NumberInput
          kind="money"
          min={minimum || 1}
          max={outstanding}
          placeholder={String(payHint(outstanding, minimum))}
          value={amount}
          onText={setAmount}
        />
      </Field>
      <div className="cw-actions">
        {QUICK.map(([label, share]) => (
          <Button
            key={label}
            variant="ghost"
            onClick={() => setAmount(String(quickAmount(outstanding, minimum, share)))}
          >
            {label}
          </Button>
        ))}
      </div>
      {error ? (
        <p className="cw-error" role="alert">
          {error}
        </p>
      ) : null}
      {prompted ? <p role="status">Check your phone for the M-Pesa prompt.</p> : null}
      <Button type="submit" disabled={!(value > 0)} busy={pay.isPending} busyText="Requesting…">
        Pay {value > 0 ? formatMoney(value) : ''}
      </Button>
    </form>
  );
}

function Members({ plan }: { plan: InstallmentPlan }) {
  const add = useAddMember();
  const remove = useRemoveMember();
  const { busy, error, run } = useAction();
  const [who, setWho] = useState('');
  const members = plan.members ?? [];
  const manage = plan.isBooker && plan.status === 'active';
  return (
    <section className="cw-section" aria-label="Buying together">
      <h3>Buying together ({members.length})</h3>
      <ul className="cw-rows">
        {members.map((m) => (
          <li key={m.userId} className="cw-row">
            <span>
              {m.isBooker ? <Icon name="crown" label="Booked it" /> : null} {m.name}
              {m.isYou ? ' (you)' : ''}
            </span>
            <span className="cw-row-end">
              <span>{formatMoney(m.contributed)}</span>
              {manage && !m.isBooker && toAmount(m.contributed) === 0 ? (
                <button
                  type="button"
                  className="tw-link"
                  disabled={busy !== null}
                  onClick={() =>
                    void run('remove', async () => {
                      await remove.mutateAsync({ id: plan.id, userId: m.userId });
                    })
                  }
                >
                  Remove {m.name}
                </button>
              ) : null}
            </span>
          </li>
        ))}
      </ul>
      {manage ? (
        <div className="cw-actions">
          <TextInput
            aria-label="@username or phone"
            placeholder="@username or phone"
            value={who}
            onChange={(event) => setWho(event.target.value)}
          />
          <Button
            disabled={!who.trim()}
            busy={busy === 'add'}
            onClick={() =>
              void run('add', async () => {
                await add.mutateAsync({ id: plan.id, who });
                setWho('');
              })
            }
          >
            Add
          </Button>
        </div>
      ) : null}
      {error ? (
        <p className="cw-error" role="alert">
          {error}
        </p>
      ) : null}
    </section>
  );
}

function Payments({ plan }: { plan: InstallmentPlan }) {
  const payments = plan.payments ?? [];
  if (payments.length === 0) return null;
  return (
    <section className="cw-section" aria-label="Payments">
      <h3>Payments</h3>
      <ul className="cw-rows">
        {payments.map((p) => (
          <li key={p.id} className="cw-row">
            <span className="cw-muted">
              {formatDateTime(p.at)}
              {p.byYou ? '' : ' · a group member'}
            </span>
            <span
              className={
                p.status === 'completed' || p.status === 'pending' ? undefined : 'cw-struck'
              }
            >
              {formatMoney(p.amount)}
              {p.status === 'pending' ? ' · pending' : ''}
            </span>
          </li>
        ))}
      </ul>
    </section>
  );
}

function CancelSheet({
  plan,
  onKeep,
  onDone,
}: {
  plan: InstallmentPlan;
  onKeep: () => void;
  onDone: () => void;
}) {
  const cancel = useCancelPlan();
  const { busy, error, run } = useAction();
  const paid = formatMoney(plan.paid);
  return (
    <Sheet title={`Cancel and refund ${paid}?`} onClose={onKeep}>
      <div className="cw-view">
        <p>
          The transaction fees charged to receive your payments and to send the refund are deducted,
          so a little less than {paid} comes back.
          {plan.isGroup ? ' Each member is refunded what they put in.' : ''}
        </p>
        {error ? (
          <p className="cw-error" role="alert">
            {error}
          </p>
        ) : null}
        <Button variant="ghost" onClick={onKeep}>
          Keep it
        </Button>
        <Button
          variant="danger"
          busy={busy !== null}
          busyText="Cancelling…"
          onClick={() =>
            void run('cancel', async () => {
              await cancel.mutateAsync(plan.id);
              onDone();
            })
          }
        >
          Cancel &amp; refund
        </Button>
      </div>
    </Sheet>
  );
}
