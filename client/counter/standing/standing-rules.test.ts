import type { Campaign } from '../promotions-api';
import {
  campaignMatches,
  conditionalLine,
  expiryLine,
  licenceAction,
  tokenFromScan,
} from './standing-rules';

describe('licence expiry line', () => {
  it.each([
    [{ validTo: null, daysToExpiry: null }, 'No expiry date'],
    [{ validTo: '2027-01-31', daysToExpiry: null }, 'Valid to 2027-01-31'],
    [{ validTo: '2026-01-31', daysToExpiry: -1 }, 'Expired 1 day ago'],
    [{ validTo: '2026-01-31', daysToExpiry: -12 }, 'Expired 12 days ago'],
    [{ validTo: '2026-03-02', daysToExpiry: 0 }, 'Expires today'],
    [{ validTo: '2026-03-03', daysToExpiry: 1 }, '1 day left — renew now'],
    [{ validTo: '2026-04-01', daysToExpiry: 30 }, '30 days left — renew now'],
    [{ validTo: '2026-04-02T00:00:00Z', daysToExpiry: 31 }, 'Valid to 2026-04-02'],
  ])('%j → %s', (licence, line) => expect(expiryLine(licence)).toBe(line));
});

describe('conditional licence line', () => {
  it.each([
    ['if you keep gas cylinders', 'if you keep gas cylinders.'],
    ['does your shop store gas?', 'does your shop store gas?'],
    [null, 'ask us if you are not sure.'],
  ])('%s', (note, shown) =>
    expect(conditionalLine(note)).toBe(
      `Only if it applies to you — ${shown} Not needed to start selling.`,
    ),
  );
});

it.each([
  [null, 'Upload this licence'],
  [{ status: 'rejected' }, 'Send a corrected copy'],
  [{ status: 'expired' }, 'Upload the renewal'],
  [{ status: 'revoked' }, 'Upload the renewal'],
  [{ status: 'pending' }, 'Correct what I sent'],
  [{ status: 'verified' }, 'Upload a renewal'],
])('licence button for %j reads %s', (licence, text) => expect(licenceAction(licence)).toBe(text));

describe('token scan', () => {
  it.each([
    ['https://tawindo.co.ke/t/DHB1-OIL2-X7K9', 'DHB1-OIL2-X7K9'],
    ['DHB1-OIL2-X7K9', 'DHB1-OIL2-X7K9'],
    // A link that ends in "/" carries no code: nothing is sent.
    ['https://tawindo.co.ke/t/', null],
    ['   ', null],
  ])('%s → %s', (text, code) => expect(tokenFromScan(text)).toBe(code));
});

it('matches a campaign on its name with its maker, or a product name with its sku', () => {
  const campaign: Campaign = {
    id: 'c',
    name: 'Golden days',
    manufacturer: { name: 'Dhahabu Oils' },
    products: [{ id: 'p', name: 'Cooking Oil 1L', sku: 'DHB-1L' }],
  };
  expect(campaignMatches(campaign, 'dhahabu')).toBe(true);
  expect(campaignMatches(campaign, 'oil 1l dhb')).toBe(true);
  expect(campaignMatches(campaign, 'soap')).toBe(false);
});
