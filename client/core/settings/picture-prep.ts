import { browserPictureTools, drawJpeg } from '../identity/picture-shrink';
import { avatarCrop } from './settings-rules';

export const AVATAR_JPEG_QUALITY = 0.85;

/** The picture tools of the web view; tests pass their own. */
export interface ImageTools {
  decode(file: Blob): Promise<{ image: CanvasImageSource; width: number; height: number }>;
  /** Draws the source square (sx, sy, side) at out × out and encodes it as a JPEG. */
  encodeSquare(
    image: CanvasImageSource,
    crop: { sx: number; sy: number; side: number; out: number },
    quality: number,
  ): Promise<Blob>;
  release?(image: CanvasImageSource): void;
}

// The same decoding and canvas encoding as every other picture, cropped to the square.
export const browserImageTools: ImageTools = {
  decode: browserPictureTools.decode,
  encodeSquare: (image, { sx, sy, side, out }, quality) =>
    drawJpeg(image, { sx, sy, width: side, height: side }, out, out, quality),
  release: browserPictureTools.release,
};

/** The profile picture as it is uploaded: the centred square, at most 512 pixels, as a JPEG. */
export async function prepareAvatar(file: Blob, tools: ImageTools = browserImageTools) {
  const { image, width, height } = await tools.decode(file);
  try {
    if (!(width > 0 && height > 0)) throw new Error('empty picture');
    return await tools.encodeSquare(image, avatarCrop(width, height), AVATAR_JPEG_QUALITY);
  } finally {
    tools.release?.(image);
  }
}
