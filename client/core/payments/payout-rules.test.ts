import { describe, expect, it } from 'vitest';
import {
  cashOutReady,
  payoutOutcome,
  payoutStatusText,
  signedWalletAmount,
  walletTypeLabel,
} from './payout-rules';

describe('payout outcome', () => {
  it.each([
    [{ status: 'processing', externalRef: 'MPX1' }, 'sent'],
    [{ status: 'paid' }, 'sent'],
    [{ status: 'completed' }, 'sent'],
    [{ status: 'requested', externalRef: null }, 'awaiting'],
    // Sent to the payment service, not yet confirmed by it.
    [{ status: 'requested', externalRef: 'MPX2' }, 'unconfirmed'],
    [{ status: 'failed', externalRef: 'MPX3' }, 'failed'],
    // A refusal is never "sent".
    [{ status: 'rejected' }, 'failed'],
    // An unknown status is not taken for money sent.
    [{ status: 'on_hold' }, 'unconfirmed'],
    [{}, 'unconfirmed'],
  ])('%o reads as %s', (answer, outcome) => {
    expect(payoutOutcome(answer)).toBe(outcome);
  });

  it.each([
    ['rejected', 'Rejected', true],
    ['failed', 'Failed', true],
    ['completed', 'Completed', false],
    ['requested', 'Requested', false],
  ])('history status %s shows "%s" (failed: %s)', (status, text, failed) => {
    expect(payoutStatusText(status)).toEqual({ text, failed });
  });
});

describe('wallet rows', () => {
  it.each([
    ['hq_handling_fee', 'Partner handling fee'],
    ['agent_promotion', 'Agent promotion commission'],
    ['cashout', 'Cash-out'],
    ['mystery_bonus_credit', 'mystery bonus credit'],
    // Inherited object members are not labels.
    ['constructor', 'constructor'],
  ])('%s is labelled "%s"', (type, label) => {
    expect(walletTypeLabel(type)).toBe(label);
  });

  it('signs amounts by direction', () => {
    expect(signedWalletAmount(-300)).toBe('−KES 300');
    expect(signedWalletAmount('1200')).toBe('+KES 1,200');
  });
});

describe('cash-out form', () => {
  const ok = { amount: 500, available: 500, phone: '+254700000004', pin: '1234' };
  it.each([
    [ok, true],
    [{ ...ok, amount: 0 }, false],
    [{ ...ok, amount: 500.5 }, false],
    [{ ...ok, amount: Number.NaN }, false],
    [{ ...ok, phone: '+25470000' }, false],
    [{ ...ok, pin: '123' }, false],
  ])('%o → %s', (form, ready) => {
    expect(cashOutReady(form)).toBe(ready);
  });
});
