/** How far a picture in the media viewer may zoom, and the steps that get it there. */
export const MIN_SCALE = 1;
export const MAX_SCALE = 6;
/** A double tap or double click toggles between 1× and this. */
export const TAP_SCALE = 3;
/** One wheel notch multiplies (up) or divides (down) the scale by this. */
export const WHEEL_STEP = 1.15;
/** Two taps closer than this make a double tap. */
export const DOUBLE_TAP_MS = 300;

export interface Zoom {
  scale: number;
  x: number;
  y: number;
}

export const NO_ZOOM: Zoom = { scale: 1, x: 0, y: 0 };

export function clampScale(scale: number): number {
  if (!Number.isFinite(scale)) return MIN_SCALE;
  return Math.min(MAX_SCALE, Math.max(MIN_SCALE, scale));
}

/**
 * The pan offset kept so the picture's edge never passes the frame: at most
 * ± frame × (scale − 1) ÷ 2 on each axis; at 1× there is nothing to pan.
 */
export function clampPan(zoom: Zoom, frame: { width: number; height: number }): Zoom {
  const scale = clampScale(zoom.scale);
  if (scale <= MIN_SCALE) return NO_ZOOM;
  const limitX = (frame.width * (scale - 1)) / 2;
  const limitY = (frame.height * (scale - 1)) / 2;
  const clamp = (v: number, limit: number) => Math.min(limit, Math.max(-limit, v));
  return { scale, x: clamp(zoom.x, limitX), y: clamp(zoom.y, limitY) };
}

/** Wheel up (negative delta) zooms in one step, down zooms out one step. */
export function wheelScale(scale: number, deltaY: number): number {
  if (deltaY === 0) return clampScale(scale);
  return clampScale(deltaY < 0 ? scale * WHEEL_STEP : scale / WHEEL_STEP);
}

/** A double tap leaves any zoom for 1×, and 1× for 3×. */
export function toggledScale(scale: number): number {
  return scale > MIN_SCALE ? MIN_SCALE : TAP_SCALE;
}

/** A pinch scales the zoom it started from by how far the fingers moved apart. */
export function pinchScale(startScale: number, startDistance: number, distance: number): number {
  if (startDistance <= 0) return clampScale(startScale);
  return clampScale((startScale * distance) / startDistance);
}

/** The "{scale with one decimal}× · reset" label. */
export function scaleLabel(scale: number): string {
  return `${scale.toFixed(1)}× · reset`;
}

/** The picture the scroll position shows: the scroll offset over one picture's width, rounded. */
export function indexAtScroll(scrollLeft: number, width: number, count: number): number {
  if (width <= 0 || count <= 0) return 0;
  return Math.min(count - 1, Math.max(0, Math.round(scrollLeft / width)));
}
