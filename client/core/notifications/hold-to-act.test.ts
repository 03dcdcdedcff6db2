import { HoldGesture } from './hold-to-act';

describe('HoldGesture', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each([
    [399, 0],
    [400, 0],
    [499, 0],
    [500, 1],
    [2000, 1],
  ])('held still for %i ms runs the action %i time(s)', (ms, runs) => {
    const action = vi.fn();
    const hold = new HoldGesture(action);
    hold.start(10, 10);
    vi.advanceTimersByTime(ms);
    expect(action).toHaveBeenCalledTimes(runs);
  });

  it('releasing at 400 ms cancels the hold for good', () => {
    const action = vi.fn();
    const hold = new HoldGesture(action);
    hold.start(0, 0);
    vi.advanceTimersByTime(400);
    hold.cancel();
    vi.advanceTimersByTime(1000);
    expect(action).not.toHaveBeenCalled();
  });

  it('moving cancels; the jitter of a held finger does not', () => {
    const action = vi.fn();
    const hold = new HoldGesture(action);
    hold.start(100, 100);
    hold.move(103, 104);
    vi.advanceTimersByTime(500);
    expect(action).toHaveBeenCalledTimes(1);

    hold.start(100, 100);
    vi.advanceTimersByTime(200);
    hold.move(100, 130);
    vi.advanceTimersByTime(500);
    expect(action).toHaveBeenCalledTimes(1);
  });

  it('a second press restarts the clock', () => {
    const action = vi.fn();
    const hold = new HoldGesture(action);
    hold.start(0, 0);
    vi.advanceTimersByTime(300);
    hold.start(0, 0);
    vi.advanceTimersByTime(300);
    expect(action).not.toHaveBeenCalled();
    vi.advanceTimersByTime(200);
    expect(action).toHaveBeenCalledTimes(1);
  });
});
