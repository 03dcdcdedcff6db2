import { removeScannedText, WedgeScanner } from './wedge-scanner';

/** Feeds keys at given times (ms) through a scanner on a fake clock. */
function harness() {
  vi.useFakeTimers();
  let clock = 0;
  const scans: string[] = [];
  const scanner = new WedgeScanner({ onScan: (code) => scans.push(code), now: () => clock });
  const press = (key: string, afterMs: number, mods: { ctrlKey?: boolean } = {}) => {
    vi.advanceTimersByTime(afterMs);
    clock += afterMs;
    return scanner.handleKey({ key, ...mods });
  };
  const type = (text: string, gapMs: number) => Array.from(text).forEach((k) => press(k, gapMs));
  return { scans, press, type, scanner };
}

afterEach(() => vi.useRealTimers());

describe('wedge scanner', () => {
  it('recognises a fast 13-digit scan with Enter and swallows the Enter', () => {
    const { scans, press, type } = harness();
    type('5901234123457', 8);
    expect(press('Enter', 20)).toBe(true);
    expect(scans).toEqual(['5901234123457']);
    // The idle timer was cleared with the buffer: no second recognition.
    vi.advanceTimersByTime(500);
    expect(scans).toEqual(['5901234123457']);
  });

  it.each([
    ['Tab after a pause of 120 ms', 'ABC-123', 'Tab', 120, true],
    ['Enter after a pause of 121 ms', 'ABC-123', 'Enter', 121, false],
    ['fewer than 4 characters', 'A12', 'Enter', 10, false],
  ])('terminator: %s', (_, code, key, pause, recognised) => {
    const { scans, press, type } = harness();
    type(code, 5);
    expect(press(key, pause)).toBe(recognised);
    expect(scans).toEqual(recognised ? [code] : []);
  });

  it('recognises 8 digits without a terminator after 90 ms of quiet, and eats a late Enter', () => {
    const { scans, press, type } = harness();
    type('96385074', 10);
    vi.advanceTimersByTime(89);
    expect(scans).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(scans).toEqual(['96385074']);
    // The terminator that follows the quiet time belongs to the same scan.
    expect(press('Enter', 25)).toBe(true);
    expect(scans).toEqual(['96385074']);
  });

  it.each([
    ['seven digits', '9638507', 10],
    ['letters without a terminator', 'ABCD1234', 10],
  ])('does not recognise %s without a terminator', (_, code, gap) => {
    const { scans, type } = harness();
    type(code, gap);
    vi.advanceTimersByTime(1000);
    expect(scans).toEqual([]);
  });

  it('does not take a slow typist for a scanner, Enter passing through', () => {
    const { scans, press, type } = harness();
    type('5901234123457', 150);
    vi.advanceTimersByTime(1000);
    expect(press('Enter', 30)).toBe(false);
    expect(scans).toEqual([]);
  });

  it('starts the buffer again after a gap over 40 ms, keeping only the fast burst', () => {
    const { scans, press, type } = harness();
    type('77', 10);
    press('x', 41);
    type('12345678', 10);
    expect(press('Enter', 10)).toBe(true);
    expect(scans).toEqual(['x12345678']);
  });

  it('measures gaps between arrivals, so a code whose first key keeps the page busy stays whole', () => {
    const scans: string[] = [];
    const scanner = new WedgeScanner({ onScan: (code) => scans.push(code) });
    // Keys 8 ms apart, all but the first handled 150 ms late, behind a first key that kept the
    // page busy (a sheet closing).
    let handled = 1000;
    const handledAt = vi.spyOn(performance, 'now').mockImplementation(() => handled);
    Array.from('6160000010028').forEach((key, i) => {
      scanner.handleKey({ key, timeStamp: 1000 + i * 8 });
      handled = 1150 + i;
    });
    handledAt.mockRestore();
    expect(scanner.handleKey({ key: 'Enter', timeStamp: 1000 + 13 * 8 })).toBe(true);
    expect(scans).toEqual(['6160000010028']);
  });

  it('ignores keys with Ctrl held, and a key in the quiet time stops the idle scan', () => {
    const { scans, press, type } = harness();
    type('12345678', 10);
    press('v', 5, { ctrlKey: true });
    vi.advanceTimersByTime(100);
    expect(scans).toEqual(['12345678']);

    type('87654321', 10);
    press('Shift', 50);
    vi.advanceTimersByTime(100);
    expect(scans).toEqual(['12345678']);
  });
});

describe('removeScannedText', () => {
  it('takes the code off the end of the focused field through its input event', () => {
    const input = document.createElement('input');
    document.body.append(input);
    input.value = 'sug5901234123457';
    const seen: string[] = [];
    input.addEventListener('input', () => seen.push(input.value));
    removeScannedText('5901234123457', input);
    expect(input.value).toBe('sug');
    expect(seen).toEqual(['sug']);
    // A field that does not end with the code is left alone.
    removeScannedText('123', input);
    expect(input.value).toBe('sug');
    input.remove();
  });
});
