// The card form's rules: brand from the leading digits, the Luhn check and the expiry.

export interface CardDetails {
  pan: string;
  cvc: string;
  expiryMonth: number;
  expiryYear: number;
  holderName?: string;
}

const BRANDS: ReadonlyArray<{ brand: string; prefixes: readonly string[] }> = [
  { brand: 'Verve', prefixes: ['5060', '5061', '5078', '5079', '6500'] },
  { brand: 'Visa', prefixes: ['4'] },
  {
    brand: 'Mastercard',
    prefixes: ['51', '52', '53', '54', '55', '22', '23', '24', '25', '26', '27'],
  },
  { brand: 'Amex', prefixes: ['34', '37'] },
];

/** The brand the leading digits name, or '' while they name none. */
export function cardBrand(digits: string): string {
  // Verve's four-digit prefixes come first: "5061" must not read as a Mastercard "50".
  return BRANDS.find((b) => b.prefixes.some((p) => digits.startsWith(p)))?.brand ?? '';
}

export function cardDigits(text: string): string {
  return text.replace(/\D/g, '').slice(0, 19);
}

/** "4111111111111111" → "4111 1111 1111 1111". */
export function groupCardNumber(digits: string): string {
  return digits.replace(/(\d{4})(?=\d)/g, '$1 ');
}

export function luhnValid(digits: string): boolean {
  if (!/^\d{12,19}$/.test(digits)) return false;
  let sum = 0;
  for (let i = 0; i < digits.length; i += 1) {
    let digit = Number(digits[digits.length - 1 - i]);
    if (i % 2 === 1) {
      digit *= 2;
      if (digit > 9) digit -= 9;
    }
    sum += digit;
  }
  return sum % 10 === 0;
}

/** What the expiry field keeps of a keystroke: digits and "/", a "/" after the month. */
export function typeExpiry(text: string): string {
  let kept = text.replace(/[^\d/]/g, '');
  if (!kept.includes('/') && kept.length >= 3) kept = `${kept.slice(0, 2)}/${kept.slice(2)}`;
  return kept.slice(0, 7);
}

/** The month and four-digit year of a valid, not past expiry; undefined otherwise. */
export function parseExpiry(
  text: string,
  today: Date = new Date(),
): { month: number; year: number } | undefined {
  const match = /^(\d{2})\/(\d{2}|\d{4})$/.exec(text);
  if (!match) return undefined;
  const month = Number(match[1]);
  const year = match[2].length === 2 ? 2000 + Number(match[2]) : Number(match[2]);
  if (month < 1 || month > 12) return undefined;
  if (year * 12 + month < today.getFullYear() * 12 + today.getMonth() + 1) return undefined;
  return { month, year };
}

export function cvcValid(cvc: string): boolean {
  return /^\d{3,4}$/.test(cvc);
}

/** The complete card the form reports, or undefined while anything is missing or wrong. */
export function cardDetailsFrom(
  fields: { number: string; expiry: string; cvc: string; name: string },
  today: Date = new Date(),
): CardDetails | undefined {
  const expiry = parseExpiry(fields.expiry, today);
  if (!luhnValid(fields.number) || !expiry || !cvcValid(fields.cvc)) return undefined;
  const holderName = fields.name.trim();
  return {
    pan: fields.number,
    cvc: fields.cvc,
    expiryMonth: expiry.month,
    expiryYear: expiry.year,
    ...(holderName ? { holderName } : {}),
  };
}
