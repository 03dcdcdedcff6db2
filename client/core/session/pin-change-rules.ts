import type { Profile } from './session-types';

// What the forced PIN change asks of an imported or support-reset account.

/** The account has no real name yet: blank, or just its phone number. */
export function needsName(profile: Profile): boolean {
  const name = profile.fullName?.trim() ?? '';
  return name === '' || profile.fullName === profile.phone;
}

/** Support reset the PIN; otherwise the account was imported from another provider. */
export const resetBySupport = (profile: Profile): boolean => !profile.importedFrom;

export const providerName = (profile: Profile): string =>
  profile.importedFrom || 'your previous provider';

export interface PinChangeForm {
  name: string;
  temporaryPin: string;
  newPin: string;
  confirmation: string;
}

export const pinsMismatch = (form: PinChangeForm): boolean =>
  form.newPin !== '' && form.confirmation !== '' && form.newPin !== form.confirmation;

export const sameAsTemporary = (form: PinChangeForm): boolean =>
  form.newPin !== '' && form.newPin === form.temporaryPin;

export function canSetPin(form: PinChangeForm, nameNeeded: boolean): boolean {
  return (
    form.temporaryPin.length >= 4 &&
    /^\d{4,6}$/.test(form.newPin) &&
    form.confirmation === form.newPin &&
    !sameAsTemporary(form) &&
    (!nameNeeded || form.name.trim().length >= 2)
  );
}
