// When the sign-in view's buttons may act, and what registration sends.

export const PIN_MAX_LENGTH = 6;
const MIN_PIN = 4;
const MIN_CODE = 4;
const MIN_PHONE = 10;
export const REFERRAL_MAX_LENGTH = 8;

export const canSignIn = (pin: string): boolean => pin.length >= MIN_PIN;

export function canSendRegistrationCode(form: {
  fullName: string;
  phone: string;
  acceptedTerms: boolean;
}): boolean {
  return form.fullName.trim() !== '' && form.phone.length >= MIN_PHONE && form.acceptedTerms;
}

export const canSendResetCode = (phone: string): boolean => phone.length >= MIN_PHONE;

export const canVerifyCode = (code: string): boolean => code.length >= MIN_CODE;

/** The confirmation is typed and differs: the view says so and holds the button. */
export const pinsDiffer = (pin: string, confirmation: string): boolean =>
  confirmation !== '' && confirmation !== pin;

export const canFinishRegistration = (pin: string, confirmation: string): boolean =>
  pin.length >= MIN_PIN && pin === confirmation;

export const canSaveNewPin = (pin: string): boolean => pin.length >= MIN_PIN;

/** Referral codes are typed in capitals, as shared links carry them. */
export const referralInput = (typed: string): string =>
  typed.toUpperCase().slice(0, REFERRAL_MAX_LENGTH);

export interface RegistrationBody {
  phone: string;
  fullName: string;
  acceptTerms: true;
  referralCode?: string;
}

export function registrationBody(form: {
  phone: string;
  fullName: string;
  referralCode: string;
}): RegistrationBody {
  const body: RegistrationBody = {
    phone: form.phone,
    fullName: form.fullName.trim(),
    acceptTerms: true,
  };
  const referral = form.referralCode.trim().toUpperCase();
  if (referral !== '') body.referralCode = referral;
  return body;
}
