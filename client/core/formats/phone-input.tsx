import { useQuery } from '@tanstack/react-query';
import { useMemo, useState } from 'react';
import { useApiClient } from '../api/api-context';
import { cachedGet } from '../api/query';
import { ContactButton, type PickedContact } from './contacts';
import { composePhone, KENYA, splitPhone, type Country } from './phone';
import './formats.css';

const FALLBACK_COUNTRIES: readonly Country[] = [KENYA];

function isCountry(value: unknown): value is Country {
  const c = value as Country | null;
  return (
    c !== null &&
    typeof c === 'object' &&
    typeof c.code === 'string' &&
    typeof c.phoneCode === 'string'
  );
}

/** The dial-code list: GET /geo/countries, or Kenya alone until it arrives or when it is empty. */
export function useCountries(): readonly Country[] {
  const api = useApiClient();
  const { data } = useQuery(cachedGet<unknown>(api, ['geo', 'countries'], '/geo/countries'));
  return useMemo(() => {
    const countries = Array.isArray(data) ? data.filter(isCountry) : [];
    return countries.length > 0 ? countries : FALLBACK_COUNTRIES;
  }, [data]);
}

function chosenCountry(code: string, countries: readonly Country[]): Country {
  return (
    countries.find((c) => c.code === code) ??
    countries.find((c) => c.phoneCode === KENYA.phoneCode) ??
    countries[0] ??
    KENYA
  );
}

interface InputState {
  countryCode: string;
  typed: string;
  /** The value and list this state was last matched against. */
  seenValue: string;
  seenCountries: readonly Country[];
}

/** Takes a value from outside (a stored number, a picked contact) into chooser and field. */
function follow(state: InputState, value: string, countries: readonly Country[]): InputState {
  const next = { ...state, seenValue: value, seenCountries: countries };
  const dial = chosenCountry(state.countryCode, countries).phoneCode;
  if (value && value !== composePhone(dial, state.typed)) {
    const split = splitPhone(value, countries);
    if (split) return { ...next, countryCode: split.country.code, typed: split.rest };
  }
  return next;
}

export interface PhoneInputProps {
  /** The number in international form, or empty. */
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  autoFocus?: boolean;
  /** Shows the phone-book button (where the runtime has one). */
  onContactPicked?: (contact: PickedContact) => void;
  /** For a label's htmlFor: given to the number field. */
  id?: string;
  name?: string;
  disabled?: boolean;
  'aria-label'?: string;
}

/** A dial-code chooser and a number field that together give the international form. */
export function PhoneInput({
  value,
  onChange,
  placeholder = '712 345678',
  autoFocus,
  onContactPicked,
  id,
  name,
  disabled,
  'aria-label': ariaLabel,
}: PhoneInputProps) {
  const countries = useCountries();
  const [state, setState] = useState<InputState>(() =>
    follow(
      { countryCode: KENYA.code, typed: '', seenValue: '', seenCountries: countries },
      value,
      countries,
    ),
  );
  let current = state;
  if (value !== state.seenValue || countries !== state.seenCountries) {
    current = follow(state, value, countries);
    setState(current);
  }
  const country = chosenCountry(current.countryCode, countries);

  const change = (countryCode: string, typed: string) => {
    const next = chosenCountry(countryCode, countries);
    const composed = composePhone(next.phoneCode, typed);
    setState({ countryCode: next.code, typed, seenValue: composed, seenCountries: countries });
    onChange(composed);
  };

  return (
    <div className="phone-input">
      <select
        className="tw-input"
        aria-label="Country code"
        value={country.code}
        disabled={disabled}
        onChange={(e) => change(e.target.value, current.typed)}
      >
        {countries.map((c) => (
          <option key={c.code} value={c.code}>
            {c.code} {c.phoneCode}
          </option>
        ))}
      </select>
      <input
        className="tw-input"
        id={id}
        name={name}
        type="tel"
        inputMode="tel"
        autoComplete="tel-national"
        aria-label={ariaLabel}
        placeholder={placeholder}
        autoFocus={autoFocus}
        disabled={disabled}
        value={current.typed}
        onChange={(e) => change(country.code, e.target.value.replace(/[^\d ]/g, ''))}
      />
      {onContactPicked && (
        <ContactButton
          onPick={(contact) => {
            onChange(contact.phone);
            onContactPicked(contact);
          }}
        />
      )}
    </div>
  );
}
