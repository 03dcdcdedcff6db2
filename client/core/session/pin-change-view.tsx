import { useState, type FormEvent } from 'react';
import { PhoneFrame } from '../startup/phone-frame';
import { Button } from '../widgets/button';
import { Card } from '../widgets/card';
import { Field } from '../widgets/field';
import { TextInput } from '../widgets/text-input';
import { FormError, PinInput } from './form-parts';
import { Icon } from '../widgets/icon';
import {
  canSetPin,
  needsName,
  pinsMismatch,
  providerName,
  resetBySupport,
  sameAsTemporary,
  type PinChangeForm,
} from './pin-change-rules';
import { useSession } from './session-context';
import type { Profile } from './session-types';
import { useAction } from './use-action';
import '../../assets/session.css';

function ImportedCard({ profile, nameNeeded }: { profile: Profile; nameNeeded: boolean }) {
  return (
    <Card className="idea-card">
      <Icon name="idea" />
      {nameNeeded ? (
        <p>
          The new Tawindo gives you <strong>hot deals near you</strong>,{' '}
          <strong>points on what you buy</strong>, <strong>access to local outlets</strong>,{' '}
          <strong>experiences</strong>, <strong>buying from abroad</strong>,{' '}
          <strong>chat with outlets</strong> and many more — plus order tracking and parcel sending
          right from your phone.
        </p>
      ) : (
        <p>
          Your account was imported so you can keep transacting with{' '}
          <strong>{providerName(profile)}</strong> right here — plus get{' '}
          <strong>cashback on promotion products</strong>, track your orders, download receipts, and
          earn money from handling parcels with Tawindo Parcels.
        </p>
      )}
    </Card>
  );
}

/** Imported and support-reset accounts set their own PIN before anything else. */
export function PinChangeView({ profile }: { profile: Profile }) {
  const { client, refreshProfile, logout } = useSession();
  const { busy, error, run } = useAction('Could not update the PIN');
  const nameNeeded = needsName(profile);
  const bySupport = resetBySupport(profile);
  const [form, setForm] = useState<PinChangeForm>({
    name: '',
    temporaryPin: '',
    newPin: '',
    confirmation: '',
  });
  const change = (member: keyof PinChangeForm) => (value: string) =>
    setForm((current) => ({ ...current, [member]: value }));

  let text: string;
  if (bySupport) {
    text =
      'Your PIN was reset by Tawindo support. Set your own PIN to continue — the temporary PIN stops working after this.';
  } else if (nameNeeded) {
    text =
      'Your account was imported from our previous Tawindo app. Set your name and your own PIN to continue — the temporary PIN from the SMS stops working after this.';
  } else {
    text =
      'Your account was imported. For your security, set your own PIN to continue — the temporary PIN from the SMS stops working after this.';
  }

  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    if (!canSetPin(form, nameNeeded)) return;
    void run('save', async () => {
      if (nameNeeded) await client.patch('/me', { fullName: form.name.trim() });
      await client.put('/auth/pin', { currentPin: form.temporaryPin, newPin: form.newPin });
      await refreshProfile();
    });
  };

  return (
    <PhoneFrame>
      <div className="pin-change">
        <div className="pin-change-icon">
          <Icon name="secure" />
        </div>
        <h1>{bySupport ? 'Set a new PIN' : 'Welcome to Tawindo'}</h1>
        <p className="hint">{text}</p>
        {bySupport ? null : <ImportedCard profile={profile} nameNeeded={nameNeeded} />}
        <form onSubmit={onSubmit} noValidate>
          {nameNeeded ? (
            <Field label="Your name">
              <TextInput
                autoComplete="name"
                placeholder="Enter Your Name"
                value={form.name}
                onChange={(event) => change('name')(event.target.value)}
              />
            </Field>
          ) : null}
          <Field label={bySupport ? 'Temporary PIN' : 'Temporary PIN (from the SMS)'}>
            <PinInput
              value={form.temporaryPin}
              onChange={change('temporaryPin')}
              placeholder="••••"
            />
          </Field>
          <Field label="New PIN (4–6 digits)">
            <PinInput
              value={form.newPin}
              onChange={change('newPin')}
              placeholder="••••"
              autoComplete="new-password"
            />
          </Field>
          <Field label="Confirm new PIN">
            <PinInput
              value={form.confirmation}
              onChange={change('confirmation')}
              placeholder="••••"
              autoComplete="new-password"
            />
          </Field>
          {pinsMismatch(form) ? <p className="field-hint">PINs don't match yet.</p> : null}
          {sameAsTemporary(form) ? (
            <p className="field-hint">Choose a different PIN from the temporary one.</p>
          ) : null}
          <FormError message={error} />
          <Button
            type="submit"
            busy={busy !== null}
            busyText="Saving…"
            disabled={!canSetPin(form, nameNeeded)}
          >
            Set my PIN
          </Button>
        </form>
        <button
          type="button"
          className="tw-link small"
          disabled={busy !== null}
          onClick={() => void logout()}
        >
          Sign out
        </button>
      </div>
    </PhoneFrame>
  );
}
