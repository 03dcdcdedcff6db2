export interface Country {
  /** Two-letter country code. */
  code: string;
  name: string;
  /** The dial code with its plus sign, such as "+254". */
  phoneCode: string;
}

export const KENYA: Country = { code: 'KE', name: 'Kenya', phoneCode: '+254' };

/** A phone number in the international form the API takes: "+254712345678". */
export function normalisePhone(text: string): string {
  const cleaned = text.replace(/[\s\-().]/g, '');
  if (cleaned.startsWith('+')) return cleaned;
  if (cleaned.startsWith('0') && cleaned.length === 10) return `+254${cleaned.slice(1)}`;
  if (cleaned.startsWith('254')) return `+${cleaned}`;
  return cleaned;
}

const digitsOf = (text: string) => text.replace(/\D/g, '');

/** What a form shows when a phone number is not one the API can ring or text. */
export const PHONE_PROBLEM = 'Enter a valid phone number';

/** A phone number in international form: "+", a non-zero digit and 6 to 14 more (15 at most). */
export function isInternationalPhone(value: string): boolean {
  return /^\+[1-9]\d{6,14}$/.test(value);
}

/** An international phone number; a Kenyan one is "+254" and exactly nine digits. */
export function isPhoneNumber(value: string): boolean {
  if (value.startsWith(KENYA.phoneCode)) return /^\+254\d{9}$/.test(value);
  return isInternationalPhone(value);
}

/** The problem with a phone number a form is about to send, or null when it is fine. */
export function phoneProblem(value: string): string | null {
  return isPhoneNumber(normalisePhone(value)) ? null : PHONE_PROBLEM;
}

/** The value of the phone input from its dial code and typed number; empty when no number. */
export function composePhone(dialCode: string, typed: string): string {
  const dial = digitsOf(dialCode);
  let number = digitsOf(typed);
  // The dial code typed again in the number field.
  if (dial && number.length > dial.length && number.startsWith(dial))
    number = number.slice(dial.length);
  number = number.replace(/^0+/, '');
  return number ? `${dialCode}${number}` : '';
}

/** The first country (in list order) whose dial code begins `value`, and the rest of it. */
export function splitPhone(
  value: string,
  countries: readonly Country[],
): { country: Country; rest: string } | undefined {
  const country = countries.find((c) => c.phoneCode && value.startsWith(c.phoneCode));
  return country ? { country, rest: value.slice(country.phoneCode.length) } : undefined;
}
