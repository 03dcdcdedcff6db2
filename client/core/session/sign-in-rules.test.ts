import {
  canFinishRegistration,
  canSendRegistrationCode,
  canSignIn,
  pinsDiffer,
  referralInput,
  registrationBody,
} from './sign-in-rules';

describe('registrationBody', () => {
  const base = { phone: '+254712345678', fullName: 'Amina Wanjiru' };

  it.each([
    ['', undefined],
    // Only blanks: no code at all rather than an empty one.
    ['   ', undefined],
    [' abc123 ', 'ABC123'],
    ['Friend1', 'FRIEND1'],
  ])('referral %j sends %j', (referralCode, expected) => {
    const body = registrationBody({ ...base, referralCode });
    expect(body).toEqual({
      ...base,
      acceptTerms: true,
      ...(expected === undefined ? {} : { referralCode: expected }),
    });
  });

  it('turns typed referral letters to capitals and stops at 8 characters', () => {
    expect(referralInput('abcdefghij')).toBe('ABCDEFGH');
  });
});

describe('button rules', () => {
  it.each([
    ['123', false],
    ['1234', true],
  ])('sign in with PIN %s: %s', (pin, enabled) => {
    expect(canSignIn(pin)).toBe(enabled);
  });

  it.each([
    [{ fullName: 'Amina', phone: '+254712345678', acceptedTerms: true }, true],
    [{ fullName: '  ', phone: '+254712345678', acceptedTerms: true }, false],
    [{ fullName: 'Amina', phone: '+25471234', acceptedTerms: true }, false],
    [{ fullName: 'Amina', phone: '+254712345678', acceptedTerms: false }, false],
  ])('send registration code for %j: %s', (form, enabled) => {
    expect(canSendRegistrationCode(form)).toBe(enabled);
  });

  it.each([
    ['1357', '', false, false],
    ['1357', '13', false, true],
    ['1357', '1357', true, false],
    ['135', '135', false, false],
  ])('registration PIN %s / %s: finish %s, mismatch shown %s', (pin, again, finish, differ) => {
    expect(canFinishRegistration(pin, again)).toBe(finish);
    expect(pinsDiffer(pin, again)).toBe(differ);
  });
});
