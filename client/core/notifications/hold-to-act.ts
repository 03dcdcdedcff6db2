import { useEffect, useMemo, useRef } from 'react';
import type { MouseEvent as ReactMouseEvent, PointerEvent as ReactPointerEvent } from 'react';

export const HOLD_MS = 500;
/** Pointer travel that counts as moving rather than the jitter of a finger held still. */
export const HOLD_SLOP_PX = 10;

/**
 * A press held still for `ms` runs the action once. Releasing, leaving or moving first cancels
 * it. Kept free of React so its timing can be checked on its own.
 */
export class HoldGesture {
  private timer: ReturnType<typeof setTimeout> | null = null;
  private origin: { x: number; y: number } | null = null;

  constructor(
    private readonly onHold: () => void,
    private readonly ms = HOLD_MS,
    private readonly slop = HOLD_SLOP_PX,
  ) {}

  start(x: number, y: number): void {
    this.cancel();
    this.origin = { x, y };
    this.timer = setTimeout(() => {
      this.timer = null;
      this.origin = null;
      this.onHold();
    }, this.ms);
  }

  move(x: number, y: number): void {
    if (!this.origin) return;
    if (Math.hypot(x - this.origin.x, y - this.origin.y) > this.slop) this.cancel();
  }

  cancel(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    this.origin = null;
  }

  get pending(): boolean {
    return this.timer !== null;
  }
}

/** Pointer and context-menu handlers that open a message's actions on a hold or a right click. */
export function useHoldToAct(action: (() => void) | null, ms = HOLD_MS) {
  const latest = useRef(action);
  useEffect(() => {
    latest.current = action;
  });
  const gesture = useMemo(() => new HoldGesture(() => latest.current?.(), ms), [ms]);
  useEffect(() => () => gesture.cancel(), [gesture]);

  return useMemo(
    () => ({
      onPointerDown(event: ReactPointerEvent) {
        if (!latest.current || (event.pointerType === 'mouse' && event.button !== 0)) return;
        gesture.start(event.clientX, event.clientY);
      },
      onPointerMove(event: ReactPointerEvent) {
        gesture.move(event.clientX, event.clientY);
      },
      onPointerUp: () => gesture.cancel(),
      onPointerLeave: () => gesture.cancel(),
      onPointerCancel: () => gesture.cancel(),
      onContextMenu(event: ReactMouseEvent) {
        if (!latest.current) return;
        event.preventDefault();
        gesture.cancel();
        latest.current();
      },
    }),
    [gesture],
  );
}
