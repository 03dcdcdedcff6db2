import { describe, expect, it } from 'vitest';
import {
  cancelSecondsLeft,
  orderBase,
  partnerOrderTotal,
  placeBlocked,
  restockOrderBody,
  restockPayment,
  windowLabel,
  type PaymentInputs,
} from './restock-rules';

const QUOTE = { total: 1000, deliveryFee: 200, transactionFeePercents: { mpesa: 1.5, card: 3 } };

const inputs = (over: Partial<PaymentInputs> = {}): PaymentInputs => ({
  total: 1000,
  quote: QUOTE,
  payMode: 'stk',
  walletOn: false,
  walletTyped: '',
  walletAvailable: 5000,
  creditAllowed: true,
  creditOn: false,
  creditTyped: '',
  canBorrow: 5000,
  ...over,
});

const body = (i: PaymentInputs, owner = true) =>
  restockOrderBody(restockPayment(i), {
    payMode: i.payMode,
    window: null,
    mpesaPhone: '',
    pin: '1234',
    owner,
  });

describe('restock payment arithmetic', () => {
  it.each([
    ['M-Pesa only', inputs(), { wallet: 0, credit: 0, fee: 15, grand: 1015, remainder: 1015 }],
    // The fee falls on the 600 paid by M-Pesa, not on the 400 from the wallet.
    [
      'wallet 400 + M-Pesa',
      inputs({ walletOn: true, walletTyped: '400' }),
      { wallet: 400, fee: 9, grand: 1009, remainder: 609 },
    ],
    [
      'card fee on the card part',
      inputs({ payMode: 'card', creditOn: true, creditTyped: '500' }),
      { credit: 500, fee: 15, grand: 1015, remainder: 515 },
    ],
    [
      'wallet covers all',
      inputs({ walletOn: true, walletTyped: '1000' }),
      { wallet: 1000, fee: 0, grand: 1000, remainder: 0 },
    ],
    [
      'typed amounts are capped by the wallet, the credit left and T − W',
      inputs({
        walletOn: true,
        walletTyped: '900',
        walletAvailable: 700,
        creditOn: true,
        creditTyped: '800',
      }),
      { wallet: 700, credit: 300, fee: 0, remainder: 0 },
    ],
    [
      'credit only for owners with credit',
      inputs({ creditAllowed: false, creditOn: true, creditTyped: '500' }),
      { credit: 0, fee: 15 },
    ],
    ['no quote: no fee', inputs({ quote: null }), { fee: 0, grand: 1000, remainder: 1000 }],
  ])('%s', (_name, i, expected) => {
    expect(restockPayment(i)).toMatchObject(expected);
  });

  it.each([
    ['M-Pesa only', inputs(), { payMode: 'stk' }],
    [
      'split with the wallet part',
      inputs({ walletOn: true, walletTyped: '400' }),
      { payMode: 'stk', payWith: 'split', walletAmount: 400, pin: '1234' },
    ],
    [
      'wallet covers all: no walletAmount',
      inputs({ walletOn: true, walletTyped: '1000' }),
      { payMode: 'stk', payWith: 'wallet', pin: '1234' },
    ],
    [
      'credit covers all',
      inputs({ creditOn: true, creditTyped: '1000' }),
      { payMode: 'stk', payWith: 'credit', pin: '1234' },
    ],
    [
      'wallet and credit together',
      inputs({ walletOn: true, walletTyped: '600', creditOn: true, creditTyped: '400' }),
      { payMode: 'stk', payWith: 'split', walletAmount: 600, creditAmount: 400, pin: '1234' },
    ],
  ])('order body: %s', (_name, i, expected) => {
    expect(body(i)).toEqual(expected);
  });

  it('sends no PIN for a sub-admin paying from the wallet', () => {
    expect(body(inputs({ walletOn: true, walletTyped: '1000' }), false)).toEqual({
      payMode: 'stk',
      payWith: 'wallet',
    });
  });

  it('blocks placing with a part switched on at 0, or an owner PIN too short', () => {
    const state = { sending: false, walletOn: false, creditOn: false, owner: true, pin: '' };
    const wallet = restockPayment(inputs({ walletOn: true, walletTyped: '400' }));
    expect(placeBlocked(restockPayment(inputs()), state)).toBe(false);
    expect(placeBlocked(wallet, { ...state, walletOn: true, pin: '123' })).toBe(true);
    expect(placeBlocked(wallet, { ...state, walletOn: true, pin: '1234' })).toBe(false);
    expect(placeBlocked(wallet, { ...state, walletOn: true, owner: false })).toBe(false);
    const empty = restockPayment(inputs({ walletOn: true, walletTyped: '' }));
    expect(placeBlocked(empty, { ...state, walletOn: true, pin: '1234' })).toBe(true);
  });

  it('takes a dispatch run’s discount off the delivery fee only', () => {
    const window = {
      slotId: 'r',
      date: '2026-03-04',
      startMinute: 360,
      endMinute: 480,
      discountPercent: 40,
    };
    expect(orderBase(QUOTE, 0, window)).toBe(920);
    expect(orderBase({ ...QUOTE, freeDelivery: { qualifies: true } }, 0, window)).toBe(1000);
    expect(orderBase(null, 750, window)).toBe(750);
    expect(windowLabel({ ...window, endMinute: 485 })).toMatch(/4.* 06:00–08:05$/);
  });
});

describe('partner orders', () => {
  it.each([
    // 1 minute 59.2 seconds old: under a second left counts as one.
    [119_200, 1],
    [60_000, 60],
    [120_500, 0],
  ])('an order %i ms old has %i s left to cancel', (age, left) => {
    const now = Date.parse('2026-03-02T08:00:00Z');
    expect(cancelSecondsLeft(new Date(now - age).toISOString(), now)).toBe(left);
  });

  it('totals items, delivery, handling and the transaction fee', () => {
    expect(
      partnerOrderTotal({
        items: [
          { qty: 2, price: '1750' },
          { qty: 1, price: 950 },
        ],
        deliveryFee: 250,
        handlingFee: 0,
        transactionFee: '56.25',
      }),
    ).toBe(4756.25);
  });
});
