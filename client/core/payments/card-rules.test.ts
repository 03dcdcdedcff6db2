import {
  cardBrand,
  cardDetailsFrom,
  cardDigits,
  groupCardNumber,
  luhnValid,
  parseExpiry,
  typeExpiry,
} from './card-rules';

const TODAY = new Date(2026, 11, 15); // December 2026

describe('card number', () => {
  it.each([
    ['4111111111111111', 'Visa', true],
    ['4111111111111112', 'Visa', false],
    ['5500000000000004', 'Mastercard', true],
    ['2221000000000009', 'Mastercard', true],
    ['378282246310005', 'Amex', true],
    ['5061000000000000', 'Verve', false],
    ['6500000000000002', 'Verve', true],
    // 12 digits that pass the check are a card number
    ['000000000018', '', true],
    ['50', '', false],
  ])('%s is %s, valid %s', (digits, brand, valid) => {
    expect(cardBrand(digits)).toBe(brand);
    expect(luhnValid(digits)).toBe(valid);
  });

  it('keeps at most 19 digits and groups them by four', () => {
    expect(cardDigits('4111 1111-1111 1111 2222 9')).toBe('4111111111111111222');
    expect(groupCardNumber(cardDigits('41111111111111112222999'))).toBe('4111 1111 1111 1111 222');
  });
});

describe('expiry', () => {
  it.each([
    ['1226', '12/26'],
    ['12/2026', '12/2026'],
    ['1a2', '12'],
    ['12/20261', '12/2026'],
  ])('typing %s shows %s', (typed, shown) => {
    expect(typeExpiry(typed)).toBe(shown);
  });

  it.each([
    ['12/26', { month: 12, year: 2026 }], // the current month is still good
    ['01/2027', { month: 1, year: 2027 }],
    ['11/26', undefined], // last month
    ['13/30', undefined],
    ['00/30', undefined],
    ['1/30', undefined],
  ])('%s reads as %j', (text, expected) => {
    expect(parseExpiry(text, TODAY)).toEqual(expected);
  });
});

it('reports a card only when number, expiry and CVC are all right; a blank name is left out', () => {
  const good = { number: '4111111111111111', expiry: '01/27', cvc: '123', name: '  ' };
  expect(cardDetailsFrom(good, TODAY)).toEqual({
    pan: '4111111111111111',
    cvc: '123',
    expiryMonth: 1,
    expiryYear: 2027,
  });
  expect(cardDetailsFrom({ ...good, name: ' Amina W ' }, TODAY)?.holderName).toBe('Amina W');
  expect(cardDetailsFrom({ ...good, cvc: '12' }, TODAY)).toBeUndefined();
  expect(cardDetailsFrom({ ...good, expiry: '11/26' }, TODAY)).toBeUndefined();
  expect(cardDetailsFrom({ ...good, number: '4111111111111112' }, TODAY)).toBeUndefined();
});
