import { describe, expect, it } from 'vitest';
import { isWebAddress } from './open-outside';

describe('addresses opened outside', () => {
  it.each([
    ['https://cdn.example/rx.jpg', true],
    ['http://ebay.com/itm/1', true],
    // A space anywhere keeps a pasted address from being taken.
    ['https://www.amazon.com/dp/B0X 2', false],
    ['www.amazon.com/dp/B0X', false],
    ['ftp://example.com/a', false],
    ['javascript:alert(1)', false],
    ['file:///etc/passwd', false],
    ['not a url', false],
    ['', false],
    [null, false],
  ])('%j → %s', (url, allowed) => {
    expect(isWebAddress(url)).toBe(allowed);
  });
});
