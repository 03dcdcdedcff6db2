import { act, renderHook } from '@testing-library/react';
import { COUNTER_MODE_KEY, useCounterMode } from './counter-mode';

function resize(width: number) {
  act(() => {
    Object.defineProperty(window, 'innerWidth', { value: width, configurable: true });
    window.dispatchEvent(new Event('resize'));
  });
}

describe('counter mode', () => {
  afterEach(() => resize(1024));

  it('is on by default where offered, and follows the window as it is resized', () => {
    resize(1280);
    const { result } = renderHook(() => useCounterMode());
    expect(result.current).toMatchObject({ counter: true, offered: true });
    resize(1023);
    expect(result.current).toMatchObject({ counter: false, offered: false });
    resize(1024);
    expect(result.current.counter).toBe(true);
  });

  it.each([
    ['"off"', false],
    ['"on"', true],
    ['off', false], // a plain text value is read as it stands
    ['{broken', true], // unreadable counts as absent
  ])('reads the stored preference %s', (stored, counter) => {
    resize(1280);
    localStorage.setItem(COUNTER_MODE_KEY, stored);
    expect(renderHook(() => useCounterMode()).result.current.counter).toBe(counter);
  });

  it('stores the choice as "on" or "off"', () => {
    resize(1280);
    const { result } = renderHook(() => useCounterMode());
    act(() => result.current.setCounter(false));
    expect(localStorage.getItem(COUNTER_MODE_KEY)).toBe('"off"');
    expect(result.current.counter).toBe(false);
    act(() => result.current.setCounter(true));
    expect(localStorage.getItem(COUNTER_MODE_KEY)).toBe('"on"');
  });
});
