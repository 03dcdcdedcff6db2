/** The widest frame handed to the decoder; larger camera frames are scaled down first. */
export const QR_FRAME_MAX_WIDTH = 640;

/** The frame's size once scaled to at most 640 pixels wide. */
export function scaledFrameSize(width: number, height: number): { width: number; height: number } {
  const scale = Math.min(1, QR_FRAME_MAX_WIDTH / width);
  return {
    width: Math.max(1, Math.round(width * scale)),
    height: Math.max(1, Math.round(height * scale)),
  };
}
