import { useState } from 'react';
import { useApiClient } from '../core/api/api-context';
import { errorMessage } from '../core/api/api-error';
import { useSubmissionKey } from '../core/api/submission-key';
import { Button } from '../core/widgets/button';
import { Card } from '../core/widgets/card';
import { Field } from '../core/widgets/field';
import { Icon } from '../core/widgets/icon';
import { TextInput } from '../core/widgets/text-input';
import { checkoutContext, useAward, useRedemptionSteps, type CheckoutContext } from './outlet-api';
import { OutletPartnerRewards } from './outlet-partner-rewards';
import { PhoneLookup } from './outlet-phone-lookup';
import { PHONE_START, SENDING, isPositive, typedNumber } from './outlet-rules';
import { FormError } from '../core/session/form-parts';
import { NumberInput } from '../core/widgets/number-input';
import { FieldSelect } from '../core/widgets/field-select';

type Mode = 'points' | 'rewards';

/** Points and partner rewards at the counter. */
export function OutletRedeem() {
  const [mode, setMode] = useState<Mode>('points');
  return (
    <div className="outlet-tab">
      <div className="outlet-switch" role="tablist" aria-label="Redeem">
        <button
          type="button"
          role="tab"
          aria-selected={mode === 'points'}
          className={mode === 'points' ? 'is-active' : ''}
          onClick={() => setMode('points')}
        >
          <Icon name="card" decorative /> Points
        </button>
        <button
          type="button"
          role="tab"
          aria-selected={mode === 'rewards'}
          className={mode === 'rewards' ? 'is-active' : ''}
          onClick={() => setMode('rewards')}
        >
          <Icon name="trophy" decorative /> Partner rewards
        </button>
      </div>
      {mode === 'points' ? <PointsPanel /> : <OutletPartnerRewards />}
    </div>
  );
}

/** A redemption the platform started and that waits for the customer's code. */
interface WaitingRedemption {
  id: string;
  points: string;
}

/** The claimed deals an award may be made against, "None" first. */
function DealChoice({
  deals,
  value,
  onChange,
}: {
  deals: ReadonlyArray<{ id: string; title: string }>;
  value: string;
  onChange: (id: string) => void;
}) {
  return (
    <FieldSelect value={value} onChange={onChange}>
      <option value="">None</option>
      {deals.map((deal) => (
        <option key={deal.id} value={deal.id}>
          {deal.title}
        </option>
      ))}
    </FieldSelect>
  );
}

