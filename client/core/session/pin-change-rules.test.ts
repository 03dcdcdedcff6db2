import { canSetPin, needsName, providerName, resetBySupport } from './pin-change-rules';
import type { Profile } from './session-types';

const profile = (extra: Partial<Profile>): Profile => ({ id: 'u1', ...extra });

describe('who the PIN change is for', () => {
  it.each([
    [{ fullName: 'Irene', phone: '+254700000009' }, false],
    [{ fullName: '  ', phone: '+254700000009' }, true],
    [{ fullName: null, phone: '+254700000009' }, true],
    // Imports without a name carry the phone number in its place.
    [{ fullName: '+254700000009', phone: '+254700000009' }, true],
  ])('%j needs a name: %s', (member, expected) => {
    expect(needsName(profile(member))).toBe(expected);
  });

  it('tells support resets from imports and names the provider', () => {
    expect(resetBySupport(profile({}))).toBe(true);
    expect(resetBySupport(profile({ importedFrom: 'Duka Pay' }))).toBe(false);
    expect(providerName(profile({ importedFrom: 'Duka Pay' }))).toBe('Duka Pay');
    expect(providerName(profile({ importedFrom: '' }))).toBe('your previous provider');
  });
});

describe('canSetPin', () => {
  const ok = { name: '', temporaryPin: '4821', newPin: '1357', confirmation: '1357' };

  it.each([
    ['a complete form', ok, false, true],
    ['a short temporary PIN', { ...ok, temporaryPin: '482' }, false, false],
    ['a letter in the new PIN', { ...ok, newPin: '135a', confirmation: '135a' }, false, false],
    ['seven digits', { ...ok, newPin: '1357913', confirmation: '1357913' }, false, false],
    ['a different confirmation', { ...ok, confirmation: '1358' }, false, false],
    ['the temporary PIN again', { ...ok, newPin: '4821', confirmation: '4821' }, false, false],
    ['a one-letter name when one is needed', { ...ok, name: ' I ' }, true, false],
    ['a two-letter name when one is needed', { ...ok, name: ' Ir ' }, true, true],
  ])('%s: %s', (_case, form, nameNeeded, expected) => {
    expect(canSetPin(form, nameNeeded)).toBe(expected);
  });
});
