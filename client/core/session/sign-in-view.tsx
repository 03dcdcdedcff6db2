import { useState, type FormEvent, type ReactNode } from 'react';
import type { TokenPair } from '../api/api-client';
import { clearReferralCode, peekPendingPurchase, peekReferralCode } from '../startup/link-router';
import { PhoneFrame } from '../startup/phone-frame';
import { Button } from '../widgets/button';
import { Field } from '../widgets/field';
import { TextInput } from '../widgets/text-input';
import { FieldPhoneInput, FormError, PinInput } from './form-parts';
import { Icon } from '../widgets/icon';
import { PRIVACY_URL, TERMS_URL } from './legal-links';
import { Logo } from '../widgets/logo';
import { reloadApp } from './reload-app';
import { SignedOutPanel } from './signed-out-panel';
import { useSession } from './session-context';
import {
  canFinishRegistration,
  canSaveNewPin,
  canSendRegistrationCode,
  canSendResetCode,
  canSignIn,
  canVerifyCode,
  PIN_MAX_LENGTH,
  pinsDiffer,
  REFERRAL_MAX_LENGTH,
  referralInput,
  registrationBody,
} from './sign-in-rules';
import { useAction } from './use-action';
import '../../assets/session.css';

type Mode = 'sign-in' | 'register' | 'reset';
type Step = 'phone' | 'code' | 'pin';

const HEADINGS: Record<Mode, string> = {
  'sign-in': 'Sign in to your account',
  register: 'Create your account',
  reset: 'Reset your PIN',
};

function SubmitButton({
  label,
  busyLabel,
  busy,
  anyBusy,
  enabled,
}: {
  label: string;
  busyLabel: string;
  busy: boolean;
  anyBusy: boolean;
  enabled: boolean;
}) {
  return (
    <Button type="submit" busy={busy} busyText={busyLabel} disabled={anyBusy || !enabled}>
      {label}
    </Button>
  );
}

function PendingPurchaseLine() {
  const [purchase] = useState(peekPendingPurchase);
  if (!purchase) return null;
  const name = purchase.name.trim();
  return (
    <p className="pending-purchase">
      <Icon name="shopping-bag" />
      <span>{name ? `Sign in to continue to “${name}”` : 'Sign in to continue your purchase'}</span>
    </p>
  );
}

