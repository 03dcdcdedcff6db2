import {
  buildDeviceIdentity,
  DEVICE_ID_KEY,
  deviceId,
  deviceLabel,
  forgetDeviceIdForTesting,
} from './device-identity';

const WINDOWS_UA = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/124.0';
const MAC_UA = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_4) AppleWebKit/605.1.15';
const LINUX_UA = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36';

describe('deviceLabel', () => {
  it.each([
    [WINDOWS_UA, true, 'Windows PC (app)'],
    [WINDOWS_UA, false, 'Windows PC'],
    [MAC_UA, true, 'Mac (app)'],
    [LINUX_UA, true, 'Linux computer (app)'],
    // Android user agents also name Linux; the checks run in a fixed order.
    ['Mozilla/5.0 (Linux; Android 14)', false, 'Linux computer'],
    ['SomeBot/1.0', true, 'This device'],
  ])('%s in host=%s gives %s', (userAgent, inHost, label) => {
    expect(deviceLabel(userAgent, inHost)).toBe(label);
  });
});

describe('deviceId', () => {
  beforeEach(() => forgetDeviceIdForTesting());
  afterEach(() => vi.restoreAllMocks());

  it('makes a 32-hex id once, stores it bare and keeps using it', () => {
    const id = deviceId();
    expect(id).toMatch(/^[0-9a-f]{32}$/);
    expect(localStorage.getItem(DEVICE_ID_KEY)).toBe(id);
    forgetDeviceIdForTesting();
    expect(deviceId()).toBe(id);
  });

  const ID = '0123456789abcdef0123456789abcdef';
  it.each([
    ['a bare id', ID, 'kept', ID],
    ['an id in quotes from an earlier version', `"${ID}"`, 'kept', ID],
    ['junk', '{not json', 'replaced', undefined],
    ['an id in capitals', ID.toUpperCase(), 'replaced', undefined],
    ['a quoted id of the wrong length', `"${ID}0"`, 'replaced', undefined],
  ])('%s is %s and stored bare', (_case, stored, outcome, expected) => {
    localStorage.setItem(DEVICE_ID_KEY, stored);
    const id = deviceId();
    if (outcome === 'kept') expect(id).toBe(expected);
    else expect(id).not.toBe(ID);
    expect(id).toMatch(/^[0-9a-f]{32}$/);
    expect(localStorage.getItem(DEVICE_ID_KEY)).toBe(id);
  });

  it('keeps an id for the run when the store refuses access', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('denied');
    });
    const id = deviceId();
    expect(id).toMatch(/^[0-9a-f]{32}$/);
    expect(deviceId()).toBe(id);
  });

  it('builds the identity with platform "desktop" and leaves out an empty version', () => {
    expect(buildDeviceIdentity('')).not.toHaveProperty('appVersion');
    expect(buildDeviceIdentity('3.2.7')).toMatchObject({
      platform: 'desktop',
      appVersion: '3.2.7',
      deviceId: deviceId(),
    });
  });
});
