import { formatDate } from '../formats/date-time';
import {
  avatarCrop,
  biometricName,
  canSaveUsername,
  lastActiveAge,
  nameMissing,
  pictureProblem,
  promptStep,
  tidyName,
  usernameInput,
  utcDay,
} from './settings-rules';

const MB = 1024 * 1024;

describe('names', () => {
  it.each([
    ['Amina Wanjiru', '+254700000001', false],
    ['+254700000001', '+254700000001', true],
    // compared after trimming both
    [' +254700000001 ', '+254700000001', true],
    ['A', '+254700000001', true],
    ['  ', '+254700000001', true],
    ['Al', '+254700000001', false],
  ])('%j with phone %s: name missing is %s', (fullName, phone, missing) => {
    expect(nameMissing({ fullName, phone })).toBe(missing);
  });

  it('saves a name trimmed with single blanks', () => {
    expect(tidyName('  Jane \t  Wanjiru\n ')).toBe('Jane Wanjiru');
  });
});

describe('usernames', () => {
  it.each([
    ['Jane_Doe 99', 'janedoe99'],
    ['ÉLAN-42', 'lan42'],
    ['a'.repeat(35), 'a'.repeat(30)],
  ])('typing %j keeps %j', (typed, kept) => {
    expect(usernameInput(typed)).toBe(kept);
  });

  it.each([
    ['ab', null, false],
    ['abc', null, true],
    ['abc', 'abc', false],
    ['abcd', 'abc', true],
  ])('%j over the current %j can be saved: %s', (text, current, can) => {
    expect(canSaveUsername(text, current)).toBe(can);
  });
});

describe('pictures', () => {
  it.each([
    [{ type: 'application/pdf', size: 1000 }, 'Pick a photo — PNG, JPEG or WebP.'],
    [{ type: '', size: 1000 }, 'Pick a photo — PNG, JPEG or WebP.'],
    [{ type: 'image/jpeg', size: 13 * MB }, 'That picture is 13.0 MB. Pick one under 12 MB.'],
    [{ type: 'image/png', size: 12.46 * MB }, 'That picture is 12.5 MB. Pick one under 12 MB.'],
    [{ type: 'image/webp', size: 12 * MB }, null],
  ])('%j → %j', (file, problem) => {
    expect(pictureProblem(file)).toBe(problem);
  });

  it.each([
    [4000, 3000, { sx: 500, sy: 0, side: 3000, out: 512 }],
    [3000, 4000, { sx: 0, sy: 500, side: 3000, out: 512 }],
    // smaller than 512: the square keeps its size
    [300, 401, { sx: 0, sy: 50, side: 300, out: 300 }],
  ])('a %i × %i picture is cut to %j', (width, height, crop) => {
    expect(avatarCrop(width, height)).toEqual(crop);
  });
});

describe('last-active ages', () => {
  const now = Date.parse('2026-03-10T12:00:00Z');
  const ago = (minutes: number) => new Date(now - minutes * 60_000).toISOString();

  it.each([
    [1.4, 'just now'],
    [5, '5 minutes ago'],
    [59, '59 minutes ago'],
    [60, '1 hour ago'],
    [90, '2 hours ago'],
    [30 * 60, 'yesterday'],
    [36 * 60, '2 days ago'],
    [29 * 24 * 60, '29 days ago'],
  ])('%s minutes ago reads %j', (minutes, text) => {
    expect(lastActiveAge(ago(minutes), now)).toBe(text);
  });

  it('gives the date after a month, and nothing for no date', () => {
    expect(lastActiveAge(ago(40 * 24 * 60), now)).toBe(formatDate(ago(40 * 24 * 60)));
    expect(lastActiveAge('not a date', now)).toBe('');
  });
});

it.each([
  ['Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/120.0', 'device unlock'],
  ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X)', 'Face ID or Touch ID'],
  ['Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', 'Face ID or Touch ID'],
  ['Mozilla/5.0 (Linux; Android 14; Pixel 8)', 'fingerprint or face unlock'],
])('the biometric unlock of %s is %j', (agent, name) => {
  expect(biometricName(agent)).toBe(name);
});

describe('the "Finish your account" prompt', () => {
  const named = { fullName: 'Cynthia Mwangi', phone: '+254700000003' };
  const unnamed = { fullName: '+254700000003', phone: '+254700000003' };

  it.each([
    [
      'a customer without a name',
      unnamed,
      'consumer',
      undefined,
      { step: 'name', index: 1, count: 2 },
    ],
    [
      'a retailer without a name',
      unnamed,
      'kiosk_owner',
      undefined,
      { step: 'name', index: 1, count: 1 },
    ],
    [
      'a customer without an address',
      named,
      'consumer',
      false,
      { step: 'address', index: 2, count: 2 },
    ],
    // the address list has not answered yet
    ['a customer whose addresses are unknown', named, 'consumer', undefined, null],
    ['a customer with an address', named, 'consumer', true, null],
    ['a named retailer', named, 'kiosk_owner', false, null],
  ] as const)('%s', (_, profile, role, hasAddress, expected) => {
    expect(promptStep(profile, role, hasAddress)).toEqual(expected);
  });

  it('snoozes by the UTC date', () => {
    // 01:30 in Nairobi is still the previous day in UTC.
    expect(utcDay(Date.parse('2026-03-10T22:30:00Z'))).toBe('2026-03-10');
    expect(utcDay(Date.parse('2026-03-11T01:30:00+03:00'))).toBe('2026-03-10');
  });
});
