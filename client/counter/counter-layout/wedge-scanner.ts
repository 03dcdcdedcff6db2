// A keyboard-wedge barcode scanner types its code as very fast key presses, usually ending with
// Enter or Tab. Telling it from a person typing is a matter of timing alone.

/** Keys further apart than this are a person typing: the buffer starts again. */
export const SCAN_KEY_GAP_MS = 40;
/** Scanners often pause a little longer before their terminator. */
export const SCAN_TERMINATOR_GAP_MS = 120;
/** A scanner without a terminator is recognised once it has been quiet this long. */
export const SCAN_IDLE_MS = 90;
/** Without a terminator only an all-digit code this long counts, so typed numbers do not. */
export const SCAN_MIN_IDLE_DIGITS = 8;
/** With a terminator, shorter bursts are still keyboard chatter. */
export const SCAN_MIN_LENGTH = 4;

export interface ScannerKey {
  key: string;
  /**
   * When the key arrived (a keyboard event's own time, on the `performance.now()` clock).
   * Gaps are measured between arrivals: a page busy with the first key of a scan handles the
   * rest late, and measuring by handling time would cut the code there.
   */
  timeStamp?: number;
  ctrlKey?: boolean;
  altKey?: boolean;
  metaKey?: boolean;
}

export interface WedgeScannerOptions {
  /** A code was recognised. */
  onScan: (code: string) => void;
  /** A clock of its own (tests): key times come from it instead of from the events. */
  now?: () => number;
  setTimer?: (run: () => void, ms: number) => unknown;
  clearTimer?: (timer: unknown) => void;
}

function isPrintable(key: string): boolean {
  const chars = Array.from(key);
  if (chars.length !== 1) return false;
  const code = chars[0].codePointAt(0)!;
  return code >= 0x20 && code !== 0x7f;
}

const ALL_DIGITS = /^\d+$/;

export class WedgeScanner {
  private buffer = '';
  private lastKeyAt = Number.NEGATIVE_INFINITY;
  private keyCount = 0;
  private timer: unknown = null;
  /** A code was just recognised by the quiet time and no key came since. */
  private idleScanned = false;
  private readonly onScan: (code: string) => void;
  private readonly now: () => number;
  private readonly eventTimes: boolean;
  private readonly setTimer: (run: () => void, ms: number) => unknown;
  private readonly clearTimer: (timer: unknown) => void;

  constructor(options: WedgeScannerOptions) {
    this.onScan = options.onScan;
    this.now = options.now ?? (() => performance.now());
    this.eventTimes = options.now === undefined;
    this.setTimer = options.setTimer ?? ((run, ms) => setTimeout(run, ms));
    this.clearTimer =
      options.clearTimer ?? ((timer) => clearTimeout(timer as ReturnType<typeof setTimeout>));
  }

  /**
   * Feeds one key press, before any field sees it. Answers true when the key is the terminator
   * of a scan and must be swallowed.
   */
  handleKey(event: ScannerKey): boolean {
    if (event.ctrlKey || event.altKey || event.metaKey) return false;
    const arrived = this.eventTimes ? event.timeStamp : undefined;
    const at = arrived !== undefined && arrived > 0 ? arrived : this.now();
    const gap = at - this.lastKeyAt;
    this.lastKeyAt = at;
    this.keyCount += 1;
    const afterIdleScan = this.idleScanned;
    this.idleScanned = false;

    if (event.key === 'Enter' || event.key === 'Tab') {
      const code = this.buffer;
      this.reset();
      if (code.length >= SCAN_MIN_LENGTH && gap <= SCAN_TERMINATOR_GAP_MS) {
        this.onScan(code);
        return true;
      }
      // A terminator that comes after the quiet time would otherwise press whatever has focus.
      return afterIdleScan && gap <= SCAN_TERMINATOR_GAP_MS;
    }

    if (gap > SCAN_KEY_GAP_MS) this.buffer = '';
    if (isPrintable(event.key)) {
      this.buffer += event.key;
      this.armIdleTimer();
    }
    return false;
  }

  /** Forgets everything; the till stops listening. */
  dispose(): void {
    this.reset();
  }

  private armIdleTimer(): void {
    if (this.timer !== null) this.clearTimer(this.timer);
    const keyCountAtArm = this.keyCount;
    this.timer = this.setTimer(() => {
      this.timer = null;
      // Any key since the last character means the burst went on, or was a person after all.
      if (this.keyCount !== keyCountAtArm) return;
      const code = this.buffer;
      if (code.length >= SCAN_MIN_IDLE_DIGITS && ALL_DIGITS.test(code)) {
        this.buffer = '';
        this.idleScanned = true;
        this.onScan(code);
      }
    }, SCAN_IDLE_MS);
  }

  private reset(): void {
    this.buffer = '';
    if (this.timer !== null) {
      this.clearTimer(this.timer);
      this.timer = null;
    }
  }
}

/**
 * A scanner also typed its code into whatever text field had focus: take it back out, the way
 * typing would, so the field's own change handling sees it.
 */
export function removeScannedText(code: string, active: Element | null): void {
  if (!(active instanceof HTMLInputElement || active instanceof HTMLTextAreaElement)) return;
  const value = active.value;
  if (!value.endsWith(code)) return;
  const prototype =
    active instanceof HTMLInputElement ? HTMLInputElement.prototype : HTMLTextAreaElement.prototype;
  const setNative = Object.getOwnPropertyDescriptor(prototype, 'value')?.set;
  const next = value.slice(0, value.length - code.length);
  // Set beneath any instance-level value tracking (a view library's own), so the input event
  // below reads as a change the person made...
  if (setNative) setNative.call(active, next);
  else active.value = next;
  active.dispatchEvent(new Event('input', { bubbles: true }));
  // ...then once more through the element, so whatever tracks the value knows it now.
  active.value = next;
}