function PointsPanel() {
  const api = useApiClient();
  const award = useAward();
  const steps = useRedemptionSteps();
  const awardKey = useSubmissionKey();
  const redeemKey = useSubmissionKey();
  const [phone, setPhone] = useState(PHONE_START);
  const [lookingUp, setLookingUp] = useState(false);
  const [customer, setCustomer] = useState<CheckoutContext | null>(null);
  const [points, setPoints] = useState('');
  const [dealId, setDealId] = useState('');
  const [error, setError] = useState('');
  const [success, setSuccess] = useState('');
  const [waiting, setWaiting] = useState<WaitingRedemption | null>(null);
  const [code, setCode] = useState('');

  const lookUp = async () => {
    setError('');
    setSuccess('');
    setCustomer(null);
    setLookingUp(true);
    try {
      const context = await checkoutContext(api, phone);
      if (context?.consumer) setCustomer(context);
      else setError('No customer found for that number');
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setLookingUp(false);
    }
  };

  const fail = (failure: unknown) => setError(errorMessage(failure));
  const start = () => {
    setError('');
    setSuccess('');
  };

  const doAward = () => {
    start();
    const request = {
      consumerRef: phone,
      points: typedNumber(points),
      ...(dealId ? { dealId } : {}),
    };
    award.mutate(
      { request, key: awardKey.for(request) },
      {
        onSuccess: () => {
          awardKey.done();
          setSuccess(`Awarded ${points} pts`);
          setPoints('');
        },
        onError: fail,
      },
    );
  };

  const doRedeem = () => {
    start();
    const request = { consumerRef: phone, points: typedNumber(points) };
    steps.initiate.mutate(
      { ...request, key: redeemKey.for(request) },
      {
        onSuccess: (redemption) => {
          redeemKey.done();
          setCode('');
          setWaiting({ id: redemption.id, points });
        },
        onError: fail,
      },
    );
  };

  const complete = () => {
    if (!waiting) return;
    start();
    steps.complete.mutate(
      { id: waiting.id, code: code.trim() },
      {
        onSuccess: () => {
          setSuccess(`Redeemed ${waiting.points} pts`);
          setWaiting(null);
          setCode('');
          setPoints('');
        },
        onError: fail,
      },
    );
  };

  const resend = () => {
    if (!waiting) return;
    start();
    steps.resend.mutate(waiting.id, {
      onSuccess: () => setSuccess('A new code is on its way to the customer.'),
      onError: fail,
    });
  };

  const cancel = () => {
    if (!waiting) return;
    start();
    steps.cancel.mutate(waiting.id, {
      onSuccess: () => {
        setWaiting(null);
        setCode('');
        setSuccess('Redemption cancelled — no points were taken.');
      },
      onError: fail,
    });
  };

  const busy =
    award.isPending ||
    steps.initiate.isPending ||
    steps.complete.isPending ||
    steps.resend.isPending ||
    steps.cancel.isPending;
  const canSend = isPositive(points) && !busy;
  const deals = customer?.claimedDeals ?? [];
  const messages = (
    <>
      <FormError message={error} className="outlet-error" />
      {success ? (
        <p className="outlet-success" role="status">
          {success}
        </p>
      ) : null}
    </>
  );

  return (
    <div className="outlet-panel">
      <PhoneLookup
        phone={phone}
        setPhone={setPhone}
        busy={lookingUp}
        // A redemption waiting for its code is finished or cancelled before the next customer.
        disabled={waiting !== null}
        onLookUp={() => void lookUp()}
      />
      {customer?.consumer ? (
        <Card className="outlet-customer">
          <div>
            <p className="outlet-strong">{customer.consumer.fullName}</p>
            <p className="outlet-muted">
              {deals.length} claimed deal{deals.length === 1 ? '' : 's'} here
            </p>
          </div>
          <Field label="Points">
            <NumberInput
              kind="count"
              placeholder="e.g. 50"
              value={points}
              disabled={waiting !== null}
              onText={setPoints}
            />
          </Field>
          {deals.length > 0 ? (
            <Field label="Against deal (optional, for awards)">
              <DealChoice deals={deals} value={dealId} onChange={setDealId} />
            </Field>
          ) : null}
          {messages}
          {waiting ? (
            <div className="outlet-form" role="group" aria-label="Customer's code">
              <p className="outlet-note">
                We texted {customer.consumer.fullName || 'the customer'} a code. Ask for it to spend{' '}
                {waiting.points} pts — no points leave the account without it.
              </p>
              <Field label="Code texted to the customer">
                <TextInput
                  inputMode="numeric"
                  placeholder="123456"
                  value={code}
                  onChange={(e) => setCode(e.target.value)}
                />
              </Field>
              <Button
                icon="check-circle"
                busy={steps.complete.isPending}
                busyText={SENDING}
                disabled={busy || code.trim().length < 4}
                onClick={complete}
              >
                Confirm redemption
              </Button>
              <div className="outlet-actions">
                <Button variant="ghost" disabled={busy} onClick={resend}>
                  Text a new code
                </Button>
                <Button variant="ghost" disabled={busy} onClick={cancel}>
                  Cancel redemption
                </Button>
              </div>
            </div>
          ) : (
            <div className="outlet-actions">
              <Button
                busy={award.isPending}
                busyText={SENDING}
                disabled={!canSend}
                onClick={doAward}
              >
                Award points
              </Button>
              <Button
                variant="ghost"
                busy={steps.initiate.isPending}
                busyText={SENDING}
                disabled={!canSend}
                onClick={doRedeem}
              >
                Redeem points
              </Button>
            </div>
          )}
        </Card>
      ) : (
        messages
      )}
    </div>
  );
}
