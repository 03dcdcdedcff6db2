import { useEffect, useState } from 'react';
import { Field } from '../widgets/field';
import { Icon } from '../widgets/icon';
import { TextInput } from '../widgets/text-input';
import {
  cardBrand,
  cardDetailsFrom,
  cardDigits,
  groupCardNumber,
  luhnValid,
  parseExpiry,
  typeExpiry,
  type CardDetails,
} from './card-rules';
import './payments.css';

/**
 * Usage: `<CardForm onChange={setCard} />`; `card` is a complete `CardDetails` or undefined.
 * The fields live only in this component's state: nothing of them is stored or logged.
 */
export function CardForm({ onChange }: { onChange: (card: CardDetails | undefined) => void }) {
  const [number, setNumber] = useState('');
  const [expiry, setExpiry] = useState('');
  const [cvc, setCvc] = useState('');
  const [name, setName] = useState('');
  const [numberLeft, setNumberLeft] = useState(false);
  const [expiryLeft, setExpiryLeft] = useState(false);

  useEffect(() => {
    onChange(cardDetailsFrom({ number, expiry, cvc, name }));
    // onChange is the caller's; the report follows the fields.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [number, expiry, cvc, name]);

  const brand = cardBrand(number);
  const numberWrong = numberLeft && number.length >= 12 && !luhnValid(number);
  const expiryWrong = expiryLeft && expiry.length >= 5 && !parseExpiry(expiry);

  return (
    <div className="tw-card-form">
      <Field
        label={brand ? `Card number — ${brand}` : 'Card number'}
        hint={numberWrong ? "This card number doesn't look right." : undefined}
      >
        <TextInput
          inputMode="numeric"
          autoComplete="cc-number"
          placeholder="1234 5678 9012 3456"
          maxLength={23}
          value={groupCardNumber(number)}
          aria-invalid={numberWrong || undefined}
          onChange={(e) => setNumber(cardDigits(e.target.value))}
          onBlur={() => setNumberLeft(true)}
        />
      </Field>
      <div className="tw-card-form-row">
        <Field
          label="Expiry (MM/YY)"
          hint={expiryWrong ? 'Check the expiry — it may be in the past.' : undefined}
        >
          <TextInput
            inputMode="numeric"
            autoComplete="cc-exp"
            placeholder="MM/YY"
            maxLength={7}
            value={expiry}
            aria-invalid={expiryWrong || undefined}
            onChange={(e) => setExpiry(typeExpiry(e.target.value))}
            onBlur={() => setExpiryLeft(true)}
          />
        </Field>
        <Field label="CVC">
          <TextInput
            type="password"
            inputMode="numeric"
            autoComplete="cc-csc"
            placeholder="•••"
            maxLength={4}
            value={cvc}
            onChange={(e) => setCvc(e.target.value.replace(/\D/g, '').slice(0, 4))}
          />
        </Field>
      </div>
      <Field label="Name on card (optional)">
        <TextInput
          autoComplete="cc-name"
          placeholder="As printed on the card"
          maxLength={60}
          value={name}
          onChange={(e) => setName(e.target.value.slice(0, 60))}
        />
      </Field>
      <p className="tw-card-vault">
        <Icon name="lock" decorative /> Your card details go directly to our payment provider's
        vault — Tawindo never stores your card number or CVC.
      </p>
    </div>
  );
}
