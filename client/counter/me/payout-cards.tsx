import { useState } from 'react';
import { errorMessage } from '../../core/api/api-error';
import { useMutate } from '../../core/api/query';
import { useIdentity } from '../../core/identity/identity-api';
import { IdentityStatusLine } from '../../core/identity/identity-status-line';
import { FormError, PinInput } from '../../core/session/form-parts';
import { Button } from '../../core/widgets/button';
import { Card } from '../../core/widgets/card';
import { Field } from '../../core/widgets/field';
import { Segmented } from '../../core/widgets/segmented';
import { TextInput } from '../../core/widgets/text-input';
import { useKioskNavigation } from '../kiosk-navigation';
import {
  PAYOUT_MARKS,
  savePayoutSettings,
  submitCashoutVerification,
  usePayoutSettings,
  VERIFICATION_MARKS,
  type CounterRecord,
  type PayoutSettings,
} from './me-api';
import {
  PAYOUT_FREQUENCIES,
  PAYOUT_METHODS,
  payoutBody,
  payoutDetail,
  type PayoutField,
} from './me-rules';

const MIN_PIN = 4;

function PayoutEditor({ stored, onClose }: { stored: PayoutSettings; onClose: () => void }) {
  const [frequency, setFrequency] = useState(stored.frequency ?? 'daily');
  const [method, setMethod] = useState<string | null>(stored.method ?? null);
  const [typed, setTyped] = useState<Partial<Record<PayoutField, string>>>({});
  const [pin, setPin] = useState('');
  const save = useMutate(savePayoutSettings, PAYOUT_MARKS, { onSuccess: onClose });
  const fields = PAYOUT_METHODS.find((m) => m.value === method)?.fields ?? [];
  return (
    <div className="me-stack" aria-label="Payout method and schedule">
      <Field label="How often should we pay you out?">
        <Segmented
          role="radio"
          label="How often should we pay you out?"
          options={PAYOUT_FREQUENCIES}
          value={frequency}
          onChange={setFrequency}
        />
      </Field>
      <div className="me-methods" role="radiogroup" aria-label="Where should the money go?">
        <p className="me-muted">Where should the money go?</p>
        {PAYOUT_METHODS.map((m) => (
          <button
            key={m.value}
            type="button"
            role="radio"
            aria-checked={m.value === method}
            className={m.value === method ? 'me-method is-active' : 'me-method'}
            onClick={() => {
              if (m.value !== method) setTyped({});
              setMethod(m.value);
            }}
          >
            {m.label}
          </button>
        ))}
      </div>
      {fields.map((field) => (
        <Field key={field.name} label={field.label}>
          <TextInput
            value={typed[field.name] ?? stored.details?.[field.name] ?? ''}
            placeholder={field.placeholder}
            onChange={(e) => setTyped({ ...typed, [field.name]: e.target.value })}
          />
        </Field>
      ))}
      <Field label="Account PIN (confirms the change)">
        <PinInput value={pin} onChange={setPin} maxLength={6} />
      </Field>
      <FormError message={save.error ? errorMessage(save.error, 'Save failed') : ''} />
      <div className="me-actions">
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button
          busy={save.isPending}
          busyText="Saving…"
          disabled={pin.length < MIN_PIN}
          onClick={() => save.mutate(payoutBody({ frequency, method, typed, pin }, stored))}
        >
          Save
        </Button>
      </div>
    </div>
  );
}

/** "Getting paid": the Pay Bill customers pay into, and where and when the outlet is paid out. */
export function GettingPaidCard() {
  const settings = usePayoutSettings(true);
  // The editor keeps what was typed; closing it (saved or cancelled) forgets it.
  const [editing, setEditing] = useState(false);
  const data = settings.data;
  const detail = payoutDetail(data?.details);
  return (
    <Card className="me-card" role="region" aria-label="Getting paid">
      <h3>Getting paid</h3>
      <p className="me-muted">
        Customers pay through Tawindo — the Pay Bill below or POS payment prompts. Tawindo then
        sends the money to YOUR payment method (till, Pay Bill, Pochi La Biashara, M-Pesa number or
        bank) on your schedule. No Safaricom API keys or till integration needed.
      </p>
      {settings.error ? <FormError message={errorMessage(settings.error)} /> : null}
      {data ? (
        <>
          <dl className="me-facts">
            <dt>Pay Bill number</dt>
            <dd>{data.paybill ?? '—'}</dd>
            <dt>Account number (your outlet code)</dt>
            <dd>{data.paybillAccount ?? '—'}</dd>
          </dl>
          <p className="me-muted">
            Save these details — customers enter them under Lipa na M-Pesa → Pay Bill to pay your
            outlet.
          </p>
          <h4>Your payment method &amp; schedule</h4>
          {editing ? (
            <PayoutEditor stored={data} onClose={() => setEditing(false)} />
          ) : (
            <div className="me-row">
              {data.method ? (
                <p>
                  {data.frequencyExplainer}
                  <br />→ {data.methodLabel}
                  {detail ? ` (${detail})` : ''}
                </p>
              ) : (
                <p>
                  Add your till, Pay Bill, Pochi or M-Pesa number so we know where to send your
                  money.
                </p>
              )}
              <button type="button" className="tw-link" onClick={() => setEditing(true)}>
                {data.method ? 'Edit' : 'Set up'}
              </button>
            </div>
          )}
          {data.cashoutStatus !== 'approved' ? (
            <p className="me-note">
              Payouts stay in your outlet wallet until your cashout verification is approved —
              submit your ID from the Cashout screen.
            </p>
          ) : null}
        </>
      ) : null}
    </Card>
  );
}

/** The owner's identity step that unlocks cash-outs (shown until it is approved). */
export function CashoutVerificationCard({ record }: { record: CounterRecord }) {
  const { openSub } = useKioskNavigation();
  const identity = useIdentity();
  const [idNumber, setIdNumber] = useState('');
  const submit = useMutate(submitCashoutVerification, VERIFICATION_MARKS, {
    onSuccess: () => setIdNumber(''),
  });
  const verified = identity.data?.status === 'verified';
  return (
    <Card className="me-card" role="region" aria-label="Verify your identity to cash out">
      <h3>Verify your identity to cash out</h3>
      {record.cashoutStatus === 'pending' ? (
        <p>Your ID documents are with our team — cashouts unlock once an admin approves them.</p>
      ) : (
        <>
          {record.cashoutStatus === 'declined' ? (
            <p className="me-bad">
              Verification declined{record.cashoutNote ? `: ${record.cashoutNote}` : ''}. Fix the
              issues and resubmit.
            </p>
          ) : null}
          <p className="me-muted">
            Withdrawing earnings needs us to know who you are, and your national ID number for the
            payment record.
          </p>
          <IdentityStatusLine identity={identity.data} onOpen={() => openSub('identity')} />
          <Field label="National ID number">
            <TextInput
              value={idNumber}
              inputMode="numeric"
              onChange={(e) => setIdNumber(e.target.value)}
            />
          </Field>
          <FormError
            message={submit.error ? errorMessage(submit.error, 'Submission failed') : ''}
          />
          <Button
            busy={submit.isPending}
            busyText="Submitting…"
            disabled={!verified || idNumber.trim() === ''}
            onClick={() => submit.mutate(idNumber.trim())}
          >
            Submit for review
          </Button>
        </>
      )}
    </Card>
  );
}
