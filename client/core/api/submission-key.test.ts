import { expect, it } from 'vitest';
import { SubmissionKey } from './submission-key';

it('keeps the key for an unchanged retry and makes a new one for a change or after success', () => {
  let n = 0;
  const keys = new SubmissionKey(() => `k${++n}`);
  expect(keys.for({ amount: 500 })).toBe('k1');
  expect(keys.for({ amount: 500 })).toBe('k1');
  expect(keys.for({ amount: 600 })).toBe('k2');
  keys.done();
  // The same amount again after a success is another payout.
  expect(keys.for({ amount: 600 })).toBe('k3');
});
