import { describe, expect, it } from 'vitest';
import { entryTypeLabel, signedEntryAmount, type WalletEntry } from './wallet-entries';

describe('the sign and text of a wallet movement', () => {
  it.each<[WalletEntry, string]>([
    [{ type: 'cashout', amount: 4000 }, '−KES 4,000'],
    [{ type: 'deal_sale', amount: '1200.5' }, '+KES 1,200.5'],
    // Every debit, not only cash-outs: fees and reversals take money out too.
    [{ type: 'service_fee', amount: 350 }, '−KES 350'],
    [{ type: 'deal_sale_reversal', amount: 1600 }, '−KES 1,600'],
    [{ type: 'payout', amount: 10 }, '−KES 10'],
    // The platform's direction decides over the type.
    [{ type: 'fee_refund', amount: 50, direction: 'credit' }, '+KES 50'],
    [{ type: 'adjustment', amount: 75, direction: 'debit' }, '−KES 75'],
    // A signed amount is shown without its own minus.
    [{ type: 'adjustment', amount: -75 }, '−KES 75'],
    // "fee" inside another word is no fee.
    [{ type: 'coffee_sale', amount: 90 }, '+KES 90'],
  ])('%o reads %s', (entry, text) => {
    expect(signedEntryAmount(entry)).toBe(text);
  });

  it.each([
    ['cashout', 'Cashout'],
    ['redemption_reimbursement', 'Redemption reimbursement'],
    ['deal_sale_reversal', 'Deal sale reversal'],
    ['', ''],
  ])('type %s reads %s', (type, label) => {
    expect(entryTypeLabel(type)).toBe(label);
  });
});
