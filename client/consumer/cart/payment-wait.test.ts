import { roundOutcome } from './payment-wait';

describe('a payment-status round', () => {
  it.each([
    ['every order paid', [{ status: 'paid' }, { status: 'paid' }], 'paid', []],
    // One paid and one failed: the round fails with the failed order's retry id.
    [
      'one paid, one failed',
      [{ status: 'paid' }, { status: 'failed', retryPaymentId: 'p2' }],
      'failed',
      ['p2'],
    ],
    // A request that failed counts as not paid for that round, so polling goes on.
    ['one paid, one unread', [{ status: 'paid' }, null], 'waiting', []],
    ['still pending', [{ status: 'pending' }], 'waiting', []],
    ['failed without a retry id', [{ status: 'failed' }], 'failed', []],
  ])('%s', (_, answers, phase, retryIds) => {
    expect(roundOutcome(answers)).toEqual({ phase, retryIds });
  });
});
