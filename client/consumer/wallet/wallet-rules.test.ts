import { describe, expect, it } from 'vitest';
import {
  barPercent,
  cardExpiryText,
  cardTitle,
  frequencyText,
  sponsoredBenefit,
  tokenCodeFromScan,
  catalogButton,
  daysToGo,
  payHint,
  planStatusLabel,
  pointsTransactionLabel,
  quickAmount,
  transferReady,
} from './wallet-rules';

describe('instalment quick amounts', () => {
  it.each([
    // 300 left, minimum 100: 25 % would be 75, so the minimum fills in.
    [300, 100, 0.25, 100],
    [300, 100, 0.5, 150],
    [300, 100, 1, 300],
    // The minimum never asks for more than is left.
    [80, 100, 0.25, 80],
    [8000, 500, 0.25, 2000],
    [333, 0, 0.5, 167],
  ])('%d left, minimum %d, share %d → %d', (outstanding, minimum, share, amount) => {
    expect(quickAmount(outstanding, minimum, share)).toBe(amount);
  });

  it.each([
    [8000, 500, 500],
    [300, 100, 300],
    [300, 400, 400],
  ])('hint for %d left and minimum %d is %d', (outstanding, minimum, hint) => {
    expect(payHint(outstanding, minimum)).toBe(hint);
  });

  it.each([
    [0, 2],
    [1, 2],
    [33, 33],
    [140, 100],
    [Number.NaN, 2],
  ])('bar for %d %% is drawn at %d %%', (percent, drawn) => {
    expect(barPercent(percent)).toBe(drawn);
  });

  it('labels statuses and days', () => {
    expect(['active', 'completed', 'cancelled', 'defaulted'].map(planStatusLabel)).toEqual([
      'Paying',
      'Fully paid',
      'Cancelled',
      'Deadline missed',
    ]);
    expect([daysToGo(1), daysToGo(12), daysToGo(0)]).toEqual([
      '1 day to go',
      '12 days to go',
      '0 days to go',
    ]);
  });
});

describe('points', () => {
  it.each([
    ['share_out', 'Brian', 'Sent to Brian'],
    ['share_in', 'Brian', 'Received from Brian'],
    ['share_in', null, 'share in'],
    ['token_claim', null, 'token claim'],
  ])('%s with %s reads "%s"', (type, who, label) => {
    expect(pointsTransactionLabel(type, who)).toBe(label);
  });

  it.each([
    [{ pointsCost: 400, stock: 0 }, 5000, 'Out of stock'],
    [{ pointsCost: 400, stock: null }, 400, 'Redeem'],
    [{ pointsCost: 400, stock: 3 }, 399, 'Not enough'],
  ])('catalogue item %o with %d pts shows %s', (item, balance, button) => {
    expect(catalogButton(item, balance)).toBe(button);
  });

  it.each([
    [{ phone: '+25470000' }, 50, false],
    [{ phone: '+254700000' }, 50, true],
    [{ contactId: 'c1' }, 50, true],
    [{ contactId: 'c1' }, null, false],
  ])('transfer to %o of %s points ready: %s', (recipient, points, ready) => {
    expect(transferReady(recipient, points)).toBe(ready);
  });
});

describe('saved cards', () => {
  it.each([
    [3, 2027, 'Expires 03/27'],
    [11, 2030, 'Expires 11/30'],
    [null, 2030, ''],
  ])('month %s year %s → "%s"', (month, year, text) => {
    expect(cardExpiryText(month, year)).toBe(text);
  });
});

describe('loyalty texts', () => {
  it.each([
    ['https://tawindo.example/t/TW-7KQ2-M9XD', 'TW-7KQ2-M9XD'],
    ['  TW-7KQ2-M9XD  ', 'TW-7KQ2-M9XD'],
    // A link ending in "/" carries no code: nothing is claimed.
    ['https://tawindo.example/t/', null],
    ['   ', null],
  ])('the scanned text %j claims %j', (text, code) => {
    expect(tokenCodeFromScan(text)).toBe(code);
  });

  it.each([
    [
      { benefitPoints: 20, benefitProduct: 'Filter coffee', benefitProductQty: 1 },
      '20 pts + 1× Filter coffee',
    ],
    [{ benefitPoints: 100, benefitProduct: null }, '100 pts'],
    [{ benefitPoints: 0, benefitProduct: 'Tote', benefitProductQty: 2 }, '2× Tote'],
  ])('a sponsored reward gives %j → %s', (reward, text) => {
    expect(sponsoredBenefit(reward)).toBe(text);
  });

  it('writes frequencies with only the first underscore as a dash, and card titles', () => {
    expect(frequencyText('one_time')).toBe('one-time');
    expect(frequencyText('twice_a_week')).toBe('twice-a_week');
    expect(cardTitle(null, '4242')).toBe('Card •••• 4242');
    expect(cardTitle('Visa', '4242')).toBe('Visa •••• 4242');
  });
});
