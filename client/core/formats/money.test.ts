import { formatMoney } from './money';

describe('formatMoney', () => {
  it.each([
    [1200, undefined, 'KES 1,200'],
    [1200.5, undefined, 'KES 1,200.5'],
    [99.999, undefined, 'KES 100'],
    [1234567.891, undefined, 'KES 1,234,567.89'],
    // Halves round away from zero, also where the binary value sits just below the half.
    [1.005, undefined, 'KES 1.01'],
    [-2.675, undefined, 'KES -2.68'],
    [-1500, undefined, 'KES -1,500'],
    // Rounds to nothing: no "-0".
    [-0.001, undefined, 'KES 0'],
    ['1500.50', undefined, 'KES 1,500.5'],
    [' 250 ', undefined, 'KES 250'],
    ['abc', undefined, 'KES 0'],
    ['1,200', undefined, 'KES 0'],
    [null, undefined, 'KES 0'],
    [undefined, undefined, 'KES 0'],
    [Number.POSITIVE_INFINITY, undefined, 'KES 0'],
    [10, 'USD', 'USD 10'],
  ])('%j in %s gives %s', (amount, code, expected) => {
    expect(formatMoney(amount, code)).toBe(expected);
  });
});
