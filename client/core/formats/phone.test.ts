import { composePhone, normalisePhone, phoneProblem, splitPhone } from './phone';

describe('normalisePhone', () => {
  it.each([
    ['0712 345-678', '+254712345678'],
    ['254712345678', '+254712345678'],
    ['712345678', '712345678'],
    ['(+44) 20.7946.0000', '+442079460000'],
    ['+254 712 345 678', '+254712345678'],
    // Only a ten-character number with a leading zero is a Kenyan national number.
    ['07123456', '07123456'],
    ['', ''],
  ])('%s gives %s', (text, expected) => {
    expect(normalisePhone(text)).toBe(expected);
  });
});

describe('composePhone', () => {
  it.each([
    ['+254', '0712 345678', '+254712345678'],
    ['+254', '254712345678', '+254712345678'],
    ['+254', '712 345 678', '+254712345678'],
    ['+254', '0', ''],
    ['+254', '', ''],
    // Exactly the dial code is not "the dial code typed again": it is a number.
    ['+254', '254', '+254254'],
    ['+44', '44 20 7946 0000', '+442079460000'],
  ])('%s with %j gives %j', (dial, typed, expected) => {
    expect(composePhone(dial, typed)).toBe(expected);
  });

  it('splitPhone takes the first country in list order whose dial code begins the value', () => {
    const countries = [
      { code: 'US', name: 'United States', phoneCode: '+1' },
      { code: 'AI', name: 'Anguilla', phoneCode: '+1264' },
    ];
    expect(splitPhone('+12645551234', countries)).toEqual({
      country: countries[0],
      rest: '2645551234',
    });
    expect(splitPhone('+254712345678', countries)).toBeUndefined();
  });
});

describe('phoneProblem', () => {
  it.each([
    ['+254712345678', null],
    ['0712 345678', null],
    ['+442079460000', null],
    ['+1415555', null],
    // Kenya's dial code wants exactly nine more digits.
    ['+25471234567', 'Enter a valid phone number'],
    ['+2547123456789', 'Enter a valid phone number'],
    ['+141555', 'Enter a valid phone number'],
    ['+0712345678', 'Enter a valid phone number'],
    ['712345678', 'Enter a valid phone number'],
    ['', 'Enter a valid phone number'],
  ])('%j gives %j', (value, expected) => {
    expect(phoneProblem(value)).toBe(expected);
  });
});
