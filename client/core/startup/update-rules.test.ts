import {
  SNOOZE_KEY,
  isRecheckDue,
  isUpdateAvailable,
  isUpdateRequired,
  readSnoozedVersion,
  snoozeVersion,
  type AppVersionCheck,
} from './update-rules';

const base: AppVersionCheck = {
  updateRequired: false,
  updateAvailable: false,
  latestVersion: '2.4.0',
  installedVersion: '2.3.0',
  storeUrl: 'https://store.example/tawindo',
};

describe('isUpdateRequired', () => {
  it.each([
    ['required with a store', { updateRequired: true }, false, true],
    ['the user chose to continue anyway', { updateRequired: true }, true, false],
    ['no store to update from', { updateRequired: true, storeUrl: '' }, false, false],
    ['only available', { updateAvailable: true }, false, false],
  ])('%s', (_, answer, continued, expected) => {
    expect(isUpdateRequired({ ...base, ...answer }, continued)).toBe(expected);
  });

  it('is false before any answer', () => {
    expect(isUpdateRequired(null, false)).toBe(false);
  });
});

describe('isUpdateAvailable', () => {
  it.each([
    ['available with a store', { updateAvailable: true }, null, true],
    ['this version was snoozed', { updateAvailable: true }, '2.4.0', false],
    [
      'a newer version than the snoozed one',
      { updateAvailable: true, latestVersion: '2.5.0' },
      '2.4.0',
      true,
    ],
    ['required wins over available', { updateAvailable: true, updateRequired: true }, null, false],
    ['no store to update from', { updateAvailable: true, storeUrl: '' }, null, false],
  ])('%s', (_, answer, snoozed, expected) => {
    expect(isUpdateAvailable({ ...base, ...answer }, snoozed)).toBe(expected);
  });
});

describe('snooze', () => {
  const now = Date.UTC(2025, 0, 10, 12);

  it('holds the snoozed version for 24 hours', () => {
    snoozeVersion('2.4.0', now);
    expect(readSnoozedVersion(now + 23 * 3600_000)).toBe('2.4.0');
    expect(readSnoozedVersion(now + 24 * 3600_000)).toBeNull();
  });

  it.each([['{broken'], ['{"version":"2.4.0"}'], ['"2.4.0"']])(
    'treats an unreadable record %s as no snooze',
    (text) => {
      localStorage.setItem(SNOOZE_KEY, text);
      expect(readSnoozedVersion(now)).toBeNull();
    },
  );
});

describe('isRecheckDue', () => {
  it('re-checks after an hour, and at once when no check has succeeded yet', () => {
    const last = 1_000_000;
    expect(isRecheckDue(last, last + 59 * 60_000)).toBe(false);
    expect(isRecheckDue(last, last + 60 * 60_000)).toBe(true);
    expect(isRecheckDue(null, last)).toBe(true);
  });
});
