import { describe, expect, it } from 'vitest';
import {
  benefitLine,
  canLookUp,
  discountPercent,
  frequencyLabel,
  payoutAllowed,
  pickupPinInput,
  settlementLabel,
} from './outlet-rules';

describe('the deal badge', () => {
  it.each([
    [800, 1000, 20],
    ['450', '600', 25],
    [333, 1000, 67],
    // No original price, or a free original: no number, no badge.
    [800, undefined, 0],
    [800, 0, 0],
    [800, 'abc', 0],
    // A deal dearer than the original shows no discount.
    [1200, 1000, -20],
  ])('%s against %s gives %i', (deal, original, percent) => {
    expect(discountPercent(deal, original)).toBe(percent);
  });
});

describe('the settlement account', () => {
  it.each([
    [{ method: 'mpesa_till', number: '123456' }, 'M-Pesa till 123456'],
    [{ method: 'paybill', number: '400222', ref: 'SCH-1' }, 'PayBill 400222 · acc SCH-1'],
    [{ method: 'paybill', number: '400222', ref: null }, 'PayBill 400222 · acc —'],
    [{ method: 'bank', number: '0123', ref: 'Equity' }, 'Equity account 0123'],
    [{ method: 'bank', number: '0123' }, 'Bank account 0123'],
  ])('%o reads %s', (settlement, label) => {
    expect(settlementLabel(settlement)).toBe(label);
  });
});

describe('reward texts', () => {
  it.each([
    ['one_time', 'One-time'],
    // Only the first underscore becomes a dash.
    ['twice_a_week', 'Twice-a_week'],
    ['weekly', 'Weekly'],
    [null, ''],
  ])('frequency %s reads %s', (frequency, label) => {
    expect(frequencyLabel(frequency)).toBe(label);
  });

  it.each([
    [20, 1, 'Filter coffee', '20 pts + 1× Filter coffee'],
    [100, 0, null, '100 pts'],
    [null, 2, 'Mug', '2× Mug'],
  ])('%s pts and %s× %s read %s', (points, qty, product, line) => {
    expect(benefitLine(points, qty, product)).toBe(line);
  });
});

describe('what the forms accept', () => {
  it.each([
    ['12a3', '123'],
    ['48215', '4821'],
    [' 4-8 ', '48'],
  ])('the pickup PIN field turns %s into %s', (typed, kept) => {
    expect(pickupPinInput(typed)).toBe(kept);
  });

  it.each([
    ['+254', false],
    ['+25470000', false],
    ['+254700000', true],
  ])('look-up of %s allowed: %s', (phone, allowed) => {
    expect(canLookUp(phone)).toBe(allowed);
  });

  it.each([
    ['5000', 5000, true],
    ['5000.01', 5000, false],
    ['0', 5000, false],
    ['-1', 5000, false],
    ['', 5000, false],
    ['abc', 5000, false],
    ['100', '250.5', true],
  ])('a payout of %s from %s allowed: %s', (amount, balance, allowed) => {
    expect(payoutAllowed(amount, balance)).toBe(allowed);
  });
});