/** Phone-and-PIN sign-in, registration with an SMS code, and PIN reset. */
export function SignInView() {
  const { client, login } = useSession();
  const { busy, error, setError, run } = useAction();
  const [mode, setMode] = useState<Mode>('sign-in');
  const [step, setStep] = useState<Step>('phone');
  const [phone, setPhone] = useState('');
  const [pin, setPin] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [fullName, setFullName] = useState('');
  const [referral, setReferral] = useState(() => peekReferralCode()?.toUpperCase() ?? '');
  const [acceptedTerms, setAcceptedTerms] = useState(false);
  const [code, setCode] = useState('');
  const [verificationToken, setVerificationToken] = useState('');
  const anyBusy = busy !== null;

  const openReset = () => {
    setMode('reset');
    setStep('phone');
    setPin('');
    setError('');
  };
  const openRegistration = () => {
    setMode('register');
    setStep('phone');
    setConfirmation('');
    setError('');
  };
  const openSignIn = () => {
    setMode('sign-in');
    setStep('phone');
    setError('');
  };

  const submit = (action: () => Promise<void>) => (event: FormEvent) => {
    event.preventDefault();
    void run(`${mode}-${step}`, action);
  };

  const isBusy = (forMode: Mode, forStep: Step) => busy === `${forMode}-${forStep}`;

  // A new PIN starts a fresh session: the client starts again and restores it from storage.
  const setNewPin = async () => {
    const answer = await client.post<{ tokens: TokenPair }>('/auth/pin', {
      verificationToken,
      pin,
    });
    client.setTokens({
      accessToken: answer.tokens.accessToken,
      refreshToken: answer.tokens.refreshToken,
    });
    reloadApp();
  };

  const verifyCode = (purpose: 'register' | 'reset_pin') => async () => {
    const answer = await client.post<{ verificationToken: string }>('/auth/otp/verify', {
      phone,
      code,
      purpose,
    });
    setVerificationToken(answer.verificationToken);
    setStep('pin');
  };

  const phoneField = (
    <Field label="Phone number">
      <FieldPhoneInput value={phone} onChange={setPhone} />
    </Field>
  );

  const codeStep = (label: string, purpose: 'register' | 'reset_pin') => (
    <form onSubmit={submit(verifyCode(purpose))} noValidate>
      <p className="hint">Enter the code sent to {phone}</p>
      <Field label={label}>
        <TextInput
          inputMode="numeric"
          autoComplete="one-time-code"
          placeholder="6 digits"
          value={code}
          onChange={(event) => setCode(event.target.value)}
        />
      </Field>
      <FormError message={error} />
      <SubmitButton
        label="Verify"
        busyLabel="Verifying…"
        busy={isBusy(mode, 'code')}
        anyBusy={anyBusy}
        enabled={canVerifyCode(code)}
      />
    </form>
  );

  let body: ReactNode;
  if (mode === 'sign-in') {
    body = (
      <>
        <form
          onSubmit={submit(async () => {
            const answer = await login({ phone, pin });
            if (answer) setError('This account requires additional verification.');
          })}
          noValidate
        >
          {phoneField}
          <Field
            label="PIN"
            action={
              <button type="button" className="tw-link" disabled={anyBusy} onClick={openReset}>
                Forgot PIN?
              </button>
            }
          >
            <PinInput
              value={pin}
              onChange={setPin}
              placeholder="4–6 digits"
              maxLength={PIN_MAX_LENGTH}
            />
          </Field>
          <FormError message={error} />
          <SubmitButton
            label="Sign in"
            busyLabel="Signing in…"
            busy={isBusy('sign-in', 'phone')}
            anyBusy={anyBusy}
            enabled={canSignIn(pin)}
          />
        </form>
        <Button variant="ghost" disabled={anyBusy} onClick={openRegistration}>
          Create an account
        </Button>
      </>
    );
  } else if (mode === 'register') {
    let stepBody: ReactNode;
    if (step === 'phone') {
      stepBody = (
        <form
          onSubmit={submit(async () => {
            await client.post(
              '/auth/register',
              registrationBody({ phone, fullName, referralCode: referral }),
            );
            clearReferralCode();
            // A fresh code is on its way; an earlier one no longer counts.
            setCode('');
            setStep('code');
          })}
          noValidate
        >
          <Field label="Full name">
            <TextInput
              autoComplete="name"
              placeholder="Enter Your Name"
              value={fullName}
              onChange={(event) => setFullName(event.target.value)}
            />
          </Field>
          {phoneField}
          <Field label="Referral code (optional)">
            <TextInput
              autoCapitalize="characters"
              maxLength={REFERRAL_MAX_LENGTH}
              placeholder="Have a friend's code?"
              value={referral}
              onChange={(event) => setReferral(referralInput(event.target.value))}
            />
          </Field>
          <label className="check-row">
            <input
              type="checkbox"
              checked={acceptedTerms}
              onChange={(event) => setAcceptedTerms(event.target.checked)}
            />
            <span>
              I have read and accept the{' '}
              <a href={TERMS_URL} target="_blank" rel="noreferrer">
                Terms and Conditions
              </a>{' '}
              and{' '}
              <a href={PRIVACY_URL} target="_blank" rel="noreferrer">
                Privacy Policy
              </a>
            </span>
          </label>
          <FormError message={error} />
          <SubmitButton
            label="Send verification code"
            busyLabel="Sending code…"
            busy={isBusy('register', 'phone')}
            anyBusy={anyBusy}
            enabled={canSendRegistrationCode({ fullName, phone, acceptedTerms })}
          />
        </form>
      );
    } else if (step === 'code') {
      stepBody = codeStep('Verification code', 'register');
    } else {
      stepBody = (
        <form onSubmit={submit(setNewPin)} noValidate>
          <h2>Create your PIN</h2>
          <p className="hint">
            This PIN is your password on Tawindo. You will enter it every time you sign in and
            whenever you pay, cash out or approve anything.
          </p>
          <ul className="advice">
            <li>• Choose 4–6 digits you can remember but others cannot guess.</li>
            <li>• Avoid 1234, your birth year or your phone number.</li>
            <li>• Never share it. Tawindo staff will never ask you for your PIN.</li>
            <li>• Forgot it later? Use “Forgot PIN?” on the sign-in screen to reset it by SMS.</li>
          </ul>
          <Field label="Create PIN">
            <PinInput
              value={pin}
              onChange={setPin}
              placeholder="4–6 digits"
              maxLength={PIN_MAX_LENGTH}
              autoComplete="new-password"
            />
          </Field>
          <Field label="Confirm PIN">
            <PinInput
              value={confirmation}
              onChange={setConfirmation}
              placeholder="Type the same PIN again"
              maxLength={PIN_MAX_LENGTH}
              autoComplete="new-password"
            />
          </Field>
          {pinsDiffer(pin, confirmation) ? (
            <p className="field-hint">Both PINs must match.</p>
          ) : null}
          <FormError message={error} />
          <SubmitButton
            label="Finish"
            busyLabel="Finishing…"
            busy={isBusy('register', 'pin')}
            anyBusy={anyBusy}
            enabled={canFinishRegistration(pin, confirmation)}
          />
        </form>
      );
    }
    body = (
      <>
        {stepBody}
        <button type="button" className="tw-link" disabled={anyBusy} onClick={openSignIn}>
          Already have an account? Sign in
        </button>
      </>
    );
  } else {
    let stepBody: ReactNode;
    if (step === 'phone') {
      stepBody = (
        <form
          onSubmit={submit(async () => {
            await client.post('/auth/pin/reset', { phone });
            // A fresh code is on its way; an earlier one no longer counts.
            setCode('');
            setStep('code');
          })}
          noValidate
        >
          <p className="hint">Enter your phone number and we’ll text you a reset code.</p>
          {phoneField}
          <FormError message={error} />
          <SubmitButton
            label="Send reset code"
            busyLabel="Sending code…"
            busy={isBusy('reset', 'phone')}
            anyBusy={anyBusy}
            enabled={canSendResetCode(phone)}
          />
        </form>
      );
    } else if (step === 'code') {
      stepBody = codeStep('Reset code', 'reset_pin');
    } else {
      stepBody = (
        <form onSubmit={submit(setNewPin)} noValidate>
          <h2>Set a new PIN</h2>
          <Field label="New PIN">
            <PinInput
              value={pin}
              onChange={setPin}
              placeholder="4–6 digits"
              maxLength={PIN_MAX_LENGTH}
              autoComplete="new-password"
            />
          </Field>
          <FormError message={error} />
          <SubmitButton
            label="Save new PIN"
            busyLabel="Saving…"
            busy={isBusy('reset', 'pin')}
            anyBusy={anyBusy}
            enabled={canSaveNewPin(pin)}
          />
        </form>
      );
    }
    body = (
      <>
        {stepBody}
        <button type="button" className="tw-link" disabled={anyBusy} onClick={openSignIn}>
          Already have an account? Sign in
        </button>
        <button type="button" className="tw-link" disabled={anyBusy} onClick={openSignIn}>
          <Icon name="arrow-left" decorative />
          Back to sign in
        </button>
      </>
    );
  }

  return (
    <PhoneFrame aside={<SignedOutPanel />}>
      <div className="sign-in">
        <Logo />
        <h1>{HEADINGS[mode]}</h1>
        {mode !== 'reset' ? <PendingPurchaseLine /> : null}
        {body}
      </div>
    </PhoneFrame>
  );
}
