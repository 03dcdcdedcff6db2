import { describe, expect, it } from 'vitest';
import { canRecordPayment, debtLine, periodsOf } from './report-rules';

describe('report periods', () => {
  const now = new Date(2026, 2, 12, 10, 0);
  it.each([
    ['earlier today', new Date(2026, 2, 12, 8, 30), ['today', 'week', 'month']],
    // Yesterday 23:59 is this week, not today.
    ['23:59 yesterday', new Date(2026, 2, 11, 23, 59), ['week', 'month']],
    // Eight days back: this month, not this week.
    ['eight days ago', new Date(2026, 2, 4, 10, 0), ['month']],
    ['31 days ago', new Date(2026, 1, 9, 10, 0), []],
  ])('a sale %s counts in %j', (_name, at, periods) => {
    expect(periodsOf(at, now)).toEqual(periods);
  });
});

describe('debts', () => {
  it('shows what is owed and what was paid of the principal', () => {
    expect(debtLine({ id: 'd', principal: 1000, balance: 600 })).toBe(
      'Owes KES 600 · paid KES 400 of KES 1,000',
    );
    expect(debtLine({ id: 'd', principal: '450', balance: '450' })).toBe('Owes KES 450');
  });

  it.each([
    ['600', true],
    ['600.01', false],
    ['0', false],
    ['', false],
    ['abc', false],
  ])('a payment of %j against 600 may be recorded: %s', (amount, allowed) => {
    expect(canRecordPayment(amount, 600)).toBe(allowed);
  });
});
